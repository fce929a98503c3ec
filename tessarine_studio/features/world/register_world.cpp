/*
 * Plugs world nodes, notes and planning folders into the registries that drive the project tree,
 * the workspace kinds, outline notes and live updates. registerWorld is the way in and passes on
 * what the helpers above it build. A menu entry holds a coroutine that gets its TreeRequest by
 * value. Handlers that work on an existing record take the row's id from the request, read the
 * current record through its provider, and then open a dialog or pass the record to the feature's
 * actions. The two add handlers report their own failures to the host; the others let the
 * exception pass to whoever started them.
 */
#include "features/world/register_world.h"
#include "features/world/world_operations.h"

#include "features/world/world_events.h"

#include "core/providers/project_providers.h"
#include "core/registry/note_commands.h"
#include "core/registry/registries.h"
#include "core/registry/tree_entries.h"
#include "core/registry/tree_planning.h"
#include "core/registry/workspace_tree_lists.h"
#include "core/state/consumer.h"
#include "core/state/guarded.h"
#include "features/world/note_editor.h"
#include "features/world/note_kind.h"
#include "features/world/note_provider.h"
#include "features/world/planning_folder_provider.h"
#include "features/world/template_dialogs.h"
#include "features/world/world_builder_provider.h"
#include "features/world/world_dialogs.h"
#include "features/world/world_node_editor.h"
#include "features/world/world_node_kind.h"

#include "protocol/enum_codec.h"
#include "protocol/uuid_value.h"

#include <stdexcept>

#include "protocol/record_enums.h"

#include <typeinfo>

