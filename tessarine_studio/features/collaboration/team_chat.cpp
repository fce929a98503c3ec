#include "features/collaboration/team_chat.h"

#include "features/collaboration/chat_message_list.h"
#include "features/collaboration/chat_provider.h"
#include "features/collaboration/collaboration_widgets.h"
#include "features/tasks/task_board_model.h"

#include "core/providers/presence_provider.h"
#include "core/providers/team_providers.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/bottom_sheet.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

const QColor kChatBackground(0x1F, 0x22, 0x33);
const QColor kToggleOn = QColor::fromRgba(0xFF7EB8A4);
const QColor kBadge = QColor::fromRgba(0xFFE05252);
const QColor kActive = QColor::fromRgba(0xFF6DBF9E);
const QColor kIdle = QColor::fromRgba(0xFFCFAE52);
constexpr int kMaxCharacters = 4000;
constexpr int kPanelHeight = 460;
constexpr int kNarrowWidth = 320;
constexpr int kWideWidth = 450;
constexpr int kMembersWidth = 130;

QToolButton* chatIconButton(const QString& icon, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(materialIcon(icon, 18, QColor(0xC8, 0xCA, 0xE6)));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QString paleStyle(double alpha, int px = 12, bool heavy = false) {
    return QStringLiteral("color: rgba(255,255,255,%1); font-size: %2px;%3")
        .arg(int(alpha * 255))
        .arg(px)
        .arg(heavy ? QStringLiteral(" font-weight: 800; letter-spacing: 1.2px;") : QString());
}

}  // namespace

int presenceRank(const QString& status) {
    if (status == QStringLiteral("active")) return 0;
    if (status == QStringLiteral("idle")) return 1;
    return 2;
}

// ---- the panel ----

TeamChatPanel::TeamChatPanel(ProviderContainer& container, tc::UuidValue teamId, bool showMembers,
                             std::function<void(bool)> onToggleMembers, QWidget* parent)
    : QWidget(parent), container_(container), teamId_(teamId), showMembers_(showMembers),
      onToggleMembers_(std::move(onToggleMembers)) {
    setObjectName(QStringLiteral("teamChatPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("chatStatus"));
    status_->setContentsMargins(12, 6, 12, 6);
    column->addWidget(status_);
    empty_ = new QLabel(QStringLiteral("No messages yet.\nSay hello to your team!"), this);
    empty_->setObjectName(QStringLiteral("chatEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(paleStyle(0.6, 13));
    column->addWidget(empty_, 1);
    list_ = new ChatMessageList(this);
    column->addWidget(list_, 1);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    toggle_ = chatIconButton(QStringLiteral("people"), QString(), bar);
    toggle_->setObjectName(QStringLiteral("membersToggle"));
    connect(toggle_, &QToolButton::clicked, this, [this] {
        if (onToggleMembers_) onToggleMembers_(!showMembers_);
    });
    input_ = new QLineEdit(bar);
    input_->setObjectName(QStringLiteral("chatInput"));
    input_->setPlaceholderText(QStringLiteral("Message the team…"));
    input_->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(255,255,255,18); color: #F2F3FA;"
                                         " border: 1px solid rgba(255,255,255,40); border-radius: 8px; padding: 6px 8px; }"));
    connect(input_, &QLineEdit::returnPressed, this, &TeamChatPanel::sendInput);
    send_ = chatIconButton(QStringLiteral("send"), QStringLiteral("Send"), bar);
    send_->setObjectName(QStringLiteral("sendMessage"));
    connect(send_, &QToolButton::clicked, this, &TeamChatPanel::sendInput);
    row->addWidget(toggle_);
    row->addWidget(input_, 1);
    row->addWidget(send_);
    column->addWidget(bar);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("chatNote"));
    note_->setContentsMargins(12, 0, 12, 6);
    note_->setStyleSheet(QStringLiteral("color: #F0A0A0; font-size: 11px;"));
    note_->hide();
    column->addWidget(note_);
    setShowMembers(showMembers_);

    new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const ChatState state = ref.watch(chatProvider(teamId_));
        list_->messages()->show(state.log, state.count);
        const bool none = state.count == 0;
        empty_->setVisible(none);
        list_->setVisible(!none);
        if (state.error) {
            status_->setText(QStringLiteral("Connection error"));
            status_->setStyleSheet(QStringLiteral("background: rgba(224,82,82,60); color: #F7D0D0; font-size: 12px;"));
            status_->show();
        } else if (!state.connected && none) {
            status_->setText(QStringLiteral("Connecting…"));
            status_->setStyleSheet(paleStyle(0.7));
            status_->show();
        } else {
            status_->hide();
        }
        if (state.count != shownCount_) {
            shownCount_ = state.count;
            QPointer<ChatMessageList> list(list_);
            QTimer::singleShot(0, list_, [list] {
                if (list && list->isVisible()) list->scrollToBottom();
            });
        }
    });
}

