// The palette's command table, how a typed text matches it, which commands show, and the three
// mappings of a hit's type.
#include "features/command_palette/power_bar_commands.h"

#include "core/registry/registries.h"
#include "ui/components/material_icon.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tessarine_studio::command_palette {
namespace {

// Keeps order and duplicates, so comparing the lists checks the sequence of the rows as well as
// their presence.
QStringList titles(const std::vector<PowerBarResult>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.title;
    return out;
}

// With all three conditions met no command is held back, so only the typed text decides what a
// test sees.
constexpr Availability kEverything{true, true, true};

TEST(PowerBarCommands, TheTableHoldsTheFortyFiveCommandsInOrderWithGlyphsTheFontHas) {
    const auto& table = commandTable();
    // An ASSERT, because the checks below read fixed positions up to 29 and would run past a
    // shorter table.
    ASSERT_EQ(table.size(), std::size_t(kCommandCount));
    EXPECT_EQ(table.front().title, QStringLiteral("New Project"));
    EXPECT_EQ(table[16].title, QStringLiteral("New Character"));
    EXPECT_EQ(table[16].subtitle, QStringLiteral("Create a new character in the world builder"));
    EXPECT_EQ(table[21].title, QStringLiteral("New Government"));
    EXPECT_EQ(table[22].title, QStringLiteral("Import Markdown"));
    EXPECT_EQ(table.back().title, QStringLiteral("Open Help"));
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A command's position in the table doubles as its CommandId value. A row added in the
        // table but not at the same place in the enum fails here from that row on.
        EXPECT_EQ(table[i].command, static_cast<CommandId>(i)) << table[i].title.toStdString();
        // Icons are stored by name; a name the icon lookup does not know has no code point and
        // fails here.
        EXPECT_TRUE(materialIconCodePoint(table[i].icon)) << table[i].icon.toStdString();
    }
    EXPECT_EQ(table[0].badge, Badge::create);
    EXPECT_EQ(table[22].badge, Badge::open);
    EXPECT_EQ(table[29].badge, Badge::goTo);
    EXPECT_EQ(badgeText(Badge::goTo), QStringLiteral("GO TO"));
}

// The query is searched for as one piece, neither split into words nor trimmed: three spaces match
// nothing, where a trimmed query would be empty and let every command through. Lower-casing the
// query is the caller's part, which PowerBarState::rebuild does before it calls availableCommands.
TEST(PowerBarCommands, MatchingIsAPlainSubstringOfTheLowerCasedTitleOrSubtitle) {
    struct Case {
        const char* query;
        QStringList expected;  // empty: not checked beyond the count
        int count;
    } cases[] = {
        {"pdf", {QStringLiteral("Export PDF")}, 1},
        {"export",
         {QStringLiteral("Export EPUB"), QStringLiteral("Export PDF"), QStringLiteral("Export DOCX"),
          QStringLiteral("Export Project"), QStringLiteral("Go to Import / Export")},
         5},
        {"   ", {}, 0},
        {"zzz", {}, 0},
    };
    for (const auto& c : cases) {
        const auto rows = availableCommands(kEverything, QString::fromLatin1(c.query));
        EXPECT_EQ(int(rows.size()), c.count) << c.query;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(titles(rows), c.expected) << c.query;
        }
    }
    // "e": every command whose title or subtitle holds an "e", in table order.
    const auto e = availableCommands(kEverything, QStringLiteral("e"));
    // The expected number is worked out from the table itself, so new commands do not break this
    // check; the lower bound of 40 further down keeps it from passing on a nearly empty result.
    int expected = 0;
    for (const auto& r : commandTable())
        expected += (r.title.toLower().contains(QLatin1Char('e')) || r.subtitle.toLower().contains(QLatin1Char('e')));
    EXPECT_EQ(int(e.size()), expected);
    EXPECT_GT(expected, 40);
    // Matched against the subtitle alone: "brainstorming" is only in the mind map's.
    EXPECT_EQ(titles(availableCommands(kEverything, QStringLiteral("brainstorm"))), QStringList{QStringLiteral("New Mind Map")});
    // The query is taken as given: an upper-case query matches nothing lower-cased.
    EXPECT_TRUE(availableCommands(kEverything, QStringLiteral("PDF")).empty());
}

