/*
 * Checks the AI panels' plain functions with fixed inputs and no widgets, server or event loop.
 * The tests cover choosing and checking the input, cutting the scene text and chat history to
 * length, spacing inserted text, and describing and finding characters. Each test stands alone,
 * and the expected values sit on the limits, such as 6000 units or 20 messages, so a cut that is
 * off by one fails.
 */
#include "features/writing_rail/ai_panel_logic.h"

#include "protocol/definitions/world_building_records.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

TEST(AiPanelLogic, InputChecksInOrder) {
    struct Case {
        const char* mode;
        const char* subject;
        // No selection comes in two forms, nullopt and an empty string, and expand must refuse
        // both.
        std::optional<QString> selection;
        const char* scene;
        std::optional<QString> error;
        const char* input;
    };
    // Expand looks at the selection alone, so a left-over subject does not satisfy it. For
    // describe, a typed subject wins over the selection. Continue accepts either a prompt or a
    // scene that is not blank, while brainstorm works with an empty scene.
    const std::vector<Case> cases{
        {"expand", "left-over subject", std::nullopt, "Scene.",
         QStringLiteral("Select the passage you want to expand."), "left-over subject"},
        {"expand", "", QString(), "Scene.", QStringLiteral("Select the passage you want to expand."), ""},
        {"expand", "", QStringLiteral("the door"), "Scene.", std::nullopt, "the door"},
        {"describe", "", std::nullopt, "Scene.", QStringLiteral("Select a subject or type what to describe."), ""},
        {"describe", "", QStringLiteral("the lighthouse"), "Scene.", std::nullopt, "the lighthouse"},
        {"describe", "  the harbour  ", QStringLiteral("the lighthouse"), "Scene.", std::nullopt, "the harbour"},
        {"brainstorm", "   ", std::nullopt, "Scene.", QStringLiteral("Type what you want ideas for."), ""},
        {"brainstorm", "endings", std::nullopt, "", std::nullopt, "endings"},
        {"continue", "", std::nullopt, "  \n ", QStringLiteral("Write something first, or type a prompt."), ""},
        {"continue", "a storm", std::nullopt, "", std::nullopt, "a storm"},
        {"continue", "", std::nullopt, "She waited.", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + "/" + c.subject);
        // The two functions run as a chain: the first picks and trims the input, and the second
        // judges that result. A subject of three spaces therefore reaches the check as an empty
        // string.
        const QString input = aiAssistInput(QString::fromUtf8(c.subject), c.selection);
        EXPECT_EQ(input, QString::fromUtf8(c.input));
        EXPECT_EQ(aiAssistInputError(QString::fromLatin1(c.mode), input, c.selection, QString::fromUtf8(c.scene)),
                  c.error);
    }
}

TEST(AiPanelLogic, SceneTailKeepsTheLastSixThousandUnits) {
    // Exactly at the limit nothing is cut.
    const QString shortScene(6000, QLatin1Char('a'));
    EXPECT_EQ(aiSceneTail(shortScene), shortScene);
    const QString scene = QString(4000, QLatin1Char('x')) + QString(6000, QLatin1Char('y'));
    EXPECT_EQ(aiSceneTail(scene), QString(6000, QLatin1Char('y')));
    // A cut through a surrogate pair drops its lone second half.
    const QString emoji = QString::fromUcs4(U"😀");
    // The text has 10 + 2 + 5999 = 6011 units, so the last 6000 begin at index 11, the second half
    // of the pair. Dropping it leaves 5999.
    const QString pairAtCut = QString(10, QLatin1Char('x')) + emoji + QString(5999, QLatin1Char('z'));
    const QString tail = aiSceneTail(pairAtCut);
    EXPECT_EQ(tail, QString(5999, QLatin1Char('z')));
    // One unit less after the pair moves the cut to index 10, its first half. The pair stays whole
    // and the tail has the full 6000 units.
    const QString pairInside = QString(10, QLatin1Char('x')) + emoji + QString(5998, QLatin1Char('z'));
    EXPECT_EQ(aiSceneTail(pairInside), emoji + QString(5998, QLatin1Char('z')));
}

