/*
 * Checks a script for structural problems and counts its contents, each in a single pass over the
 * blocks in document order. The check carries two flags from block to block, one for a character
 * cue and one for a scene opening, and asks the profile's rules whether a type has a layout. The
 * statistics share the same white-space rules but keep no state between the two functions.
 */
#include "screenplay/script_validation.h"

#include "screenplay/script_profile.h"
#include "screenplay/script_text.h"

#include <QHash>
#include <QSet>

namespace tessarine_export {

using T = ScriptElementType;

// Covers the same three fields that equality compares, so equal issues hash alike.
std::size_t ScriptValidationIssue::hash() const { return qHashMulti(0, code, message, blockId); }

QString ScriptValidationIssue::toString() const {
    // Both texts go into one arg call, so a "%1" inside the message is not replaced in turn.
    return QStringLiteral("ScriptValidationIssue(%1: %2)").arg(code, message);
}

QString scriptElementTypeLabel(ScriptElementType type) {
    switch (type) {
        case T::sceneHeading:
            return QStringLiteral("Scene heading");
        case T::action:
            return QStringLiteral("Action");
        case T::character:
            return QStringLiteral("Character");
        case T::dialogue:
            return QStringLiteral("Dialogue");
        case T::parenthetical:
            return QStringLiteral("Parenthetical");
        case T::transition:
            return QStringLiteral("Transition");
        case T::shot:
            return QStringLiteral("Shot");
        case T::centeredText:
            return QStringLiteral("Centered text");
        case T::act:
            return QStringLiteral("Act");
        case T::scene:
            return QStringLiteral("Scene");
        case T::stageDirection:
            return QStringLiteral("Stage direction");
        case T::songLyric:
            return QStringLiteral("Song/lyric");
    }
    // Reached only by a value outside the enumerators; without a default case the compiler can
    // warn about a type that has no label.
    return {};
}

std::vector<ScriptValidationIssue> validateScriptDocument(const ScriptDocument& document) {
    std::vector<ScriptValidationIssue> issues;
    const auto& rules = ScriptProfileRules::forProfile(document.profile());
    const QString profileName = scriptFormatProfileName(document.profile());
    bool cueInForce = false;
    bool sceneSeen = false;
    for (const auto& block : document.blocks()) {
        const T type = block.type();
        if (type == T::character) {
            // A cue holds for all later speech until a scene opens, so action between two speeches
            // does not end it.
            cueInForce = true;
        } else if (isSceneOpening(type)) {
            cueInForce = false;
        }
        if ((type == T::dialogue || type == T::parenthetical) && !cueInForce) {
            issues.push_back({QStringLiteral("dialogue_without_character"),
                              QStringLiteral("%1 \"%2\" has no preceding character cue.")
                                  .arg(scriptElementTypeLabel(type), block.text()),
                              block.id()});
        }
        // One block can give several findings: a non-blank action before the first scene of a
        // stage script gets this one and missing_scene_heading.
        if (!rules.hasLayout(type)) {
            issues.push_back({QStringLiteral("no_fdx_mapping"),
                              QStringLiteral("%1 is not part of the %2 profile and has no direct FDX mapping.")
                                  .arg(scriptElementTypeLabel(type), profileName),
                              block.id()});
        }
        if (isSceneOpening(type)) sceneSeen = true;
        // Blank action is let through, but each non-blank one before the first scene opening gets
        // its own finding.
        if (!sceneSeen && type == T::action && !isBlankText(block.text())) {
            issues.push_back({QStringLiteral("missing_scene_heading"),
                              QStringLiteral("Action \"...\" appears before the first scene heading."), block.id()});
        }
    }
    return issues;
}

ScreenplayStatistics calculateScreenplayStatistics(const ScriptDocument& document) {
    ScreenplayStatistics stats;
    QSet<QString> names;
    for (const auto& block : document.blocks()) {
        const QStringView t = trimmedView(block.text());
        bool inWord = false;
        for (const QChar c : t) {
            const bool space = isScriptSpace(c.unicode());
            // A word is counted at its first character, so runs of spaces add nothing and a dash
            // standing alone counts as a word.
            if (!space && !inWord) ++stats.wordCount;
            inWord = !space;
        }
        const T type = block.type();
        if (isSceneOpening(type)) {
            ++stats.sceneCount;
        } else if (type == T::dialogue || type == T::parenthetical) {
            ++stats.dialogueCount;
        } else if (type == T::character && !t.isEmpty()) {
            // Names are compared trimmed and in upper case: "Ann" and " ANN" are one character,
            // while "ANN (V.O.)" is another.
            names.insert(t.toString().toUpper());
        }
    }
    stats.characterCount = static_cast<int>(names.size());
    // Rounds up at 250 words a page: 0 words give 0 pages, 250 give 1 and 251 give 2.
    stats.estimatedPages = (stats.wordCount + 249) / 250;
    return stats;
}

}  // namespace tessarine_export
