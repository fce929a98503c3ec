#pragma once

// The collaboration section: the author's teams (invitations, owned and joined teams, each card
// opening its sheet), the teams' tasks, the books the author shares and the books shared with the
// author. F5 reads the lists again.

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/team_chat_and_presence_records.h"

#include <QFrame>
#include <QWidget>

#include <optional>
#include <string>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;
class TeamTasksSection;

class SharedWithMeCard final : public QFrame {
    Q_OBJECT
public:
    SharedWithMeCard(ProviderContainer& container, tessarine_client::BookCollaborator entry, QWidget* parent = nullptr);

    const tessarine_client::BookCollaborator& entry() const { return entry_; }
    // Accept while pending; Open and Leave once accepted (the others are null).
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* leaveButton() const { return leave_; }

private:
    void acceptInvite();
    void openBook();
    void leave();

    ProviderContainer& container_;
    tessarine_client::BookCollaborator entry_;
    QPushButton* accept_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* leave_ = nullptr;
};

// A book the author shares, with one chip per collaborator.
class SharedByMeCard final : public QFrame {
public:
    SharedByMeCard(ProviderContainer& container, tessarine_client::Book book, QWidget* parent = nullptr);
    const tessarine_client::Book& book() const { return book_; }
    // The chips' close marks, in order.
    QList<QToolButton*> chipRemoveButtons() const;

private:
    tessarine_client::Book book_;
};

// A team the author owns (Manage) or has joined (View).
class TeamCard final : public QFrame {
public:
    TeamCard(ProviderContainer& container, tessarine_client::Team team, bool owned,
             std::optional<tessarine_client::TeamMemberRole> role, QWidget* parent = nullptr);
    const tessarine_client::Team& team() const { return team_; }
    bool owned() const { return owned_; }
    QPushButton* openButton() const { return open_; }

private:
    tessarine_client::Team team_;
    bool owned_;
    QPushButton* open_;
};

// A pending invitation into a team: Decline and Accept.
class TeamInviteCard final : public QFrame {
public:
    TeamInviteCard(ProviderContainer& container, tessarine_client::TeamMember invitation, QWidget* parent = nullptr);
    const tessarine_client::TeamMember& invitation() const { return invitation_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* declineButton() const { return decline_; }

private:
    tessarine_client::TeamMember invitation_;
    QPushButton* accept_;
    QPushButton* decline_;
};

class CollaborationSection final : public QWidget {
    Q_OBJECT
public:
    CollaborationSection(ProviderContainer& container, QWidget* parent = nullptr);

    QList<SharedWithMeCard*> sharedWithMeCards() const;
    QList<SharedByMeCard*> sharedByMeCards() const;
    QList<TeamCard*> teamCards() const;
    QList<TeamInviteCard*> inviteCards() const;
    TeamTasksSection* teamTasks() const { return teamTasks_; }
    QPushButton* createTeamButton() const { return createTeam_; }
    // What F5 does: the team, sharing and team-task lists are read again.
    void refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <typename T>
    QList<T*> cardsIn(QVBoxLayout* layout) const;

    ProviderContainer& container_;
    QVBoxLayout* teamsList_ = nullptr;
    QVBoxLayout* mySharingList_ = nullptr;
    QVBoxLayout* sharedList_ = nullptr;
    TeamTasksSection* teamTasks_ = nullptr;
    QPushButton* createTeam_ = nullptr;
    // What each list shows now, to build it again only when that changes.
    std::optional<std::string> teamsShown_;
    std::optional<std::string> mySharingShown_;
    std::optional<std::string> sharedShown_;
};

}  // namespace tessarine_studio