QString TeamChatPanel::note() const { return note_->isVisible() ? note_->text() : QString(); }

QString TeamChatPanel::statusText() const { return status_->isVisible() ? status_->text() : QString(); }

void TeamChatPanel::setShowMembers(bool shown) {
    showMembers_ = shown;
    toggle_->setToolTip(shown ? QStringLiteral("Hide members") : QStringLiteral("Show members"));
    toggle_->setIcon(materialIcon(QStringLiteral("people"), 18, shown ? kToggleOn : QColor(0xC8, 0xCA, 0xE6)));
}

void TeamChatPanel::sendInput() {
    const QString text = input_->text();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    if (trimmed.toUcs4().size() > kMaxCharacters) {
        note_->setText(QStringLiteral("Messages are limited to 4,000 characters."));
        note_->show();
        return;
    }
    if (container_.read(chatProvider(teamId_).notifier()).send(trimmed)) {
        input_->clear();
        note_->hide();
        return;
    }
    // Kept, so that it can be sent again once the chat is connected.
    note_->setText(QStringLiteral("Not sent — reconnecting…"));
    note_->show();
}

// ---- members ----

TeamMembersPanel::TeamMembersPanel(ProviderContainer& container, tc::UuidValue teamId, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("teamMembersPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto* label = new QLabel(QStringLiteral("MEMBERS"), this);
    label->setStyleSheet(paleStyle(0.45, 10, true));
    column->addWidget(label);
    list_ = new QVBoxLayout;
    list_->setSpacing(6);
    column->addLayout(list_);
    column->addStretch(1);
    new WidgetBinding(this, container, [this, teamId](ConsumerRef& ref) {
        clearBox(list_);
        std::vector<tc::AuthorProfile> people = ref.watch(teamMemberProfilesProvider(teamId));
        const PresenceState presence = ref.watch(presenceProvider);
        if (people.empty()) {
            auto* ring = new QProgressBar(this);
            ring->setRange(0, 0);
            ring->setFixedSize(40, 3);
            ring->setTextVisible(false);
            list_->addWidget(ring, 0, Qt::AlignHCenter);
            return;
        }
        std::stable_sort(people.begin(), people.end(), [&](const tc::AuthorProfile& a, const tc::AuthorProfile& b) {
            return presenceRank(presence.statusOf(a.id)) < presenceRank(presence.statusOf(b.id));
        });
        for (const auto& p : people) {
            const QString status = presence.statusOf(p.id);
            auto* row = new QWidget(this);
            row->setObjectName(QStringLiteral("memberRow"));
            row->setProperty("status", status);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(6);
            auto* dot = new QLabel(row);
            dot->setObjectName(QStringLiteral("presenceDot"));
            dot->setFixedSize(6, 6);
            const QColor colour = status == QStringLiteral("active") ? kActive
                                  : status == QStringLiteral("idle") ? kIdle
                                                                      : TessarineColors::softInk;
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(colour.name()));
            auto* name = new QLabel(p.penName ? QString::fromStdString(*p.penName) : QStringLiteral("?"), row);
            name->setObjectName(QStringLiteral("memberName"));
            name->setStyleSheet(paleStyle(status == QStringLiteral("offline") ? 0.35 : 0.78));
            line->addWidget(dot);
            line->addWidget(name, 1);
            list_->addWidget(row);
        }
    });
}

std::vector<std::pair<QString, QString>> TeamMembersPanel::rows() const {
    std::vector<std::pair<QString, QString>> out;
    for (int i = 0; i < list_->count(); ++i) {
        QWidget* row = list_->itemAt(i)->widget();
        if (!row || row->objectName() != QStringLiteral("memberRow")) continue;
        auto* name = row->findChild<QLabel*>(QStringLiteral("memberName"));
        out.emplace_back(name ? name->text() : QString(), row->property("status").toString());
    }
    return out;
}

