/*
 * Turns the state of the studio into what the card shows, and logs out. All but logOut are plain
 * functions of their arguments; logOut resets the shared providers before it awaits the sign-out,
 * so the view and the author's data go even if the sign-out fails.
 */
#include "shell/profile/profile_menu.h"

#include "core/providers/impersonation_provider.h"
#include "core/session/app_session.h"
#include "core/session/auth_invalidation.h"
#include "core/state/provider_container.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/auth_session.h"
#include "protocol/definitions/author_profile.h"

namespace tessarine_studio {

std::vector<ProfileMenuEntry> profileMenuEntries(const AsyncValue<bool>& isAdmin) {
    std::vector<ProfileMenuEntry> entries{
        {ProfileMenuAction::editProfile, QStringLiteral("person_outline"), QStringLiteral("Edit Profile")}};
    // The menu does not wait for the check: no answer yet is no entry.
    const bool* admin = isAdmin.valueOrNull();
    // A failed check can still carry the value of an earlier success, so a stored true counts only
    // without an error.
    if (admin && *admin && !isAdmin.hasError())
        entries.push_back(
            {ProfileMenuAction::impersonateAuthor, QStringLiteral("supervisor_account"), QStringLiteral("Impersonate Author")});
    entries.push_back({ProfileMenuAction::logOut, QStringLiteral("logout"), QStringLiteral("Log Out"), true});
    return entries;
}

QString profileCardName(const tessarine_client::AuthorProfile* profile) {
    if (!profile || !profile->penName || profile->penName->empty()) return QStringLiteral("Unknown");
    return QString::fromStdString(*profile->penName);
}

QColor presenceDotColor(const QString& ownStatus) {
    if (ownStatus == QLatin1String("active")) return QColor(0x22, 0xC5, 0x5E);
    if (ownStatus == QLatin1String("idle")) return QColor(0xEA, 0xB3, 0x08);
    return TessarineColors::softInk;
}

QCoro::Task<void> logOut(ProviderContainer& container) {
    // Taken before the reset, so the sign-out uses the session that was current when the log out
    // began.
    const auto session = container.read(authSessionProvider);
    endImpersonation(container);
    invalidateAllProviders(container);
    co_await session->signOutDevice();
}

}  // namespace tessarine_studio
