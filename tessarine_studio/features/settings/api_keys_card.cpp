/*
 * Shows a settings row for each AI platform, where the user stores a key or sets up a local model
 * server. The card watches apiKeysProvider and hands each row its status; a row asks
 * ApiKeysNotifier for a change and takes the new status from the card's next update. Most requests
 * go through runCall, which marks the row busy, waits, reports a failure and refreshes. What a row
 * shows is worked out in refresh() from its status and a few flags, so a changed flag needs a
 * refresh() after it. A row can be destroyed during a wait, so the tasks hold it by QPointer and
 * check it before touching it again.
 */
#include "features/settings/api_keys_card.h"

#include "features/tools/ai_platform_badge.h"
#include "features/tools/local_llm_service.h"

#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// The order here is the order of the rows in the card.
constexpr AiPlatform kPlatforms[] = {AiPlatform::anthropic, AiPlatform::openAi, AiPlatform::googleGemini,
                                     AiPlatform::lmStudio, AiPlatform::ollama};

// A missing error becomes an empty string, which the callers take as the sign to use a text of
// their own.
QString lastErrorOf(const ApiKeyStatus& status) {
    return status.lastError ? QString::fromStdString(*status.lastError) : QString();
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text.toUpper(), parent);
    label->setStyleSheet(QStringLiteral("color:#6B6E85;font-size:10px;font-weight:700;letter-spacing:1.2px;"));
    return label;
}

// A field for a secret: shown as dots, no copying out or dragging, no suggestions.
QLineEdit* secretField(const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    // The dots hide the text on screen only; text() still returns what was typed, and save()
    // relies on that.
    field->setEchoMode(QLineEdit::Password);
    field->setDragEnabled(false);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    // Asks input methods not to suggest or remember what is typed and not to capitalise it, which
    // would alter a key.
    field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                               Qt::ImhHiddenText);
    field->setPlaceholderText(hint);
    return field;
}

QPushButton* button(const QString& text, const char* variant, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("variant", QString::fromLatin1(variant));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// "<state>" of a configured row: disabled, valid, invalid (with the error when there is one) or
// not checked yet.
StatusLine stateLine(const ApiKeyStatus& status, const QString& valid, const QString& invalid,
                     const QString& invalidWithoutError, const QString& unchecked) {
    // Disabled comes first, so a switched-off row says so whatever the last check found.
    if (!status.isEnabled) return {QStringLiteral("Disabled"), kKeyGrey, QStringLiteral("pause_circle")};
    // isValid has three states. Comparing with true and then with false leaves the unset one, a
    // key that was never checked, for the last line.
    if (status.isValid == true) return {valid, kKeyGreen, QStringLiteral("check_circle")};
    if (status.isValid == false) {
        const QString error = lastErrorOf(status);
        // With an error "timed out" the line reads "Invalid — timed out"; without one the caller's
        // shorter text stands alone, so no dash is left hanging.
        return {error.isEmpty() ? invalidWithoutError : invalid + QStringLiteral(" — ") + error, kKeyRed,
                QStringLiteral("error")};
    }
    return {unchecked, kKeyGrey, QStringLiteral("help_outline")};
}

}  // namespace

// Stands in for a platform the loaded list does not mention, so its row can be shown like the
// others, as not configured and switched off. Rows also start with it until the card gives them a
// real status.
ApiKeyStatus standByStatus(AiPlatform platform) {
    ApiKeyStatus status;
    status.platform = platform;
    status.isConfigured = false;
    status.isEnabled = false;
    status.serverReachable = false;
    return status;
}

// Joins the state with the end of the stored key: a valid key with the hint "1a2b" reads "Verified
// ·  ••••1a2b". Without a hint the dots stay alone. A key that was not added has no icon, and
// showStatusLine then hides the icon label.
StatusLine keyStatusLine(const ApiKeyStatus& status) {
    if (!status.isConfigured) return {QStringLiteral("Not added"), kKeyGrey, {}};
    StatusLine line = stateLine(status, QStringLiteral("Verified"), QStringLiteral("Invalid"),
                                QStringLiteral("Invalid key"), QStringLiteral("Not verified"));
    const QString hint = status.keyHint ? QString::fromStdString(*status.keyHint) : QString();
    line.text += QStringLiteral("  ·  ••••") + hint;
    return line;
}

