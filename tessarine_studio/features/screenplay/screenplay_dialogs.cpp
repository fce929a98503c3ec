/*
 * Builds modal forms that collect texts, run one asynchronous write and hand back the record it
 * returns. Each show wraps a facade call in a Write, create turns that into a DialogForm and a
 * DialogRun, and screenplayFormDialog lays out the widgets and wires checking, busy state and
 * closing. The record travels through a shared holder rather than through the dialog's close
 * value. The run must therefore fill the holder before the dialog closes with kDialogSaved,
 * because runScreenplayDialog reads it right after that.
 */
#include "features/screenplay/screenplay_dialogs.h"

#include "features/screenplay/screenplay_actions.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace tessarine_studio {

using tessarine_client::ScreenplayDocument;
using tessarine_client::ScreenplayEpisode;
using tessarine_client::ScreenplaySeason;
using tessarine_client::UuidValue;

namespace {

// The close value that tells a finished write from a cancelled dialog.
constexpr int kDialogSaved = 1;

// Filled by position in the forms below, as label, key, multiline, so the member order matters.
struct DialogField {
    QString label;
    QString key;  // object name; empty for none
    bool multiline = false;
};

// The forms below fill this with designated initializers, which C++ accepts only in declaration
// order. Moving a member here can therefore break them; members they leave out keep the defaults
// given here.
struct DialogForm {
    QString title;
    int width = 420;
    std::vector<DialogField> fields;
    // Indexes into fields, used without a bounds check.
    std::vector<int> required;
    QString missingMessage;
    QString failurePrefix;  // empty: the failure's text alone
    QString submitLabel;
    QString busyLabel;
    QString submitKey;
    // When false, the fields also leave the Tab order and take focus by click only.
    bool focusFirst = true;
    int enterSubmitsFrom = -1;  // the one field whose Enter submits
    // When false, an earlier message stays visible during the next attempt, until a new failure
    // replaces it or the dialog closes.
    bool clearErrorOnSubmit = true;
    bool disableFieldsWhileBusy = true;
    // The episode's status list, placed after the first two fields.
    std::optional<QString> status;
};

using DialogRun = std::function<QCoro::Task<void>(std::vector<QString> values, QString status)>;

QString dialogTextOf(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return plain->toPlainText();
    return {};
}

// Returns the dialog without showing it. The texts in initial match form.fields by index and
// missing ones start empty, so {} gives a blank form. The run gets the trimmed texts in that same
// order, with the status passed separately.
TessarineDialog* screenplayFormDialog(const DialogForm& form, const std::vector<QString>& initial, DialogRun run) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    std::vector<QWidget*> fields;
    QComboBox* statusBox = nullptr;
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        const DialogField& f = form.fields[i];
        const QString value = i < initial.size() ? initial[i] : QString();
        QWidget* field = nullptr;
        if (f.multiline) {
            auto* plain = new QPlainTextEdit(value);
            plain->setPlaceholderText(f.label);
            plain->setAccessibleName(f.label);
            // Tab would otherwise insert a tab character and keep the user inside the notes field.
            plain->setTabChangesFocus(true);
            const int line = plain->fontMetrics().lineSpacing();
            // Room for two lines plus 20 pixels for the frame and margins: a line spacing of 16
            // gives 52.
            plain->setFixedHeight(line * 2 + 20);
            auto* label = new QLabel(f.label);
            column->addWidget(label);
            field = plain;
        } else {
            auto* line = new QLineEdit(value);
            TessarineDialog::inputDecoration(f.label).applyTo(line);
            field = line;
        }
        if (!f.key.isEmpty()) field->setObjectName(f.key);
        if (!form.focusFirst) field->setFocusPolicy(Qt::ClickFocus);
        column->addWidget(field);
        // The status box is not added to this list, so values[i] belongs to form.fields[i] even
        // when the box sits between two fields.
        fields.push_back(field);
        // The box is created after the second field, so a form with a status needs at least two
        // fields.
        if (form.status && i == 1) {
            column->addWidget(new QLabel(QStringLiteral("Status")));
            statusBox = new QComboBox;
            statusBox->setObjectName(QStringLiteral("episode-status"));
            statusBox->setAccessibleName(QStringLiteral("Status"));
            for (const QString& s : EditEpisodeDialog::statuses()) statusBox->addItem(s, s);
            // A stored status outside the three is offered as it stands, so it goes back unchanged.
            if (statusBox->findData(*form.status) < 0) statusBox->addItem(*form.status, *form.status);
            // The lookup succeeds by now. "draft" selects index 0, while a stored "archived" was
            // just appended as a fourth entry and selects index 3.
            statusBox->setCurrentIndex(statusBox->findData(*form.status));
            column->addWidget(statusBox);
        }
    }
    auto* error = new QLabel;
    error->setObjectName(QStringLiteral("dialogError"));
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: #C62828;"));
    error->hide();
    column->addWidget(error);

    // The buttons must exist before the dialog that holds them, so they start with empty
    // callbacks. Their real handlers need the dialog pointer and are connected further down.
    auto* cancel = TessarineDialog::actionButton(
        QStringLiteral("Cancel"), [] {}, false);
    auto* submit = TessarineDialog::actionButton(form.submitLabel, [] {});
    if (!form.submitKey.isEmpty()) submit->setObjectName(form.submitKey);
    auto* dialog = new TessarineDialog(form.title, content,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), submit}, form.width);
    // The write may outlast the dialog; this pointer turns null when the dialog is destroyed,
    // which a raw pointer would not show.
    QPointer<TessarineDialog> guard(dialog);
    // Shared because the lambdas below capture by value: each copy must see the same flag.
    auto busy = std::make_shared<bool>(false);
    auto setBusy = [=](bool on) {
        *busy = on;
        cancel->setEnabled(!on);
        submit->setEnabled(!on);
        submit->setText(on ? form.busyLabel : form.submitLabel);
        if (form.disableFieldsWhileBusy)
            for (QWidget* f : fields) f->setEnabled(!on);
        if (statusBox) statusBox->setEnabled(!on);
    };
    // No value hides the label, whereas an empty string would leave it visible and blank.
    auto setError = [error](const std::optional<QString>& text) {
        error->setText(text.value_or(QString()));
        error->setVisible(text.has_value());
    };
    auto submitNow = [=] {
        // Disabling the button does not stop Enter in a text field, which calls this directly. In
        // forms whose fields stay enabled while busy, this check is what prevents a second write.
        if (*busy) return;
        std::vector<QString> values;
        // Trimming comes before the required check, so a title of three spaces counts as missing.
        // Optional texts are trimmed too, even if the user did not touch them; line breaks inside
        // notes stay.
        for (QWidget* f : fields) values.push_back(dialogTextOf(f).trimmed());
        // Checked before the form turns busy, so a refused submit leaves the fields editable and
        // starts no write. The same message serves whichever required field is empty.
        for (int r : form.required)
            if (values[static_cast<std::size_t>(r)].isEmpty()) {
                setError(form.missingMessage);
                return;
            }
        setBusy(true);
        if (form.clearErrorOnSubmit) setError(std::nullopt);
        const QString status = statusBox ? statusBox->currentData().toString() : QString();
        // The coroutine lambda captures nothing and takes all it needs as parameters, which are
        // copied into the coroutine frame. Captures would live in the temporary lambda object,
        // gone at the end of this statement while the write is still pending.
        launch(QStringLiteral("ScreenplayDialog"),
               [](DialogRun run, std::vector<QString> values, QString status, QPointer<TessarineDialog> guard,
                  std::function<void(bool)> setBusy, std::function<void(std::optional<QString>)> setError,
                  QString prefix) -> QCoro::Task<void> {
                   std::exception_ptr failure;
                   try {
                       // The call sits inside the try as well, so an exception thrown before a
                       // task exists is reported like one thrown while awaiting it.
                       auto task = run(std::move(values), std::move(status));
                       co_await std::move(task);
                   } catch (...) {
                       failure = std::current_exception();
                   }
                   // setBusy and setError hold raw pointers to the dialog's widgets, so this test
                   // must come before both. If the dialog is gone, the write's outcome is dropped,
                   // failure included.
                   if (!guard) co_return;
                   setBusy(false);
                   if (!failure) {
                       guard->closeWith(kDialogSaved);
                       co_return;
                   }
                   // Reached only after a failure. The form is enabled again by now and keeps its
                   // texts, so the user can submit once more.
                   setError(prefix + errorText(failure));
               }(run, std::move(values), status, guard, setBusy, setError, form.failurePrefix));
    };
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(submit, &QAbstractButton::clicked, dialog, submitNow);
    // Enter is wired for one field at most, and only a single-line one, since a multi-line field
    // uses Enter for a new line.
    if (form.enterSubmitsFrom >= 0)
        if (auto* line = qobject_cast<QLineEdit*>(fields[static_cast<std::size_t>(form.enterSubmitsFrom)]))
            QObject::connect(line, &QLineEdit::returnPressed, dialog, submitNow);
    if (form.focusFirst && !fields.empty()) {
        QPointer<QWidget> first(fields.front());
        // The dialog is not on screen yet. A zero timer postpones the focus until control returns
        // to the event loop, and the pointer check covers a field destroyed before then.
        QTimer::singleShot(0, first, [first] {
            if (first) first->setFocus(Qt::OtherFocusReason);
        });
    }
    return dialog;
}

