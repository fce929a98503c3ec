// The corkboard's card labels, colours, order and counts, without any widget.

#include "features/workspace/context/corkboard_model.h"
#include "ui/theme/tessarine_colors.h"

#include "core/providers/tests/manuscript_records.h"

#include <gtest/gtest.h>

namespace context_models_test {

using namespace tessarine_studio;
using tessarine_client::Chapter;
using tessarine_client::RecordList;
using tessarine_client::Scene;
using tessarine_client::UuidValue;
using tessarine_studio::testing::scene;
using tessarine_studio::testing::chapter;

// Reduces scenes to their titles in the order given, so one vector comparison checks both
// membership and order.
std::vector<std::string> titles(const std::vector<Scene>& scenes) {
    std::vector<std::string> out;
    for (const auto& s : scenes) out.push_back(s.title);
    return out;
}

// The label and the colour are checked apart because they treat the stored text differently:
// "Final" gets the label of "final" but stays grey, as the colour match is case-sensitive.
TEST(CorkboardModel, StatusLabelsAndColours) {
    struct Case {
        const char* status;
        const char* label;
        QColor color;
    };
    const QColor grey(0x96, 0x98, 0xB4);
    const Case cases[] = {
        {"", "Outline", grey},
        {"outline", "Outline", grey},
        {"draft", "Draft", QColor(0xB8, 0x8A, 0x3B)},
        {"revised", "Revised", TessarineColors::info},
        {"final", "Final", QColor(0x5C, 0x8A, 0x64)},
        {"needs work", "Needs work", grey},  // unknown: first letter up, rest unchanged, grey
        {"Final", "Final", grey},            // the colour goes by the stored text exactly
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status);
        EXPECT_EQ(sceneCardLabel(QString::fromUtf8(k.status)), QString::fromUtf8(k.label));
        EXPECT_EQ(sceneCardStatusColor(QString::fromUtf8(k.status)), k.color);
    }
    // The list comparison also fixes the order of the statuses, from outline to final.
    EXPECT_EQ(sceneCardStatuses(), (QStringList{QStringLiteral("outline"), QStringLiteral("draft"),
                                                QStringLiteral("revised"), QStringLiteral("final")}));
}

TEST(CorkboardModel, CardsFollowSortOrderNotTheOrderReceived) {
    // Two scenes share sort order 2 and must keep the order they were received in, "second" before
    // "also second". An unstable sort could swap them.
    const Chapter c =
        chapter("One", 0, {scene("third", 3), scene("first", 1), scene("second", 2), scene("also second", 2)});
    EXPECT_EQ(titles(chapterScenesInOrder(c)), (std::vector<std::string>{"first", "second", "also second", "third"}));
    // A chapter built with no scenes at all has to give an empty list and a count of 0.
    Chapter bare;
    EXPECT_TRUE(chapterScenesInOrder(bare).empty());
    EXPECT_EQ(chapterWordCount(bare), 0);
}

// The singular applies to the scene count alone: 1 gives "1 scene", 0 gives "0 scenes", while one
// word still reads "1 words".
TEST(CorkboardModel, CountLineSaysSceneOnlyForOne) {
    struct Case {
        std::size_t scenes;
        std::int64_t words;
        const char* line;
    };
    const Case cases[] = {
        {1, 250, "1 scene \u00b7 250 words"},
        {0, 0, "0 scenes \u00b7 0 words"},
        {3, 1, "3 scenes \u00b7 1 words"},
    };
    for (const Case& k : cases) EXPECT_EQ(chapterCountLine(k.scenes, k.words), QString::fromUtf8(k.line));
    // The chapter's count is the sum over its scenes, here 200 + 50 = 250.
    EXPECT_EQ(chapterWordCount(chapter("c", 0, {scene("a", 0, 200), scene("b", 1, 50)})), 250);
}

}  // namespace context_models_test
