#pragma once

// What the AI assist and AI chat panels decide without a screen: the modes, the input checks, the
// scene's tail, the chat history window and a character's profile text.

#include "protocol/records_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessarine_studio {

struct AiGenMode {
    const char* key;
    const char* label;
    const char* icon;
    const char* description;
    bool replacesSelection;
};

// Continue, Expand, Describe, Brainstorm, in display order.
const std::vector<AiGenMode>& aiGenModes();
const AiGenMode& aiGenMode(const QString& key);  // Continue for an unknown key
const std::vector<QString>& aiTones();

inline constexpr qsizetype kAiSceneTailUnits = 6000;
inline constexpr int kAiChatHistoryLimit = 20;

// The subject when typed, else the selection.
QString aiAssistInput(const QString& subject, const std::optional<QString>& selection);
// The message that stops a request before it is sent, none when it may go.
std::optional<QString> aiAssistInputError(const QString& modeKey, const QString& input,
                                          const std::optional<QString>& selection, const QString& sceneText);
// The last 6000 UTF-16 units, one fewer when the cut would split a surrogate pair.
QString aiSceneTail(const QString& sceneText);
// What Insert or Replace puts into the scene for a result of the mode.
QString aiInsertionText(const QString& result, const QString& modeKey);

struct AiChatLine {
    QString role;  // "user" or "assistant"
    QString content;
};
// The last 20 messages, all of them when there are fewer.
std::vector<AiChatLine> aiChatHistory(const std::vector<AiChatLine>& messages);
// "Name: <name>", then the notes and every filled extra field on lines of their own.
QString aiPersonaProfile(const tessarine_client::WorldNode& node);
// The characters whose name contains the search text, ignoring case and blanks around it.
std::vector<tessarine_client::WorldNode> matchingCharacters(const std::vector<tessarine_client::WorldNode>& nodes,
                                                            const QString& search);

}  // namespace tessarine_studio
