/*
 * Builds the settings card for scheduled cloud backups, together with its schedule rows, the
 * schedule editor and the folder picker. A WidgetBinding watches the connections and schedules
 * providers and redraws the card from them, while clicks start coroutines through launch() that
 * call the providers' notifiers or the client. Rows pass edit requests and most failures to the
 * card; the editor works on its own draft and hands back a finished schedule through its dialog,
 * and the picker hands back a folder the same way. Widgets can be destroyed while a coroutine
 * waits, so the coroutines hold them in a QPointer and test it before touching the widget again.
 */
#include "features/settings/backup_settings_card.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include "toolbar/flow_layout.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {

// The Connect buttons stand in this order. A provider left out here gets no button, and
// connectButton() would then throw for it.
constexpr CloudStorageProvider kProviders[] = {CloudStorageProvider::googleDrive, CloudStorageProvider::dropbox,
                                               CloudStorageProvider::oneDrive};

// A pixel-sized font is scaled and rounded, so 16 px gives 13.6 and becomes 14 px, with 1 px as
// the floor. A font sized in points reports a pixel size of -1 and takes the other branch, which
// keeps fractions.
QLabel* sectionLabel(const QString& text) {
    auto* label = new QLabel(text.toUpper());
    QFont f = label->font();
    f.setBold(true);
    // The studio's fonts are sized in pixels or in points; small type either way.
    if (f.pixelSize() > 0) f.setPixelSize(std::max(1, qRound(f.pixelSize() * 0.85)));
    else f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(f);
    return label;
}

// Replaces the label's whole style sheet, so a label coloured here can't carry other rules of its
// own. name() yields #rrggbb without alpha: kBackupInk becomes "color: #22262a;".
void colour(QLabel* label, const QColor& c) {
    label->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
}

QLabel* line(const QString& text = {}) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

const QColor kBackupInk{0x22, 0x26, 0x2A};
// Names of dynamic properties on a button. They keep the icon's name and own colour with the
// button, so that paintIcons() can draw it again whenever the accent changes.
const char* const kIconName = "backupIcon";
const char* const kIconColour = "backupIconColour";
constexpr int kIconSize = 18;

// A button in one of the settings page's styles ("outlined", "text", "danger") with a Material
// icon, drawn in `iconColour` or, when none is given, the page's accent; a plain one without.
QPushButton* button(const QString& text, const char* variant = nullptr, const QString& icon = {},
                    const QColor& iconColour = {}) {
    auto* b = new QPushButton(text);
    // Without a variant the icon arguments are ignored. The picker's plain buttons set their icons
    // directly instead, and paintIcons() passes them by because they have no icon name.
    if (!variant) return b;
    b->setProperty("variant", QString::fromLatin1(variant));
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(kIconSize, kIconSize));
    // Only the name is stored here; the icon appears once paintIcons() runs over a parent of the
    // button. The colour is stored only if valid, since its absence is what selects the accent.
    if (!icon.isEmpty()) b->setProperty(kIconName, icon);
    if (iconColour.isValid()) b->setProperty(kIconColour, iconColour);
    return b;
}

// The accent the settings page draws its buttons in (the nearest "accentColor"), else the palette's.
QColor accentOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant accent = w->property("accentColor");
        if (accent.isValid()) return accent.value<QColor>();
    }
    return widget->palette().color(QPalette::Highlight);
}

// (Re)draws the icons of the buttons under `root`; a button showing its progress circle keeps it.
void paintIcons(QWidget* root) {
    // The search is recursive: called on the card it also reaches the buttons inside the schedule
    // tiles, called on a tile it stays within that row.
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        const QString name = b->property(kIconName).toString();
        if (name.isEmpty() || buttonProgressCircle(b)) continue;
        const QVariant own = b->property(kIconColour);
        const QColor ink = own.isValid() ? own.value<QColor>() : accentOf(b);
        b->setIcon(materialIcon(name, kIconSize, ink));
    }
}

// Empties a layout whose rows are plain widgets. takeAt() hands over the item, which must be
// deleted separately from its widget. The widgets go through deleteLater() because the caller may
// be running inside a click of one of them: a folder row's click leads through open() and load()
// to render(), which clears that very row.
void clear(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

// Monday stands first because the schedule counts weekdays from 1: index 0 is day 1 and index 6,
// Sunday, is day 7.
const char* const kWeekdayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
// The offered numbers of backups to keep. A stored number outside this list is added by the
// editor's constructor.
const int kKeepChoices[] = {3, 5, 10, 20, 50};

}  // namespace

// ---- active toggle --------------------------------------------------------------------------

BackupScheduleActiveToggle::BackupScheduleActiveToggle(QWidget* parent) : QWidget(parent), switch_(new ToggleSwitch(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(switch_);
    switch_->setCheckable(true);
    switch_->setStyleSheet(QStringLiteral("QAbstractButton { color: white; }"));
    // The switch shows the stored value: a click asks for the change and puts the value back.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool checked) {
        // By the time clicked arrives, Qt has already flipped the switch. Turning on a switch that
        // is off delivers true, and this line sets it back to false until setValue() brings the
        // new stored value. setChecked() doesn't emit clicked, so the handler isn't entered again.
        switch_->setChecked(!checked);
        if (onChanged_) onChanged_(checked);
    });
}

// Shows the stored value without reporting it as a change. An empty callback disables the switch,
// which is how a busy tile blocks it.
void BackupScheduleActiveToggle::setValue(bool value, std::function<void(bool)> onChanged) {
    switch_->setChecked(value);
    onChanged_ = std::move(onChanged);
    switch_->setEnabled(static_cast<bool>(onChanged_));
}

// ---- card -----------------------------------------------------------------------------------

