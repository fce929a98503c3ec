#include "shell/sign_in/password_requirements.h"

#include <algorithm>

namespace tessarine_studio {

namespace {

bool containsAny(const QString& text, const QString& characters) {
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return characters.contains(c); });
}

bool containsRange(const QString& text, char16_t from, char16_t to) {
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return c.unicode() >= from && c.unicode() <= to; });
}

}  // namespace

const std::vector<PasswordRequirement>& defaultPasswordRequirements() {
    static const std::vector<PasswordRequirement> requirements{
        {QStringLiteral("At least 12 characters"), [](const QString& p) { return p.size() > 11; }},
        {QStringLiteral("Contains at least one uppercase letter"),
         [](const QString& p) { return containsRange(p, u'A', u'Z'); }},
        {QStringLiteral("Contains at least one lowercase letter"),
         [](const QString& p) { return containsRange(p, u'a', u'z'); }},
        {QStringLiteral("Contains at least one number"), [](const QString& p) { return containsRange(p, u'0', u'9'); }},
        {QStringLiteral("Contains at least one special character"),
         [](const QString& p) { return containsAny(p, QStringLiteral("!@#$%^&*(),.?\":{}|<>")); }},
    };
    return requirements;
}

bool meetsPasswordRequirements(const QString& password) {
    const auto& all = defaultPasswordRequirements();
    return std::all_of(all.begin(), all.end(), [&](const PasswordRequirement& r) { return r.holds(password); });
}

}  // namespace tessarine_studio
