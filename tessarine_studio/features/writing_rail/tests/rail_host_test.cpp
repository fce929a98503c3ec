// The chapter figures beside the text follow the scenes saved since the project was loaded.
#include "features/writing_rail/rail_host.h"
#include "features/writing_rail/shared_book_view.h"

#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <gtest/gtest.h>

namespace {

using tessarine_client::Chapter;
using tessarine_client::Scene;
using tessarine_client::UuidValue;
using namespace tessarine_studio;

// An empty character count stands for a scene stored without one, which is different from a stored
// 0 and has its own case below.
Scene loadedScene(const char* id, std::int64_t words, std::optional<std::int64_t> characters) {
    Scene s;
    s.id = UuidValue::parse(id);
    s.wordCount = words;
    s.characterCount = characters;
    return s;
}

TEST(LiveChapterFigures, SavedScenesCountAnew) {
    const char* harbour = "5c000000-0000-4000-8000-000000000001";
    const char* market = "5c000000-0000-4000-8000-000000000002";
    const char* elsewhere = "5c000000-0000-4000-8000-000000000003";
    // The stored chapter total of 150 characters is more than its scenes account for, 50 and none.
    // The result therefore has to start from the chapter's total and add differences; summing the
    // scenes would give 50.
    Chapter chapter;
    chapter.wordCount = 30;
    chapter.characterCount = 150;
    chapter.scenes =
        tessarine_client::RecordList<Scene>{loadedScene(harbour, 10, 50), loadedScene(market, 20, std::nullopt)};

    struct Case {
        const char* what;
        SceneWordCounts words;
        SceneWordCounts characters;
        qint64 expectedWords;
        qint64 expectedCharacters;
    };
    // Each saved scene adds its new count minus its loaded one. Harbour going from 10 to 17 words
    // gives 30 + 7 = 37, and from 50 to 80 characters gives 150 + 30 = 180. Market has no loaded
    // character count, which is taken as 0, so 40 new characters give 190.
    const Case cases[] = {
        {"nothing saved since loading", {}, {}, 30, 150},
        {"one scene grew", {{UuidValue::parse(harbour), 17}}, {{UuidValue::parse(harbour), 80}}, 37, 180},
        {"a scene without a stored character count",
         {{UuidValue::parse(market), 25}},
         {{UuidValue::parse(market), 40}},
         35,
         190},
        {"another chapter's scene is not counted", {{UuidValue::parse(elsewhere), 500}}, {}, 30, 150},
        {"emptied below what was stored never goes negative",
         {{UuidValue::parse(harbour), 0}, {UuidValue::parse(market), 0}},
         {{UuidValue::parse(harbour), 0}},
         0,
         100},
    };
    for (const Case& c : cases) {
        const RailChapter figures = liveChapterFigures(chapter, c.words, c.characters);
        EXPECT_EQ(figures.wordCount, c.expectedWords) << c.what;
        EXPECT_EQ(figures.characterCount, c.expectedCharacters) << c.what;
    }
}

TEST(LiveChapterFigures, AChapterWithoutScenesKeepsItsStoredCounts) {
    Chapter chapter;
    chapter.wordCount = 12;
    // The saved id belongs to no scene of this chapter, so its 3 words are ignored. The character
    // count was not set and reads as 0.
    const RailChapter figures =
        liveChapterFigures(chapter, {{UuidValue::parse("5c000000-0000-4000-8000-000000000009"), 3}}, {});
    EXPECT_EQ(figures.wordCount, 12);
    EXPECT_EQ(figures.characterCount, 0);
}

}  // namespace

namespace {

using tessarine_client::BookCollaboratorRole;
using tessarine_client::Draft;

TEST(SharedBookRoles, ViewersReadEditorsAreTrackedOwnersAndCoAuthorsEditFreely) {
    struct Case {
        BookCollaboratorRole role;
        SharedRoleFlags flags;
    };
    // The first flag is set for the viewer alone, who only reads, and the second for the editor
    // alone, whose changes are tracked. No role has both.
    for (const Case& c :
         {Case{BookCollaboratorRole::owner, {false, false}}, Case{BookCollaboratorRole::coAuthor, {false, false}},
          Case{BookCollaboratorRole::editor, {false, true}}, Case{BookCollaboratorRole::viewer, {true, false}}})
        EXPECT_EQ(sharedRoleFlags(c.role), c.flags) << int(c.role);
}

TEST(SharedBookDrafts, ActiveDraftsInOrderElseTheFirst) {
    const auto draft = [](const char* name, bool active) {
        Draft d;
        d.name = name;
        d.isActive = active;
        return d;
    };
    // The names are copied out because the list holds pointers to drafts. In the checks below
    // those drafts sit in a temporary that lives only until the end of the full expression, so the
    // pointers must not be kept beyond it.
    const auto names = [](const std::vector<const Draft*>& list) {
        std::vector<std::string> out;
        for (const Draft* d : list) out.push_back(d->name);
        return out;
    };
    EXPECT_EQ(names(visibleSharedDrafts({draft("One", false), draft("Two", true), draft("Three", true)})),
              (std::vector<std::string>{"Two", "Three"}));
    // With no active draft the first one is shown, so a book that has drafts does not appear
    // empty.
    EXPECT_EQ(names(visibleSharedDrafts({draft("One", false), draft("Two", false)})),
              (std::vector<std::string>{"One"}));
    EXPECT_TRUE(visibleSharedDrafts({}).empty());
}

}  // namespace