// ---- rail buttons ----

TeamChatNavButton::TeamChatNavButton(ProviderContainer& container, tc::UuidValue teamId, QString name, bool collapsed,
                                     QWidget* parent)
    : QAbstractButton(parent), container_(container), teamId_(teamId), name_(std::move(name)), collapsed_(collapsed) {
    setObjectName(QStringLiteral("teamChatButton"));
    setCursor(Qt::PointingHandCursor);
    if (collapsed_) setToolTip(name_ + QStringLiteral(" — Chat"));
    // Only the count matters here: the button repaints when it changes, not on every message.
    unreadSubscription_ = container_.listen(
        chatProvider(teamId_),
        [this](const ChatState*, const ChatState& next) {
            if (next.unreadCount == unread_) return;
            unread_ = next.unreadCount;
            update();
        },
        true);
    connect(this, &QAbstractButton::clicked, this,
            [this] { runGuarded(QStringLiteral("TeamChatNavButton"), [this] { openTeamChat(this, container_, teamId_, name_); }); });
}

QString TeamChatNavButton::badgeText() const { return unreadBadgeText(unread_); }

QSize TeamChatNavButton::sizeHint() const { return {collapsed_ ? 42 : 184, 40}; }

void TeamChatNavButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) p.fillRect(rect(), QColor(255, 255, 255, 18));
    const int size = 28;
    const int x = collapsed_ ? (width() - size) / 2 : 8;
    const QRect avatar(x, (height() - size) / 2, size, size);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7E, 0xB8, 0xA4));
    p.drawEllipse(avatar);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(QColor(0x14, 0x16, 0x24));
    p.drawText(avatar, Qt::AlignCenter, initialOf(name_));
    if (!collapsed_) {
        QFont n = font();
        n.setPixelSize(13);
        p.setFont(n);
        p.setPen(QColor(0xE6, 0xE7, 0xF5));
        const QRect text(avatar.right() + 10, 0, width() - avatar.right() - 40, height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(n).elidedText(name_, Qt::ElideRight, text.width()));
        const QIcon chat = materialIcon(QStringLiteral("chat_bubble_outline"), 16, QColor(0xC8, 0xCA, 0xE6));
        chat.paint(&p, QRect(width() - 26, (height() - 16) / 2, 16, 16));
    }
    const QString badge = badgeText();
    if (badge.isEmpty()) return;
    QFont b = font();
    b.setPixelSize(10);
    b.setBold(true);
    const int w = std::max(16, QFontMetrics(b).horizontalAdvance(badge) + 8);
    const QRect pill(avatar.right() - w / 2, avatar.top() - 4, w, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kBadge);
    p.drawRoundedRect(pill, 8, 8);
    p.setFont(b);
    p.setPen(Qt::white);
    p.drawText(pill, Qt::AlignCenter, badge);
}

TeamChatButtons::TeamChatButtons(ProviderContainer& container, bool collapsed, QWidget* parent)
    : QWidget(parent), container_(container), collapsed_(collapsed) {
    setObjectName(QStringLiteral("teamChatButtons"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(2);
    new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const auto owned = ref.watch(teamsIOwnProvider);
        const auto memberships = ref.watch(myTeamMembershipsProvider);
        // Both lists first: built from one alone the buttons would show in another order and
        // move once the second arrives.
        if ((owned.isLoading() && !owned.valueOrNull()) || (memberships.isLoading() && !memberships.valueOrNull()))
            return;
        static const std::vector<tc::Team> noTeams;
        static const std::vector<tc::TeamMember> noMemberships;
        std::vector<std::pair<tc::UuidValue, QString>> teams;
        for (const TeamOption& t : teamOptions(owned.valueOrNull() ? *owned.valueOrNull() : noTeams,
                                               memberships.valueOrNull() ? *memberships.valueOrNull() : noMemberships))
            teams.emplace_back(t.id, t.name);
        // The same teams keep their buttons, and with them their chats' connections.
        if (teams == shown_ && column_->count() > 0) return;
        shown_ = teams;
        clearBox(column_);
        setVisible(!teams.empty());
        if (teams.empty()) return;
        auto* divider = new QFrame(this);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: rgba(200,202,230,40);"));
        column_->addWidget(divider);
        for (const auto& [id, name] : teams) column_->addWidget(new TeamChatNavButton(container_, id, name, collapsed_, this));
        column_->addSpacing(8);
    });
}

