#pragma once

// What the project tree asks of features that own the records it lists but that it does not
// include: their dialogs and write facades, registered as commands by the feature that owns
// them. The tree keeps a menu entry whose hook nobody registered and answers it with
// "Not available yet.".

#include "core/registry/registries.h"
#include "core/state/async_value.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/world_building_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace tessarine_studio {

class ConsumerRef;

// One request of the tree; each hook reads the fields its comment names. Ids are lower-case
// UUID text, empty when absent.
struct WorkspaceTreeRequest {
    QWidget* context = nullptr;  // parent of any dialog the hook shows
    QString projectId;
    QString id;         // the record acted on
    QString label;      // its name as the tree shows it
    QString folderId;   // planning: the folder to create in or move into; empty: the top level
    QString parentId;   // world nodes and planning folders: the parent; empty: the top level
    QString type;       // world nodes: the type's stored name; planning folders: the category's
    int sortOrder = 0;  // new world nodes, seasons and episodes: their place
};

// A record a hook created (or the page it selected), for the tree to open.
struct WorkspaceTreeResult {
    QString id;
    QString name;
};

// Completes with what was created, or none (cancelled, or nothing to open). A failure is thrown.
using WorkspaceTreeHook =
    Command<QCoro::Task<std::optional<WorkspaceTreeResult>>(ProviderContainer&, WorkspaceTreeRequest)>;

struct WorkspaceTreeHooks {
    // Planning items: create (dialog; folderId is where it goes), rename (dialog), delete (after
    // the tree confirmed and closed the item's tab) and move into folderId.
    static constexpr WorkspaceTreeHook newMindMap{"workspaceTree.newMindMap"};
    static constexpr WorkspaceTreeHook renameMindMap{"workspaceTree.renameMindMap"};
    static constexpr WorkspaceTreeHook deleteMindMap{"workspaceTree.deleteMindMap"};
    static constexpr WorkspaceTreeHook moveMindMap{"workspaceTree.moveMindMap"};
    static constexpr WorkspaceTreeHook newResearchBoard{"workspaceTree.newResearchBoard"};
    static constexpr WorkspaceTreeHook renameResearchBoard{"workspaceTree.renameResearchBoard"};
    static constexpr WorkspaceTreeHook deleteResearchBoard{"workspaceTree.deleteResearchBoard"};
    static constexpr WorkspaceTreeHook moveResearchBoard{"workspaceTree.moveResearchBoard"};
    static constexpr WorkspaceTreeHook newNote{"workspaceTree.newNote"};
    static constexpr WorkspaceTreeHook renameNote{"workspaceTree.renameNote"};
    static constexpr WorkspaceTreeHook deleteNote{"workspaceTree.deleteNote"};
    static constexpr WorkspaceTreeHook moveNote{"workspaceTree.moveNote"};

    // Planning folders: create (dialog; type = category, parentId), rename (dialog), delete
    // with everything inside (after the tree confirmed), move under parentId.
    static constexpr WorkspaceTreeHook newPlanningFolder{"workspaceTree.newPlanningFolder"};
    static constexpr WorkspaceTreeHook renamePlanningFolder{"workspaceTree.renamePlanningFolder"};
    static constexpr WorkspaceTreeHook deletePlanningFolder{"workspaceTree.deletePlanningFolder"};
    static constexpr WorkspaceTreeHook movePlanningFolder{"workspaceTree.movePlanningFolder"};

    // World building: a folder or a node of `type` under parentId at sortOrder (the dialog asks
    // the name), rename a folder (dialog), delete a node (after the tree confirmed), and the
    // template manager of the project.
    static constexpr WorkspaceTreeHook newWorldFolder{"workspaceTree.newWorldFolder"};
    static constexpr WorkspaceTreeHook newWorldNode{"workspaceTree.newWorldNode"};
    static constexpr WorkspaceTreeHook renameWorldFolder{"workspaceTree.renameWorldFolder"};
    static constexpr WorkspaceTreeHook deleteWorldNode{"workspaceTree.deleteWorldNode"};
    static constexpr WorkspaceTreeHook manageWorldTemplates{"workspaceTree.manageWorldTemplates"};

    // Books section: creation dialogs of the project (the result opens in a tab).
    static constexpr WorkspaceTreeHook newPictureBook{"workspaceTree.newPictureBook"};
    static constexpr WorkspaceTreeHook newComicBook{"workspaceTree.newComicBook"};
    static constexpr WorkspaceTreeHook newScreenplay{"workspaceTree.newScreenplay"};
    // Screenplay seasons and episodes: id is the season or the episode, sortOrder the new place.
    static constexpr WorkspaceTreeHook newSeason{"workspaceTree.newSeason"};
    static constexpr WorkspaceTreeHook editSeason{"workspaceTree.editSeason"};
    static constexpr WorkspaceTreeHook moveSeason{"workspaceTree.moveSeason"};
    static constexpr WorkspaceTreeHook deleteSeason{"workspaceTree.deleteSeason"};
    static constexpr WorkspaceTreeHook newEpisode{"workspaceTree.newEpisode"};  // id: the season
    static constexpr WorkspaceTreeHook editEpisode{"workspaceTree.editEpisode"};
    static constexpr WorkspaceTreeHook moveEpisode{"workspaceTree.moveEpisode"};
    static constexpr WorkspaceTreeHook deleteEpisode{"workspaceTree.deleteEpisode"};

    // Picture books: append a one-page spread (the result is the new page and its number as
    // name), delete a page (id; parentId = the picture book; the result is the page to select).
    static constexpr WorkspaceTreeHook addPictureBookPage{"workspaceTree.addPictureBookPage"};
    static constexpr WorkspaceTreeHook deletePictureBookPage{"workspaceTree.deletePictureBookPage"};

    // Books: the preview of a draft (id: the book, parentId: the draft) and the formatting theme.
    static constexpr WorkspaceTreeHook previewBook{"workspaceTree.previewBook"};
    static constexpr WorkspaceTreeHook bookFormat{"workspaceTree.bookFormat"};
};

// A list the tree shows whose records another feature owns. The owner watches its own provider
// with the tree's ref, so the tree rebuilds whenever the owner's list changes. While nobody
// registers a list the tree shows none of its records.
template <typename T>
using WorkspaceTreeList =
    Command<AsyncValue<std::vector<T>>(const ConsumerRef&, tessarine_client::UuidValue projectId)>;

struct WorkspaceTreeLists {
    static constexpr WorkspaceTreeList<tessarine_client::WorldNode> worldNodes{"workspaceTree.worldNodes"};
    static constexpr WorkspaceTreeList<tessarine_client::Note> notes{"workspaceTree.notes"};
    static constexpr WorkspaceTreeList<tessarine_client::PlanningFolder> planningFolders{
        "workspaceTree.planningFolders"};
    static constexpr WorkspaceTreeList<tessarine_client::ResearchBoard> researchBoards{"workspaceTree.researchBoards"};
};

}  // namespace tessarine_studio