// The counterpart for local servers, with the model in place of the key hint, as in "Connected  ·
// llama3.1". A connection without a model says so, so the part after the dot is never empty.
StatusLine connectionStatusLine(const ApiKeyStatus& status) {
    if (!status.isConfigured) return {QStringLiteral("Not connected"), kKeyGrey, {}};
    StatusLine line = stateLine(status, QStringLiteral("Connected"), QStringLiteral("Unreachable"),
                                QStringLiteral("Unreachable"), QStringLiteral("Not checked"));
    const QString model = status.model ? QString::fromStdString(*status.model) : QString();
    line.text += QStringLiteral("  ·  ") + (model.isEmpty() ? QStringLiteral("no model") : model);
    return line;
}

// Drops repeated names and keeps the first place of each. A selected model the server did not list
// is added at the end, so it can still be shown and kept: a, b, a with c selected gives a, b, c.
QStringList modelItems(const QStringList& listed, const QString& selected) {
    QStringList out;
    for (const QString& name : listed)
        if (!out.contains(name)) out << name;
    if (!selected.isEmpty() && !out.contains(selected)) out << selected;
    return out;
}

// Only ollama is told apart; any other platform gets the second address, so a further local
// platform needs a case of its own here.
QString defaultLocalAddress(AiPlatform platform) {
    return platform == AiPlatform::ollama ? QStringLiteral("http://localhost:11434")
                                          : QStringLiteral("http://localhost:1234");
}

// ---- card ----

ApiKeysSettingsCard::ApiKeysSettingsCard(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("apiKeysCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The pages are known by the order they are added in: 0 for loading, 1 for the error, 2 for
    // the list. The setCurrentIndex calls below use these numbers, so a new page belongs at the
    // end.
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_);
    auto* loading = new QWidget(pages_);
    auto* centred = new QHBoxLayout(loading);
    centred->addWidget(new ProgressCircle(18, loading), 0, Qt::AlignCenter);
    pages_->addWidget(loading);
    error_ = new QLabel(pages_);
    error_->setObjectName(QStringLiteral("apiKeysError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color:%1;").arg(kKeyRed.name()));
    pages_->addWidget(error_);
    auto* list = new QWidget(pages_);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(list);
    // The binding and the rows keep using the container, so it must outlive the card.
    ProviderContainer* c = &container;
    binding_ = new WidgetBinding(this, container, [this, c, list, rows](ConsumerRef& ref) {
        // Watching ties this function to the provider: it runs again when the key list changes,
        // and that is how a finished request reaches the rows.
        const auto keys = ref.watch(apiKeysProvider);
        // The value is asked for before the error, so the list is shown whenever there is one. The
        // pointer is used within this run only.
        if (const auto* statuses = keys.valueOrNull()) {
            auto statusOf = [statuses](AiPlatform p) {
                ApiKeyStatus found = standByStatus(p);
                for (const auto& s : *statuses)
                    if (s.platform == p) found = s;  // a later entry replaces an earlier one
                return found;
            };
            // The rows are built once, with the first value, and afterwards only receive new
            // statuses. Building them again on each reload would throw away a half-typed key or an
            // open form.
            if (rows_.empty()) {
                for (std::size_t i = 0; i < std::size(kPlatforms); ++i) {
                    const AiPlatform p = kPlatforms[i];
                    // A line goes above each row but the first, so none is left over at either
                    // end.
                    if (i > 0) {
                        auto* line = new QFrame(list);
                        line->setFrameShape(QFrame::HLine);
                        line->setStyleSheet(QStringLiteral("color:rgba(150,152,180,0.3);"));
                        rows->addWidget(line);
                    }
                    // The local row needs the status already in its constructor, to fill in the
                    // address and the model. The key row starts without one and gets it from the
                    // loop below. The cast gives both branches a common type.
                    QWidget* row = isLocalModelPlatform(p)
                                       ? static_cast<QWidget*>(new LocalConnectionRow(*c, p, statusOf(p), list))
                                       : new ApiKeyRow(*c, p, list);
                    rows->addWidget(row);
                    rows_.push_back(row);
                }
            }
            for (QWidget* row : rows_) {
                // The cast holds because rows_ receives only the two kinds built above, and both
                // derive from PlatformRow. Another kind of widget must not be added to it.
                auto* platformRow = static_cast<PlatformRow*>(row);
                // Runs for new rows as well, right after they are built.
                platformRow->setStatus(statusOf(platformRow->platform()));
            }
            pages_->setCurrentIndex(2);
        } else if (keys.hasError()) {
            error_->setText(QStringLiteral("Could not load API keys: ") + keys.errorMessage());
            pages_->setCurrentIndex(1);
        } else {
            pages_->setCurrentIndex(0);
        }
    });
}

// ---- shared row parts ----