BackupSettingsCard::BackupSettingsCard(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("backupSettingsCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    loading_ = new ProgressCircle(18);
    column->addWidget(loading_, 0, Qt::AlignLeft);
    loadError_ = line();
    colour(loadError_, kBackupRed);
    column->addWidget(loadError_);

    // Holds everything below the loading circle and the error line, so the binding can hide it in
    // one step until the connections are known.
    body_ = new QWidget;
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    body->addWidget(sectionLabel(QStringLiteral("Connected accounts")));
    accountsHint_ = line(QStringLiteral("No storage connected yet. Connect an account below to schedule automatic backups."));
    colour(accountsHint_, kBackupGrey);
    body->addWidget(accountsHint_);
    accounts_ = new QVBoxLayout;
    accounts_->setSpacing(8);
    body->addLayout(accounts_);
    // Side by side, wrapping onto another row when the card is narrow.
    auto* connectRow = new QWidget;
    auto* connectFlow = new rich_text_editor::FlowLayout(connectRow, 8);
    connectFlow->setContentsMargins(0, 0, 0, 0);
    for (CloudStorageProvider p : kProviders) {
        auto* b = button(QStringLiteral("Connect ") + cloudProviderLabel(p), "outlined", QStringLiteral("link"));
        connect(b, &QPushButton::clicked, this, [this, p] { connectProvider(p); });
        connectButtons_[p] = b;
        connectFlow->addWidget(b);
    }
    body->addWidget(connectRow);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(150,152,180,0.35); border: none;"));
    body->addWidget(divider);

    auto* header = new QHBoxLayout;
    header->addWidget(sectionLabel(QStringLiteral("Backup schedules")));
    header->addStretch(1);
    addSchedule_ = button(QStringLiteral("Add schedule"), "text", QStringLiteral("add"));
    addSchedule_->setObjectName(QStringLiteral("addBackupSchedule"));
    // No schedule means a new one; a tile's Edit button passes its own instead.
    connect(addSchedule_, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    header->addWidget(addSchedule_);
    body->addLayout(header);
    schedulesLoading_ = new ProgressCircle(18);
    body->addWidget(schedulesLoading_, 0, Qt::AlignLeft);
    schedulesHint_ = line();
    body->addWidget(schedulesHint_);
    schedules_ = new QVBoxLayout;
    schedules_->setSpacing(10);
    body->addLayout(schedules_);
    message_label_ = line();
    message_label_->setObjectName(QStringLiteral("backupMessage"));
    message_label_->hide();
    body->addWidget(message_label_);
    column->addWidget(body_);

    // Runs again when a watched provider changes, and is the one place where schedule tiles are
    // created and discarded. It copies the connections first, since render() and the tiles draw
    // from them.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const AsyncValue<CloudConnections> connections = ref.watch(cloudStorageConnectionsProvider);
        // Both watches come before the early return below, so each run watches both providers,
        // even while the connections are still loading.
        const AsyncValue<BackupSchedules> schedules = ref.watch(backupSchedulesProvider);
        // Three states follow from this: neither value nor error shows the circle, an error shows
        // the error line even if a value is there too, and only a value without an error shows the
        // body.
        const bool listed = connections.hasValue() && !connections.hasError();
        loading_->setVisible(!listed && !connections.hasError());
        loadError_->setVisible(connections.hasError());
        if (connections.hasError()) loadError_->setText(QStringLiteral("Could not load backups: ") + connections.errorMessage());
        body_->setVisible(listed);
        if (!listed) return;
        // Kept as a member because render() and openEditor() also need the connections outside
        // this callback, for example when a connect attempt starts or ends.
        connections_ = *connections.valueOrNull();
        render();

        // One usable account is enough to allow a new schedule; accounts that need reconnecting
        // don't count.
        const bool anyValid = std::any_of(connections_.begin(), connections_.end(), [](const auto& c) { return c.isValid; });
        addSchedule_->setEnabled(anyValid);
        schedulesLoading_->setVisible(!schedules.hasValue() && !schedules.hasError());
        if (schedules.hasError()) {
            schedulesHint_->setText(QStringLiteral("Could not load schedules: ") + schedules.errorMessage());
            colour(schedulesHint_, kBackupRed);
        } else {
            // The text is set even when the hint stays hidden; whether it shows is decided
            // separately below.
            schedulesHint_->setText(anyValid ? QStringLiteral("No schedules yet. Add one to start automatic backups.")
                                             : QStringLiteral("Connect an account above to add a backup schedule."));
            colour(schedulesHint_, kBackupGrey);
        }
        // Empty while loading and after an error, in which case the matching step below drops the
        // rows that were there.
        const BackupSchedules list =
            schedules.hasValue() && !schedules.hasError() ? *schedules.valueOrNull() : BackupSchedules{};
        // The list is also empty while schedules are loading, so hasValue() is tested as well;
        // otherwise "No schedules yet" would show beside the loading circle.
        schedulesHint_->setVisible(schedules.hasError() || (schedules.hasValue() && list.empty()));
        // Tiles are matched to schedules by id and reused, so a row keeps its busy state and
        // running coroutines still find it. With tiles A and B and a new list of B and C, B is
        // moved from tiles_ to kept, C is created, and A is left in tiles_ to be deleted.
        std::map<std::string, BackupScheduleTile*> kept;
        for (const BackupSchedule& s : list) {
            const std::string id = s.id.toString();
            // The second argument is the card the tile reports to, not its Qt parent. The tile
            // gets its parent when it is added to the layout.
            BackupScheduleTile* tile = tiles_.contains(id) ? tiles_[id] : new BackupScheduleTile(container_, this);
            tiles_.erase(id);
            tile->setSchedule(s, connections_);
            // Taking a reused tile out and appending it again makes the rows follow the order of
            // the list, also when that order has changed.
            schedules_->removeWidget(tile);
            schedules_->addWidget(tile);
            kept[id] = tile;
        }
        // What is left in tiles_ has no schedule any more. Coroutines still waiting on such a tile
        // see their QPointer become null once it is gone.
        for (auto& [id, tile] : tiles_) tile->deleteLater();
        tiles_ = std::move(kept);
        paintIcons(this);  // new rows were drawn before they stood in the card
    });
}

