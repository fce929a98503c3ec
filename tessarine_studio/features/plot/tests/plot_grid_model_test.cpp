// The plot grid's columns, colours and cells, without any widget.

#include "features/plot/plot_grid_model.h"

#include "core/providers/tests/manuscript_records.h"

#include <gtest/gtest.h>

namespace plot_grid_model_test {

using namespace tessarine_studio;
using tessarine_client::Chapter;
using tessarine_client::PlotThreadCell;
using tessarine_client::RecordList;
using tessarine_client::Scene;
using tessarine_client::UuidValue;
using tessarine_studio::testing::scene;
using tessarine_studio::testing::chapter;

// Table test: a row with a colour must parse to exactly that ARGB value, and a row with nullopt
// must be refused. Letter case, surrounding spaces and a missing or doubled # are tolerated; a
// wrong digit count, a colour name, non-hex letters, empty text and no text are not.
TEST(PlotGridModel, ParseColor) {
    struct Case {
        std::optional<QString> text;
        std::optional<QRgb> argb;
    };
    const Case cases[] = {
        {QStringLiteral("#8E6DAD"), 0xFF8E6DAD},
        {QStringLiteral("#4e86c6"), 0xFF4E86C6},
        {QStringLiteral("4E86C6"), 0xFF4E86C6},
        {QStringLiteral(" #4E86C6 "), 0xFF4E86C6},
        {QStringLiteral("##4E86C6"), 0xFF4E86C6},
        {QStringLiteral("#804E86C6"), 0x804E86C6},  // eight digits keep their own opacity
        {QStringLiteral("#12345"), std::nullopt},
        {QStringLiteral("blue"), std::nullopt},
        {QStringLiteral("#GGHHII"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text.value_or(QStringLiteral("<none>")).toStdString());
        const auto color = parseColor(k.text);
        // ASSERT stops the test on a mismatch, so once color is set below, k.argb is known to hold
        // a value and can be dereferenced.
        ASSERT_EQ(color.has_value(), k.argb.has_value());
        if (color) {
            // rgba() includes the alpha byte, so this also proves that six digits come out opaque:
            // #4e86c6 gives 0xFF4E86C6.
            EXPECT_EQ(color->rgba(), *k.argb);
        }
    }
}

TEST(PlotGridModel, NewThreadColoursCycleThroughEight) {
    EXPECT_EQ(threadColorFor(0), QStringLiteral("#8E6DAD"));
    EXPECT_EQ(threadColorFor(1), QStringLiteral("#4E86C6"));
    EXPECT_EQ(threadColorFor(7), QStringLiteral("#7E8A3C"));
    EXPECT_EQ(threadColorFor(8), QStringLiteral("#8E6DAD"));  // the ninth starts again
}

TEST(PlotGridModel, ColumnsRunChapterByChapterInSortOrder) {
    // Chapters and scenes are listed out of order on purpose, so input order cannot pass for sort
    // order.
    const std::vector<Chapter> chapters = {
        chapter("Later", 1, {scene("s2", 2), scene("s0", 0), scene("s1", 1)}),
        chapter("Empty", 2, {}),
        chapter("First", 0, {scene("lone", 0)}),
    };
    // Chapter order decides first, then scene order within the chapter: First (0) gives lone,
    // Later (1) gives s0, s1, s2, and Empty (2) adds no column.
    const auto columns = orderedScenes(chapters);
    std::vector<std::string> got;
    for (const auto& c : columns) got.push_back(c.scene.title + "/" + c.chapterTitle.toStdString());
    EXPECT_EQ(got, (std::vector<std::string>{"lone/First", "s0/Later", "s1/Later", "s2/Later"}));
    EXPECT_TRUE(orderedScenes({chapter("Empty", 0, {})}).empty());
}

TEST(PlotGridModel, CellsAreKeyedByThreadAndSceneAndTheLastWins) {
    const UuidValue thread = UuidValue::parse("AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA");
    const UuidValue sceneId = UuidValue::parse("BBBBBBBB-BBBB-4BBB-8BBB-BBBBBBBBBBBB");
    auto cell = [&](const std::string& note) {
        PlotThreadCell c;
        c.threadId = thread;
        c.sceneId = sceneId;
        c.note = note;
        return c;
    };
    // Both cells share one thread and scene, so they collapse into one entry and the later note
    // replaces the earlier.
    const auto index = indexCells({cell("first"), cell("second")});
    ASSERT_EQ(index.size(), 1u);
    const QString key = cellKey(thread, sceneId);
    // The ids were parsed from upper case, yet the key is lower case, thread before scene, joined
    // by a bar.
    EXPECT_EQ(key, QStringLiteral("aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa|bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb"));
    EXPECT_EQ(index.at(key), QStringLiteral("second"));
}

}  // namespace plot_grid_model_test