PlatformRow::PlatformRow(ProviderContainer& container, AiPlatform platform, QWidget* parent)
    : QWidget(parent), container_(container), platform_(platform), status_(standByStatus(platform)) {
    // Spaces are taken out of the platform's name, so the object name is a single word that can be
    // searched for.
    setObjectName(QStringLiteral("platformRow_%1").arg(aiPlatformName(platform).remove(QLatin1Char(' '))));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new AiPlatformBadge(platform, 40, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = new QLabel(aiPlatformName(platform), this);
    name->setStyleSheet(QStringLiteral("font-weight:700;"));
    titles->addWidget(name);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    statusIcon_ = new QLabel(this);
    statusText_ = new QLabel(this);
    statusText_->setObjectName(QStringLiteral("statusLine"));
    // Ignoring the text's own width lets the label shrink, so a long error can't push the switch
    // out or widen the card.
    statusText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(statusIcon_);
    line->addWidget(statusText_, 1);
    titles->addLayout(line);
    header->addLayout(titles, 1);
    switch_ = new ToggleSwitch(this);
    switch_->setObjectName(QStringLiteral("enabledSwitch"));
    header->addWidget(switch_);
    column->addLayout(header);
    // Left empty here; each derived row fills it with its own form and buttons.
    body_ = new QWidget(this);
    column->addWidget(body_);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("rowMessage"));
    message_->setWordWrap(true);
    message_->hide();
    column->addWidget(message_);
}

// isVisible() is false while the settings page is not on screen, so the text is looked at as well.
// A message can therefore be read from a row that is not shown.
QString PlatformRow::message() const { return message_->isVisible() || !message_->text().isEmpty() ? message_->text() : QString(); }

// The label may hold a shortened text, so the full line is read from the tooltip, where
// showStatusLine puts it.
QString PlatformRow::statusText() const { return statusText_->toolTip(); }

// An empty text hides the label, so setMessage({}) is the way to clear the message without leaving
// a gap.
void PlatformRow::setMessage(const QString& text, bool error) {
    messageIsError_ = error;
    message_->setText(text);
    message_->setStyleSheet(QStringLiteral("color:%1;").arg((error ? kKeyRed : kKeyGreen).name()));
    message_->setVisible(!text.isEmpty());
}

void PlatformRow::showStatusLine(const StatusLine& line) {
    statusText_->setToolTip(line.text);
    // Shortens for at least 320 pixels, because a label that has not been laid out yet may report
    // a very small width and would lose nearly the whole line.
    statusText_->setText(statusText_->fontMetrics().elidedText(line.text, Qt::ElideRight, std::max(statusText_->width(), 320)));
    statusText_->setStyleSheet(QStringLiteral("color:%1;").arg(line.colour.name()));
    statusIcon_->setVisible(!line.icon.isEmpty());
    if (!line.icon.isEmpty()) statusIcon_->setPixmap(materialIcon(line.icon, 14, line.colour).pixmap(14, 14));
}

// Runs one request with the row locked. busy_ has to be set before refresh(), which disables the
// controls by it; only then does the request start, so a second click can't begin another. The
// prefix is put before the error text if the call throws.
void PlatformRow::runCall(const QString& failurePrefix, bool clearMessage, RowCall call) {
    busy_ = true;
    // Callers that pass false leave the earlier message standing while the request runs.
    if (clearMessage) setMessage({});
    refresh();
    launch(QString::fromLatin1(metaObject()->className()),
           callTask(QPointer<PlatformRow>(this), failurePrefix, std::move(call)));
}

// The parameters are taken by value so that they live as long as the coroutine. That matters most
// for call: it is a lambda whose captures must still exist when it resumes after its own waits.
QCoro::Task<void> PlatformRow::callTask(QPointer<PlatformRow> self, QString failurePrefix, RowCall call) {
    try {
        co_await call();
    } catch (...) {
        // The exception is turned into text inside the handler, the place where it is the current
        // one. The row may have gone during the wait, so the message is set only if it is still
        // there.
        const QString error = errorText(std::current_exception());
        if (self) self->setMessage(failurePrefix + error, true);
    }
    if (!self) co_return;
    // Reached after success and failure alike, so an error can't leave the row locked. The refresh
    // also shows whatever the call changed in the row's flags.
    self->busy_ = false;
    self->refresh();
}

// Leaves status_ alone: the switch changes when the card passes on the new status. The lambda
// captures the container and the platform rather than the row, so the request does not depend on
// the row living on.
void PlatformRow::runSetEnabled(bool enabled, bool clearMessage) {
    runCall(QStringLiteral("Could not update: "), clearMessage,
            [c = &container_, platform = platform_, enabled]() -> QCoro::Task<void> {
                co_await ApiKeysNotifier::setEnabled(*c, platform, enabled);
            });
}