// The holder is taken by value, so it stays alive in this coroutine while the dialog is open.
template <typename T>
QCoro::Task<std::optional<T>> runScreenplayDialog(QWidget* context, TessarineDialog* dialog, DialogResult<T> result) {
    const auto closed = co_await showTessarineDialog(context, dialog, true);
    // Cancel closes without a value and ends here. Past this line the holder is filled, because
    // the form closes with kDialogSaved only after the run has finished without an exception.
    if (closed != kDialogSaved) co_return std::nullopt;
    co_return *result;
}

}  // namespace

// ---- new screenplay ---------------------------------------------------------------------------------------

TessarineDialog* NewScreenplayDialog::create(Write write, DialogResult<ScreenplayDocument> result) {
    DialogForm form{.title = QStringLiteral("New Screenplay"),
                    .width = 420,
                    .fields = {{QStringLiteral("Title"), QStringLiteral("screenplay-title")}},
                    .required = {0},
                    .missingMessage = QStringLiteral("Enter a screenplay title."),
                    .failurePrefix = QStringLiteral("Could not create screenplay: "),
                    .submitLabel = QStringLiteral("Create"),
                    .busyLabel = QStringLiteral("Creating…"),
                    .submitKey = QStringLiteral("create-screenplay"),
                    .enterSubmitsFrom = 0};
    // The outer lambda is an ordinary function that passes its captures on as parameters of a
    // captureless coroutine, so the coroutine owns its copies. If the write throws, the holder
    // stays empty and the exception reaches the form's handler.
    DialogRun run = [write, result](std::vector<QString> v, QString) -> QCoro::Task<void> {
        return [](Write write, DialogResult<ScreenplayDocument> result, QString title) -> QCoro::Task<void> {
            auto task = write(std::move(title));
            *result = co_await std::move(task);
        }(write, result, v[0]);
    };
    return screenplayFormDialog(form, {}, run);
}