// Rebuilds the account rows from connections_ and sets the Connect buttons from connecting_. It
// runs from the binding and at the start and end of a connect attempt, so it must rely on these
// members alone. The schedule rows are left untouched.
void BackupSettingsCard::render() {
    clear(accounts_);
    accountsHint_->setVisible(connections_.empty());
    for (const CloudStorageConnectionStatus& c : connections_) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("backupAccountRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* mark = new QLabel;
        mark->setPixmap(materialIcon(QStringLiteral("cloud_done"), 22, kBackupGreen).pixmap(22, 22));
        h->addWidget(mark, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(cloudProviderLabel(c.provider));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        texts->addWidget(name);
        QString second;
        if (c.isValid) {
            // A missing label and an empty one are treated alike, so the status line doesn't stay
            // blank.
            second = c.accountLabel && !c.accountLabel->empty() ? QString::fromStdString(*c.accountLabel)
                                                                : QStringLiteral("Connected");
        } else {
            second = QStringLiteral("Needs reconnect");
            if (c.lastError) second += QStringLiteral(" — ") + QString::fromStdString(*c.lastError);
        }
        auto* status = new QLabel(second);
        status->setObjectName(QStringLiteral("backupAccountStatus"));
        colour(status, c.isValid ? kBackupGrey : kBackupRed);
        texts->addWidget(status);
        h->addLayout(texts, 1);
        auto* disconnectButton = button(QStringLiteral("Disconnect"), "danger", QStringLiteral("link_off"), kBackupRed);
        // The connection is captured by value: the loop's reference points into connections_,
        // which the next run of the binding replaces.
        connect(disconnectButton, &QPushButton::clicked, this, [this, c] { disconnectAccount(c); });
        h->addWidget(disconnectButton);
        accounts_->addWidget(row);
    }
    for (auto& [p, b] : connectButtons_) {
        // One attempt at a time: while any provider is connecting, all the Connect buttons are
        // disabled, not just the one clicked.
        b->setEnabled(!connecting_);
        // An empty connecting_ compares unequal to every provider, so outside an attempt each
        // button reads "Connect". During one, only the button of the provider in question reads
        // "Connecting…".
        b->setText((connecting_ == p ? QStringLiteral("Connecting… ") : QStringLiteral("Connect ")) + cloudProviderLabel(p));
    }
    paintIcons(this);
    // Follows paintIcons(), which draws the icon of a button that has no circle yet and leaves a
    // button with a circle alone. The other order would keep the icon of the button now connecting
    // from being refreshed.
    for (auto& [p, b] : connectButtons_) showProgressInsteadOfIcon(b, connecting_ == p);
}

// The queued call has the card as its receiver, so Qt drops it if the card is destroyed before the
// event loop gets to it.
void BackupSettingsCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new accent comes with a new palette (the page names it just after), the first when the
    // card joins the page: drawn once the page is done.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        QMetaObject::invokeMethod(this, [this] { paintIcons(this); }, Qt::QueuedConnection);
}

// An empty text hides the line, which is how connectProvider() removes the previous outcome before
// a new attempt. The tiles report their failures here too.
void BackupSettingsCard::setMessage(const CardMessage& message) {
    message_ = message;
    message_label_->setText(message.text);
    colour(message_label_, message.isError ? kBackupRed : kBackupGreen);
    message_label_->setVisible(!message.text.isEmpty());
}

// Throws if the provider has no button; the buttons exist from construction on, even while the
// body is hidden.
QPushButton* BackupSettingsCard::connectButton(CloudStorageProvider provider) const {
    return connectButtons_.at(provider);
}

// Gives null for a schedule without a row, which includes the time before the schedules have
// loaded.
BackupScheduleTile* BackupSettingsCard::tile(const UuidValue& scheduleId) const {
    const auto it = tiles_.find(scheduleId.toString());
    return it == tiles_.end() ? nullptr : it->second;
}

// Runs one connect attempt. connecting_ is set before render() so that the buttons lock at once,
// and a second call returns early until the outcome has been handled.
void BackupSettingsCard::connectProvider(CloudStorageProvider provider) {
    if (connecting_) return;
    connecting_ = provider;
    setMessage({});
    render();
    // The lambda captures nothing and takes its data as parameters on purpose: a coroutine's
    // parameters are copied into its frame, while captures live in the lambda object, which is
    // gone at the end of this statement. The other coroutine lambdas here follow the same rule.
    launch(QStringLiteral("BackupSettingsCard"), [](QPointer<BackupSettingsCard> self, CloudStorageProvider p) -> QCoro::Task<void> {
        std::optional<CardMessage> outcome;
        try {
            // No test of self is needed yet. A QCoro task starts running at once, so everything up
            // to the first co_await happens within this call, while the card exists.
            auto& notifier = self->container_.read(cloudStorageConnectionsProvider.notifier());
            const CloudStorageConnectionStatus status = co_await notifier.connect(p);
            outcome = connectOutcome(p, status);
        } catch (...) {
            outcome = CardMessage{QStringLiteral("Could not connect %1: %2").arg(cloudProviderLabel(p), errorText(std::current_exception())), true};
        }
        // Success and failure meet here, so a single test covers both. If the card went away
        // during the wait, the outcome is dropped.
        if (!self) co_return;
        // Must come before render(), which reads connecting_ to enable the buttons and restore
        // their text.
        self->connecting_.reset();
        self->setMessage(*outcome);
        self->render();
    }(this, provider));
}

void BackupSettingsCard::disconnectAccount(const CloudStorageConnectionStatus& connection) {
    // The connection is taken by value because the caller's copy belongs to a button in an account
    // row, and a redraw during the dialog deletes that row.
    launch(QStringLiteral("BackupSettingsCard"), [](QPointer<BackupSettingsCard> self, CloudStorageConnectionStatus c) -> QCoro::Task<void> {
        const QString label = cloudProviderLabel(c.provider);
        const bool yes = co_await ConfirmDeleteDialog::show(
            self, QStringLiteral("Disconnect %1?").arg(label),
            QStringLiteral("Any backup schedules using this account will also be removed. Files already backed up "
                           "are not deleted."),
            QStringLiteral("Disconnect"));
        // The card may have been destroyed while the dialog was open, so a yes alone is not enough
        // to go on.
        if (!yes || !self) co_return;
        try {
            co_await self->container_.read(cloudStorageConnectionsProvider.notifier()).disconnect(c.id);
        } catch (...) {
            // Tested again, since the failure may arrive after a second wait. Success shows no
            // message here.
            if (self) self->setMessage({QStringLiteral("Could not disconnect: ") + errorText(std::current_exception()), true});
        }
    }(this, connection));
}

// Opens the editor for a new schedule when given none, otherwise for the one passed, and saves
// what the dialog returns. Cancelling leaves everything as it was, including the card's message.
void BackupSettingsCard::openEditor(std::optional<BackupSchedule> schedule) {
    launch(QStringLiteral("BackupSettingsCard"), [](QPointer<BackupSettingsCard> self, std::optional<BackupSchedule> edited) -> QCoro::Task<void> {
        // The editor works on a copy, so its account list keeps matching its combo box by index
        // even if the card's connections change while the dialog is open.
        CloudConnections connections = self->connections_;
        const auto saved = co_await BackupScheduleEditor::show(self, self->container_, std::move(connections), edited);
        if (!saved || !self) co_return;
        try {
            auto& notifier = self->container_.read(backupSchedulesProvider.notifier());
            // The schedule as it was before editing decides between update and create; it was
            // passed to the editor as a copy and is still intact here.
            if (edited) {
                (void)co_await notifier.updateSchedule(*saved);
                if (self) self->setMessage({QStringLiteral("Backup schedule updated."), false});
            } else {
                (void)co_await notifier.create(*saved);
                if (self) self->setMessage({QStringLiteral("Backup schedule created."), false});
            }
        } catch (...) {
            if (self) self->setMessage({QStringLiteral("Could not save schedule: ") + errorText(std::current_exception()), true});
        }
    }(this, std::move(schedule)));
}