// Asks first and starts the request only after a yes. The row is not busy while the question is
// open.
void PlatformRow::confirmThenRemove(const QString& title, const QString& text, bool clearMessage) {
    // The coroutine lambda captures nothing and gets what it needs as parameters. The lambda
    // itself is a temporary that is gone after this statement, so captures would dangle at the
    // first wait, while parameters are kept in the coroutine.
    launch(QString::fromLatin1(metaObject()->className()),
           [](QPointer<PlatformRow> self, ProviderContainer* c, AiPlatform platform, QString title, QString text,
              bool clearMessage) -> QCoro::Task<void> {
               const bool confirmed = co_await ConfirmDeleteDialog::show(self, title, text, QStringLiteral("Remove"));
               // Stops on a no, and also when the row was destroyed while the dialog was open,
               // since runCall is a member of it.
               if (!confirmed || !self) co_return;
               self->runCall(QStringLiteral("Could not remove: "), clearMessage,
                             [self, c, platform]() -> QCoro::Task<void> {
                                 co_await ApiKeysNotifier::remove(*c, platform);
                                 // Comes after the wait, so a removal that throws skips it and
                                 // ends in the error message.
                                 if (self) self->removed();
                             });
           }(this, &container_, platform_, title, text, clearMessage));
}

// ---- provider key row ----

ApiKeyRow::ApiKeyRow(ProviderContainer& container, AiPlatform platform, QWidget* parent)
    : PlatformRow(container, platform, parent) {
    auto* stack = new QVBoxLayout(body_);
    // 52 is the badge's 40 plus the header's spacing of 12, which lines the form up with the
    // platform's name. Change the three together.
    stack->setContentsMargins(52, 0, 0, 0);
    form_ = new QWidget(body_);
    auto* formRow = new QHBoxLayout(form_);
    formRow->setContentsMargins(0, 0, 0, 0);
    key_ = secretField(QStringLiteral("Paste your %1 API key").arg(aiPlatformName(platform)), form_);
    key_->setObjectName(QStringLiteral("apiKeyInput"));
    saveButton_ = button(QStringLiteral("Save"), "filled", form_);
    saveButton_->setObjectName(QStringLiteral("saveKey"));
    cancel_ = button(QStringLiteral("Cancel"), "text", form_);
    formRow->addWidget(key_, 1);
    formRow->addWidget(saveButton_);
    formRow->addWidget(cancel_);
    stack->addWidget(form_);
    buttons_ = new QWidget(body_);
    auto* buttonRow = new QHBoxLayout(buttons_);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    // The buttons of this group need no members: refresh() finds them through their parent.
    auto* verifyButton = button(QStringLiteral("Verify"), "outlined", buttons_);
    auto* update = button(QStringLiteral("Update key"), "outlined", buttons_);
    auto* removeButton = button(QStringLiteral("Remove"), "danger", buttons_);
    buttonRow->addWidget(verifyButton);
    buttonRow->addWidget(update);
    buttonRow->addWidget(removeButton);
    buttonRow->addStretch(1);
    stack->addWidget(buttons_);

    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
    // Return does not go through the Save button, so the button being disabled does not stop it;
    // the busy check is made here.
    connect(key_, &QLineEdit::returnPressed, this, [this] {
        if (!busy_) save();
    });
    // Also empties the field, so a key that was typed and given up is not there when the form
    // opens again.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        editing_ = false;
        key_->clear();
        setMessage({});
        refresh();
    });
    connect(verifyButton, &QPushButton::clicked, this, [this] { verify(); });
    connect(update, &QPushButton::clicked, this, [this] {
        editing_ = true;
        setMessage({});
        refresh();
    });
    connect(removeButton, &QPushButton::clicked, this, [this] { remove(); });
    connect(switch_, &ToggleSwitch::clicked, this, [this](bool on) {
        // The click has already moved the switch, so it is set back first. If the request fails it
        // then still shows the true state.
        switch_->setChecked(!on);  // moves when the reloaded list says so
        setEnabled(on);
    });
    // Brings the new row into a consistent state at once, with the form open, since the status is
    // still the stand-by one.
    refresh();
}

// Does not touch editing_, so a list that reloads while the user is typing a new key leaves the
// form open.
void ApiKeyRow::setStatus(const ApiKeyStatus& status) {
    status_ = status;
    refresh();
}

