// The name generator without widgets: the parts of an entry, the node a name becomes and its
// folder, and the lines and restoring of a history entry.
#include "features/tools/name_generator_model.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;
using namespace tessarine_studio::name_generator;
using tessarine_client::UuidValue;

namespace {

// The id is left as default-built; the tests use it as the parent of other nodes, so it has to
// differ from node to node.
WorldNode node(const char* name, WorldNodeType type, std::optional<UuidValue> parent = std::nullopt) {
    WorldNode n;
    n.name = name;
    n.type = type;
    n.parentId = std::move(parent);
    return n;
}

// The genre is fixed, and no creation time is set, which is why the expected count lines stop
// after the separator where a date would follow.
NameGeneratorHistory historyEntry(const char* type, const char* gender, std::optional<std::string> setting,
                                  const char* results, int requested) {
    NameGeneratorHistory h;
    h.nameType = type;
    h.genre = "Fantasy";
    h.gender = gender;
    h.setting = std::move(setting);
    h.results = results;
    h.numRequested = requested;
    return h;
}

// The name is the trimmed text before the first "(", and the note is what lies between that
// bracket and the next ")".
TEST(NameGeneratorModel, BareNamesAndNotes) {
    struct Case {
        const char* entry;
        const char* bare;
        std::optional<const char*> note;
    };
    // "Close) then (open" is cut at its "(", and no ")" follows, so there is no note. "Two (first)
    // (second)" yields only the first pair. Unlike the name, the note keeps its inner spaces.
    const Case cases[] = {
        {"Tarvel Norrow (brooding elven wanderer)", "Tarvel Norrow", "brooding elven wanderer"},
        {"  Lissa Vantrey  ", "Lissa Vantrey", std::nullopt},
        {"Open (no close", "Open", std::nullopt},
        {"Close) then (open", "Close) then", std::nullopt},
        {"Two (first) (second)", "Two", "first"},
        {"(only a note)", "", "only a note"},
        {"Spaced ( kept as it is )", "Spaced", " kept as it is "},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(bareName(QString::fromUtf8(c.entry)), QString::fromUtf8(c.bare));
        EXPECT_EQ(note(QString::fromUtf8(c.entry)),
                  c.note ? std::optional(QString::fromUtf8(*c.note)) : std::optional<QString>());
    }
    // Notes are left out, and names are joined by line breaks with none after the last.
    EXPECT_EQ(copyAllText({QStringLiteral("Ann Vey (quiet smith)"), QStringLiteral("Bo Tarn")}),
              QStringLiteral("Ann Vey\nBo Tarn"));
    EXPECT_EQ(copyAllText({}), QString());
    const QString longName(10000, QLatin1Char('x'));
    EXPECT_EQ(bareName(longName + QStringLiteral(" (long)")), longName);
}

// A target folder must be of folder type and match one of the type's names regardless of case, but
// spaces in its name are not trimmed.
TEST(NameGeneratorModel, NamesBecomeNodesInTheirFolder) {
    const WorldNode characters = node("Characters", WorldNodeType::folder);
    const WorldNode spaced = node(" Characters", WorldNodeType::folder);
    const WorldNode places = node("PLACES", WorldNodeType::folder);
    const WorldNode notAFolder = node("characters", WorldNodeType::character);
    // The near misses, " Characters" and a character node called "characters", come before the
    // real folder, so a looser match that took the first hit would choose wrongly.
    const std::vector<WorldNode> nodes = {
        spaced, notAFolder, characters, places,
        node("Mara", WorldNodeType::character, characters.id), node("Ivo", WorldNodeType::character, characters.id),
        node("Port", WorldNodeType::location, places.id),
    };
    struct Case {
        const char* nameType;
        std::optional<WorldNodeType> type;
        std::optional<UuidValue> folder;
        std::int64_t sortOrder;
    };
    // The sort order is the number of siblings already under the same parent. Mara and Ivo give 2,
    // Port gives 1, and the top level holds the three folders and the loose "characters" node,
    // giving 4.
    const Case cases[] = {
        {"Character", WorldNodeType::character, characters.id, 2},  // " Characters" does not match
        {"Place", WorldNodeType::location, places.id, 1},
        {"Organization", WorldNodeType::business, std::nullopt, 4},  // top level: four nodes there
        {"Title", std::nullopt, std::nullopt, 0},
    };
    const UuidValue project = UuidValue::random();
    const auto now = tessarine_client::DateTime::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameType);
        EXPECT_EQ(worldNodeType(QString::fromUtf8(c.nameType)), c.type);
        // A title has no node type, so there is no folder to look for and no node to make.
        if (!c.type) continue;
        const auto folder = targetFolder(nodes, *c.type);
        EXPECT_EQ(folder ? std::optional(folder->id) : std::nullopt, c.folder);
        // The time is passed in and not read inside, which lets createdAt be compared exactly.
        const WorldNode made = newNode(QStringLiteral("Selka"), *c.type, project, folder, nodes, now);
        EXPECT_EQ(made.name, "Selka");
        EXPECT_EQ(made.type, *c.type);
        EXPECT_EQ(made.projectId, project);
        EXPECT_EQ(made.parentId, c.folder);
        EXPECT_EQ(made.sortOrder, c.sortOrder);
        EXPECT_EQ(made.createdAt, now);
        EXPECT_FALSE(made.notes.has_value());
    }
    // The names are lower case, so "PLACES" above is found through "places".
    EXPECT_EQ(folderNamesForType(WorldNodeType::location),
              (QStringList{QStringLiteral("locations"), QStringLiteral("location"), QStringLiteral("places"),
                           QStringLiteral("place")}));
    // Without folder names a type has nothing to match, and the message without a folder names
    // World Builder instead.
    EXPECT_TRUE(folderNamesForType(WorldNodeType::magic).isEmpty());
    // The message quotes the folder as it is spelled in the project, not the lower-case name it
    // was matched by.
    EXPECT_EQ(addedMessage(QStringLiteral("Selka"), characters), QStringLiteral("\"Selka\" added under \"Characters\""));
    EXPECT_EQ(addedMessage(QStringLiteral("Selka"), std::nullopt), QStringLiteral("\"Selka\" added in World Builder"));
}

