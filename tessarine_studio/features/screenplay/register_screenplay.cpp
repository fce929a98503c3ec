/*
 * Registers the screenplay feature: its kinds, its tree menus, a display option and its live
 * entries, all under one owner name. The menu builders look at a row and the project to decide
 * which items to offer, and a chosen item starts one of the coroutines here with a TreeRequest.
 * Those coroutines open a dialog or call ScreenplayActions. Ids reach them as text and are parsed
 * just before use, while a season or episode to be edited is looked up again through the provider.
 * Handlers that touch the host again after a wait first check that it is still shown.
 */
#include "features/screenplay/register_screenplay.h"
#include "features/screenplay/screenplay_operations.h"

#include "features/screenplay/screenplay_kinds.h"
#include "features/screenplay/screenplay_actions.h"
#include "features/screenplay/screenplay_dialogs.h"
#include "features/screenplay/screenplay_project_start.h"
#include "features/screenplay/screenplay_provider.h"
#include "features/screenplay/screenplay_workspace.h"
#include "core/registry/kind_tree.h"

#include "protocol/definitions/project_record.h"

#include <QLabel>

#include <stdexcept>

#include "core/registry/registries.h"
#include "core/state/provider_container.h"

namespace tessarine_studio {

namespace {

using tessarine_client::UuidValue;
namespace tc = tessarine_client;
using Items = std::vector<TreeMenuItem>;

std::optional<UuidValue> screenplayIdOf(const QString& text) {
    try {
        return UuidValue::parse(text.toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Ids are compared with the tree's in this form. Only this side is lowered, so text from a row has
// to be in lower case already or it matches nothing.
QString screenplayLower(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// Text that does not parse raises the same message as a season or episode that cannot be found, so
// callers have one failure to deal with.
UuidValue requiredScreenplayId(const QString& text) {
    const auto id = screenplayIdOf(text);
    if (!id) throw std::runtime_error("It is no longer there.");
    return *id;
}

// The season or episode the tree acted on, from the project's seasons.
QCoro::Task<tc::ScreenplaySeason> treeSeasonOf(ProviderContainer& c, QString projectId, QString id) {
    // The row carries only what the tree displays, so the full record is taken from the provider's
    // list for the edit dialog to start from.
    auto read = c.read(screenplaySeasonsProvider(OptionalId(requiredScreenplayId(projectId))).future());
    for (const auto& season : co_await std::move(read))
        if (screenplayLower(season.id) == id) co_return season;
    // Reached when the season has gone from the list since the row was drawn.
    throw std::runtime_error("It is no longer there.");
}

// An episode's season is not passed in, so every season is searched until one holds the id. A
// season without an episode list counts as an empty one.
QCoro::Task<tc::ScreenplayEpisode> treeEpisodeOf(ProviderContainer& c, QString projectId, QString id) {
    auto read = c.read(screenplaySeasonsProvider(OptionalId(requiredScreenplayId(projectId))).future());
    for (const auto& season : co_await std::move(read))
        for (const auto& episode : season.episodes.value_or(tc::RecordList<tc::ScreenplayEpisode>{}))
            if (screenplayLower(episode.id) == id) co_return episode;
    throw std::runtime_error("It is no longer there.");
}

// A missing project or season list counts as 0. In addMoves that hides Move Later, since no
// position is below -1.
int seasonCount(const tc::Project* project) {
    return project && project->screenplaySeasons ? int(project->screenplaySeasons->size()) : 0;
}

// The season id must be in the lower-case form. An unknown season gives 0, just like one without
// episodes.
int episodeCount(const tc::Project* project, const QString& seasonId) {
    if (!project || !project->screenplaySeasons) return 0;
    for (const auto& s : *project->screenplaySeasons)
        if (screenplayLower(s.id) == seasonId) return s.episodes ? int(s.episodes->size()) : 0;
    return 0;
}

// Each call is started in a statement of its own before it is awaited: a by-value argument made
// inside a co_await would be destroyed twice.
QCoro::Task<void> newScreenplay(TreeRequest r) {
    auto dialog = NewScreenplayDialog::show(r.host->dialogParent(), r.host->container(),
                                            requiredScreenplayId(r.projectId));
    const auto made = co_await std::move(dialog);
    // The dialog may be closed without making anything, and the host may have gone from view while
    // it was open; a tab is opened only when neither is so.
    if (made && r.host->isShown())
        r.host->openTab(QStringLiteral("screenplayDocument"), screenplayLower(made->id),
                        QString::fromStdString(made->title));
}

// The dialog's result is dropped, as there is no tab to open for a season, unlike a new screenplay
// or episode.
QCoro::Task<void> newSeason(TreeRequest r) {
    auto dialog = NewSeasonDialog::show(r.host->dialogParent(), r.host->container(), requiredScreenplayId(r.projectId),
                                        seasonCount(r.host->project()));
    co_await std::move(dialog);
}

QCoro::Task<void> editSeason(TreeRequest r) {
    ProviderContainer& c = r.host->container();
    auto find = treeSeasonOf(c, r.projectId, r.row.id);
    auto season = co_await std::move(find);
    // The lookup can take a while, and without this check the dialog could appear over a host the
    // user has already left.
    if (!r.host->isShown()) co_return;
    auto dialog = EditSeasonDialog::show(r.host->dialogParent(), c, requiredScreenplayId(r.projectId), std::move(season));
    co_await std::move(dialog);
}

QCoro::Task<void> moveSeason(TreeRequest r) {
    // Any argument other than "later" moves towards the start: from position 2, "later" gives 3
    // and "earlier" gives 1. The result is not checked against the ends here; addMoves keeps it in
    // range by offering only moves that have somewhere to go.
    const int to = r.row.sortOrder + (r.argument == QLatin1String("later") ? 1 : -1);
    auto task = ScreenplayActions::moveSeason(r.host->container(), requiredScreenplayId(r.projectId),
                                              requiredScreenplayId(r.row.id), to);
    co_await std::move(task);
}

QCoro::Task<void> deleteSeason(TreeRequest r) {
    // The ids are copied, but the container is held by reference and must outlive the action. The
    // captures live in the function object, not in the coroutine's frame, and all of them are used
    // before the co_await. Using one after it would need the function object to be still alive.
    std::function<QCoro::Task<void>()> action = [&c = r.host->container(), projectId = r.projectId,
                                                 id = r.row.id]() -> QCoro::Task<void> {
        auto task = ScreenplayActions::deleteSeason(c, requiredScreenplayId(projectId), requiredScreenplayId(id));
        co_await std::move(task);
    };
    co_await r.host->confirmDelete(QStringLiteral("Delete season?"),
                                   QStringLiteral("This permanently deletes ") + r.row.label +
                                       QStringLiteral(", every episode, and every screenplay it contains."),
                                   std::move(action));
}

// The row here is a season, so its own id names the parent, and the count passed on is the number
// of episodes that season has now.
QCoro::Task<void> newEpisode(TreeRequest r) {
    auto dialog = NewEpisodeDialog::show(r.host->dialogParent(), r.host->container(), requiredScreenplayId(r.projectId),
                                         requiredScreenplayId(r.row.id), episodeCount(r.host->project(), r.row.id));
    const auto made = co_await std::move(dialog);
    if (made && r.host->isShown())
        r.host->openTab(QStringLiteral("screenplayDocument"), screenplayLower(made->id),
                        QString::fromStdString(made->title));
}

QCoro::Task<void> editEpisode(TreeRequest r) {
    ProviderContainer& c = r.host->container();
    // This menu sits on a document row, whose own id is the screenplay's. The episode's id is in
    // linkedId, and using the row's id would find nothing.
    auto find = treeEpisodeOf(c, r.projectId, r.row.linkedId);
    auto episode = co_await std::move(find);
    if (!r.host->isShown()) co_return;
    auto dialog =
        EditEpisodeDialog::show(r.host->dialogParent(), c, requiredScreenplayId(r.projectId), std::move(episode));
    co_await std::move(dialog);
}

QCoro::Task<void> moveEpisode(TreeRequest r) {
    const int to = r.row.sortOrder + (r.argument == QLatin1String("later") ? 1 : -1);
    // The episode comes before the project here and in deleteEpisode, the reverse of the season
    // calls. Both are UuidValue, so the compiler does not notice a swap.
    auto task = ScreenplayActions::moveEpisode(r.host->container(), requiredScreenplayId(r.row.linkedId),
                                               requiredScreenplayId(r.projectId), to);
    co_await std::move(task);
}

QCoro::Task<void> deleteEpisode(TreeRequest r) {
    std::function<QCoro::Task<void>()> action = [&c = r.host->container(), projectId = r.projectId,
                                                 id = r.row.linkedId]() -> QCoro::Task<void> {
        auto task = ScreenplayActions::deleteEpisode(c, requiredScreenplayId(id), requiredScreenplayId(projectId));
        co_await std::move(task);
    };
    co_await r.host->confirmDelete(QStringLiteral("Delete episode?"),
                                   QStringLiteral("This permanently deletes ") + r.row.name +
                                       QStringLiteral(" and its screenplay."),
                                   std::move(action));
}

// The argument comes back to the handler in its TreeRequest, which lets two items share one
// handler, as the two moves do. Items that need no such choice leave it empty.
TreeMenuItem item(const char* label, const char* icon, TreeRun run, const char* argument = "") {
    TreeMenuItem e = treeItem(QString::fromUtf8(label), QString::fromLatin1(icon), std::move(run));
    e.argument = QString::fromLatin1(argument);
    return e;
}

// Seasons move among the project's seasons, episodes among their season's.
void addMoves(Items& out, int sortOrder, int siblings, TreeRun move) {
    // With three siblings, position 0 offers only Move Later, position 1 both, and position 2 only
    // Move Earlier. A lone sibling gets neither.
    if (sortOrder > 0) out.push_back(item("Move Earlier", "arrow_upward", move, "earlier"));
    if (sortOrder < siblings - 1) out.push_back(item("Move Later", "arrow_downward", move, "later"));
}

KindTree screenplayTree() {
    KindTree tree;
    // The helper holds the tree by reference, which is fine as it is used only before the tree is
    // returned.
    const auto menu = [&](const char* nodeKind, int place, auto entries) {
        tree.menus.push_back({QString::fromLatin1(nodeKind), place, std::move(entries)});
    };
    menu("section:books", 40, [](const TreeRow&, const tc::Project*) -> Items {
        return {item("New Screenplay", "theaters_outlined", &newScreenplay)};
    });
    // A second menu on the same node rather than a condition in the first, so New Screenplay is
    // offered for any project and New Season only for a screenplay project. An empty list adds
    // nothing, which also covers a null project.
    menu("section:books", 50, [](const TreeRow&, const tc::Project* project) -> Items {
        if (!project || project->type != tc::ProjectType::screenplay) return {};
        return {item("New Season", "layers_outlined", &newSeason)};
    });
    tree.books.push_back(screenplayRows());
    menu("screenplayProject", 0, [](const TreeRow&, const tc::Project*) -> Items { return {treeOpenItem()}; });
    menu("screenplayDocument", 0, [](const TreeRow& row, const tc::Project* project) -> Items {
        // An empty linkedId marks a document with no episode behind it. The items below all work
        // on an episode, so such a row can only be opened.
        if (row.linkedId.isEmpty()) return {treeOpenItem()};
        Items out{treeOpenItem(), item("Edit Episode Details", "edit_outlined", &editEpisode)};
        // The owner of an episode's document row is its season, so the siblings counted are that
        // season's episodes and not all those in the project.
        addMoves(out, row.sortOrder, episodeCount(project, row.ownerId), &moveEpisode);
        out.push_back(treeDivider());
        out.push_back(treeDangerItem(QStringLiteral("Delete Episode"), QStringLiteral("delete"), &deleteEpisode));
        return out;
    });
    menu("screenplaySeason", 0, [](const TreeRow& row, const tc::Project* project) -> Items {
        Items out{item("New Episode", "add", &newEpisode), item("Edit Season", "edit_outlined", &editSeason)};
        addMoves(out, row.sortOrder, seasonCount(project), &moveSeason);
        out.push_back(treeDivider());
        out.push_back(treeDangerItem(QStringLiteral("Delete Season"), QStringLiteral("delete"), &deleteSeason));
        return out;
    });
    return tree;
}

}  // namespace

void registerScreenplay(Registries& registries) {
    registries.addKind(screenplayProjectKind(), QStringLiteral("screenplay"));
    KindSpec documents = screenplayDocumentKind();
    // Operations and the create function have to be set before the spec is moved into the registry
    // below; a later change to this local would not reach it.
    documents.operations = screenplayOperationTypes();
    // Unlike the New Screenplay menu item, this route drops the result and opens no tab itself.
    // The lambda captures nothing, so its coroutine does not depend on the function object staying
    // alive.
    documents.create = [](QWidget* context, ProviderContainer& scope, UuidValue projectId) -> QCoro::Task<void> {
        auto dialog = NewScreenplayDialog::show(context, scope, projectId);
        co_await std::move(dialog);
    };
    registries.addKind(std::move(documents), QStringLiteral("screenplay"));
    registries.addTree(screenplayTree(), QStringLiteral("screenplay"));
    const QString owner = QStringLiteral("screenplay");
    registries.addDisplayOption(screenplayElementLabelsOption(), owner);
    // Two kinds are added above but four names get a live entry, so seasons, episodes and bible
    // entries are covered here as well as documents.
    registries.addLive(QStringLiteral("screenplayDocument"), owner, screenplayDocumentLive());
    registries.addLive(QStringLiteral("screenplaySeason"), owner, screenplaySeasonLive());
    registries.addLive(QStringLiteral("screenplayEpisode"), owner, screenplayEpisodeLive());
    registries.addLive(QStringLiteral("screenplayBibleEntry"), owner, screenplayBibleEntryLive());
}

}  // namespace tessarine_studio
