#pragma once

// The script check: findings such as dialogue without a character.

#include "screenplay/script_document.h"

#include <vector>

namespace tessarine_export {

// One finding of the script check.
struct ScriptValidationIssue {
    QString code;  // "dialogue_without_character", "no_fdx_mapping" or "missing_scene_heading"
    QString message;
    QString blockId;

    friend bool operator==(const ScriptValidationIssue&, const ScriptValidationIssue&) = default;
    std::size_t hash() const;
    QString toString() const;
};

struct ScreenplayStatistics {
    int sceneCount = 0;
    int characterCount = 0;
    int dialogueCount = 0;
    int wordCount = 0;
    int estimatedPages = 0;

    friend bool operator==(const ScreenplayStatistics&, const ScreenplayStatistics&) = default;
};

// The label of a type in the check's messages ("Scene heading", "Song/lyric", …).
QString scriptElementTypeLabel(ScriptElementType type);

// Findings in document order; empty for a clean script.
std::vector<ScriptValidationIssue> validateScriptDocument(const ScriptDocument& document);
ScreenplayStatistics calculateScreenplayStatistics(const ScriptDocument& document);

}  // namespace tessarine_export
