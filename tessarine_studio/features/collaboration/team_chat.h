#pragma once

// Team chat on screen: the chat panel (messages, status bars, the members toggle, the input and
// send), the members column with each person's presence, the rail's chat buttons with their
// unread badges, and the chat they open: a floating panel beside the button on a wide window, a
// bottom sheet on a narrow one.

#include "core/state/provider_container.h"

#include "protocol/uuid_value.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class ChatMessageList;

class TeamChatPanel : public QWidget {
public:
    TeamChatPanel(ProviderContainer& container, tessarine_client::UuidValue teamId, bool showMembers,
                  std::function<void(bool)> onToggleMembers, QWidget* parent = nullptr);

    QLineEdit* input() const { return input_; }
    QToolButton* sendButton() const { return send_; }
    QToolButton* membersToggle() const { return toggle_; }
    ChatMessageList* messages() const { return list_; }
    // The note under the input: why a text stayed ("Not sent — reconnecting…"), or empty.
    QString note() const;
    QString statusText() const;
    void setShowMembers(bool shown);
    // What the send button and Enter do.
    void sendInput();

private:
    ProviderContainer& container_;
    tessarine_client::UuidValue teamId_;
    bool showMembers_;
    std::function<void(bool)> onToggleMembers_;
    QLabel* status_;
    QLabel* empty_;
    ChatMessageList* list_;
    QToolButton* toggle_;
    QLineEdit* input_;
    QToolButton* send_;
    QLabel* note_;
    std::size_t shownCount_ = 0;
};

// The team's people, active first, then idle, then offline.
class TeamMembersPanel : public QWidget {
public:
    TeamMembersPanel(ProviderContainer& container, tessarine_client::UuidValue teamId, QWidget* parent = nullptr);
    // The names in the order shown, with each one's status.
    std::vector<std::pair<QString, QString>> rows() const;

private:
    QVBoxLayout* list_;
};

// Sorts the statuses: "active" 0, "idle" 1, anything else 2.
int presenceRank(const QString& status);

// A team's chat button: its initial under the unread badge, with the name and a chat icon unless
// the rail is collapsed. Holding it keeps the team's chat connected.
class TeamChatNavButton : public QAbstractButton {
public:
    TeamChatNavButton(ProviderContainer& container, tessarine_client::UuidValue teamId, QString name, bool collapsed,
                      QWidget* parent = nullptr);
    QString badgeText() const;
    const tessarine_client::UuidValue& teamId() const { return teamId_; }
    const QString& teamName() const { return name_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProviderContainer& container_;
    tessarine_client::UuidValue teamId_;
    QString name_;
    bool collapsed_;
    std::int64_t unread_ = 0;
    ProviderSubscription unreadSubscription_;
};

// The block of chat buttons: a divider and one button per team (owned first, then joined, once
// each); nothing without teams.
class TeamChatButtons : public QWidget {
public:
    TeamChatButtons(ProviderContainer& container, bool collapsed, QWidget* parent = nullptr);
    QList<TeamChatNavButton*> buttons() const;

private:
    ProviderContainer& container_;
    bool collapsed_;
    QVBoxLayout* column_;
    std::vector<std::pair<tessarine_client::UuidValue, QString>> shown_;
};

// The chat window of one team over the anchor's window: the floating panel, or on a window under
// 500 wide a bottom sheet. Marks the chat read.
QWidget* openTeamChat(QWidget* anchor, ProviderContainer& container, tessarine_client::UuidValue teamId,
                      const QString& teamName);

// The floating chat of a wide window: a transparent barrier ("Close chat") holding the panel with
// its header, the chat and the members column that the toggle shows.
class TeamChatOverlay : public QWidget {
public:
    TeamChatOverlay(QWidget* window, QRect anchorOnWindow, ProviderContainer& container,
                    tessarine_client::UuidValue teamId, const QString& teamName);
    QWidget* panel() const { return panel_; }
    TeamChatPanel* chat() const { return chat_; }
    TeamMembersPanel* members() const { return members_; }
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setMembersShown(bool shown);
    void place();
    QWidget* panel_;
    TeamChatPanel* chat_;
    TeamMembersPanel* members_;
    QRect anchor_;
};

}  // namespace tessarine_studio