QCoro::Task<std::optional<ScreenplayDocument>> NewScreenplayDialog::show(QWidget* context, ProviderContainer& container,
                                                                         UuidValue projectId) {
    // The write keeps a pointer to the container, not a copy, so the container must outlive the
    // dialog and any write still running.
    ProviderContainer* c = &container;
    Write write = [c, projectId](QString title) {
        return ScreenplayActions::createDocument(*c, projectId, title.toStdString());
    };
    auto result = std::make_shared<std::optional<ScreenplayDocument>>();
    auto task = runScreenplayDialog(context, create(write, result), result);
    co_return co_await std::move(task);
}

// ---- seasons ----------------------------------------------------------------------------------------------

namespace {

// Serves both creating and renaming, which differ only in the write they are given. The unnamed
// second argument is the status, empty for forms without a status box.
DialogRun seasonDialogRun(std::function<QCoro::Task<ScreenplaySeason>(QString)> write,
                          DialogResult<ScreenplaySeason> result) {
    return [write, result](std::vector<QString> v, QString) -> QCoro::Task<void> {
        return [](std::function<QCoro::Task<ScreenplaySeason>(QString)> write, DialogResult<ScreenplaySeason> result,
                  QString name) -> QCoro::Task<void> {
            auto task = write(std::move(name));
            *result = co_await std::move(task);
        }(write, result, v[0]);
    };
}

}  // namespace

