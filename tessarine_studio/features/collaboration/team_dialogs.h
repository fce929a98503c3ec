#pragma once

// The team dialogs: create a team, edit its name and description, invite a member with a role;
// and the compact role drop-down of the manage sheet's member tiles. Each keeps its input and
// shows the error in a floating message when the write fails.

#include "protocol/definitions/team_chat_and_presence_records.h"

#include <QComboBox>
#include <QCoro/QCoroTask>

#include <functional>

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;

class CreateTeamDialog {
public:
    static TessarineDialog* create(ProviderContainer& container);
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container);
};

class EditTeamDialog {
public:
    static TessarineDialog* create(ProviderContainer& container, tessarine_client::Team team);
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container, tessarine_client::Team team);
};

class InviteMemberDialog {
public:
    static TessarineDialog* create(ProviderContainer& container, tessarine_client::UuidValue teamId, QString teamName);
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container, tessarine_client::UuidValue teamId,
                                  QString teamName);
};

// Shows the role it was given; choosing the other one runs the action.
class RoleDropdown : public QComboBox {
public:
    RoleDropdown(tessarine_client::TeamMemberRole role, std::function<void(tessarine_client::TeamMemberRole)> changed,
                 QWidget* parent = nullptr);
    void choose(tessarine_client::TeamMemberRole role);

private:
    tessarine_client::TeamMemberRole role_;
    std::function<void(tessarine_client::TeamMemberRole)> changed_;
};

}  // namespace tessarine_studio