namespace tessarine_studio {

using tessarine_client::UuidValue;

namespace {

namespace tc = tessarine_client;
using Items = std::vector<TreeMenuItem>;
using T = tc::WorldNodeType;

// Empty text means "no parent" or "no folder", which is how the add and move handlers express the
// top level. Any other text goes to the parser.
std::optional<UuidValue> optionalId(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return UuidValue::parse(text.toStdString());
}

// Ids are compared as lower-case text, because recordIn tests for plain equality with the row's
// id. Code that hands an id to the tree, such as newNote, uses this same form.
QString lowerId(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The record the tree acted on, from the list it shows; a record gone meanwhile is an error.
template <typename T>
T recordIn(const std::vector<T>& list, const QString& id) {
    // Inside this template T is the record type and hides the WorldNodeType alias of the same
    // name. The match is returned as a copy, so a caller may change it (see moveNote) without
    // touching the list that was searched.
    for (const T& item : list)
        if (lowerId(item.id) == id) return item;
    throw std::runtime_error("It is no longer there.");
}

// Wraps a bare lambda in the spelled-out std::function type, with T taken from the list constant,
// so the record type of the list and of the watched value cannot drift apart.
template <typename T, typename F>
void addList(Registries& registries, WorkspaceTreeList<T> list, F watch) {
    registries.addCommand(list, QStringLiteral("world"),
                          std::function<AsyncValue<std::vector<T>>(const ConsumerRef&, UuidValue)>(std::move(watch)));
}

// The project tree's list of planning folders.
void registerWorldTreeLists(Registries& registries) {
    // What counts towards quests.
    registries.addQuestGoal(typeid(WorldNodeCreatedEvent), tessarine_client::QuestGoalType::worldNodesCreated);
    addList(registries, WorkspaceTreeLists::planningFolders,
            [](const ConsumerRef& ref, UuidValue projectId) { return ref.watch(planningFoldersProvider(projectId)); });
}

// Unlike optionalId this has no empty case: the request's project id goes straight to the parser.
UuidValue projectOf(const TreeRequest& r) { return UuidValue::parse(r.projectId.toStdString()); }

// Each call is started in a statement of its own before it is awaited: a by-value argument made
// inside a co_await would be destroyed twice.
QCoro::Task<tc::WorldNode> worldNodeOf(TreeRequest r) {
    // The request is a by-value parameter and so lives in the coroutine's frame; r.row.id can
    // still be read after the wait.
    auto reading = r.host->container().read(worldNodesProvider(projectOf(r)).future());
    co_return recordIn(co_await std::move(reading), r.row.id);
}

QCoro::Task<tc::Note> noteOf(TreeRequest r) {
    // The notes provider is keyed by an optional project id, hence the explicit wrap. The notes
    // category in worldTree watches the same key, so a row shown there is looked up in the same
    // list.
    auto reading = r.host->container().read(notesProvider(std::optional<UuidValue>(projectOf(r))).future());
    co_return recordIn(co_await std::move(reading), r.row.id);
}

QCoro::Task<tc::PlanningFolder> folderOf(TreeRequest r) {
    auto reading = r.host->container().read(planningFoldersProvider(projectOf(r)).future());
    co_return recordIn(co_await std::move(reading), r.row.id);
}

// The label is picked by the enum's numeric value, so this array must follow the order of
// WorldNodeType: value 0 gives "Folder", value 9 "Historical Event". A type added to the enum
// needs its label at the matching position here.
QString worldTypeLabel(T type) {
    static const char* const labels[] = {
        "Folder", "Character",        "Location", "Language", "Religion", "Education", "Food",           "Species",
        "Time",   "Historical Event", "Magic",    "Weapon",   "Armor",    "Business",  "Transportation", "Commerce",
        "War",    "Government",       "Flora",    "Fauna",    "Culture",  "Sport"};
    return QString::fromLatin1(labels[int(type)]);
}

// A folder (no argument) or a node of the entry's type, under the row (the top level from the
// section's header).
QCoro::Task<void> addWorldNode(TreeRequest r) {
    // The exception is kept here and reported after the try block, so one place handles failures
    // from reading the ids, from parsing the type and from either dialog.
    std::exception_ptr failure;
    try {
        ProviderContainer& c = r.host->container();
        const std::optional<UuidValue> parent = optionalId(r.row.id);
        // worldAddEntries sets an argument on the typed entries and sets none on "Add Folder";
        // that difference is what selects the dialog.
        if (r.argument.isEmpty()) {
            auto showing = showNewWorldFolderDialog(r.host->dialogParent(), c, projectOf(r), parent, r.row.childCount);
            co_await std::move(showing);
        } else {
            // The argument is the JSON name written by enumToJson in worldAddEntries, so both ends
            // have to use the same codec.
            const auto type = tc::enumFromJson<tc::WorldNodeType>(r.argument.toStdString());
            auto showing =
                showNewWorldNodeDialog(r.host->dialogParent(), c, projectOf(r), parent, type, r.row.childCount);
            co_await std::move(showing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The dialog can stay open for a long time, and the tree may be gone when it ends. In that
    // case the failure is dropped instead of being shown on a hidden host.
    if (failure && r.host->isShown()) r.host->message(QStringLiteral("Error creating node: ") + errorText(failure));
}

QCoro::Task<void> renameWorldFolder(TreeRequest r) {
    auto finding = worldNodeOf(r);
    // The node is kept in a named local, so it stays alive in this frame for as long as the rename
    // dialog is awaited.
    tc::WorldNode node = co_await std::move(finding);
    co_await RenameWorldFolderDialog::show(r.host->dialogParent(), r.host->container(), node);
}

QCoro::Task<void> deleteWorldNode(TreeRequest r) {
    auto finding = worldNodeOf(r);
    tc::WorldNode node = co_await std::move(finding);
    auto deleting = WorldBuilderActions::deleteNode(r.host->container(), std::move(node));
    // The action reports a refusal as false. Turning it into an exception lets a refusal and a
    // failed call reach the caller the same way.
    if (!co_await std::move(deleting)) throw std::runtime_error("The server did not delete it.");
}

QCoro::Task<void> deleteWorldNodeAsked(TreeRequest r) {
    // The node is looked up when the action runs, not when the question is asked, so one that
    // vanished meanwhile ends in recordIn's error. The captured request lives in the function
    // object and not in the coroutine's frame, so that object must stay alive while the action
    // runs.
    std::function<QCoro::Task<void>()> action = [r]() -> QCoro::Task<void> {
        auto deleting = deleteWorldNode(r);
        co_await std::move(deleting);
    };
    co_await r.host->confirmDelete(QStringLiteral("Delete Node"), treeCannotBeUndone(r.row.label), std::move(action));
}

QCoro::Task<void> manageTemplates(TreeRequest r) {
    // Without a project at the host the command quietly does nothing. Passing no type below makes
    // the manager list the templates of every type and leave out its "Show all types" box.
    if (!r.host->project()) co_return;
    auto showing =
        WorldNodeTemplateManager::show(r.host->dialogParent(), r.host->container(), projectOf(r), std::nullopt);
    co_await std::move(showing);
}

// "Add Folder" and the grouped "Add Node" submenu; a folder is never offered as a node type.
Items worldAddEntries() {
    struct Group {
        const char* label;
        std::vector<T> types;
    };
    // The groups hold 7 + 3 + 4 + 3 + 4 = 21 types, which is each labelled type except the folder.
    // A new type gets no entry in the submenu until it is added to one of these groups.
    const Group groups[] = {
        {"Characters & Society",
         {T::character, T::culture, T::religion, T::government, T::education, T::language, T::sport}},
        {"Places", {T::location, T::business, T::transportation}},
        {"Nature", {T::species, T::flora, T::fauna, T::food}},
        {"History & Events", {T::historicalEvent, T::war, T::time}},
        {"Items & Magic", {T::magic, T::weapon, T::armor, T::commerce}},
    };
    Items groupMenus;
    for (const Group& g : groups) {
        Items entries;
        for (T type : g.types) {
            TreeMenuItem e =
                treeItem(QStringLiteral("Add ") + worldTypeLabel(type), worldNodeTypeIcon(type), &addWorldNode);
            // All typed entries share one handler; the argument is what tells it which type to
            // create.
            e.argument = QString::fromUtf8(std::string(tc::enumToJson(type)));
            entries.push_back(std::move(e));
        }
        groupMenus.push_back(treeSubmenu(QString::fromUtf8(g.label), QString(), std::move(entries)));
    }
    // This entry leaves its argument unset, which addWorldNode reads as a request for a folder.
    return {treeItem(QStringLiteral("Add Folder"), QStringLiteral("create_new_folder"), &addWorldNode),
            treeSubmenu(QStringLiteral("Add Node"), QStringLiteral("add"), std::move(groupMenus))};
}

QCoro::Task<std::optional<TreeCreated>> newNote(ProviderContainer& c, TreeRequest r) {
    auto showing = NewNoteDialog::show(r.host->dialogParent(), c, projectOf(r));
    const auto made = co_await std::move(showing);
    // A dialog closed without a note gives no result, so the tree is told of no new row.
    if (!made) co_return std::nullopt;
    co_return TreeCreated{lowerId(made->id), QString::fromStdString(made->name)};
}

QCoro::Task<void> renameNote(TreeRequest r) {
    auto finding = noteOf(r);
    tc::Note n = co_await std::move(finding);
    co_await RenameNoteDialog::show(r.host->dialogParent(), r.host->container(), n);
}

// Deletes without a question of its own, unlike deleteWorldNodeAsked and deletePlanningFolder,
// which go through the host's confirmDelete.
QCoro::Task<void> deleteNote(TreeRequest r) {
    auto finding = noteOf(r);
    tc::Note n = co_await std::move(finding);
    auto deleting = NoteActions::deleteNote(r.host->container(), std::move(n));
    co_await std::move(deleting);
}

QCoro::Task<void> moveNote(TreeRequest r) {
    auto finding = noteOf(r);
    tc::Note n = co_await std::move(finding);
    // For a move the argument carries the id of the target folder; empty text takes the note out
    // of its folder. The whole note is sent, with its other fields as the provider last had them.
    n.folderId = optionalId(r.argument);
    auto moving = NoteActions::updateNote(r.host->container(), std::move(n));
    co_await std::move(moving);
}

// The category a planning row's folders are stored with, from the category the kinds registered.
std::optional<tc::PlanningCategory> categoryOf(ProviderContainer& container, const QString& name) {
    // The row's type is matched against the registered category names, and the matching category's
    // nodeKind is then read as the JSON name of the stored enum. A planning category's nodeKind
    // must therefore be a name that PlanningCategory knows.
    for (const TreePlanningCategory* category : registries(container).treePlanning())
        if (category->name == name) return tc::enumFromJson<tc::PlanningCategory>(category->nodeKind.toStdString());
    return std::nullopt;
}

QCoro::Task<void> addPlanningFolder(TreeRequest r) {
    std::exception_ptr failure;
    try {
        const auto category = categoryOf(r.host->container(), r.row.type);
        // A row whose category nobody registered opens no dialog and shows no message.
        if (category) {
            // One handler serves category rows and folder rows: treeFolderOf yields the folder to
            // create in, and empty text becomes "no parent".
            auto showing = showNewPlanningFolderDialog(r.host->dialogParent(), r.host->container(), projectOf(r),
                                                       *category, optionalId(treeFolderOf(r.row)));
            co_await std::move(showing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && r.host->isShown()) r.host->message(QStringLiteral("Error creating folder: ") + errorText(failure));
}

QCoro::Task<void> renamePlanningFolder(TreeRequest r) {
    auto finding = folderOf(r);
    tc::PlanningFolder f = co_await std::move(finding);
    co_await RenamePlanningFolderDialog::show(r.host->dialogParent(), r.host->container(), f);
}

// The question depends on the row's child count. A folder "Maps" with two rows asks: Delete "Maps"
// and everything inside it? This cannot be undone. With a count of 0 it uses the shared wording
// for a single row.
QCoro::Task<void> deletePlanningFolder(TreeRequest r) {
    // A folder's rows are its sub-folders and the records filed in it.
    const QString text = r.row.childCount > 0
                             ? QStringLiteral("Delete \"") + r.row.label +
                                   QStringLiteral("\" and everything inside it? This cannot be undone.")
                             : treeCannotBeUndone(r.row.label);
    // As with world nodes, the folder is read after the user has agreed, and a false answer from
    // the action is raised as an error so that it is not taken for a success.
    std::function<QCoro::Task<void>()> action = [r]() -> QCoro::Task<void> {
        auto finding = folderOf(r);
        tc::PlanningFolder f = co_await std::move(finding);
        auto deleting = PlanningFolderActions::deleteFolder(r.host->container(), std::move(f));
        if (!co_await std::move(deleting)) throw std::runtime_error("The server did not delete it.");
    };
    co_await r.host->confirmDelete(QStringLiteral("Delete Folder"), text, std::move(action));
}

QCoro::Task<void> movePlanningFolder(TreeRequest r) {
    auto finding = folderOf(r);
    tc::PlanningFolder f = co_await std::move(finding);
    // An empty argument clears the parent, which moves the folder to the top level.
    f.parentId = optionalId(r.argument);
    auto moving = PlanningFolderActions::updateFolder(r.host->container(), std::move(f));
    co_await std::move(moving);
}

// World folders, planning folders and notes share this entry, so its label, icon and key stay the
// same for all three.
TreeMenuItem renameItem(TreeRun run) {
    return treeItem(QStringLiteral("Rename"), QStringLiteral("edit_outlined"), std::move(run), TreeKey::rename);
}

TreeMenuItem addFolderItem() {
    return treeItem(QStringLiteral("Add Folder"), QStringLiteral("create_new_folder"), &addPlanningFolder);
}

KindTree worldTree() {
    KindTree tree;
    // Captures the local tree by reference, so it must not be kept beyond this function. The entry
    // functions it stores capture nothing and can outlive it.
    const auto menu = [&](const char* nodeKind, int place,
                          std::function<Items(const TreeRow&, const tc::Project*)> entries) {
        tree.menus.push_back({QString::fromLatin1(nodeKind), place, std::move(entries)});
    };
    // Folders and other nodes share one row kind, and isFolder decides the difference: a folder
    // can be renamed here but not opened, any other node the reverse. Both accept new children and
    // can be deleted.
    menu("world", 0, [](const TreeRow& row, const tc::Project*) -> Items {
        Items out;
        if (!row.isFolder) out.push_back(treeOpenItem());
        for (auto& e : worldAddEntries()) out.push_back(e);
        if (row.isFolder) out.push_back(renameItem(&renameWorldFolder));
        out.push_back(treeDivider());
        out.push_back(treeDangerItem(QStringLiteral("Delete"), QStringLiteral("delete"), &deleteWorldNodeAsked,
                                     TreeKey::remove));
        return out;
    });
    // The section header stands for no record, so it offers no rename or delete.
    menu("section:world", 0, [](const TreeRow&, const tc::Project*) -> Items {
        Items out = worldAddEntries();
        out.push_back(treeDivider());
        out.push_back(treeItem(QStringLiteral("Manage Templates"), QStringLiteral("tune"), &manageTemplates));
        return out;
    });
    // Planning folders: the category's "New …" comes between their own entries.
    menu("planningCat", 0, [](const TreeRow&, const tc::Project*) -> Items { return {addFolderItem()}; });
    menu("planningFolder", 0, [](const TreeRow&, const tc::Project*) -> Items { return {addFolderItem()}; });
    menu("planningFolder", 20, [](const TreeRow&, const tc::Project*) -> Items {
        return {renameItem(&renamePlanningFolder), treeDivider(),
                treeDangerItem(QStringLiteral("Delete"), QStringLiteral("delete"), &deletePlanningFolder,
                               TreeKey::remove)};
    });
    // A move is registered per row kind; the handler finds the moved row in the request and the
    // target folder in its argument.
    tree.moves.push_back({QStringLiteral("planningFolder"), &movePlanningFolder});
    tree.sections.push_back(worldNodeRows());

    addTreePlanningCreate(tree, QStringLiteral("notes"), QStringLiteral("New Note"), QStringLiteral("note"), &newNote);
    menu("note", 0, [](const TreeRow&, const tc::Project*) -> Items {
        return {treeOpenItem(), renameItem(&renameNote), treeDivider(),
                treeDeleteItem(QStringLiteral("Delete Note"), QStringLiteral("note"), &deleteNote)};
    });
    tree.moves.push_back({QStringLiteral("note"), &moveNote});
    // Makes notes a category of the planning part of the tree, next to the menu, move and create
    // entries registered above. fromRgba reads the colour as AARRGGBB, so the leading FF makes it
    // fully opaque.
    tree.planning = TreePlanningCategory{QStringLiteral("notes"), QStringLiteral("Notes"), QStringLiteral("note"),
                                         QStringLiteral("sticky_note_2_rounded"), QColor::fromRgba(0xFFE6D15B), 4,
                                         [](const ConsumerRef& ref, const UuidValue& projectId) {
                                             return treePlanningList(
                                                 ref.watch(notesProvider(std::optional<UuidValue>(projectId))));
                                         }};
    return tree;
}

}  // namespace

void registerWorld(Registries& registries) {
    // Planning folders get no KindSpec here, so their operation types are registered directly.
    // Those of nodes and notes travel inside their specs.
    registries.addOperationTypes(QStringLiteral("world"), planningFolderOperationTypes());
    registerWorldTreeLists(registries);
    registries.addTree(worldTree(), QStringLiteral("world"));
    KindSpec nodes = worldNodeKind();
    // The operations must be set before the spec is moved into the registry on the next line.
    nodes.operations = worldNodeOperationTypes();
    registries.addKind(std::move(nodes), QStringLiteral("world"));
    registries.addDisplayOption(worldNodeLinksOption(), QStringLiteral("world"));
    KindSpec notes = noteKind();
    notes.operations = noteOperationTypes();
    registries.addKind(std::move(notes), QStringLiteral("world"));
    // The command key comes from the commands namespace, while the argument inside the
    // std::function is this feature's own function. The signature is written out in full, as
    // addList does for the tree lists.
    registries.addCommand(
        commands::makeOutlineNote, QStringLiteral("world"),
        std::function<QCoro::Task<KindLinkTarget>(ProviderContainer&, UuidValue, QString, std::string)>(
            makeOutlineNote));
    registries.addLive(QStringLiteral("worldNode"), QStringLiteral("world"), worldNodeLive());
    registries.addLive(QStringLiteral("note"), QStringLiteral("world"), noteLive());
    // Planning folders take live updates like the other two records, although no workspace kind is
    // registered for them here.
    registries.addLive(QStringLiteral("planningFolder"), QStringLiteral("world"), planningFolderLive());
}

}  // namespace tessarine_studio
