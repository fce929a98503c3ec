#include "features/workspace/tree/tree_menu.h"

namespace tessarine_studio {

namespace tc = tessarine_client;
using T = tc::WorldNodeType;

namespace {

TreeMenuEntry item(const char* label, const char* icon, TreeAction action) {
    TreeMenuEntry e;
    e.label = QString::fromUtf8(label);
    e.icon = QString::fromLatin1(icon);
    e.action = action;
    return e;
}
TreeMenuEntry danger(const char* label, const char* icon, TreeAction action) {
    TreeMenuEntry e = item(label, icon, action);
    e.danger = true;
    return e;
}
TreeMenuEntry divider() {
    TreeMenuEntry e;
    e.sort = TreeMenuEntry::Sort::divider;
    return e;
}
TreeMenuEntry submenu(QString label, const char* icon, std::vector<TreeMenuEntry> children) {
    TreeMenuEntry e;
    e.sort = TreeMenuEntry::Sort::submenu;
    e.label = std::move(label);
    e.icon = QString::fromLatin1(icon);
    e.children = std::move(children);
    return e;
}

std::int64_t seasonCount(const tc::Project* project) {
    return project && project->screenplaySeasons ? std::int64_t(project->screenplaySeasons->size()) : 0;
}

const tc::ScreenplaySeason* seasonOf(const tc::Project* project, const tc::UuidValue& episodeSeasonId) {
    if (!project || !project->screenplaySeasons) return nullptr;
    for (const auto& s : *project->screenplaySeasons)
        if (s.id == episodeSeasonId) return &s;
    return nullptr;
}

}  // namespace

QString worldTypeLabel(T type) {
    static const char* const labels[] = {
        "Folder", "Character",        "Location", "Language", "Religion", "Education", "Food",           "Species",
        "Time",   "Historical Event", "Magic",    "Weapon",   "Armor",    "Business",  "Transportation", "Commerce",
        "War",    "Government",       "Flora",    "Fauna",    "Culture",  "Sport"};
    return QString::fromLatin1(labels[int(type)]);
}

QString worldTypeIcon(T type) {
    static const char* const icons[] = {
        "folder",     "person",   "location_on",    "language",         "church",        "school",
        "restaurant", "category", "access_time",    "history",          "auto_stories",  "gavel",
        "shield",     "business", "directions_car", "shopping_cart",    "military_tech", "account_balance",
        "grass",      "pets",     "theater_comedy", "sports_basketball"};
    return QString::fromLatin1(icons[int(type)]);
}

std::vector<TreeMenuEntry> worldAddEntries() {
    struct Group {
        const char* label;
        std::vector<T> types;
    };
    const Group groups[] = {
        {"Characters & Society",
         {T::character, T::culture, T::religion, T::government, T::education, T::language, T::sport}},
        {"Places", {T::location, T::business, T::transportation}},
        {"Nature", {T::species, T::flora, T::fauna, T::food}},
        {"History & Events", {T::historicalEvent, T::war, T::time}},
        {"Items & Magic", {T::magic, T::weapon, T::armor, T::commerce}},
    };
    std::vector<TreeMenuEntry> groupMenus;
    for (const Group& g : groups) {
        std::vector<TreeMenuEntry> entries;
        for (T type : g.types) {
            TreeMenuEntry e;
            e.label = QStringLiteral("Add ") + worldTypeLabel(type);
            e.icon = worldTypeIcon(type);
            e.action = TreeAction::addWorldNode;
            e.worldType = type;
            entries.push_back(e);
        }
        groupMenus.push_back(submenu(QString::fromUtf8(g.label), "", std::move(entries)));
    }
    return {item("Add Folder", "create_new_folder", TreeAction::addWorldFolder),
            submenu(QStringLiteral("Add Node"), "add", std::move(groupMenus))};
}

TreeMenuEntry planningCreateEntry(WSPlanningCat cat) {
    static const char* const labels[] = {"New Mind Map", "New Research Board", "New Timeline", "New Plot", "New Note"};
    return item(labels[int(cat)], "add", TreeAction::createPlanningItem);
}

std::vector<TreeMenuEntry> menuEntriesFor(const WSNode& node, const tc::Project* project) {
    using A = TreeAction;
    const auto open = [] { return item("Open", "open_in_new", A::open); };
    switch (node.kind) {
        case WSKind::book:
            return {open(),
                    item("Preview\u2026", "phone_iphone_rounded", A::previewBook),
                    item("Formatting Theme\u2026", "auto_stories_rounded", A::bookFormat),
                    item("New Draft", "draw", A::newDraft),
                    item("Rename Book", "edit_outlined", A::renameBook),
                    divider(),
                    danger("Delete Book", "delete", A::deleteBook)};
        case WSKind::pictureBook:
            return {open(), item("New Page", "note_add_outlined", A::newPictureBookPage)};
        case WSKind::pictureBookPage:
            return {open(), divider(), danger("Delete Page", "delete_outline", A::deletePictureBookPage)};
        case WSKind::comicBook:
        case WSKind::screenplayProject:
            return {open()};
        case WSKind::screenplayDocument: {
            if (!node.episode) return {open()};
            std::vector<TreeMenuEntry> out{open(), item("Edit Episode Details", "edit_outlined", A::editEpisode)};
            const auto* season = seasonOf(project, node.episode->seasonId);
            const std::int64_t episodes = season && season->episodes ? std::int64_t(season->episodes->size()) : 0;
            if (node.episode->sortOrder > 0) out.push_back(item("Move Earlier", "arrow_upward", A::moveEpisodeEarlier));
            if (node.episode->sortOrder < episodes - 1)
                out.push_back(item("Move Later", "arrow_downward", A::moveEpisodeLater));
            out.push_back(divider());
            out.push_back(danger("Delete Episode", "delete", A::deleteEpisode));
            return out;
        }
        case WSKind::screenplaySeason: {
            std::vector<TreeMenuEntry> out{item("New Episode", "add", A::newEpisode),
                                           item("Edit Season", "edit_outlined", A::editSeason)};
            const std::int64_t order = node.season ? node.season->sortOrder : 0;
            if (order > 0) out.push_back(item("Move Earlier", "arrow_upward", A::moveSeasonEarlier));
            if (order < seasonCount(project) - 1)
                out.push_back(item("Move Later", "arrow_downward", A::moveSeasonLater));
            out.push_back(divider());
            out.push_back(danger("Delete Season", "delete", A::deleteSeason));
            return out;
        }
        case WSKind::frontMatter:
        case WSKind::backMatter:
            return {item("Add Page", "note_add", A::addCustomPage)};
        case WSKind::customPage:
            return {item("Edit", "edit_outlined", A::editCustomPage), divider(),
                    danger("Delete", "delete", A::deleteCustomPage)};
        case WSKind::draft: {
            std::vector<TreeMenuEntry> out;
            if (!node.isActive) out.push_back(item("Set Active", "check", A::setDraftActive));
            for (auto e :
                 {item("New Chapter", "add", A::newChapter), item("New Part", "bookmarks_outlined", A::newPart),
                  item("Open Corkboard", "dashboard_outlined", A::openCorkboard),
                  item("Open Plot Grid", "grid_on_rounded", A::openPlotGrid),
                  item("Rename Draft", "edit_outlined", A::renameDraft), divider(),
                  danger("Delete Draft", "delete", A::deleteDraft)})
                out.push_back(e);
            return out;
        }
        case WSKind::part:
            return {item("New Chapter", "add", A::newChapterInPart),
                    item("Move Up", "arrow_upward", A::movePartUp),
                    item("Move Down", "arrow_downward", A::movePartDown),
                    item("Rename Part", "edit_outlined", A::renamePart),
                    divider(),
                    danger("Delete Part", "delete", A::deletePart)};
        case WSKind::chapter: {
            std::vector<TreeMenuEntry> out{open(), item("New Scene", "add", A::newScene),
                                           item("Rename", "edit_outlined", A::renameChapter)};
            if (!node.draftId.isEmpty())
                out.push_back(item("Move to Part\u2026", "drive_file_move_outline", A::moveChapterToPart));
            out.push_back(divider());
            out.push_back(danger("Delete", "delete", A::deleteChapter));
            return out;
        }
        case WSKind::scene:
            return {open(), item("Rename", "edit_outlined", A::renameScene), divider(),
                    danger("Delete", "delete", A::deleteScene)};
        case WSKind::world: {
            std::vector<TreeMenuEntry> out;
            if (!node.isFolder) out.push_back(open());
            for (auto& e : worldAddEntries()) out.push_back(e);
            if (node.isFolder) out.push_back(item("Rename", "edit_outlined", A::renameWorldFolder));
            out.push_back(divider());
            out.push_back(danger("Delete", "delete", A::deleteWorldNode));
            return out;
        }
        case WSKind::planningCat:
            return {item("Add Folder", "create_new_folder", A::addPlanningFolder),
                    planningCreateEntry(node.planningCat.value_or(WSPlanningCat::notes))};
        case WSKind::planningFolder:
            return {item("Add Folder", "create_new_folder", A::addPlanningFolder),
                    planningCreateEntry(node.planningCat.value_or(WSPlanningCat::notes)),
                    item("Rename", "edit_outlined", A::renamePlanningFolder), divider(),
                    danger("Delete", "delete", A::deletePlanningFolder)};
        case WSKind::mindMap:
            return {open(), item("Rename", "edit_outlined", A::renameMindMap), divider(),
                    danger("Delete", "delete", A::deleteMindMap)};
        case WSKind::researchBoard:
            return {open(), item("Rename", "edit_outlined", A::renameBoard), divider(),
                    danger("Delete", "delete", A::deleteBoard)};
        case WSKind::timeline:
            return {open(), divider(), danger("Delete", "delete", A::deleteTimeline)};
        case WSKind::plot:
            return {open(), item("Rename", "edit_outlined", A::renamePlot), divider(),
                    danger("Delete", "delete", A::deletePlot)};
        case WSKind::note:
            return {open(), item("Rename", "edit_outlined", A::renameNote), divider(),
                    danger("Delete", "delete", A::deleteNote)};
    }
    return {};
}

TreeAction renameActionFor(const WSNode& node) {
    if (!node.hasId()) return TreeAction::none;
    switch (node.kind) {
        case WSKind::book:
            return TreeAction::renameBook;
        case WSKind::draft:
            return TreeAction::renameDraft;
        case WSKind::chapter:
            return TreeAction::renameChapter;
        case WSKind::scene:
            return TreeAction::renameScene;
        case WSKind::world:
            return node.isFolder ? TreeAction::renameWorldFolder : TreeAction::none;
        case WSKind::planningFolder:
            return TreeAction::renamePlanningFolder;
        case WSKind::mindMap:
            return TreeAction::renameMindMap;
        case WSKind::researchBoard:
            return TreeAction::renameBoard;
        case WSKind::plot:
            return TreeAction::renamePlot;
        case WSKind::note:
            return TreeAction::renameNote;
        default:
            return TreeAction::none;
    }
}

TreeAction deleteActionFor(const WSNode& node) {
    if (!node.hasId()) return TreeAction::none;
    switch (node.kind) {
        case WSKind::book:
            return TreeAction::deleteBook;
        case WSKind::draft:
            return TreeAction::deleteDraft;
        case WSKind::chapter:
            return TreeAction::deleteChapter;
        case WSKind::scene:
            return TreeAction::deleteScene;
        case WSKind::world:
            return TreeAction::deleteWorldNode;
        case WSKind::planningFolder:
            return TreeAction::deletePlanningFolder;
        case WSKind::mindMap:
            return TreeAction::deleteMindMap;
        case WSKind::researchBoard:
            return TreeAction::deleteBoard;
        case WSKind::timeline:
            return TreeAction::deleteTimeline;
        case WSKind::plot:
            return TreeAction::deletePlot;
        case WSKind::note:
            return TreeAction::deleteNote;
        default:
            return TreeAction::none;
    }
}

}  // namespace tessarine_studio