// Text that is added to the scene starts a new paragraph with two line breaks. Expand gets none
// because its text takes the place of the selection, in the middle of a sentence perhaps.
TEST(AiPanelLogic, InsertionFollowsTheProducingMode) {
    EXPECT_EQ(aiInsertionText(QStringLiteral("Ideas"), QStringLiteral("brainstorm")), QStringLiteral("\n\nIdeas"));
    EXPECT_EQ(aiInsertionText(QStringLiteral("More"), QStringLiteral("continue")), QStringLiteral("\n\nMore"));
    EXPECT_EQ(aiInsertionText(QStringLiteral("Richer"), QStringLiteral("expand")), QStringLiteral("Richer"));
    EXPECT_TRUE(aiGenMode(QStringLiteral("expand")).replacesSelection);
    for (const char* key : {"continue", "describe", "brainstorm"})
        EXPECT_FALSE(aiGenMode(QString::fromLatin1(key)).replacesSelection);
}

TEST(AiPanelLogic, ChatHistoryKeepsTheLastTwenty) {
    std::vector<AiChatLine> messages;
    // The 21 messages are numbered 0 to 20 and the roles alternate, beginning with the user.
    for (int i = 0; i < 21; ++i)
        messages.push_back({i % 2 == 0 ? QStringLiteral("user") : QStringLiteral("assistant"), QString::number(i)});
    const auto history = aiChatHistory(messages);
    ASSERT_EQ(history.size(), 20u);
    // Message 1 is an assistant line, so a shortened history may open with a reply; the cut goes
    // by count and not by role.
    EXPECT_EQ(history.front().content, QStringLiteral("1"));  // the oldest author message is left out
    EXPECT_EQ(history.back().content, QStringLiteral("20"));
    // Now exactly at the limit, and then below it: both lengths pass through unshortened.
    messages.resize(20);
    EXPECT_EQ(aiChatHistory(messages).size(), 20u);
    messages.resize(3);
    EXPECT_EQ(aiChatHistory(messages).size(), 3u);
}

TEST(AiPanelLogic, PersonaProfile) {
    tessarine_client::WorldNode node;
    node.name = "Mara Vell";
    node.notes = "  Lighthouse keeper.  ";
    tessarine_client::StringMap extra;
    // Field values are trimmed, so " 41 " becomes 41, and the blank Fear value loses its whole
    // line.
    extra["Age"] = " 41 ";
    extra["Fear"] = "  ";
    extra["Goal"] = "Find her brother";
    node.extraFields.emplace(extra);
    EXPECT_EQ(aiPersonaProfile(node),
              QStringLiteral("Name: Mara Vell\nLighthouse keeper.\nAge: 41\nGoal: Find her brother"));
    // No extra fields are set here and the notes are blank, so the name stands alone without a
    // trailing line break.
    tessarine_client::WorldNode bare;
    bare.name = "Ivo";
    bare.notes = "   ";
    EXPECT_EQ(aiPersonaProfile(bare), QStringLiteral("Name: Ivo"));
}

TEST(AiPanelLogic, CharacterSearch) {
    std::vector<tessarine_client::WorldNode> nodes(3);
    nodes[0].name = "Mara Vell";
    nodes[1].name = "Ivo";
    nodes[2].name = "Old Marek";
    // Comparing lists of names checks the order of the matches as well as which nodes were found.
    auto names = [](const std::vector<tessarine_client::WorldNode>& list) {
        QStringList out;
        for (const auto& n : list) out << QString::fromStdString(n.name);
        return out;
    };
    EXPECT_EQ(names(matchingCharacters(nodes, QString())),
              (QStringList{QStringLiteral("Mara Vell"), QStringLiteral("Ivo"), QStringLiteral("Old Marek")}));
    // The query is trimmed and its case ignored. It matches at the start of "Mara Vell" and inside
    // "Old Marek", so a match may begin anywhere in the name.
    EXPECT_EQ(names(matchingCharacters(nodes, QStringLiteral("  MAR "))),
              (QStringList{QStringLiteral("Mara Vell"), QStringLiteral("Old Marek")}));
    EXPECT_EQ(names(matchingCharacters(nodes, QStringLiteral("vell"))), QStringList{QStringLiteral("Mara Vell")});
    EXPECT_TRUE(matchingCharacters(nodes, QStringLiteral("zed")).empty());
}

}  // namespace
}  // namespace tessarine_studio