QList<TeamChatNavButton*> TeamChatButtons::buttons() const {
    QList<TeamChatNavButton*> out;
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (auto* button = dynamic_cast<TeamChatNavButton*>(b)) out.push_back(button);
    return out;
}

// ---- opening a chat ----

TeamChatOverlay::TeamChatOverlay(QWidget* window, QRect anchorOnWindow, ProviderContainer& container,
                                 tc::UuidValue teamId, const QString& teamName)
    : QWidget(window), anchor_(anchorOnWindow) {
    setObjectName(QStringLiteral("teamChatOverlay"));
    setAccessibleName(QStringLiteral("Close chat"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("teamChatWindow"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(QStringLiteral("QWidget#teamChatWindow { background: %1; border-radius: 14px; }")
                              .arg(kChatBackground.name()));
    auto* row = new QHBoxLayout(panel_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* main = new QWidget(panel_);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(main);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 6, 8);
    auto* icon = new QLabel(header);
    icon->setPixmap(materialIcon(QStringLiteral("chat"), 16, QColor(0xC8, 0xCA, 0xE6)).pixmap(16, 16));
    auto* title = new QLabel(teamName, header);
    title->setObjectName(QStringLiteral("chatTitle"));
    title->setStyleSheet(QStringLiteral("color: #F2F3FA; font-weight: 700; font-size: 14px;"));
    auto* close = chatIconButton(QStringLiteral("close"), QStringLiteral("Close"), header);
    close->setObjectName(QStringLiteral("closeChat"));
    connect(close, &QToolButton::clicked, this, &TeamChatOverlay::close);
    headerRow->addWidget(icon);
    headerRow->addWidget(title, 1);
    headerRow->addWidget(close);
    column->addWidget(header);
    chat_ = new TeamChatPanel(container, teamId, false, [this](bool shown) { setMembersShown(shown); }, main);
    column->addWidget(chat_, 1);
    row->addWidget(main, 1);
    members_ = new TeamMembersPanel(container, teamId, panel_);
    members_->setFixedWidth(kMembersWidth);
    members_->hide();
    row->addWidget(members_);
    window->installEventFilter(this);
    place();
    show();
    raise();
    chat_->input()->setFocus();
}

void TeamChatOverlay::setMembersShown(bool shown) {
    members_->setVisible(shown);
    chat_->setShowMembers(shown);
    place();
}

void TeamChatOverlay::place() {
    QWidget* window = parentWidget();
    if (!window) return;
    setGeometry(window->rect());
    const int width = members_->isVisible() ? kWideWidth : kNarrowWidth;
    const int upper = std::max(0, window->height() - (kPanelHeight + 16));
    const int bottomOffset = std::clamp(window->height() - anchor_.bottom(), 0, upper);
    const int top = std::max(0, window->height() - bottomOffset - kPanelHeight);
    panel_->setGeometry(anchor_.right() + 12, top, width, kPanelHeight);
}

bool TeamChatOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return false;
}

void TeamChatOverlay::close() {
    hide();
    deleteLater();
}

void TeamChatOverlay::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) close();
}

void TeamChatOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* openTeamChat(QWidget* anchor, ProviderContainer& container, tc::UuidValue teamId, const QString& teamName) {
    container.read(chatProvider(teamId).notifier()).markRead();
    QWidget* window = anchor->window();
    if (window->width() >= 500) {
        const QRect at(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
        return new TeamChatOverlay(window, at, container, teamId, teamName);
    }
    BottomSheetStyle style;
    style.initialFraction = 0.65;
    style.minFraction = 0.4;
    style.maxFraction = 0.95;
    style.cornerRadius = 16;
    style.background = kChatBackground;
    style.grip = QColor(255, 255, 255, 60);
    auto* sheet = new BottomSheet(window, style);
    sheet->setObjectName(QStringLiteral("teamChatSheet"));
    auto* chat = new TeamChatPanel(container, teamId, false, [](bool) {}, sheet->panel());
    sheet->body()->addWidget(chat, 1);
    chat->input()->setFocus();
    return sheet;
}

}  // namespace tessarine_studio