// ---- schedule row ---------------------------------------------------------------------------

BackupScheduleTile::BackupScheduleTile(ProviderContainer& container, BackupSettingsCard* card, QWidget* parent)
    : QWidget(parent), container_(container), card_(card) {
    setObjectName(QStringLiteral("backupScheduleTile"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    title_ = new QLabel;
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    top->addWidget(title_, 1);
    active_ = new BackupScheduleActiveToggle;
    top->addWidget(active_);
    column->addLayout(top);
    destination_ = new QLabel;
    colour(destination_, kBackupGrey);
    column->addWidget(destination_);
    summary_ = new QLabel;
    summary_->setObjectName(QStringLiteral("backupScheduleSummary"));
    column->addWidget(summary_);
    lastRun_ = new QLabel;
    column->addWidget(lastRun_);
    auto* actions = new QHBoxLayout;
    runNow_ = button(QStringLiteral("Back up now"), "outlined", QStringLiteral("backup"));
    edit_ = button(QStringLiteral("Edit"), "text", QStringLiteral("edit"));
    delete_ = button(QStringLiteral("Delete"), "danger", QStringLiteral("delete_outline"), kBackupRed);
    actions->addWidget(runNow_);
    actions->addWidget(edit_);
    actions->addWidget(delete_);
    actions->addStretch(1);
    column->addLayout(actions);
    // The selector names the tile itself, so the border isn't repeated around the labels inside
    // it.
    setStyleSheet(QStringLiteral("#backupScheduleTile { border: 1px solid rgba(150,152,180,0.35); border-radius: 10px; }"));
    // A subclass of QWidget doesn't paint style sheet borders and backgrounds by itself; this
    // attribute makes Qt draw them.
    setAttribute(Qt::WA_StyledBackground);
    connect(runNow_, &QPushButton::clicked, this, &BackupScheduleTile::runNow);
    connect(edit_, &QPushButton::clicked, this, [this] {
        // schedule_ is read at the time of the click, so the editor starts from what setSchedule()
        // stored last.
        if (card_) card_->openEditor(schedule_);
    });
    connect(delete_, &QPushButton::clicked, this, &BackupScheduleTile::remove);
}

// Fills the row from a schedule and is called for new and reused tiles alike. It must set each
// label every time, since a reused tile still shows its former state.
void BackupScheduleTile::setSchedule(const BackupSchedule& schedule, const CloudConnections& connections) {
    schedule_ = schedule;
    title_->setText(schedule.projectId ? QStringLiteral("One project") : QStringLiteral("All projects"));
    destination_->setText(scheduleDestination(schedule, connections));
    summary_->setText(scheduleSummary(schedule));
    // No status at all means that the schedule hasn't run yet.
    if (!schedule.lastRunStatus) {
        lastRun_->setText(QStringLiteral("Not run yet"));
        colour(lastRun_, kBackupGrey);
    } else if (*schedule.lastRunStatus == BackupRunStatus::running) {
        lastRun_->setText(QStringLiteral("⟳ Running…"));
        colour(lastRun_, kBackupGrey);
    } else if (*schedule.lastRunStatus == BackupRunStatus::success) {
        lastRun_->setText(QStringLiteral("✓ Last backup succeeded"));
        colour(lastRun_, kBackupGreen);
    } else {
        // Reached for any status other than running or success. The stored error is added only
        // when there is one.
        QString text = QStringLiteral("⚠ Last backup failed");
        if (schedule.lastRunError) text += QStringLiteral(" — ") + QString::fromStdString(*schedule.lastRunError);
        lastRun_->setText(text);
        colour(lastRun_, kBackupRed);
    }
    // Passing the current flag on refreshes the switch from the new isActive without ending an
    // operation that is still under way on this row.
    setBusy(busy_);
}

QString BackupScheduleTile::titleText() const { return title_->text(); }
QString BackupScheduleTile::destinationText() const { return destination_->text(); }
QString BackupScheduleTile::summaryText() const { return summary_->text(); }
QString BackupScheduleTile::lastRunText() const { return lastRun_->text(); }

// Locks or frees the whole row for one operation. The flag is stored so that a schedule update
// arriving in the middle can apply it again.
void BackupScheduleTile::setBusy(bool busy) {
    busy_ = busy;
    runNow_->setEnabled(!busy);
    edit_->setEnabled(!busy);
    delete_->setEnabled(!busy);
    runNow_->setText(busy ? QStringLiteral("Backing up…") : QStringLiteral("Back up now"));
    paintIcons(this);
    showProgressInsteadOfIcon(runNow_, busy);
    // While busy the switch gets an empty callback and is thereby disabled, still showing the
    // stored value. The spelled-out std::function gives both branches of the conditional a common
    // type, which an empty function and a lambda wouldn't have otherwise.
    active_->setValue(schedule_.isActive, busy ? std::function<void(bool)>() : [this](bool v) { setActive(v); });
}

// Starts a backup and keeps the row locked until it has ended. Success and failure both become one
// line of text, shown as a shell message rather than on the card.
void BackupScheduleTile::runNow() {
    setBusy(true);
    launch(QStringLiteral("BackupScheduleTile"), [](QPointer<BackupScheduleTile> self) -> QCoro::Task<void> {
        // Copied into the coroutine's frame, so the id stays valid if the tile receives another
        // schedule or is destroyed during the run.
        const UuidValue id = self->schedule_.id;
        QString text;
        try {
            const BackupRun run = co_await self->container_.read(backupSchedulesProvider.notifier()).runNow(id);
            text = runOutcome(run);
        } catch (...) {
            text = QStringLiteral("Backup failed: ") + errorText(std::current_exception());
        }
        // The message needs the tile as its context, so without the tile the outcome isn't shown.
        if (!self) co_return;
        showShellMessage(self, text);
        self->setBusy(false);
    }(this));
}

// Deletes the schedule after confirmation. On success the row stays busy: it disappears when the
// binding sees a list without this schedule. Only a failure unlocks it again.
void BackupScheduleTile::remove() {
    launch(QStringLiteral("BackupScheduleTile"), [](QPointer<BackupScheduleTile> self) -> QCoro::Task<void> {
        const bool yes = co_await ConfirmDeleteDialog::show(
            self, QStringLiteral("Delete backup schedule?"),
            QStringLiteral("The schedule and its run history are removed. Files already backed up are not deleted."),
            QStringLiteral("Delete"));
        if (!yes || !self) co_return;
        // Locked only after the answer, so cancelling the dialog leaves the row as it was.
        self->setBusy(true);
        const UuidValue id = self->schedule_.id;
        try {
            co_await self->container_.read(backupSchedulesProvider.notifier()).remove(id);
        } catch (...) {
            // Shown on the card's message line rather than dropped.
            if (!self) co_return;
            self->setBusy(false);
            if (self->card_)
                self->card_->setMessage({QStringLiteral("Could not delete schedule: ") + errorText(std::current_exception()), true});
        }
    }(this));
}

// Asks for the change instead of showing it at once. setBusy() draws the switch from schedule_,
// which still has the old value, and the new one appears when the provider's list reaches
// setSchedule().
void BackupScheduleTile::setActive(bool value) {
    setBusy(true);
    // Only isActive is named; the other fields are taken over from the current schedule.
    const BackupSchedule changed = schedule_.copyWith(BackupSchedule::Changes{.isActive = value});
    launch(
        QStringLiteral("BackupScheduleTile"),
        [](QPointer<BackupScheduleTile> self, BackupSchedule s) -> QCoro::Task<void> {
            // Cleared also when the write fails; the failure itself reaches the card below.
            struct Done {
                // A QPointer, because the row may be deleted before the write returns; the
                // destructor then does nothing.
                QPointer<BackupScheduleTile> tile;
                ~Done() {
                    if (tile) tile->setBusy(false);
                }
            } done{self};
            (void)co_await self->container_.read(backupSchedulesProvider.notifier()).updateSchedule(s);
        }(this, changed),
        [card = card_](const QString& error) {
            if (card) card->setMessage({QStringLiteral("Could not update schedule: ") + error, true});
        });
}

// ---- editor ---------------------------------------------------------------------------------

BackupScheduleEditor::BackupScheduleEditor(ProviderContainer& container, CloudConnections connections,
                                           std::optional<BackupSchedule> edited, QWidget* parent)
    : QWidget(parent), container_(container), connections_(std::move(connections)), edited_(std::move(edited)),
      draft_(draftFor(connections_, edited_)) {
    setObjectName(QStringLiteral("backupScheduleEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(sectionLabel(QStringLiteral("Storage account")));
    connection_ = new QComboBox;
    // One entry per connection in the same order. render() and chooseConnection() use the box's
    // index directly as an index into connections_.
    for (const auto& c : connections_) connection_->addItem(connectionLabel(c));
    column->addWidget(connection_);

    column->addWidget(sectionLabel(QStringLiteral("What to back up")));
    project_ = new QComboBox;
    project_->addItem(QStringLiteral("All projects"));
    // Stays disabled until loadProjects() has finished, whether or not it found any projects.
    project_->setEnabled(false);
    column->addWidget(project_);

    column->addWidget(sectionLabel(QStringLiteral("Destination folder")));
    auto* folderRow = new QHBoxLayout;
    folder_ = new QLabel;
    folder_->setObjectName(QStringLiteral("backupFolderPath"));
    folderRow->addWidget(folder_, 1);
    choose_ = button(QStringLiteral("Choose"));
    folderRow->addWidget(choose_);
    column->addLayout(folderRow);

    column->addWidget(sectionLabel(QStringLiteral("Frequency")));
    auto* timeRow = new QHBoxLayout;
    frequency_ = new QComboBox;
    frequency_->addItems({QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly")});
    hour_ = new QComboBox;
    minute_ = new QComboBox;
    timeRow->addWidget(frequency_);
    timeRow->addWidget(hour_);
    timeRow->addWidget(minute_);
    timeRow->addWidget(new QLabel(QStringLiteral("UTC")));
    timeRow->addStretch(1);
    column->addLayout(timeRow);
    weekday_ = new QComboBox;
    for (const char* day : kWeekdayNames) weekday_->addItem(QString::fromLatin1(day));
    column->addWidget(weekday_);
    day_ = new QComboBox;
    // Ends at 28 because every month has that many days; a schedule on day 30 would have no date
    // in February.
    for (int d = 1; d <= 28; ++d) day_->addItem(QStringLiteral("Day %1").arg(d));
    column->addWidget(day_);

    column->addWidget(sectionLabel(QStringLiteral("Formats")));
    auto* chips = new QHBoxLayout;
    // These labels are also the keys of chips_. The handler below, render() and formatChip() look
    // chips up by the same text, so a change here has to be made there as well. In the handler, a
    // label it doesn't recognise counts as EPUB.
    for (const QString& label : {QStringLiteral("Project ZIP"), QStringLiteral("DOCX"), QStringLiteral("PDF"), QStringLiteral("EPUB")}) {
        auto* chip = button(label);
        chip->setCheckable(true);
        chips_[label] = chip;
        chips->addWidget(chip);
        // toggled also fires when render() sets a chip. That is harmless, as it writes back the
        // value just read from the draft.
        connect(chip, &QPushButton::toggled, this, [this, label](bool on) {
            if (label == QLatin1String("Project ZIP")) draft_.zip = on;
            else if (label == QLatin1String("DOCX")) draft_.docx = on;
            else if (label == QLatin1String("PDF")) draft_.pdf = on;
            else draft_.epub = on;
        });
    }
    chips->addStretch(1);
    column->addLayout(chips);

    column->addWidget(sectionLabel(QStringLiteral("Keep most recent")));
    keep_ = new QComboBox;
    for (int n : kKeepChoices) keep_->addItem(QStringLiteral("%1 backups").arg(n), n);
    // Keeps an unusual stored number selectable. A draft with 7 isn't among 3, 5, 10, 20 and 50,
    // so "7 backups" is appended and render() can find it.
    if (keep_->findData(draft_.keep) < 0) keep_->addItem(QStringLiteral("%1 backups").arg(draft_.keep), draft_.keep);
    column->addWidget(keep_);

    errorLabel_ = line();
    errorLabel_->setObjectName(QStringLiteral("backupEditorError"));
    colour(errorLabel_, kBackupRed);
    errorLabel_->hide();
    column->addWidget(errorLabel_);

    render();
    // activated is sent for choices by the user and not for setCurrentIndex(), so render() can set
    // the boxes without setting off these handlers.
    connect(connection_, &QComboBox::activated, this, &BackupScheduleEditor::chooseConnection);
    connect(project_, &QComboBox::activated, this, [this](int index) {
        // "All projects" was added without data, so its invalid variant turns into an empty
        // projectId.
        const QVariant id = project_->itemData(index);
        draft_.projectId = id.isValid() ? std::optional<UuidValue>(UuidValue::parse(id.toString().toStdString())) : std::nullopt;
    });
    connect(frequency_, &QComboBox::activated, this, [this](int index) {
        // The index follows the order in which the items were added: 0 daily, 1 weekly, 2 monthly.
        // render() must run afterwards to show the weekday or day box that goes with the choice.
        draft_.frequency = index == 1 ? BackupFrequency::weekly : index == 2 ? BackupFrequency::monthly : BackupFrequency::daily;
        render();
    });
    connect(hour_, &QComboBox::activated, this, [this](int index) { draft_.hour = hour_->itemData(index).toInt(); });
    connect(minute_, &QComboBox::activated, this, [this](int index) { draft_.minute = minute_->itemData(index).toInt(); });
    connect(weekday_, &QComboBox::activated, this, [this](int index) { draft_.dayOfWeek = index + 1; });
    connect(day_, &QComboBox::activated, this, [this](int index) { draft_.dayOfMonth = index + 1; });
    connect(keep_, &QComboBox::activated, this, [this](int index) { draft_.keep = keep_->itemData(index).toInt(); });
    connect(choose_, &QPushButton::clicked, this, [this] {
        // A folder can only be listed within an account, so without one the button does nothing.
        if (!draft_.connectionId) return;
        launch(QStringLiteral("BackupScheduleEditor"), [](QPointer<BackupScheduleEditor> self) -> QCoro::Task<void> {
            const UuidValue id = *self->draft_.connectionId;
            const auto folder = co_await BackupFolderPicker::show(self, self->container_, id);
            if (folder && self) self->chooseFolder(*folder);
        }(this));
    });
    launch(QStringLiteral("BackupScheduleEditor"), loadProjects());
}

// Refills a box and selects the current value by its data rather than its position, since the
// choices depend on that value. If numberChoices() left it out, findData() would give -1 and the
// box would show no selection.
void BackupScheduleEditor::fillNumbers(QComboBox* box, int current, int max, int step, const QString& suffix) {
    box->clear();
    for (int v : numberChoices(current, max, step)) box->addItem(numberChoiceText(v, suffix), v);
    box->setCurrentIndex(box->findData(current));
}

// Copies the draft into the controls. Handlers change draft_ first and call this when other
// controls depend on the change, so the draft remains the source of what is shown.
void BackupScheduleEditor::render() {
    for (std::size_t i = 0; i < connections_.size(); ++i)
        if (draft_.connectionId && connections_[i].id == *draft_.connectionId) connection_->setCurrentIndex(static_cast<int>(i));
    if (draft_.folderId) {
        // A folder without a stored path is shown by its id rather than as not chosen.
        folder_->setText(QString::fromStdString(draft_.folderPath.value_or(*draft_.folderId)));
        colour(folder_, palette().color(QPalette::WindowText));
    } else {
        folder_->setText(QStringLiteral("No folder chosen"));
        colour(folder_, kBackupGrey);
    }
    frequency_->setCurrentIndex(draft_.frequency == BackupFrequency::weekly ? 1 : draft_.frequency == BackupFrequency::monthly ? 2 : 0);
    fillNumbers(hour_, draft_.hour, 23, 1, QStringLiteral("h"));
    fillNumbers(minute_, draft_.minute, 59, 5, QStringLiteral("m"));
    weekday_->setVisible(draft_.frequency == BackupFrequency::weekly);
    // The clamp keeps the index within the box: day 3 selects index 2, Wednesday, while 0 would
    // select Monday. The day of the month below works the same way within 1 to 28.
    weekday_->setCurrentIndex(std::clamp(draft_.dayOfWeek, 1, 7) - 1);
    day_->setVisible(draft_.frequency == BackupFrequency::monthly);
    day_->setCurrentIndex(std::clamp(draft_.dayOfMonth, 1, 28) - 1);
    chips_[QStringLiteral("Project ZIP")]->setChecked(draft_.zip);
    chips_[QStringLiteral("DOCX")]->setChecked(draft_.docx);
    chips_[QStringLiteral("PDF")]->setChecked(draft_.pdf);
    chips_[QStringLiteral("EPUB")]->setChecked(draft_.epub);
    // Finds an entry for the draft's number because the constructor added one where it was
    // missing.
    keep_->setCurrentIndex(keep_->findData(draft_.keep));
    errorLabel_->setVisible(error_.has_value());
    errorLabel_->setText(error_.value_or(QString()));
}

// Fills the project box in the background, so the editor can be used before the projects arrive.
// Without a profile no request is made, and a failed one leaves the list empty; the box is enabled
// in either case.
QCoro::Task<void> BackupScheduleEditor::loadProjects() {
    const QPointer<BackupScheduleEditor> self(this);
    const auto profile = container_.read(authorProfileProvider);
    // Gathered in a local, so that the widget is touched only after the test of self below.
    std::vector<Project> projects;
    if (const AuthorProfile* author = profile.valueOrNull()) {
        try {
            auto client = container_.read(clientProvider);
            const auto list = co_await client->projects.getProjectsForAuthor(*author);
            projects.assign(list.begin(), list.end());
        } catch (...) {
            // Only "All projects" stays.
        }
    }
    if (!self) co_return;
    for (const Project& p : projects) {
        project_->addItem(QString::fromStdString(p.name), QString::fromStdString(p.id.toString()));
        // The project just added is the last item, hence count() - 1. This selects the project of
        // the schedule being edited.
        if (draft_.projectId && p.id == *draft_.projectId) project_->setCurrentIndex(project_->count() - 1);
    }
    project_->setEnabled(true);
}

void BackupScheduleEditor::chooseConnection(int index) {
    // Qt uses -1 for no selection, so the index is checked before it is used on the vector.
    if (index < 0 || index >= static_cast<int>(connections_.size())) return;
    draft_.connectionId = connections_[index].id;
    // Folders belong to one account.
    draft_.folderId.reset();
    draft_.folderPath.reset();
    render();
}

void BackupScheduleEditor::chooseFolder(const CloudStorageFolder& folder) {
    draft_.folderId = folder.id;
    // Falls back to the folder's bare name when no path came with it.
    draft_.folderPath = folder.path ? *folder.path : folder.name;
    render();
}

QString BackupScheduleEditor::errorText() const { return error_.value_or(QString()); }

QPushButton* BackupScheduleEditor::formatChip(const QString& label) const {
    const auto it = chips_.find(label);
    return it == chips_.end() ? nullptr : it->second;
}

// Validates the draft and turns it into a schedule. An empty result tells the dialog's Save button
// to leave the dialog open.
std::optional<BackupSchedule> BackupScheduleEditor::save() {
    // Assigned even when there is no problem, so render() also removes the message of an earlier
    // attempt.
    error_ = draftProblem(draft_);
    render();
    if (error_) return std::nullopt;
    const auto profile = container_.read(authorProfileProvider);
    const AuthorProfile* author = profile.valueOrNull();
    if (!author) return std::nullopt;
    return scheduleFrom(draft_, author->id, edited_);
}

QCoro::Task<std::optional<BackupSchedule>> BackupScheduleEditor::show(QWidget* context, ProviderContainer& container,
                                                                      CloudConnections connections,
                                                                      std::optional<BackupSchedule> edited) {
    auto* editor = new BackupScheduleEditor(container, std::move(connections), edited);
    // Shared between the Save button's lambda and this coroutine, so it stays valid whichever of
    // the two ends first.
    auto result = std::make_shared<std::optional<BackupSchedule>>();
    // The buttons reach their dialog through this slot, filled once the dialog exists.
    auto** slot = new TessarineDialog*(nullptr);
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), [slot] { (*slot)->closeWith(std::nullopt); }, false);
    // Closes only when save() returned a schedule; otherwise the editor stays open with its
    // message. The schedule travels through result, and the 1 passed to closeWith() isn't read.
    auto* save = TessarineDialog::actionButton(QStringLiteral("Save"), [editor, result, slot] {
        if (auto saved = editor->save()) {
            *result = std::move(saved);
            (*slot)->closeWith(1);
        }
    });
    auto* dialog = new TessarineDialog(edited ? QStringLiteral("Edit backup schedule") : QStringLiteral("New backup schedule"),
                                       editor, QList<QWidget*>{cancel, TessarineDialog::actionGap(), save}, 520);
    dialog->setObjectName(QStringLiteral("backupScheduleEditorDialog"));
    *slot = dialog;
    // The slot is on the heap because the buttons' lambdas use it after this scope could have
    // ended. It is freed together with the dialog that owns those buttons.
    QObject::connect(dialog, &QObject::destroyed, [slot] { delete slot; });
    (void)co_await showTessarineDialog(context, dialog);
    // Still empty when the dialog was cancelled or closed in any way other than a successful save.
    co_return *result;
}

// ---- folder picker --------------------------------------------------------------------------

BackupFolderPicker::BackupFolderPicker(ProviderContainer& container, UuidValue connectionId, QWidget* parent)
    : QWidget(parent), container_(container), connectionId_(connectionId) {
    setObjectName(QStringLiteral("backupFolderPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    up_ = button(QString());
    up_->setIcon(materialIcon(QStringLiteral("arrow_back"), 20, kBackupInk));
    up_->setFlat(true);
    up_->setToolTip(QStringLiteral("Up"));
    up_->setAccessibleName(QStringLiteral("Up"));
    header->addWidget(up_);
    path_ = new QLabel;
    QFont bold = path_->font();
    bold.setBold(true);
    path_->setFont(bold);
    header->addWidget(path_, 1);
    newFolder_ = button(QStringLiteral("New folder"));
    newFolder_->setIcon(materialIcon(QStringLiteral("create_new_folder"), 18, kBackupInk));
    newFolder_->setFlat(true);
    newFolder_->setToolTip(QStringLiteral("New folder"));
    header->addWidget(newFolder_);
    column->addLayout(header);
    spinner_ = new ProgressCircle(18);
    column->addWidget(spinner_, 0, Qt::AlignCenter);
    message_ = line();
    message_->setAlignment(Qt::AlignCenter);
    column->addWidget(message_);
    rowsBox_ = new QWidget;
    rows_ = new QVBoxLayout(rowsBox_);
    rows_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rowsBox_);
    column->addStretch(1);
    // Created here because render() keeps its text in step with the current folder, but placed by
    // show() among the dialog's actions. A click does nothing until show() has set onUse.
    use_ = TessarineDialog::actionButton(QStringLiteral("Use root folder"), [this] {
        if (onUse) onUse();
    });
    connect(up_, &QPushButton::clicked, this, &BackupFolderPicker::up);
    connect(newFolder_, &QPushButton::clicked, this, [this] {
        launch(QStringLiteral("BackupFolderPicker"), [](QPointer<BackupFolderPicker> self) -> QCoro::Task<void> {
            auto* field = new QLineEdit;
            TessarineDialog::inputDecoration(QString(), QStringLiteral("Folder name")).applyTo(field);
            auto name = std::make_shared<std::optional<QString>>();
            auto** slot = new TessarineDialog*(nullptr);
            auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), [slot] { (*slot)->closeWith(std::nullopt); }, false);
            // One handler for both the Create button and the Enter key, so both trim the text in
            // the same way.
            auto create = [slot, field, name] {
                *name = field->text().trimmed();
                (*slot)->closeWith(1);
            };
            auto* createButton = TessarineDialog::actionButton(QStringLiteral("Create"), create);
            auto* dialog = new TessarineDialog(QStringLiteral("New folder"), field,
                                               QList<QWidget*>{cancel, TessarineDialog::actionGap(), createButton}, 400);
            *slot = dialog;
            QObject::connect(dialog, &QObject::destroyed, [slot] { delete slot; });
            // With the dialog as its context, the connection ends when the dialog is destroyed.
            QObject::connect(field, &QLineEdit::returnPressed, dialog, create);
            // Waits for the event loop, so that the focus is set after the dialog has been put on
            // screen. If the field is gone by then, the call is dropped.
            QTimer::singleShot(0, field, [field] { field->setFocus(); });
            (void)co_await showTessarineDialog(self, dialog);
            // An unset name means the dialog was cancelled; an empty one means that nothing but
            // spaces was entered. In both cases no folder is created.
            if (!self || !*name || (*name)->isEmpty()) co_return;
            co_await self->createFolder(**name);
        }(this));
    });
    launch(QStringLiteral("BackupFolderPicker"), load());
}

// stack_ holds the folders opened so far, outermost first and the current one last. It is empty at
// the root.
QString BackupFolderPicker::pathText() const {
    QStringList names;
    for (const auto& f : stack_) names << QString::fromStdString(f.name);
    return folderPath(names);
}

QString BackupFolderPicker::useLabel() const {
    QStringList names;
    for (const auto& f : stack_) names << QString::fromStdString(f.name);
    return useFolderLabel(names);
}

QStringList BackupFolderPicker::listedNames() const {
    QStringList out;
    for (const auto& f : folders_) out << QString::fromStdString(f.name);
    return out;
}

// isVisible() is also false while a parent is hidden, so this gives an empty text until the picker
// is on screen.
QString BackupFolderPicker::bodyText() const { return message_->isVisible() ? message_->text() : QString(); }

// Lists the subfolders of the folder on top of stack_. open() and up() change the stack first and
// then call this. The first render() shows the spinner and removes the old rows, the second shows
// the result.
QCoro::Task<void> BackupFolderPicker::load() {
    const QPointer<BackupFolderPicker> self(this);
    loading_ = true;
    // Clears an earlier failure, including one left by createFolder(), before the spinner is
    // shown.
    error_.reset();
    render();
    // At the root there is no parent to name, so the value stays empty. It is read before the wait
    // and kept in the coroutine's frame.
    const std::optional<std::string> parent =
        stack_.empty() ? std::optional<std::string>() : std::optional<std::string>(stack_.back().id);
    const UuidValue id = connectionId_;
    try {
        auto client = container_.read(clientProvider);
        const auto list = co_await client->cloudStorage.listFolders(id, parent);
        if (!self) co_return;
        folders_.assign(list.begin(), list.end());
    } catch (...) {
        if (!self) co_return;
        error_ = errorText(std::current_exception());
    }
    loading_ = false;
    render();
}

// Draws exactly one of four states: the spinner while loading, an error, the note for an empty
// folder, or the rows. It reads members only, so they must be set before the call.
void BackupFolderPicker::render() {
    up_->setVisible(!stack_.empty());
    path_->setText(pathText());
    use_->setText(useLabel());
    spinner_->setVisible(loading_);
    clear(rows_);
    message_->setVisible(!loading_ && (error_ || folders_.empty()));
    if (error_) {
        message_->setText(QStringLiteral("Could not list folders:\n") + *error_);
        colour(message_, kBackupRed);
    } else {
        message_->setText(QStringLiteral("No subfolders here.\nUse this folder or create one."));
        colour(message_, kBackupGrey);
    }
    // While loading, the message is hidden and the rows are already cleared, so there is nothing
    // more to draw; the same holds for the rows after an error.
    if (loading_ || error_) return;
    for (int i = 0; i < static_cast<int>(folders_.size()); ++i) {
        auto* row = button(QString::fromStdString(folders_[i].name) + QStringLiteral("   ›"));
        row->setIcon(materialIcon(QStringLiteral("folder"), 18, kBackupGrey));
        row->setObjectName(QStringLiteral("backupFolderRow"));
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        // The row keeps its position in folders_. Rows are rebuilt on every render(), and open()
        // checks the range once more.
        connect(row, &QPushButton::clicked, this, [this, i] { open(i); });
        rows_->addWidget(row);
    }
}

void BackupFolderPicker::open(int row) {
    if (row < 0 || row >= static_cast<int>(folders_.size())) return;
    // The folder has to be copied onto the stack before folders_ is cleared, as the reference
    // would be gone afterwards.
    stack_.push_back(folders_[row]);
    folders_.clear();
    launch(QStringLiteral("BackupFolderPicker"), load());
}

void BackupFolderPicker::up() {
    if (stack_.empty()) return;
    // Only the path is kept, not the parent's earlier listing, so going up asks for the folders
    // again.
    stack_.pop_back();
    folders_.clear();
    launch(QStringLiteral("BackupFolderPicker"), load());
}

// Creates a folder inside the current one and lists that folder again, which makes the new entry
// appear; it isn't opened. A failure takes the place of the list until the next load().
QCoro::Task<void> BackupFolderPicker::createFolder(QString name) {
    const QPointer<BackupFolderPicker> self(this);
    const std::optional<std::string> parent =
        stack_.empty() ? std::optional<std::string>() : std::optional<std::string>(stack_.back().id);
    const UuidValue id = connectionId_;
    const std::string text = name.toStdString();
    try {
        auto client = container_.read(clientProvider);
        (void)co_await client->cloudStorage.createFolder(id, parent, text);
    } catch (...) {
        if (!self) co_return;
        error_ = errorText(std::current_exception());
        render();
        co_return;
    }
    if (self) co_await self->load();
}

// Gives the folder to save into: the one currently open, not a row in the list. At the root there
// is no listed folder to return, so one is put together here.
CloudStorageFolder BackupFolderPicker::chosen() const {
    if (!stack_.empty()) {
        CloudStorageFolder f = stack_.back();
        // Fills a missing path with the one shown in the picker's header, so the editor can
        // display more than the folder's name.
        if (!f.path) f.path = pathText().toStdString();
        return f;
    }
    CloudStorageFolder root;
    root.id = "";
    root.name = "Root";
    root.path = "Root";
    root.hasChildren = false;
    return root;
}

QCoro::Task<std::optional<CloudStorageFolder>> BackupFolderPicker::show(QWidget* context, ProviderContainer& container,
                                                                       UuidValue connectionId) {
    auto* picker = new BackupFolderPicker(container, connectionId);
    auto result = std::make_shared<std::optional<CloudStorageFolder>>();
    auto** slot = new TessarineDialog*(nullptr);
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), [slot] { (*slot)->closeWith(std::nullopt); }, false);
    auto* dialog = new TessarineDialog(QStringLiteral("Choose a destination folder"), picker,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), picker->useButton()}, 480);
    dialog->setObjectName(QStringLiteral("backupFolderPickerDialog"));
    *slot = dialog;
    QObject::connect(dialog, &QObject::destroyed, [slot] { delete slot; });
    // Set once the slot is filled, as the callback closes the dialog through it. The choice is
    // copied into result first, because the picker belongs to the dialog being closed.
    picker->onUse = [picker, result, slot] {
        *result = picker->chosen();
        (*slot)->closeWith(1);
    };
    (void)co_await showTessarineDialog(context, dialog);
    // Remains empty unless the use button was clicked, and the editor then keeps its present
    // folder.
    co_return *result;
}

}  // namespace tessarine_studio
