/*
 * Checks what the world-node kind gives the shell, the preferences, the workspace and the link
 * picker. The specs come straight from worldNodeKind() and noteKind(), and are registered only
 * where a lookup needs them. Tests that read providers build their own containers and replace the
 * sources with fixed values, so they share no state and need no server. Where a list loads
 * asynchronously, the test waits for it first, because opening a tab or asking for link targets
 * uses what the provider holds at that moment.
 */
#include "features/world/world_node_kind.h"

#include "core/preferences/display_option.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/state/provider_container.h"
#include "core/registry/registries.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_tab.h"
#include "features/world/note_kind.h"
#include "features/world/note_provider.h"
#include "features/world/world_builder_provider.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <test_wait.h>

using namespace tessarine_studio;

namespace {

// An unknown type gives an empty icon name, not a default one, and the match is case-sensitive:
// "character" gives "person" but "Character" gives nothing.
TEST(WorldNodeKind, TypesHaveTheirIconsAndTabsOfAKnownTypeAreRead) {
    Registries kinds;
    // The kind has to be registered before the tab's icon is asked for or its JSON is read, since
    // both are given this registry.
    kinds.addKind(worldNodeKind(), QStringLiteral("world"));
    EXPECT_EQ(worldNodeTypeIcon(u"character"), QStringLiteral("person"));
    EXPECT_EQ(worldNodeTypeIcon(u"sport"), QStringLiteral("sports_basketball"));
    EXPECT_EQ(worldNodeTypeIcon(tessarine_client::WorldNodeType::folder), QStringLiteral("folder"));
    EXPECT_EQ(worldNodeTypeIcon(u"dragon"), QString());
    EXPECT_EQ(worldNodeTypeIcon(u"Character"), QString());

    const WorkspaceTab typed(QStringLiteral("worldNode"), QStringLiteral("x"), QStringLiteral("Ann"),
                             QStringLiteral("flora"));
    EXPECT_EQ(typed.icon(kinds), QStringLiteral("grass"));
    EXPECT_EQ(WorkspaceTab::fromJson(typed.toJson(), kinds), typed);
    // Only the type differs from the JSON that was just read back successfully, so the refusal is
    // due to "dragon" alone. A stored tab of an unknown type is dropped, not opened without an
    // icon.
    QJsonObject unknownType = typed.toJson();
    unknownType.insert(QStringLiteral("worldNodeType"), QStringLiteral("dragon"));
    EXPECT_FALSE(WorkspaceTab::fromJson(unknownType, kinds));
}

// What the shell shows of the kind: the context bar beside its tab says where its parts are
// edited; its search hits group under "World Building", and choosing one asks the workspace for
// the node.
TEST(WorldNodeKind, TheShellsContextBarAndSearchShowIt) {
    const KindSpec kind = worldNodeKind();
    EXPECT_EQ(kind.contextIcon, QStringLiteral("public"));
    EXPECT_EQ(kind.contextText, QStringLiteral("World node fields, tags and notes are edited in the main panel."));
    EXPECT_EQ(kind.search.heading, QStringLiteral("World Building"));
    EXPECT_EQ(kind.search.icon, QStringLiteral("globe"));
    ASSERT_TRUE(kind.search.chosen);
    ProviderContainer container;
    const auto id = tessarine_client::UuidValue::random();
    // Choosing a hit opens nothing itself. It leaves a request with the kind's name and the id in
    // a provider, where it can be read here without a workspace.
    kind.search.chosen(container, id);
    const auto requested = container.read(requestedRecordProvider);
    ASSERT_TRUE(requested.has_value());
    EXPECT_EQ(*requested, (RequestedRecord{QStringLiteral("worldNode"), id}));
}

// When mentions show as links: the stored choice, else the older flag, else always; a choice is
// stored under its own key and never under the older one. Authors' settings files hold both keys.
TEST(WorldNodeKind, TheLinksOptionReadsItsOwnKeyThenTheOlderFlag) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("prefs.ini"));
    auto registries = std::make_shared<Registries>();
    // The option must be registered, because the provider is asked for it by its key alone.
    registries->addDisplayOption(worldNodeLinksOption(), QStringLiteral("world"));
    const QString key = QStringLiteral("world_node_links_visibility");
    const QString older = QStringLiteral("world_node_links_enabled");
    // An empty optional means that the key is missing from the file. In the first row "always"
    // wins over a false flag. In the second only the flag is there, and false becomes "off".
    struct Case {
        std::optional<const char*> visibility;
        std::optional<bool> enabled;
        const char* expected;
    } cases[] = {
        {"always", false, "always"},
        {std::nullopt, false, "off"},
        {std::nullopt, true, "always"},
        {std::nullopt, std::nullopt, "always"},
        {"whileControlPressed", std::nullopt, "whileControlPressed"},
        {"off", true, "off"},
        {"sometimes", false, "off"},  // unknown text: the older key decides
        {"Always", std::nullopt, "always"},
    };
    for (const Case& tc : cases) {
        PreferenceStore store(ini);
        // The rows share one file, so both keys are cleared first. Otherwise the "always" of the
        // first row would still be there in the second, which expects "off".
        store.remove(key);
        store.remove(older);
        if (tc.visibility) store.setString(key, QString::fromLatin1(*tc.visibility));
        if (tc.enabled) store.setBool(older, *tc.enabled);
        // A new container for each row makes the option be read afresh instead of keeping the
        // value from the row before. It points at the store, which is declared first and so
        // outlives it.
        ProviderContainer container({preferenceStoreProvider.overrideWithValue(&store),
                                     registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries))});
        EXPECT_EQ(container.read(displayOptionProvider(key)), QString::fromLatin1(tc.expected))
            << tc.visibility.value_or("<none>") << " / " << (tc.enabled ? (*tc.enabled ? "true" : "false") : "<none>");
    }
    PreferenceStore store(ini);
    store.remove(key);
    store.remove(older);
    ProviderContainer container({preferenceStoreProvider.overrideWithValue(&store),
                                 registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries))});
    container.read(displayOptionProvider(key).notifier()).set(QStringLiteral("whileControlPressed"));
    // Reads the choice back through a second store on the same file, not from the container that
    // set it.
    const PreferenceStore disk(ini);
    EXPECT_EQ(disk.getString(key), QStringLiteral("whileControlPressed"));
    EXPECT_FALSE(disk.contains(older));
}

}  // namespace