TessarineDialog* NewSeasonDialog::create(Write write, DialogResult<ScreenplaySeason> result) {
    // An error from the previous attempt stays visible while the next one runs, unlike in the
    // screenplay and episode forms.
    DialogForm form{.title = QStringLiteral("New Season"),
                    .width = 420,
                    .fields = {{QStringLiteral("Name"), QStringLiteral("season-name")}},
                    .required = {0},
                    .missingMessage = QStringLiteral("Enter a season name."),
                    .failurePrefix = QStringLiteral("Could not create season: "),
                    .submitLabel = QStringLiteral("Create"),
                    .busyLabel = QStringLiteral("Creating…"),
                    .submitKey = QStringLiteral("create-season"),
                    .enterSubmitsFrom = 0,
                    .clearErrorOnSubmit = false};
    return screenplayFormDialog(form, {}, seasonDialogRun(std::move(write), std::move(result)));
}

QCoro::Task<std::optional<ScreenplaySeason>> NewSeasonDialog::show(QWidget* context, ProviderContainer& container,
                                                                   UuidValue projectId, std::int64_t sortOrder) {
    ProviderContainer* c = &container;
    // The sort order is fixed when the dialog opens and is not worked out again on submit.
    Write write = [c, projectId, sortOrder](QString name) {
        return ScreenplayActions::createSeason(*c, name.toStdString(), projectId, sortOrder);
    };
    auto result = std::make_shared<std::optional<ScreenplaySeason>>();
    auto task = runScreenplayDialog(context, create(write, result), result);
    co_return co_await std::move(task);
}

TessarineDialog* EditSeasonDialog::create(const ScreenplaySeason& season, Write write,
                                          DialogResult<ScreenplaySeason> result) {
    // The name field stays editable during the write, but the submitted text was copied
    // beforehand. Typing meanwhile does not alter the running write; it is lost if the save
    // succeeds and kept if it fails. Failures show their own text without a prefix.
    DialogForm form{.title = QStringLiteral("Rename Season"),
                    .width = 450,
                    .fields = {{QStringLiteral("Name"), QString()}},
                    .required = {0},
                    .missingMessage = QStringLiteral("Enter a season name."),
                    .submitLabel = QStringLiteral("Save"),
                    .busyLabel = QStringLiteral("Saving…"),
                    .enterSubmitsFrom = 0,
                    .clearErrorOnSubmit = false,
                    .disableFieldsWhileBusy = false};
    return screenplayFormDialog(form, {QString::fromStdString(season.name)},
                                seasonDialogRun(std::move(write), std::move(result)));
}

QCoro::Task<std::optional<ScreenplaySeason>> EditSeasonDialog::show(QWidget* context, ProviderContainer& container,
                                                                    UuidValue projectId, ScreenplaySeason season) {
    ProviderContainer* c = &container;
    // Of the season passed in, the write uses just the id; the old name only prefills the form.
    const UuidValue seasonId = season.id;
    Write write = [c, projectId, seasonId](QString name) {
        return ScreenplayActions::updateSeason(*c, name.toStdString(), projectId, seasonId);
    };
    auto result = std::make_shared<std::optional<ScreenplaySeason>>();
    auto task = runScreenplayDialog(context, create(season, write, result), result);
    co_return co_await std::move(task);
}

// ---- episodes ---------------------------------------------------------------------------------------------

TessarineDialog* NewEpisodeDialog::create(Write write, DialogResult<ScreenplayDocument> result) {
    // Enter submits from the title, index 1, and does nothing in the code field.
    DialogForm form{.title = QStringLiteral("New Episode"),
                    .width = 420,
                    .fields = {{QStringLiteral("Episode code"), QStringLiteral("episode-code")},
                               {QStringLiteral("Title"), QStringLiteral("episode-title")}},
                    .required = {0, 1},
                    .missingMessage = QStringLiteral("Enter an episode code and title."),
                    .failurePrefix = QStringLiteral("Could not create episode: "),
                    .submitLabel = QStringLiteral("Create"),
                    .busyLabel = QStringLiteral("Creating…"),
                    .submitKey = QStringLiteral("create-episode"),
                    .enterSubmitsFrom = 1};
    // v[0] is the code and v[1] the title, following the order of the form's fields. Reordering
    // those means changing these indexes too.
    DialogRun run = [write, result](std::vector<QString> v, QString) -> QCoro::Task<void> {
        return
            [](Write write, DialogResult<ScreenplayDocument> result, QString code, QString title) -> QCoro::Task<void> {
                auto task = write(std::move(code), std::move(title));
                *result = co_await std::move(task);
            }(write, result, v[0], v[1]);
    };
    return screenplayFormDialog(form, {}, run);
}

