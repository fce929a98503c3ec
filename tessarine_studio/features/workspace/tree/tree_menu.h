#pragma once

// The context menu of a project-tree row as data: which entries a node's kind and flags offer,
// in order, with the command each runs. The view turns the list into a QMenu; the tests read it.

#include "features/workspace/tree/ws_node.h"

#include <QString>

#include <vector>

namespace tessarine_studio {

enum class TreeAction {
    none,
    open,
    previewBook,
    bookFormat,
    newDraft,
    renameBook,
    deleteBook,
    newPictureBookPage,
    deletePictureBookPage,
    editEpisode,
    moveEpisodeEarlier,
    moveEpisodeLater,
    deleteEpisode,
    newEpisode,
    editSeason,
    moveSeasonEarlier,
    moveSeasonLater,
    deleteSeason,
    addCustomPage,
    editCustomPage,
    deleteCustomPage,
    setDraftActive,
    newChapter,
    newPart,
    openCorkboard,
    openPlotGrid,
    renameDraft,
    deleteDraft,
    newChapterInPart,
    movePartUp,
    movePartDown,
    renamePart,
    deletePart,
    newScene,
    renameChapter,
    moveChapterToPart,
    deleteChapter,
    renameScene,
    deleteScene,
    addWorldFolder,
    addWorldNode,
    renameWorldFolder,
    deleteWorldNode,
    addPlanningFolder,
    createPlanningItem,
    renamePlanningFolder,
    deletePlanningFolder,
    renameMindMap,
    deleteMindMap,
    renameBoard,
    deleteBoard,
    deleteTimeline,
    renamePlot,
    deletePlot,
    renameNote,
    deleteNote,
    // The section add menus.
    newBook,
    newPictureBook,
    newComicBook,
    newScreenplay,
    newSeason,
    manageTemplates,
};

struct TreeMenuEntry {
    enum class Sort { header, item, submenu, divider };
    Sort sort = Sort::item;
    QString label;
    QString icon;  // Material icon name
    TreeAction action = TreeAction::none;
    std::optional<tessarine_client::WorldNodeType> worldType;  // addWorldNode
    bool danger = false;
    std::vector<TreeMenuEntry> children;  // submenus
};

// The entries below the header; `childCount` is the number of children the row's tree node has.
std::vector<TreeMenuEntry> menuEntriesFor(const WSNode& node, const tessarine_client::Project* project);
// "Add Folder" and the grouped "Add Node" submenu of the world section.
std::vector<TreeMenuEntry> worldAddEntries();
// The one creation entry of a planning category ("New Mind Map" …).
TreeMenuEntry planningCreateEntry(WSPlanningCat cat);

QString worldTypeLabel(tessarine_client::WorldNodeType type);
QString worldTypeIcon(tessarine_client::WorldNodeType type);

// What F2 and Delete do for a kind (none: nothing).
TreeAction renameActionFor(const WSNode& node);
TreeAction deleteActionFor(const WSNode& node);

}  // namespace tessarine_studio
