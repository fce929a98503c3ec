#pragma once

// What a new password must have, as the password dialogs list it.

#include <QString>

#include <functional>
#include <vector>

namespace tessarine_studio {

struct PasswordRequirement {
    QString text;
    std::function<bool(const QString&)> holds;
};

// In display order: length (more than 11 UTF-16 code units), upper case, lower case, digit, one
// of the special characters !@#$%^&*(),.?":{}|<>.
const std::vector<PasswordRequirement>& defaultPasswordRequirements();

bool meetsPasswordRequirements(const QString& password);

}  // namespace tessarine_studio