// A world node asked for by another screen opens under its name when the project's world nodes
// hold it, and as "World Node" otherwise (unknown id, list not available).
TEST(WorldNodeKind, AnOpenedTabIsTitledWithTheNodesNameWhenItIsKnown) {
    using namespace tessarine_client;
    Project project;
    project.id = UuidValue::random();
    WorldNode ada;
    ada.id = UuidValue::random();
    ada.name = "Ada Lovelace";
    ada.type = WorldNodeType::character;
    ada.projectId = project.id;
    const auto load =
        initialLoadProvider.overrideWith([project](Ref) -> QCoro::Task<std::optional<Project>> { co_return project; });
    // In upper case on purpose: the node must still be found by it, and the tab's id must come out
    // in lower case, or one node could get two tabs.
    const QString adaId = QString::fromStdString(ada.id.toString()).toUpper();
    // Reading the providers starts their loading. The project must have a value, but the list only
    // has to stop loading: in the failing container below it never gets a value, and waiting for
    // one would time out.
    const auto loaded = [&](ProviderContainer& c) {
        return tessarine_testing::waitUntil([&] {
            const auto p = c.read(initialLoadProvider);
            const auto nodes = c.read(worldNodesProvider(project.id));
            return p.valueOrNull() && !nodes.isLoading();
        });
    };

    auto controller = std::make_shared<WorkspaceController>();
    ProviderContainer container(
        {load, worldNodesProvider.overrideWith([ada](Ref, UuidValue) -> QCoro::Task<std::vector<WorldNode>> {
             co_return std::vector<WorldNode>{ada};
         })});
    ASSERT_TRUE(loaded(container));
    openWorldNodeTab(container, *controller, adaId);
    EXPECT_EQ(controller->activeTabId(), QStringLiteral("worldNode:") + adaId.toLower());
    EXPECT_EQ(controller->activeTab()->title(), QStringLiteral("Ada Lovelace"));
    // The list is loaded but holds no such id, so the general title is used.
    openWorldNodeTab(container, *controller, QString::fromStdString(UuidValue::random().toString()));
    EXPECT_EQ(controller->activeTab()->title(), QStringLiteral("World Node"));

    // A new controller, so the tab checked at the end cannot be one left over from the first half.
    auto other = std::make_shared<WorkspaceController>();
    ProviderContainer failing(
        {load, worldNodesProvider.overrideWith([](Ref, UuidValue) -> QCoro::Task<std::vector<WorldNode>> {
             // The co_return after the throw is never reached, but it makes the lambda a
             // coroutine. The error then arrives through the task, as a failed load would, and is
             // not thrown by the call itself.
             throw std::runtime_error("offline, nothing cached");
             co_return std::vector<WorldNode>();
         })});
    ASSERT_TRUE(loaded(failing));
    openWorldNodeTab(failing, *other, adaId);
    EXPECT_EQ(other->activeTab()->title(), QStringLiteral("World Node"));
}