// Can be called at any time and as often as needed, as it only reads the flags and sets the
// widgets. Run it after a change to status_, editing_ or busy_.
void ApiKeyRow::refresh() {
    showStatusLine(keyStatusLine(status_));
    switch_->setVisible(status_.isConfigured);
    switch_->setChecked(status_.isEnabled);
    switch_->setEnabled(!busy_);
    // Without a key the form is the only thing to show. With one, the buttons are shown until
    // Update key sets editing_, and the two never appear together.
    const bool formOpen = !status_.isConfigured || editing_;
    form_->setVisible(formOpen);
    buttons_->setVisible(!formOpen);
    // There is nothing to go back to without a stored key, so Cancel is offered only for an
    // update.
    cancel_->setVisible(editing_ && status_.isConfigured);
    key_->setEnabled(!busy_);
    saveButton_->setEnabled(!busy_);
    showProgressInsteadOfLabel(saveButton_, busy_);
    cancel_->setEnabled(!busy_);
    for (auto* b : buttons_->findChildren<QPushButton*>()) b->setEnabled(!busy_);
}

void ApiKeyRow::save() {
    const QString key = key_->text().trimmed();
    // Ends before runCall, so the row does not become busy and nothing is sent.
    if (key.isEmpty()) return setMessage(QStringLiteral("Enter an API key first."), true);
    runCall(QStringLiteral("Could not save: "), true,
            [self = QPointer<ApiKeyRow>(this), c = &container_, platform = platform_, key]() -> QCoro::Task<void> {
                const auto status = co_await ApiKeysNotifier::save(*c, platform, key);
                if (!self) co_return;
                // The key has been taken over by now, verified or not, so it does not stay in the
                // field. If the call throws, this line is not reached and the user can try again
                // with the same text.
                self->key_->clear();
                if (status.isValid == true) {
                    // Only a verified key closes the form here. Otherwise editing_ keeps its
                    // value, and an update stays open for another attempt.
                    self->editing_ = false;
                    self->setMessage(QStringLiteral("Saved and verified."));
                    co_return;
                }
                const QString error = lastErrorOf(status);
                // Also covers a key whose check gave no answer, as isValid is then unset and not
                // true.
                self->setMessage(error.isEmpty() ? QStringLiteral("Saved, but the key could not be verified.") : error,
                                 true);
            });
}

// Checks the key that is already stored and takes nothing from the input field. The message
// reports the outcome here; the status line changes with the next status from the card.
void ApiKeyRow::verify() {
    runCall(QStringLiteral("Could not verify: "), true,
            [self = QPointer<ApiKeyRow>(this), c = &container_, platform = platform_]() -> QCoro::Task<void> {
                const auto status = co_await ApiKeysNotifier::verify(*c, platform);
                if (!self) co_return;
                const QString error = lastErrorOf(status);
                if (status.isValid == true) self->setMessage(QStringLiteral("Key verified."));
                else self->setMessage(error.isEmpty() ? QStringLiteral("Key is not valid.") : error, true);
            });
}

// Clears the old message, unlike the local row, which passes false and keeps it.
void ApiKeyRow::setEnabled(bool enabled) { runSetEnabled(enabled, true); }

void ApiKeyRow::remove() {
    confirmThenRemove(QStringLiteral("Remove %1 key?").arg(aiPlatformName(platform_)),
                      QStringLiteral("Your stored key will be deleted. Tools will fall back to the built-in keys until "
                                     "you add a new one."),
                      true);
}

// ---- local connection row ----