QCoro::Task<std::optional<ScreenplayDocument>> NewEpisodeDialog::show(QWidget* context, ProviderContainer& container,
                                                                      UuidValue projectId, UuidValue seasonId,
                                                                      std::int64_t sortOrder) {
    ProviderContainer* c = &container;
    Write write = [c, projectId, seasonId, sortOrder](QString code, QString title) {
        return ScreenplayActions::createEpisodeDocument(*c, code.toStdString(), projectId, seasonId, sortOrder,
                                                        title.toStdString());
    };
    auto result = std::make_shared<std::optional<ScreenplayDocument>>();
    auto task = runScreenplayDialog(context, create(write, result), result);
    co_return co_await std::move(task);
}

const QStringList& EditEpisodeDialog::statuses() {
    // Built once on the first call, so the returned reference stays valid for later callers. The
    // order here is the order in the status box.
    static const QStringList list{QStringLiteral("draft"), QStringLiteral("rewriting"), QStringLiteral("locked")};
    return list;
}

TessarineDialog* EditEpisodeDialog::create(const ScreenplayEpisode& episode, Write write,
                                           DialogResult<ScreenplayEpisode> result) {
    // No field takes focus on opening and none submits on Enter, so saving goes through the
    // button.
    DialogForm form{.title = QStringLiteral("Edit Episode"),
                    .width = 520,
                    .fields = {{QStringLiteral("Episode code"), QString()},
                               {QStringLiteral("Title"), QString()},
                               {QStringLiteral("Logline"), QString()},
                               {QStringLiteral("Story notes"), QString(), true},
                               {QStringLiteral("Production notes"), QString(), true}},
                    .required = {0, 1},
                    .missingMessage = QStringLiteral("Episode code and title are required."),
                    .submitLabel = QStringLiteral("Save"),
                    .busyLabel = QStringLiteral("Saving…"),
                    .focusFirst = false,
                    .disableFieldsWhileBusy = false,
                    .status = QString::fromStdString(episode.status)};
    // An absent text and an empty one look the same in the form, and both go to the write as an
    // empty string.
    auto text = [](const std::optional<std::string>& s) { return QString::fromStdString(s.value_or(std::string())); };
    // Values puts the status third, although it is not among the field texts, so v[2] to v[4] fill
    // the logline and the two notes after it.
    DialogRun run = [write, result](std::vector<QString> v, QString status) -> QCoro::Task<void> {
        return [](Write write, DialogResult<ScreenplayEpisode> result, Values values) -> QCoro::Task<void> {
            auto task = write(std::move(values));
            *result = co_await std::move(task);
        }(write, result, Values{v[0], v[1], status, v[2], v[3], v[4]});
    };
    // These texts follow the form's fields and leave out the status, which the form carries
    // itself.
    return screenplayFormDialog(form,
                                {QString::fromStdString(episode.code), QString::fromStdString(episode.title),
                                 text(episode.logline), text(episode.storyNotes), text(episode.productionNotes)},
                                run);
}

QCoro::Task<std::optional<ScreenplayEpisode>> EditEpisodeDialog::show(QWidget* context, ProviderContainer& container,
                                                                      UuidValue projectId, ScreenplayEpisode episode) {
    ProviderContainer* c = &container;
    const UuidValue episodeId = episode.id;
    // EpisodeFields is filled by position, so this order must match its declaration; all its
    // members are strings, and a swap would still compile.
    Write write = [c, projectId, episodeId](Values v) {
        return ScreenplayActions::updateEpisode(
            *c, episodeId, projectId,
            ScreenplayActions::EpisodeFields{v.code.toStdString(), v.title.toStdString(), v.status.toStdString(),
                                             v.logline.toStdString(), v.storyNotes.toStdString(),
                                             v.productionNotes.toStdString()});
    };
    auto result = std::make_shared<std::optional<ScreenplayEpisode>>();
    auto task = runScreenplayDialog(context, create(episode, write, result), result);
    co_return co_await std::move(task);
}

}  // namespace tessarine_studio