// What a board's link picker offers of the world: the project's world nodes with their types
// under "World", its notes under "Planning" after them, each as its provider holds it now.
TEST(WorldNodeKind, TheLinkPickerIsOfferedTheProjectsNodesAndNotes) {
    using namespace tessarine_client;
    const UuidValue projectId = UuidValue::random();
    WorldNode ada;
    ada.id = UuidValue::random();
    ada.name = "Ada Lovelace";
    ada.type = WorldNodeType::character;
    ada.projectId = projectId;
    Note note;
    note.id = UuidValue::random();
    note.name = "Harbour research";
    note.projectId = projectId;
    ProviderContainer container(
        {worldNodesProvider.overrideWith(
             [ada](Ref, UuidValue) -> QCoro::Task<std::vector<WorldNode>> { co_return std::vector<WorldNode>{ada}; }),
         notesProvider.overrideWith([note](Ref, std::optional<UuidValue>) -> QCoro::Task<std::vector<Note>> {
             co_return std::vector<Note>{note};
         })});
    const KindSpec nodes = worldNodeKind(), notes = noteKind();
    ASSERT_TRUE(nodes.links.targets && notes.links.targets);
    EXPECT_EQ(nodes.links.section, QStringLiteral("World"));
    EXPECT_EQ(notes.links.section, QStringLiteral("Planning"));
    // The lower place comes first, which puts "World" above "Planning".
    EXPECT_LT(nodes.links.place, notes.links.place);
    EXPECT_EQ(nodes.links.icon, QStringLiteral("public"));
    EXPECT_EQ(notes.links.pickerIcon, QStringLiteral("sticky_note_2"));
    // Both lists must have values before the targets are asked for, since the call returns its
    // result directly and does not wait for a load.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        return container.read(worldNodesProvider(projectId)).valueOrNull() &&
               container.read(notesProvider(std::optional<UuidValue>(projectId))).valueOrNull();
    }));
    const auto offeredNodes = nodes.links.targets(container, projectId);
    ASSERT_EQ(offeredNodes.size(), 1u);
    // The target carries the kind's stored name together with the id, so a link made from it can
    // be traced back to its kind.
    EXPECT_EQ(offeredNodes[0].kind, nodes.storedName);
    EXPECT_EQ(offeredNodes[0].id, QString::fromStdString(ada.id.toString()));
    EXPECT_EQ(offeredNodes[0].title, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(offeredNodes[0].type, QStringLiteral("character"));
    const auto offeredNotes = notes.links.targets(container, projectId);
    ASSERT_EQ(offeredNotes.size(), 1u);
    EXPECT_EQ(offeredNotes[0].kind, notes.storedName);
    EXPECT_EQ(offeredNotes[0].id, QString::fromStdString(note.id.toString()));
    EXPECT_EQ(offeredNotes[0].title, QStringLiteral("Harbour research"));
    // Notes have no type, so it is absent here, while the node above gives its type as the text
    // "character".
    EXPECT_FALSE(offeredNotes[0].type);
}