LocalConnectionRow::LocalConnectionRow(ProviderContainer& container, AiPlatform platform, const ApiKeyStatus& status,
                                       QWidget* parent)
    : PlatformRow(container, platform, parent), editing_(!status.isConfigured) {
    // The base class has started with the stand-by status. The real one must be in place before
    // the refresh() at the end, which would otherwise show a configured row as not connected.
    status_ = status;
    const QString model = status.model ? QString::fromStdString(*status.model) : QString();
    // The saved model is put in the list, so the chooser has an entry without asking the server
    // first.
    if (!model.isEmpty()) modelList_ << model;
    selectedModel_ = model;

    auto* stack = new QVBoxLayout(body_);
    stack->setContentsMargins(52, 0, 0, 0);
    form_ = new QWidget(body_);
    auto* form = new QVBoxLayout(form_);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(fieldLabel(QStringLiteral("Server URL"), form_));
    auto* urlRow = new QHBoxLayout;
    baseUrl_ = new QLineEdit(form_);
    baseUrl_->setObjectName(QStringLiteral("baseUrlInput"));
    baseUrl_->setPlaceholderText(defaultLocalAddress(platform));
    // The address is filled in here and not in setStatus, so a later reload does not overwrite
    // what the user is typing.
    baseUrl_->setText(status.baseUrl ? QString::fromStdString(*status.baseUrl) : defaultLocalAddress(platform));
    connect_ = button(QStringLiteral("Connect"), "outlined", form_);
    connect_->setObjectName(QStringLiteral("connectButton"));
    urlRow->addWidget(baseUrl_, 1);
    urlRow->addWidget(connect_);
    form->addLayout(urlRow);
    form->addWidget(fieldLabel(QStringLiteral("Model"), form_));
    auto* modelRow = new QHBoxLayout;
    models_ = new QComboBox(form_);
    models_->setObjectName(QStringLiteral("modelChooser"));
    models_->setPlaceholderText(QStringLiteral("Select a model"));
    typeManually_ = button(QStringLiteral("Type manually"), "text", form_);
    manualModel_ = new QLineEdit(form_);
    manualModel_->setObjectName(QStringLiteral("manualModelInput"));
    manualModel_->setPlaceholderText(QStringLiteral("e.g. llama3.1"));
    // Starts with the saved model, so switching to manual entry lets the user alter the name
    // instead of typing it anew.
    manualModel_->setText(model);
    chooseFromList_ = button(QStringLiteral("Choose from list"), "text", form_);
    modelRow->addWidget(models_, 1);
    modelRow->addWidget(manualModel_, 1);
    modelRow->addWidget(typeManually_);
    modelRow->addWidget(chooseFromList_);
    form->addLayout(modelRow);
    serverCanReach_ = new QCheckBox(QStringLiteral("Tessarine server can reach this URL"), form_);
    serverCanReach_->setObjectName(QStringLiteral("serverCanReach"));
    serverCanReach_->setChecked(status.serverReachable);
    form->addWidget(serverCanReach_);
    auto* note = new QLabel(QStringLiteral("Enable only for a LAN/self-hosted server (not localhost). When off, "
                                           "requests run from this device."),
                            form_);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:%1;").arg(kKeyGrey.name()));
    form->addWidget(note);
    form->addWidget(fieldLabel(QStringLiteral("API key (optional)"), form_));
    apiKey_ = secretField(QString(), form_);
    apiKey_->setObjectName(QStringLiteral("localKeyInput"));
    form->addWidget(apiKey_);
    auto* helper = new QLabel(QStringLiteral("Only if your server requires one."), form_);
    helper->setStyleSheet(QStringLiteral("color:%1;").arg(kKeyGrey.name()));
    form->addWidget(helper);
    auto* saveRow = new QHBoxLayout;
    saveButton_ = button(QStringLiteral("Save"), "filled", form_);
    saveButton_->setObjectName(QStringLiteral("saveConnection"));
    cancel_ = button(QStringLiteral("Cancel"), "text", form_);
    saveRow->addWidget(saveButton_);
    saveRow->addWidget(cancel_);
    saveRow->addStretch(1);
    form->addLayout(saveRow);
    stack->addWidget(form_);

    buttons_ = new QWidget(body_);
    auto* buttonRow = new QHBoxLayout(buttons_);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto* test = button(QStringLiteral("Test connection"), "outlined", buttons_);
    test->setObjectName(QStringLiteral("testConnection"));
    auto* edit = button(QStringLiteral("Edit"), "outlined", buttons_);
    auto* removeButton = button(QStringLiteral("Remove"), "danger", buttons_);
    buttonRow->addWidget(test);
    buttonRow->addWidget(edit);
    buttonRow->addWidget(removeButton);
    buttonRow->addStretch(1);
    stack->addWidget(buttons_);

    connect(connect_, &QPushButton::clicked, this, [this] { connectNow(); });
    // activated is sent for the user's own choice and not when the index is set by code. refresh()
    // can therefore refill the chooser without changing selectedModel_ through this line.
    connect(models_, &QComboBox::activated, this, [this](int index) { selectedModel_ = models_->itemText(index); });
    connect(typeManually_, &QPushButton::clicked, this, [this] {
        manualEntry_ = true;
        refresh();
    });
    connect(chooseFromList_, &QPushButton::clicked, this, [this] {
        manualEntry_ = false;
        refresh();
    });
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        editing_ = false;
        setMessage({});
        refresh();
    });
    connect(test, &QPushButton::clicked, this, [this] { verify(); });
    connect(edit, &QPushButton::clicked, this, [this] {
        editing_ = true;
        setMessage({});
        refresh();
    });
    connect(removeButton, &QPushButton::clicked, this, [this] { remove(); });
    connect(switch_, &ToggleSwitch::clicked, this, [this](bool on) {
        // Set back for the same reason as in the key row: refresh() moves it when the new status
        // arrives.
        switch_->setChecked(!on);
        setEnabled(on);
    });
    refresh();
}

