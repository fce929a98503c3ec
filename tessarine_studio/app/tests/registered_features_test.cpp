/*
 * Pins down what the studio's registries hold once the features have registered themselves. The
 * tests build their registries, run registerFeatures or the start-up path that fills them, and
 * compare lookups with tables written out here as literals. Lookups come after registration,
 * because a default-constructed Registries has no kinds. As the registries are local to a test,
 * one test's registrations cannot reach another's. The last test covers lifetime instead: who owns
 * a set of registries and when it goes away.
 */
#include "app/registered_features.h"
#include "core/registry/kind_events.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/state/provider_container.h"
#include "core/providers/quest_providers.h"
#include "features/boards/board_events.h"
#include "features/command_palette/power_bar_commands.h"
#include "features/export/export_events.h"
#include "features/mind_map/mind_map_events.h"
#include "features/plot/plot_events.h"
#include "features/tasks/task_events.h"
#include "features/timeline/timeline_events.h"
#include "features/world/world_events.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tessarine_studio {
namespace {

// Every need of the shipped screens and what provides it today; "unavailable" ones are shown
// disabled with "Not available yet.". A feature that registers a need changes its line here.
const std::map<QString, QString> kExpectedOwners = {
    {QStringLiteral("section:TessarineSection.dashboard"), QStringLiteral("dashboard")},
    {QStringLiteral("section:TessarineSection.projects"), QStringLiteral("projects_home")},
    {QStringLiteral("section:TessarineSection.workspace"), QStringLiteral("workspace")},
    {QStringLiteral("section:TessarineSection.tasks"), QStringLiteral("tasks")},
    {QStringLiteral("section:TessarineSection.collaboration"), QStringLiteral("collaboration")},
    {QStringLiteral("section:TessarineSection.social"), QStringLiteral("social")},
    {QStringLiteral("section:TessarineSection.quests"), QStringLiteral("quests")},
    {QStringLiteral("section:TessarineSection.tools"), QStringLiteral("tools")},
    {QStringLiteral("section:TessarineSection.importExport"), QStringLiteral("export")},
    {QStringLiteral("section:TessarineSection.settings"), QStringLiteral("settings")},
    {QStringLiteral("section:TessarineSection.activityLog"), QStringLiteral("dashboard")},
    {QStringLiteral("projects.showNewProject"), QStringLiteral("structure")},
    {QStringLiteral("projects.showProjectDetails"), QStringLiteral("structure")},
    {QStringLiteral("projects.showEditProject"), QStringLiteral("structure")},
    {QStringLiteral("projects.showExportProject"), QStringLiteral("unavailable")},
    {QStringLiteral("projects.togglePinProject"), QStringLiteral("structure")},
    {QStringLiteral("projects.deleteProject"), QStringLiteral("structure")},
    {QStringLiteral("shell.openCommandPalette"), QStringLiteral("command_palette")},
    {QStringLiteral("shell.showSetupWizard"), QStringLiteral("onboarding")},
    {QStringLiteral("shell.showSupport"), QStringLiteral("support")},
    {QStringLiteral("shell.showFeedback"), QStringLiteral("support")},
    {QStringLiteral("shell.notificationBell"), QStringLiteral("notifications")},
    {QStringLiteral("shell.authorStreams"), QStringLiteral("notifications")},
    {QStringLiteral("shell.desktopBarShown"), QStringLiteral("notifications")},
    {QStringLiteral("settings.notificationSettingsTab"), QStringLiteral("notifications")},
    {QStringLiteral("shell.teamChatButtons"), QStringLiteral("collaboration")},
    {QStringLiteral("shell.celebrationOverlay"), QStringLiteral("quests")},
};

TEST(RegisteredFeatures, EveryNeedOfTheShippedScreensAndWhatProvidesIt) {
    Registries registries;
    registerFeatures(registries);
    // The section check reports trouble by throwing, so a plain call that returns is the pass
    // condition here.
    EXPECT_NO_THROW(checkSections(registries));
    std::map<QString, QString> owners;
    // The loop walks the needs the program itself lists, not the keys of the expected table, so a
    // need added to the program without a line in the table shows up in the comparison below.
    for (const QString& need : shippedNeeds()) {
        const QString owner = registries.ownerOf(need);
        // An empty owner means nothing has registered the need. It is recorded under the word
        // "unavailable", as for projects.showExportProject, so the gap appears in the comparison
        // as a value and the key is not lost.
        owners[need] = owner.isEmpty() ? QStringLiteral("unavailable") : owner;
    }
    // Map equality compares keys as well as values: a missing need, an extra one or a changed
    // owner each fails here.
    EXPECT_EQ(owners, kExpectedOwners);
}

// The events features define that count towards quests, as the studio registers them.
TEST(RegisteredFeatures, TheFeaturesEventsCountTowardsTheirQuests) {
    Registries registries;
    registerFeatures(registries);
    using tessarine_client::Json;
    using G = tessarine_client::QuestGoalType;
    struct Case {
        const char* name;
        AppEventPtr event;
        std::optional<G> goal;
    } cases[] = {
        {"world node", std::make_shared<WorldNodeCreatedEvent>(Json{{"name", "Harbour"}}), G::worldNodesCreated},
        {"timeline", std::make_shared<TimelineCreatedEvent>(Json{{"name", "Tides"}}), G::timelinesCreated},
        {"board", std::make_shared<ResearchBoardCreatedEvent>(Json{{"name", "Maps"}}), G::researchBoardsCreated},
        {"plot", std::make_shared<PlotCreatedEvent>(Json{{"name", "Arc"}}), G::plotsCreated},
        {"mind map", std::make_shared<MindMapCreatedEvent>(Json{{"name", "Cast"}}), G::mindMapsCreated},
        {"task completed", std::make_shared<TaskUpdatedEvent>(Json{{"title", "T"}, {"status", "completed"}}), G::tasksCompleted},
        {"task to do", std::make_shared<TaskUpdatedEvent>(Json{{"title", "T"}, {"status", "todo"}}), std::nullopt},
        {"DOCX", std::make_shared<DocxExportedEvent>(QStringLiteral("B"), QStringLiteral("D")), G::exportsCompleted},
        {"PDF", std::make_shared<PdfExportedEvent>(QStringLiteral("B"), QStringLiteral("D")), G::exportsCompleted},
        {"EPUB", std::make_shared<EpubExportedEvent>(QStringLiteral("B"), QStringLiteral("D")), G::exportsCompleted},
        {"project folder", std::make_shared<ProjectFolderExportedEvent>(QStringLiteral("Saga")), std::nullopt},
    };
    // The registries are passed in so that the goal is looked up among what the features
    // registered. Comparing optionals lets one check cover both a matching goal and the absence of
    // one.
    for (const auto& c : cases) EXPECT_EQ(questGoalFor(*c.event, &registries), c.goal) << c.name;
}

TEST(RegisteredFeatures, TabKindsWithAnEditorHaveTheirBuilder) {
    Registries registries;
    registerFeatures(registries);
    // These are fifteen of the sixteen kinds a stored layout may name in the next test. The one
    // left out is pictureBook, so nothing is asserted here about its tab.
    for (const char* kind : {"scene", "chapter", "timeline", "researchBoard", "mindMap", "corkboard", "plotGrid",
                             "worldNode", "note", "plot", "screenplayProject", "screenplayDocument", "book",
                             "comicBook", "blogPost"}) {
        const KindSpec* registered = registries.kind(QString::fromLatin1(kind));
        // ASSERT leaves the test at once on a null lookup, because the next line dereferences the
        // pointer. The streamed kind says which entry failed.
        ASSERT_NE(registered, nullptr) << kind;
        EXPECT_TRUE(registered->tab) << kind;
    }
}

// Stored layouts name these kinds; each stays readable, named and drawn, built or not.
TEST(RegisteredFeatures, EveryKindAStoredLayoutMayNameIsRegisteredOnce) {
    Registries registries;
    registerFeatures(registries);
    const std::vector<const char*> stored{
        "book",     "pictureBook", "comicBook",     "screenplayProject", "screenplayDocument", "scene",
        "chapter",  "worldNode",   "mindMap",       "timeline",          "researchBoard",      "plot",
        "note",     "corkboard",   "plotGrid",      "blogPost"};
    for (const char* name : stored) {
        const KindSpec* registered = registries.kind(QString::fromLatin1(name));
        ASSERT_NE(registered, nullptr) << name;
        EXPECT_FALSE(registered->label.isEmpty()) << name;
        EXPECT_FALSE(registered->icon.isEmpty()) << name;
    }
    // The loop proves that the sixteen names are found; the count proves that nothing else is
    // registered. A seventeenth kind fails here until it is added to the list above.
    EXPECT_EQ(registries.kinds().size(), stored.size());
    // A kind's owner is looked up under "kind:" followed by its stored name. The owner is the
    // feature's own name, which can be spelt differently from the kind: mindMap belongs to
    // mind_map and comicBook to comics.
    EXPECT_EQ(registries.ownerOf(QStringLiteral("kind:pictureBook")), QStringLiteral("picture_books"));
    EXPECT_EQ(registries.ownerOf(QStringLiteral("kind:mindMap")), QStringLiteral("mind_map"));
    EXPECT_EQ(registries.ownerOf(QStringLiteral("kind:comicBook")), QStringLiteral("comics"));
}

// The activity log and the notifications find an event's look by its component: one kind each.
TEST(RegisteredFeatures, EachEventComponentIsAnsweredByOneKindAtMost) {
    Registries registries;
    registerFeatures(registries);
    // Maps a component's number to the stored name of the first kind that answered it, across all
    // kinds, so that a clash between two features is caught as well as one within a single kind.
    std::map<int, QString> answeredBy;
    for (const KindSpec* kind : registries.kinds()) {
        for (const KindEvent& event : kind->events) {
            // emplace leaves an existing entry alone. On a duplicate, fresh is false and at still
            // points to the earlier kind, which lets the message name both sides of the clash.
            const auto [at, fresh] = answeredBy.emplace(static_cast<int>(event.component), kind->storedName);
            EXPECT_TRUE(fresh) << kind->storedName.toStdString() << " and " << at->second.toStdString();
            EXPECT_FALSE(event.activity.icon.isEmpty()) << kind->storedName.toStdString();
            EXPECT_FALSE(event.activity.label.isEmpty()) << kind->storedName.toStdString();
            EXPECT_FALSE(event.notice.icon.isEmpty()) << kind->storedName.toStdString();
            // Addresses are compared, not contents: the lookup by component must return the very
            // entry stored in the kind. The loop therefore has to take the event by reference, as
            // a copy would have another address.
            EXPECT_EQ(kindEvent(registries, event.component), &event);
        }
    }
    // Guards against the loop passing because there was little to check. If a kind lost its
    // events, the checks inside would simply run less often, but the total would drop below five.
    EXPECT_EQ(answeredBy.size(), 5u);
}

// A board's link card shows the glyph its kind registers: the glyphs the cards have always shown.
TEST(RegisteredFeatures, EachKindsLinkCardHasItsGlyph) {
    Registries registries;
    registerFeatures(registries);
    // Keys are stored kind names and values are glyph names, and the two can look alike: the glyph
    // "timeline" belongs to plot, while the kind timeline uses "history_edu". Sharing a glyph is
    // allowed, as book and chapter do with "menu_book".
    const std::map<QString, QString> glyphs{
        {QStringLiteral("book"), QStringLiteral("menu_book")},
        {QStringLiteral("pictureBook"), QStringLiteral("auto_stories")},
        {QStringLiteral("comicBook"), QStringLiteral("auto_awesome_mosaic")},
        {QStringLiteral("screenplayProject"), QStringLiteral("theater_comedy")},
        {QStringLiteral("screenplayDocument"), QStringLiteral("theater_comedy")},
        {QStringLiteral("scene"), QStringLiteral("description")},
        {QStringLiteral("chapter"), QStringLiteral("menu_book")},
        {QStringLiteral("worldNode"), QStringLiteral("public")},
        {QStringLiteral("mindMap"), QStringLiteral("account_tree")},
        {QStringLiteral("timeline"), QStringLiteral("history_edu")},
        {QStringLiteral("researchBoard"), QStringLiteral("dashboard_customize")},
        {QStringLiteral("plot"), QStringLiteral("timeline")},
        {QStringLiteral("note"), QStringLiteral("sticky_note_2")},
        {QStringLiteral("corkboard"), QStringLiteral("dashboard")},
        {QStringLiteral("plotGrid"), QStringLiteral("grid_on")},
        {QStringLiteral("blogPost"), QStringLiteral("feed")},
    };
    for (const auto& [kind, glyph] : glyphs) {
        const KindSpec* registered = registries.kind(kind);
        ASSERT_TRUE(registered) << kind.toStdString();
        // The link card's glyph is separate from the icon the command palette shows: comicBook has
        // "auto_awesome_mosaic" here and "view_quilt_outlined" in the palette test.
        EXPECT_EQ(registered->links.icon, glyph) << kind.toStdString();
    }
}

// The command palette words a search hit by its type: the kinds' own words, else its own.
TEST(RegisteredFeatures, TheCommandPaletteWordsEachHitAsBefore) {
    Registries registries;
    registerFeatures(registries);
    // An empty tab means the hit has no tab kind to open. The last three rows cover types without
    // palette words from a kind: project has wording of its own, while blogPost, though a
    // registered kind, falls back to "Content" and the search icon. "Scene" with a capital falls
    // back too, so matching is case-sensitive.
    struct Case {
        const char* type;
        const char* category;
        const char* icon;
        std::optional<QString> tab;
    } cases[] = {
        {"book", "Book", "menu_book_rounded", QStringLiteral("book")},
        {"chapter", "Chapter", "menu_book_outlined", QStringLiteral("chapter")},
        {"scene", "Scene", "description_outlined", QStringLiteral("scene")},
        {"worldNode", "World Builder", "public_rounded", QStringLiteral("worldNode")},
        {"plot", "Plot", "timeline_outlined", QStringLiteral("plot")},
        {"researchBoard", "Research Board", "dashboard_customize_outlined", QStringLiteral("researchBoard")},
        {"mindMap", "Mind Map", "account_tree_outlined", QStringLiteral("mindMap")},
        {"timeline", "Timeline", "history_edu_outlined", QStringLiteral("timeline")},
        {"note", "Note", "sticky_note_2_outlined", QStringLiteral("note")},
        {"pictureBook", "Picture Book", "auto_stories_outlined", QStringLiteral("pictureBook")},
        {"comicBook", "Comic Book", "view_quilt_outlined", QStringLiteral("comicBook")},
        {"screenplayDocument", "Screenplay", "theaters_outlined", QStringLiteral("screenplayDocument")},
        {"project", "Project", "eco_outlined", std::nullopt},
        {"blogPost", "Content", "search_rounded", std::nullopt},
        {"Scene", "Content", "search_rounded", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(command_palette::categoryForType(registries, type), QString::fromLatin1(c.category)) << c.type;
        EXPECT_EQ(command_palette::iconForType(registries, type), QString::fromLatin1(c.icon)) << c.type;
        EXPECT_EQ(command_palette::tabKindForType(registries, type), c.tab) << c.type;
    }
}

// The Import / Export section's import cards open the import feature's dialogs.
TEST(RegisteredFeatures, ImportCardsReachTheImportDialogs) {
    Registries registries;
    registerFeatures(registries);
    EXPECT_NE(registries.command(commands::showImportDialog), nullptr);
    // The command's name doubles as the key of the need, so the same constant finds both the
    // handler and the feature that owns it.
    EXPECT_EQ(registries.ownerOf(QString::fromLatin1(commands::showImportDialog.name)), QStringLiteral("import"));
}

// The studio's start-up fills and checks a set of its own; a container given none reads one made
// for it alone, which ends with it.
TEST(RegisteredFeatures, EachContainerReadsRegistriesOfItsOwnForItsLifetime) {
    const auto started = startRegistries();
    EXPECT_EQ(started->ownerOf(sectionNeed(TessarineSection::projects)), QStringLiteral("projects_home"));

    // Declared outside the block so that it outlives both containers. Being weak, it can watch the
    // registries without keeping them alive.
    std::weak_ptr<const Registries> ended;
    {
        ProviderContainer first;
        ProviderContainer second;
        const auto a = first.read(registriesProvider);
        const auto b = second.read(registriesProvider);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a.get(), b.get());
        // The operation types must be separate objects too; otherwise two containers would still
        // share state through them.
        EXPECT_NE(a->operationTypes().get(), b->operationTypes().get());
        // A repeated read of one container gives the same object, so the difference between a and
        // b comes from the containers and not from each read building a new set.
        EXPECT_EQ(first.read(registriesProvider).get(), a.get());
        EXPECT_NO_THROW(checkSections(*a));
        EXPECT_EQ(a->kinds().size(), started->kinds().size());
        // Separate objects, equal content: a container's own set matches the one from start-up in
        // its number of kinds and in its stored operation names.
        EXPECT_EQ(a->operationTypes()->storedNames(), started->operationTypes()->storedNames());
        ended = a;
    }
    // At the closing brace the local pointers a and b are released first, then the containers.
    // Expiry shows that no other owner, such as a static cache, still holds the first container's
    // registries.
    EXPECT_TRUE(ended.expired());
    // A new Registries starts with no kinds, so registering features elsewhere in this program
    // leaves nothing behind in later instances.
    EXPECT_TRUE(Registries().kinds().empty());
}

}  // namespace
}  // namespace tessarine_studio