// The title line joins its parts with a middle dot and skips an empty setting; the gender shows
// for the female character but not for "Any" or a place. The count line tells how many names were
// stored, so 5 requested with two stored reads "2 names".
TEST(NameGeneratorModel, HistoryLinesAndRestoring) {
    struct Case {
        const char* name;
        NameGeneratorHistory entry;
        const char* title;
        const char* count;  // without the date
        bool restores;
    };
    const Case cases[] = {
        {"a character of any gender", historyEntry("Character", "Any", std::nullopt, R"j(["A (x)","B"])j", 5),
         "Character \u00b7 Fantasy", "2 names \u00b7 ", true},
        {"a female character in a setting", historyEntry("Character", "Female", "moor", R"(["A"])", 7),
         "Character \u00b7 Fantasy \u00b7 moor \u00b7 Female", "1 names \u00b7 ", true},
        {"a place keeps no gender", historyEntry("Place", "Female", "", R"([])", 10), "Place \u00b7 Fantasy",
         "0 names \u00b7 ", true},
        {"results that are not a list", historyEntry("Title", "Any", std::nullopt, R"({"a":1})", 5),
         "Title \u00b7 Fantasy", "0 names \u00b7 ", false},
        {"a list holding a number", historyEntry("Title", "Any", std::nullopt, R"(["a", 2])", 5),
         "Title \u00b7 Fantasy", "0 names \u00b7 ", false},
        {"no JSON at all", historyEntry("Title", "Any", std::nullopt, "Ann, Bo", 5), "Title \u00b7 Fantasy",
         "0 names \u00b7 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(historyTitleLine(c.entry), QString::fromUtf8(c.title));
        EXPECT_EQ(historyCountLine(c.entry), QString::fromUtf8(c.count));  // no time: no date
        // An empty list restores to a run without names, whereas results that aren't a list of
        // strings restore nothing, though both read "0 names".
        EXPECT_EQ(restoredRun(c.entry).has_value(), c.restores);
    }
    // Restoring sets the count asked for, also one no chip offers, and the results' own kind.
    NameGeneratorHistory seven = historyEntry("Organization", "Male", std::nullopt, R"j(["Guild (old)","Order"])j", 7);
    // The count comes from the number requested, 7, and not from the two stored results.
    const auto run = restoredRun(seven);
    ASSERT_TRUE(run);
    name_generator::Run expected;
    expected.nameType = expected.resultsNameType = QStringLiteral("Organization");
    expected.gender = QStringLiteral("Male");
    expected.count = 7;
    expected.results = {QStringLiteral("Guild (old)"), QStringLiteral("Order")};
    // Compares the whole run, so a field not set above must still equal its default after
    // restoring.
    EXPECT_EQ(*run, expected);
    // Holds up the premise of this case: if 7 became one of the offered counts, the check above
    // would no longer cover an unlisted one.
    EXPECT_EQ(std::count(counts().begin(), counts().end(), 7), 0);
}

}  // namespace
