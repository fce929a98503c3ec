/*
 * Holds the AI panels' decisions as plain functions over strings and records, with no widgets and
 * no state beyond two constant tables. For the assist modes, aiAssistInput() settles the input,
 * aiAssistInputError() can refuse it, and aiInsertionText() shapes the result through the mode's
 * entry in the table. The chat uses the history window, the persona profile and the name search.
 */
#include "features/writing_rail/ai_panel_logic.h"

#include "protocol/definitions/world_building_records.h"

namespace tessarine_studio {

// The first entry doubles as the fallback of aiGenMode(), so reordering the table for display also
// changes what an unknown key means. The last field says whether the result takes the place of the
// selection.
const std::vector<AiGenMode>& aiGenModes() {
    static const std::vector<AiGenMode> modes{
        {"continue", "Continue", "play_arrow", "Writes the next few sentences from your cursor.", false},
        {"expand", "Expand", "unfold_more", "Enriches the selected passage with more detail.", true},
        {"describe", "Describe", "visibility", "Describes the selection, or the subject you type below.", false},
        {"brainstorm", "Brainstorm", "lightbulb", "Lists ideas for the request you type below.", false},
    };
    return modes;
}

const AiGenMode& aiGenMode(const QString& key) {
    for (const auto& m : aiGenModes())
        if (key == QLatin1String(m.key)) return m;
    return aiGenModes().front();
}

const std::vector<QString>& aiTones() {
    static const std::vector<QString> tones{QStringLiteral("Neutral"), QStringLiteral("Tense"),
                                            QStringLiteral("Wistful"), QStringLiteral("Lighthearted"),
                                            QStringLiteral("Ominous"), QStringLiteral("Romantic")};
    return tones;
}

// Typed text wins and is trimmed; a subject of blanks counts as not typed. The selection is
// returned untouched, and without one the result is an empty string.
QString aiAssistInput(const QString& subject, const std::optional<QString>& selection) {
    const QString typed = subject.trimmed();
    if (!typed.isEmpty()) return typed;
    return selection.value_or(QString());
}

// Expand looks at the selection itself, because typed text can't stand in for the passage it
// rewrites. Describe and Brainstorm accept any input, and Continue needs either scene text that
// isn't blank or a prompt. A key outside these four gets no message.
std::optional<QString> aiAssistInputError(const QString& modeKey, const QString& input,
                                          const std::optional<QString>& selection, const QString& sceneText) {
    if (modeKey == QLatin1String("expand") && (!selection || selection->isEmpty()))
        return QStringLiteral("Select the passage you want to expand.");
    if (modeKey == QLatin1String("describe") && input.isEmpty())
        return QStringLiteral("Select a subject or type what to describe.");
    if (modeKey == QLatin1String("brainstorm") && input.isEmpty())
        return QStringLiteral("Type what you want ideas for.");
    if (modeKey == QLatin1String("continue") && sceneText.trimmed().isEmpty() && input.isEmpty())
        return QStringLiteral("Write something first, or type a prompt.");
    return std::nullopt;
}

QString aiSceneTail(const QString& sceneText) {
    if (sceneText.size() <= kAiSceneTailUnits) return sceneText;
    qsizetype start = sceneText.size() - kAiSceneTailUnits;
    // With 6001 units the cut starts at 1. If unit 1 is the second half of a pair, starting there
    // would leave half a character, so the start moves to 2 and 5999 units remain.
    if (sceneText.at(start).isLowSurrogate()) ++start;
    return sceneText.mid(start);
}

// A replacement goes in as it is; other results begin with a blank line to form a paragraph of
// their own.
QString aiInsertionText(const QString& result, const QString& modeKey) {
    return aiGenMode(modeKey).replacesSelection ? result : QStringLiteral("\n\n") + result;
}

std::vector<AiChatLine> aiChatHistory(const std::vector<AiChatLine>& messages) {
    if (messages.size() <= std::size_t(kAiChatHistoryLimit)) return messages;
    // Reached only with more than 20 messages, so the iterator can't fall before the beginning. Of
    // 25 messages, those at index 5 to 24 are kept, in order.
    return std::vector<AiChatLine>(messages.end() - kAiChatHistoryLimit, messages.end());
}

// A character named Mara without notes, with age "34" and a blank home, gives "Name: Mara" and
// "age: 34" on two lines. Blank values are skipped so that the prompt has no empty headings.
QString aiPersonaProfile(const tessarine_client::WorldNode& node) {
    QString out = QStringLiteral("Name: ") + QString::fromStdString(node.name);
    const QString notes = QString::fromStdString(node.notes.value_or(std::string())).trimmed();
    if (!notes.isEmpty()) out += QLatin1Char('\n') + notes;
    if (node.extraFields) {
        for (const auto& [key, value] : *node.extraFields) {
            const QString v = QString::fromStdString(value).trimmed();
            if (v.isEmpty()) continue;
            out += QLatin1Char('\n') + QString::fromStdString(key) + QStringLiteral(": ") + v;
        }
    }
    return out;
}

std::vector<tessarine_client::WorldNode> matchingCharacters(const std::vector<tessarine_client::WorldNode>& nodes,
                                                            const QString& search) {
    // An empty needle keeps all nodes. Otherwise " MAR " becomes "mar" and finds both "Mara" and
    // "Omar"; notes are not searched, and the order of the nodes is kept.
    const QString needle = search.trimmed().toLower();
    std::vector<tessarine_client::WorldNode> out;
    for (const auto& n : nodes)
        if (needle.isEmpty() || QString::fromStdString(n.name).toLower().contains(needle)) out.push_back(n);
    return out;
}

}  // namespace tessarine_studio
