#pragma once

// What the profile card shows and offers: the name, the presence dot, the menu's entries by the
// administrator check, and Log Out.

#include "core/state/async_value.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace tessarine_client {
struct AuthorProfile;
}

namespace tessarine_studio {

class ProviderContainer;

enum class ProfileMenuAction { editProfile, impersonateAuthor, logOut };

struct ProfileMenuEntry {
    ProfileMenuAction action;
    QString icon;  // material icon name
    QString label;
    bool destructive = false;
};

// "Edit Profile", "Impersonate Author" only once the check answered true, "Log Out".
std::vector<ProfileMenuEntry> profileMenuEntries(const AsyncValue<bool>& isAdmin);

// The pen name, "Unknown" without a profile or a pen name.
QString profileCardName(const tessarine_client::AuthorProfile* profile);
// Green for "active", yellow for "idle", the soft ink for anything else.
QColor presenceDotColor(const QString& ownStatus);

// Ends any impersonation and the admin check, resets the author's data and signs this device
// out; the sign-in screen follows the ended session.
QCoro::Task<void> logOut(ProviderContainer& container);

}  // namespace tessarine_studio
