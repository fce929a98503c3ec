/*
 * Pins the password rules down in two ways: the wording and order of the list, and a table of
 * passwords with the outcome expected from each rule. Every password goes through the single rules
 * of defaultPasswordRequirements and through meetsPasswordRequirements, so the two cannot drift
 * apart for these cases.
 */
#include "shell/sign_in/password_requirements.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tessarine_studio {
namespace {

// The answers keep the list's order, so position 0 is the length rule and position 4 the special
// character, as the first test fixes them.
std::vector<bool> states(const QString& password) {
    std::vector<bool> out;
    for (const auto& r : defaultPasswordRequirements()) out.push_back(r.holds(password));
    return out;
}

TEST(PasswordRequirements, ListsTheFiveRulesInOrder) {
    QStringList texts;
    for (const auto& r : defaultPasswordRequirements()) texts << r.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("At least 12 characters"),
                                  QStringLiteral("Contains at least one uppercase letter"),
                                  QStringLiteral("Contains at least one lowercase letter"),
                                  QStringLiteral("Contains at least one number"),
                                  QStringLiteral("Contains at least one special character")}));
}

TEST(PasswordRequirements, EachRuleOnItsOwn) {
    struct Case {
        const char* password;
        std::vector<bool> holds;
        bool valid;
    };
    // Apart from the empty password, each rejected row breaks exactly one rule, so a failure
    // points at that rule. Rows differ from the valid "Abcdefgh1!xy" by as little as possible.
    const Case cases[] = {
        {"", {false, false, false, false, false}, false},
        {"Abcdefgh1!x", {false, true, true, true, true}, false},  // 11 characters
        {"Abcdefgh1!xy", {true, true, true, true, true}, true},   // 12 characters
        {"abcdefgh1!xy", {true, false, true, true, true}, false},
        {"ABCDEFGH1!XY", {true, true, false, true, true}, false},
        {"Abcdefghi!xy", {true, true, true, false, true}, false},
        {"Abcdefgh12xy", {true, true, true, true, false}, false},
        {"Abcdefgh1\"xy", {true, true, true, true, true}, true},
        {"Abcdefgh1|xy", {true, true, true, true, true}, true},
        {"Abcdefgh1-xy", {true, true, true, true, false}, false},       // "-" is not one of the special characters
        {"\u00c4bcdefgh1!xy", {true, false, true, true, true}, false},  // only A to Z count
    };
    for (const Case& c : cases) {
        const QString password = QString::fromUtf8(c.password);
        EXPECT_EQ(states(password), c.holds) << c.password;
        EXPECT_EQ(meetsPasswordRequirements(password), c.valid) << c.password;
    }
}

}  // namespace
}  // namespace tessarine_studio
