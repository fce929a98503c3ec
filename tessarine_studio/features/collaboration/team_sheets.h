#pragma once

// The sheets a team card opens from the bottom of the window: a member's view of the team (leave
// it) and the owner's manage sheet (edit, invite, change roles, remove, share projects, delete);
// the member tiles and the "Shared Projects" block both embed. A failed write shows its error in
// a floating message and the sheet keeps its state.

#include "ui/components/bottom_sheet.h"

#include "protocol/definitions/project_record.h"
#include "protocol/definitions/team_chat_and_presence_records.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;
class RoleDropdown;

// One membership or invitation: avatar, name, status line, role and, with the actions, the role
// choice and removal.
class MemberTile : public QWidget {
public:
    MemberTile(tessarine_client::TeamMember member, QColor accent,
               std::function<void()> remove = {},
               std::function<void(tessarine_client::TeamMemberRole)> changeRole = {}, QWidget* parent = nullptr);
    const tessarine_client::TeamMember& member() const { return member_; }
    RoleDropdown* roleDropdown() const { return role_; }
    QToolButton* removeButton() const { return remove_; }

private:
    tessarine_client::TeamMember member_;
    RoleDropdown* role_ = nullptr;
    QToolButton* remove_ = nullptr;
};

// The share row of an editable list: a drop-down of the own projects not yet shared and "Share".
class AddProjectRow : public QWidget {
public:
    AddProjectRow(ProviderContainer& container, std::vector<tessarine_client::Project> projects,
                  tessarine_client::UuidValue teamId, QString teamName,
                  std::optional<tessarine_client::UuidValue> selected, QWidget* parent = nullptr);
    QComboBox* choice() const { return choice_; }
    QPushButton* shareButton() const { return share_; }
    std::optional<tessarine_client::UuidValue> selected() const;

private:
    void share();

    ProviderContainer& container_;
    std::vector<tessarine_client::Project> projects_;
    tessarine_client::UuidValue teamId_;
    QString teamName_;
    QComboBox* choice_;
    QPushButton* share_;
    bool busy_ = false;
};

// The team's shared projects: names from the author's own and team-shared lists ("…" when neither
// has one); editable for the owner, with removal and the share row.
class TeamProjectsList : public QWidget {
public:
    TeamProjectsList(ProviderContainer& container, tessarine_client::Team team, bool editable,
                     QWidget* parent = nullptr);
    AddProjectRow* addRow() const;
    // The tiles' remove buttons, in order (editable lists only).
    QList<QToolButton*> removeButtons() const;

private:
    QVBoxLayout* column_;
    std::optional<tessarine_client::UuidValue> selected_;
    std::optional<std::string> shown_;  // the links and project names the rows show
};

class TeamViewSheet : public BottomSheet {
public:
    TeamViewSheet(QWidget* window, ProviderContainer& container, tessarine_client::Team team);
    const tessarine_client::Team& team() const { return team_; }
    QPushButton* leaveButton() const { return leave_; }
    QList<MemberTile*> tiles() const;

private:
    void confirmLeave();

    ProviderContainer& container_;
    tessarine_client::Team team_;
    QPushButton* leave_ = nullptr;
};

class TeamManageSheet : public BottomSheet {
public:
    TeamManageSheet(QWidget* window, ProviderContainer& container, tessarine_client::Team team);
    const tessarine_client::Team& team() const { return team_; }
    QList<MemberTile*> tiles() const;
    QPushButton* inviteButton() const { return invite_; }
    QPushButton* deleteButton() const { return delete_; }
    QToolButton* editButton() const { return edit_; }
    TeamProjectsList* projects() const { return projects_; }

private:
    void render();
    void changeRole(const tessarine_client::TeamMember& member, tessarine_client::TeamMemberRole role);
    void removeMember(const tessarine_client::TeamMember& member);
    void confirmDelete();

    ProviderContainer& container_;
    tessarine_client::Team team_;
    QVBoxLayout* content_ = nullptr;
    QPushButton* invite_ = nullptr;
    QPushButton* delete_ = nullptr;
    QToolButton* edit_ = nullptr;
    TeamProjectsList* projects_ = nullptr;
    std::optional<std::string> shown_;  // the team as the sheet shows it
};

}  // namespace tessarine_studio