// Takes over the status alone. The address, the model and the check box keep what the form holds,
// even when the reload comes in the middle of an edit.
void LocalConnectionRow::setStatus(const ApiKeyStatus& status) {
    status_ = status;
    refresh();
}

QString LocalConnectionRow::effectiveModel() const {
    return (manualEntry_ ? manualModel_->text() : selectedModel_).trimmed();
}

// A blank field means no key at all, not an empty one. connectNow, save and verify all pass the
// key on in this form.
std::optional<QString> LocalConnectionRow::keyOrNull() const {
    const QString key = apiKey_->text().trimmed();
    if (key.isEmpty()) return std::nullopt;
    return key;
}

void LocalConnectionRow::refresh() {
    showStatusLine(connectionStatusLine(status_));
    switch_->setVisible(status_.isConfigured);
    switch_->setChecked(status_.isEnabled);
    switch_->setEnabled(!busy_);
    const bool formOpen = !status_.isConfigured || editing_;
    form_->setVisible(formOpen);
    buttons_->setVisible(!formOpen);
    const QStringList items = modelItems(modelList_, selectedModel_);
    const bool listShown = !manualEntry_ && !items.isEmpty();
    // Refills the chooser only when its entries differ, so an ordinary refresh leaves it
    // undisturbed. The counts are compared first, and the loop runs only when they are equal,
    // which keeps each index valid in both lists.
    if (models_->count() != items.size() || [&] {
            for (int i = 0; i < items.size(); ++i)
                if (models_->itemText(i) != items[i]) return true;
            return false;
        }()) {
        models_->clear();
        models_->addItems(items);
    }
    // With no model selected, indexOf gives -1, which Qt takes as no current entry, and the
    // placeholder text is shown.
    models_->setCurrentIndex(int(items.indexOf(selectedModel_)));
    models_->setVisible(listShown);
    typeManually_->setVisible(listShown);
    manualModel_->setVisible(!listShown);
    // The way back to the list is offered only if the server or the saved status has supplied one.
    chooseFromList_->setVisible(!listShown && !modelList_.isEmpty());
    models_->setEnabled(!busy_);
    manualModel_->setEnabled(!busy_);
    // The address is locked during a connection attempt as well, so the field keeps showing the
    // address being tried.
    baseUrl_->setEnabled(!busy_ && !connecting_);
    connect_->setEnabled(!busy_ && !connecting_);
    showProgressInsteadOfLabel(connect_, connecting_);
    serverCanReach_->setEnabled(!busy_);
    apiKey_->setEnabled(!busy_);
    saveButton_->setEnabled(!busy_);
    showProgressInsteadOfLabel(saveButton_, busy_);
    // editing_ need not be asked here: Cancel lies inside the form, which a configured row shows
    // only while editing.
    cancel_->setVisible(status_.isConfigured);
    cancel_->setEnabled(!busy_);
    for (auto* b : buttons_->findChildren<QPushButton*>()) b->setEnabled(!busy_);
}

// Tries the address from this device and stores nothing. It does not go through runCall and has
// its own flag, connecting_, so the progress appears on Connect and not on Save. The outcome is
// kept in connected_ and connectionError_ for save() to send along.
void LocalConnectionRow::connectNow() {
    const QString base = baseUrl_->text().trimmed();
    if (base.isEmpty()) return setMessage(QStringLiteral("Enter a base URL first."), true);
    connecting_ = true;
    setMessage({});
    refresh();
    launch(QStringLiteral("LocalConnectionRow"),
           [](QPointer<LocalConnectionRow> self, AiPlatform platform, QString url,
              std::optional<QString> key) -> QCoro::Task<void> {
               const auto result = co_await LocalLlmService::connect(platform, url, key);
               // The wait can outlast the row, so this check comes before the first use of self.
               if (!self) co_return;
               self->connecting_ = false;
               if (!result.ok) {
                   self->connected_ = false;
                   self->connectionError_ = result.error.value_or(QString());
                   self->setMessage(QStringLiteral("Couldn't reach the server: ") + result.error.value_or(QString()), true);
               } else {
                   self->modelList_ = result.models;
                   self->connected_ = true;
                   self->connectionError_.reset();
                   // A server that answers without naming a model leaves nothing to choose from,
                   // so the row switches to typing the name; any other answer switches back to the
                   // list.
                   self->manualEntry_ = result.models.isEmpty();
                   // Keeps the user's model if the server has it and otherwise takes the first one
                   // offered: with b selected, a and b keep b, while c and d change it to c.
                   if (!result.models.isEmpty() && !result.models.contains(self->selectedModel_))
                       self->selectedModel_ = result.models.first();
                   self->setMessage(QStringLiteral("Connected — %1 model(s) found.").arg(result.models.size()));
               }
               self->refresh();
           }(this, platform_, base, keyOrNull()));
}