// Each case switches off one more flag than the case before, so the title that newly goes missing
// shows what the flag controls: the third the moderator queue, the first Tools, the second Quests.
// The counts fall in step from 45 to 42.
TEST(PowerBarCommands, FlaggedCommandsShowOnlyWhileTheirConditionHolds) {
    struct Case {
        Availability availability;
        int count;
        QStringList missing;
    } cases[] = {
        {{true, true, true}, 45, {}},
        {{true, true, false}, 44, {QStringLiteral("Go to Moderator Queue")}},
        {{false, true, false}, 43, {QStringLiteral("Go to Moderator Queue"), QStringLiteral("Go to Tools")}},
        {{false, false, false},
         42,
         {QStringLiteral("Go to Quests"), QStringLiteral("Go to Moderator Queue"), QStringLiteral("Go to Tools")}},
    };
    for (const auto& c : cases) {
        const QStringList shown = titles(availableCommands(c.availability));
        // The count is needed beside the titles: it fails when a flag hides a command that is not
        // listed as missing.
        EXPECT_EQ(shown.size(), c.count);
        for (const QString& title : c.missing) EXPECT_FALSE(shown.contains(title)) << title.toStdString();
    }
}

TEST(PowerBarCommands, TheThreeTypeMappingsCompareTheTypeExactly) {
    // A kind that words its hits, one registered without words, and the palette's own types.
    Registries registries;
    // A kind with a paletteCategory supplies its own category and icon, and its stored name
    // becomes the tab kind.
    KindSpec worded;
    worded.storedName = QStringLiteral("testSketch");
    worded.icon = QStringLiteral("draw_outlined");
    worded.paletteCategory = QStringLiteral("Sketch");
    registries.addKind(worded, QStringLiteral("test"));
    KindSpec plain;
    plain.storedName = QStringLiteral("scene");
    // This icon must not show up: the kind has no paletteCategory, so the palette's own entry for
    // "scene" wins and the table below expects description_outlined.
    plain.icon = QStringLiteral("brush");
    registries.addKind(plain, QStringLiteral("test"));
    struct Case {
        const char* type;
        const char* category;
        const char* icon;
        // Empty for types that open no tab. "project" has a category and an icon but no tab;
        // unknown types fall back to "Content" and search_rounded. "testSketches" and "Scene" are
        // near misses that prove neither a prefix nor another letter case is accepted.
        std::optional<QString> tab;
    } cases[] = {
        {"testSketch", "Sketch", "draw_outlined", QStringLiteral("testSketch")},
        {"book", "Book", "menu_book_rounded", QStringLiteral("book")},
        {"chapter", "Chapter", "menu_book_outlined", QStringLiteral("chapter")},
        {"scene", "Scene", "description_outlined", QStringLiteral("scene")},
        {"pictureBook", "Picture Book", "auto_stories_outlined", QStringLiteral("pictureBook")},
        {"comicBook", "Comic Book", "view_quilt_outlined", QStringLiteral("comicBook")},
        {"project", "Project", "eco_outlined", std::nullopt},
        {"testSketches", "Content", "search_rounded", std::nullopt},
        {"Scene", "Content", "search_rounded", std::nullopt},
        {"", "Content", "search_rounded", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(categoryForType(registries, type), QString::fromLatin1(c.category)) << c.type;
        EXPECT_EQ(iconForType(registries, type), QString::fromLatin1(c.icon)) << c.type;
        EXPECT_EQ(tabKindForType(registries, type), c.tab) << c.type;
    }
    // Not registered: the type is one the palette does not know.
    const Registries none;
    // The same type that gave "Sketch" above falls back once the registries are empty, so the
    // wording came from the registered kind alone.
    EXPECT_EQ(categoryForType(none, QStringLiteral("testSketch")), QStringLiteral("Content"));
    EXPECT_EQ(tabKindForType(none, QStringLiteral("testSketch")), std::nullopt);
}

TEST(PowerBarCommands, AHitShowsItsBreadcrumbOrElseItsCategory) {
    tessarine_client::SearchResult hit;
    hit.resultType = "scene";
    hit.title = "The Harbour";
    hit.breadcrumb = "Saga › One › Arrival";
    const Registries registries;
    PowerBarResult row = contentResult(registries, hit);
    EXPECT_EQ(row.title, QStringLiteral("The Harbour"));
    EXPECT_EQ(row.subtitle, QStringLiteral("Saga › One › Arrival"));
    EXPECT_EQ(row.badge, Badge::open);
    // A content row carries a result and no command.
    EXPECT_FALSE(row.command);
    ASSERT_TRUE(row.result);
    EXPECT_EQ(row.result->title, "The Harbour");
    // Without a breadcrumb the category steps in. The registries are empty here, so "Scene" is the
    // palette's own word for the type.
    hit.breadcrumb.reset();
    EXPECT_EQ(contentResult(registries, hit).subtitle, QStringLiteral("Scene"));
}

}  // namespace
}  // namespace tessarine_studio::command_palette
