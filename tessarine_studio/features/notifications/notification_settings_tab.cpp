/*
 * Builds a row of four exclusive segments for each group of events and redraws them from the
 * watched preferences and accent colour. The constructor lays out the widgets and then binds
 * render(), which either shows the rows or puts a centred state label in their place. A click goes
 * through choose(), which hands the choice to the preferences notifier and touches the tab again
 * only to show a failure. The checked segment is therefore set from the provider's value in
 * render(), and segments_ links each button to its group and channel.
 */
#include "features/notifications/notification_settings_tab.h"

#include "core/preferences/display_preferences.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/theme/tessarine_colors.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::NotificationChannel;
using tessarine_client::NotificationEventGroup;

namespace {

// Left-to-right order of the segments. The constructor, render() and shownChannel() walk this same
// array, so a channel missing here would have no button and could never be shown as chosen.
constexpr std::array<NotificationChannel, 4> kSegmentOrder{NotificationChannel::both, NotificationChannel::inApp,
                                                           NotificationChannel::email, NotificationChannel::none};

// %1 is the text of an unchecked segment, %2 the text of the checked one, picked to suit the
// accent, and %3 the accent itself, used for both background and border.
QString segmentStyle(const QColor& accent) {
    return QStringLiteral(
               "QToolButton { color: %1; background: transparent; border: 1px solid rgba(0,0,0,40); padding: 4px 12px; }"
               " QToolButton:checked { color: %2; background: %3; border-color: %3; }")
        .arg(TessarineColors::inkBlack.name(), selectedSegmentTextColor(accent).name(), accent.name());
}

}  // namespace

NotificationSettingsTab::NotificationSettingsTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("notificationSettingsTab"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(4, 4, 4, 4);
    column_->setSpacing(14);
    // Shares the column with rows_; render() shows one of the two and hides the other.
    state_ = new QLabel(this);
    state_->setAlignment(Qt::AlignCenter);
    state_->setWordWrap(true);
    state_->setStyleSheet(QStringLiteral("color: %1;").arg(TessarineColors::softInk.name()));
    column_->addWidget(state_);
    rows_ = new QWidget(this);
    auto* rows = new QVBoxLayout(rows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    auto* intro = new QLabel(QStringLiteral("Choose how you want to be notified for each type of event."), rows_);
    intro->setWordWrap(true);
    rows->addWidget(intro);
    for (NotificationEventGroup group : kNotificationGroups) {
        auto* row = new QWidget(rows_);
        auto* l = new QVBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        auto* title = new QLabel(notificationGroupTitle(group), row);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        l->addWidget(title);
        auto* description = new QLabel(notificationGroupDescription(group), row);
        description->setWordWrap(true);
        description->setStyleSheet(QStringLiteral("color: %1;").arg(TessarineColors::softInk.name()));
        l->addWidget(description);
        auto* segments = new QHBoxLayout;
        segments->setSpacing(0);
        // One button group per row, so a choice in one group of events leaves the other rows'
        // choices alone.
        auto* exclusive = new QButtonGroup(row);
        exclusive->setExclusive(true);
        for (NotificationChannel channel : kSegmentOrder) {
            auto* b = new QToolButton(row);
            b->setText(notificationChannelLabel(channel));
            b->setCheckable(true);
            b->setCursor(Qt::PointingHandCursor);
            exclusive->addButton(b);
            segments->addWidget(b);
            // Keyed by group, then channel. Lookups use at(), which throws for a pair that was not
            // added here.
            segments_[{static_cast<int>(group), static_cast<int>(channel)}] = b;
            // clicked comes from a press, not from setChecked(), so the checks made in render() do
            // not send a preference back.
            connect(b, &QToolButton::clicked, this, [this, group, channel] { choose(group, channel); });
        }
        segments->addStretch(1);
        l->addLayout(segments);
        rows->addWidget(row);
    }
    // A child of rows_, so it disappears with the rows when a load fails, yet keeps its own hidden
    // flag, which messageText() reads.
    message_ = new QLabel(rows_);
    message_->setObjectName(QStringLiteral("notificationSettingsMessage"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #C0392B;"));
    message_->hide();
    rows->addWidget(message_);
    rows->addStretch(1);
    column_->addWidget(rows_, 1);
    // Comes last because render() uses state_, rows_ and the complete segments_ map.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

void NotificationSettingsTab::render(ConsumerRef& ref) {
    const QColor accent = ref.watch(accentColorProvider);
    const auto value = ref.watch(notificationPreferencesProvider);
    // Blank only for a first load. A reload that still holds a value goes on to the rows, so they
    // do not flicker.
    if (value.isLoading() && !value.hasValue() && !value.hasError()) {
        rows_->hide();
        state_->setText(QString());
        state_->show();
        return;
    }
    if (value.hasError() && !value.isLoading()) {
        rows_->hide();
        state_->setText(QStringLiteral("Could not load notification settings.\n") + value.errorMessage());
        state_->show();
        return;
    }
    state_->hide();
    rows_->show();
    const NotificationPreferenceMap map = value.valueOr({});
    const QString style = segmentStyle(accent);
    for (NotificationEventGroup group : kNotificationGroups) {
        auto it = map.find(group);
        // A group without an entry counts as both; with an empty map each row shows that segment
        // checked.
        const NotificationChannel channel = it == map.end() ? NotificationChannel::both : it->second;
        for (NotificationChannel c : kSegmentOrder) {
            QAbstractButton* b = segments_.at({static_cast<int>(group), static_cast<int>(c)});
            b->setStyleSheet(style);
            // An exclusive group ignores unchecking its checked button. Going from both to email,
            // the false for both does nothing, and the true for email then clears it.
            b->setChecked(c == channel);
        }
    }
}

void NotificationSettingsTab::choose(NotificationEventGroup group, NotificationChannel channel) {
    message_->hide();
    QPointer<NotificationSettingsTab> self(this);
    ProviderContainer* scope = &container_;
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would die with the temporary lambda at the first wait.
    launch(QStringLiteral("NotificationSettingsTab"),
           [](QPointer<NotificationSettingsTab> self, ProviderContainer* scope, NotificationEventGroup group,
              NotificationChannel channel) -> QCoro::Task<void> {
               const auto failed =
                   co_await scope->read(notificationPreferencesProvider.notifier()).setPreference(group, channel);
               // The tab may have been destroyed during the wait, which empties the QPointer. A
               // result without a value means the choice was saved.
               if (!self || !failed) co_return;
               self->message_->setText(QStringLiteral("Could not save notification setting: ") + *failed);
               self->message_->show();
           }(self, scope, group, channel));
}

QAbstractButton* NotificationSettingsTab::segment(NotificationEventGroup group, NotificationChannel channel) const {
    return segments_.at({static_cast<int>(group), static_cast<int>(channel)});
}

std::optional<NotificationChannel> NotificationSettingsTab::shownChannel(NotificationEventGroup group) const {
    // isHidden() tells whether the rows were hidden explicitly, so the answer holds even when the
    // tab itself is not on screen.
    if (rows_->isHidden()) return std::nullopt;
    for (NotificationChannel c : kSegmentOrder)
        if (segment(group, c)->isChecked()) return c;
    return std::nullopt;
}

QString NotificationSettingsTab::messageText() const { return message_->isHidden() ? QString() : message_->text(); }

// Also empty during a first load, when the label is shown without text.
QString NotificationSettingsTab::stateText() const { return state_->isHidden() ? QString() : state_->text(); }

}  // namespace tessarine_studio