void LocalConnectionRow::save() {
    const QString base = baseUrl_->text().trimmed();
    const QString model = effectiveModel();
    // Both checks come before runCall, so an incomplete form is reported without locking the row.
    if (base.isEmpty()) return setMessage(QStringLiteral("Enter a base URL."), true);
    if (model.isEmpty()) return setMessage(QStringLiteral("Select or enter a model name."), true);
    ApiKeysNotifier::LocalConnection connection;
    connection.baseUrl = base;
    connection.model = model;
    connection.apiKey = keyOrNull();
    // Sent only if the last attempt did not succeed. The error is unset when Connect was never
    // pressed, so the notifier can tell an untried address from a failed one.
    if (!connected_) connection.clientError = connectionError_;
    connection.clientVerified = connected_;
    connection.serverReachable = serverCanReach_->isChecked();
    runCall(QStringLiteral("Could not save: "), true,
            [self = QPointer<LocalConnectionRow>(this), c = &container_, platform = platform_,
             sent = connection]() -> QCoro::Task<void> {
                auto status = co_await ApiKeysNotifier::saveLocalConnection(*c, platform, sent);
                // If the server can reach the address, it is asked to check the connection right
                // after saving, and its answer replaces the saved status. A failure of that second
                // step must not look like a failed save, so it is caught here and not left to
                // callTask.
                if (sent.serverReachable) {
                    try {
                        status = co_await ApiKeysNotifier::verify(*c, platform);
                    } catch (...) {
                        // The saved status stands.
                    }
                }
                // One check after both waits is enough, because nothing before it uses the row.
                if (!self) co_return;
                // The form closes even if the server can't be reached, since the connection has
                // been stored; the key row keeps an update open in that case.
                self->editing_ = false;
                const QString error = lastErrorOf(status);
                if (status.isValid == true) self->setMessage(QStringLiteral("Saved and connected."));
                else self->setMessage(error.isEmpty() ? QStringLiteral("Saved, but not reachable yet.") : error, true);
            });
}

// The address and the key are read when the lambda is created, while the row surely exists, and so
// is the flag that decides who makes the test.
void LocalConnectionRow::verify() {
    runCall(QStringLiteral("Could not verify: "), true,
            [self = QPointer<LocalConnectionRow>(this), c = &container_, platform = platform_,
             serverProbes = status_.serverReachable, url = baseUrl_->text().trimmed(),
             key = keyOrNull()]() -> QCoro::Task<void> {
                // The stored status decides, not the check box in the form, which may hold a
                // change that was not saved.
                if (serverProbes) {
                    const auto status = co_await ApiKeysNotifier::verify(*c, platform);
                    if (!self) co_return;
                    const QString error = lastErrorOf(status);
                    if (status.isValid == true) self->setMessage(QStringLiteral("Connected."));
                    else self->setMessage(error.isEmpty() ? QStringLiteral("Not reachable.") : error, true);
                    co_return;
                }
                const auto result = co_await LocalLlmService::connect(platform, url, key);
                // The test was made on this device, so its result has to be reported for the
                // stored status to follow. This comes before the check of self, so the result is
                // recorded even if the row has gone meanwhile.
                co_await ApiKeysNotifier::setLocalVerified(*c, platform, result.ok, result.error);
                if (!self) co_return;
                if (result.ok) {
                    // Refreshes the choice of models as well; the refresh() in callTask then puts
                    // them into the chooser.
                    self->modelList_ = result.models;
                    self->setMessage(QStringLiteral("Connected."));
                } else {
                    self->setMessage(QStringLiteral("Couldn't reach: ") + result.error.value_or(QString()), true);
                }
            });
}

// Passes false, so a message from an earlier test stays while the switch is being changed.
void LocalConnectionRow::setEnabled(bool enabled) { runSetEnabled(enabled, false); }

void LocalConnectionRow::remove() {
    confirmThenRemove(QStringLiteral("Remove %1 connection?").arg(aiPlatformName(platform_)),
                      QStringLiteral("The stored connection will be deleted. Tools fall back to the built-in keys "
                                     "until you reconnect."),
                      false);
}

}  // namespace tessarine_studio
