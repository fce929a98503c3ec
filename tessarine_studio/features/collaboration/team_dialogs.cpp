/*
 * Builds the team dialogs on shared form builders: creating and editing go through one local
 * helper that adds a description field to a name dialog, while inviting fills the setup of the
 * invite dialog. Each create() returns the built dialog without showing it, and each show() builds
 * one and awaits showStructureDialog, discarding the result. The write callbacks are coroutines
 * that reach TeamActions through the container's address, so the container must outlive the
 * dialog. The role drop-down at the end reports a pick through its callback and goes back to the
 * role it was built with.
 */
#include "features/collaboration/team_dialogs.h"

#include "features/manuscript/review/invite_dialog.h"
#include "features/structure/dialogs/structure_form.h"

#include "core/providers/team_providers.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QLineEdit>
#include <QPushButton>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

constexpr int kWidth = 450;

// Trimming serves only the test: "   " gives no value, while " Hi " is passed on with its spaces.
std::optional<std::string> noneWhenBlank(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text.toStdString();
}

QIcon fieldIcon(const char* name) { return materialIcon(QString::fromLatin1(name), 18, TessarineColors::softInk); }

// A team's name and description; the name is sent as typed, a blank description as none.
TessarineDialog* teamDialog(const QString& title, const QString& button, const QString& nameHint,
                            const QString& descriptionHint, const tc::Team* team,
                            std::function<QCoro::Task<void>(QString name, std::optional<std::string> description)> write) {
    // Created before the setup because both the extras and the write callback need its pointer. It
    // starts empty when there is no team or the team has no description.
    auto* description = new structure::FormField(
        TessarineDialog::inputDecoration(QStringLiteral("Description (optional)"), descriptionHint, fieldIcon("notes")),
        team && team->description ? QString::fromStdString(*team->description) : QString());
    description->setObjectName(QStringLiteral("teamDescription"));
    structure::NameDialogSetup setup;
    setup.title = title;
    setup.width = kWidth;
    setup.field = TessarineDialog::inputDecoration(QStringLiteral("Team Name"), nameHint, fieldIcon("group"));
    setup.initialText = team ? QString::fromStdString(team->name) : QString();
    setup.button = button;
    setup.cancelWhileBusy = false;
    setup.trims = false;
    setup.extras = {description};
    // Reads the description when the write runs, so the latest edit is sent. The captures live in
    // the closure and not in the coroutine frame, so the stored function, and the field it points
    // to, must still exist when the write runs.
    setup.write = [write, description](QString name) -> QCoro::Task<void> {
        co_await write(name, noneWhenBlank(description->edit()->text()));
    };
    // The setup is moved from here, so every option has to be set above this line.
    const structure::NameDialog built = structure::buildNameDialog(std::move(setup));
    // Enter in the description submits too.
    QObject::connect(description->edit(), &QLineEdit::returnPressed, built.primary, &QPushButton::click);
    return built.dialog;
}

}  // namespace

TessarineDialog* CreateTeamDialog::create(ProviderContainer& container) {
    ProviderContainer* c = &container;
    return teamDialog(QStringLiteral("Create Team"), QStringLiteral("Create Team"),
                      QStringLiteral("e.g. The Fantasy Writers Guild"), QStringLiteral("What is this team for?"), nullptr,
                      [c](QString name, std::optional<std::string> description) -> QCoro::Task<void> {
                          (void)co_await TeamActions::createTeam(*c, name.toStdString(), description);
                      });
}

QCoro::Task<void> CreateTeamDialog::show(QWidget* context, ProviderContainer& container) {
    (void)co_await structure::showStructureDialog(context, create(container));
}

// The helper reads the team only while building, so a pointer to this by-value parameter is
// enough. The write runs after the parameter is gone, which is why the lambda copies the id.
// Clearing an existing description passes no value to updateTeam, not an empty string.
TessarineDialog* EditTeamDialog::create(ProviderContainer& container, tc::Team team) {
    ProviderContainer* c = &container;
    return teamDialog(QStringLiteral("Edit Team"), QStringLiteral("Save Changes"), {}, {}, &team,
                      [c, id = team.id](QString name, std::optional<std::string> description) -> QCoro::Task<void> {
                          (void)co_await TeamActions::updateTeam(*c, id, name.toStdString(), description);
                      });
}

QCoro::Task<void> EditTeamDialog::show(QWidget* context, ProviderContainer& container, tc::Team team) {
    (void)co_await structure::showStructureDialog(context, create(container, std::move(team)));
}

TessarineDialog* InviteMemberDialog::create(ProviderContainer& container, tc::UuidValue teamId, QString teamName) {
    InviteDialogSetup setup;
    setup.title = QStringLiteral("Invite Member");
    setup.note = QStringLiteral(
        "Not on Tessarine yet? Invite them by email and they'll join this team automatically when they sign up.");
    // The order matters: initialRole and the role handed to the write are indexes into this list.
    // Index 1 preselects Member, and the write maps 0 to admin and any other index to member, so
    // reordering the list means changing both.
    setup.roles = {QStringLiteral("Admin"), QStringLiteral("Member")};
    setup.initialRole = 1;
    ProviderContainer* c = &container;
    setup.write = [c, teamId, teamName](QString identifier, int role) -> QCoro::Task<void> {
        co_await TeamActions::inviteMember(*c, teamId, identifier.toStdString(),
                                           role == 0 ? tc::TeamMemberRole::admin : tc::TeamMemberRole::member,
                                           teamName);
    };
    return buildInviteDialog(std::move(setup)).parts.dialog;
}

QCoro::Task<void> InviteMemberDialog::show(QWidget* context, ProviderContainer& container, tc::UuidValue teamId,
                                           QString teamName) {
    (void)co_await structure::showStructureDialog(context, create(container, teamId, std::move(teamName)));
}

RoleDropdown::RoleDropdown(tc::TeamMemberRole role, std::function<void(tc::TeamMemberRole)> changed, QWidget* parent)
    : QComboBox(parent), role_(role), changed_(std::move(changed)) {
    setObjectName(QStringLiteral("roleDropdown"));
    addItem(QStringLiteral("Admin"));
    addItem(QStringLiteral("Member"));
    // Index 0 is Admin and 1 is Member; the handler below and choose() rely on the same order as
    // the addItem calls.
    setCurrentIndex(role == tc::TeamMemberRole::admin ? 0 : 1);
    setStyleSheet(QStringLiteral("QComboBox { background: white; border: 1px solid rgba(0,0,0,30); border-radius: 6px;"
                                 " padding: 2px 8px; font-size: 12px; }"));
    // activated fires only on a user's pick, not on setCurrentIndex, so the reset inside choose()
    // doesn't call back into this handler.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0) return;
        choose(index == 0 ? tc::TeamMemberRole::admin : tc::TeamMemberRole::member);
    });
}

// role_ is never updated here, so showing a new role takes a new widget. Built as Member, a pick
// of Admin puts the box back on Member and calls changed_ with admin; picking Member again calls
// nothing. The callback comes last, so no member is used after it returns.
void RoleDropdown::choose(tc::TeamMemberRole role) {
    // The shown role changes only when the member list reloads.
    setCurrentIndex(role_ == tc::TeamMemberRole::admin ? 0 : 1);
    if (role != role_ && changed_) changed_(role);
}

}  // namespace tessarine_studio
