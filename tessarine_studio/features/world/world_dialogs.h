#pragma once

// The small dialogs that name world nodes, notes and planning folders. The "new" dialogs give the
// typed name back (the new note dialog also creates the note); the rename dialogs save through
// the write facades and give the caller's record the new name only once the save succeeded.
//
// Each dialog has a `create` that builds it (tests drive that) and a `show` that runs it over the
// context's window.

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/world_building_records.h"
#include "protocol/uuid_value.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;

inline constexpr int kNameDialogWidth = 450;

// "Please enter a name" for an empty or blank name; nothing otherwise.
std::optional<QString> nameError(const QString& text);
// The colour of a world-node type in the new-node dialog.
QColor worldNodeTypeColor(tessarine_client::WorldNodeType type);

// What a rename dialog ends with: the answer, and the name saved when it renamed.
struct RenameOutcome {
    std::optional<bool> answer;  // none: closed through the frame
    std::optional<std::string> savedName;
};

struct NewWorldNodeChoice {
    QString name;
    tessarine_client::WorldNodeType type;
};

class NewWorldNodeDialog {
public:
    static TessarineDialog* create(tessarine_client::WorldNodeType preset,
                                   std::shared_ptr<std::optional<NewWorldNodeChoice>> result);
    static QCoro::Task<std::optional<NewWorldNodeChoice>> show(QWidget* context,
                                                               tessarine_client::WorldNodeType preset);
};

// The new-folder dialogs of world building and of planning differ only in their hint.
class NewFolderNameDialog {
public:
    static TessarineDialog* create(const QString& hint, std::shared_ptr<std::optional<QString>> result);
};

class NewWorldFolderDialog {
public:
    static QCoro::Task<std::optional<QString>> show(QWidget* context);
};

class NewPlanningFolderDialog {
public:
    static QCoro::Task<std::optional<QString>> show(QWidget* context);
};

class RenameWorldFolderDialog {
public:
    static TessarineDialog* create(ProviderContainer& container, tessarine_client::WorldNode folder,
                                   std::shared_ptr<RenameOutcome> outcome);
    // true: renamed (the record carries the new name); false: cancelled or unchanged.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& container,
                                                 tessarine_client::WorldNode& folder);
};

class RenamePlanningFolderDialog {
public:
    static TessarineDialog* create(ProviderContainer& container, tessarine_client::PlanningFolder folder,
                                   std::shared_ptr<RenameOutcome> outcome);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& container,
                                                 tessarine_client::PlanningFolder& folder);
};

class NewNoteDialog {
public:
    static TessarineDialog* create(ProviderContainer& container, tessarine_client::UuidValue projectId,
                                   std::shared_ptr<std::optional<tessarine_client::Note>> result);
    // The created note (the server's online, the local copy offline); none when closed.
    static QCoro::Task<std::optional<tessarine_client::Note>> show(QWidget* context, ProviderContainer& container,
                                                                   tessarine_client::UuidValue projectId);
};

class RenameNoteDialog {
public:
    static TessarineDialog* create(ProviderContainer& container, tessarine_client::Note note,
                                   std::shared_ptr<RenameOutcome> outcome);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& container,
                                                 tessarine_client::Note& note);
};

// What the project tree calls: ask for a node of the kind in the folder (none: top level) and
// create it; "Error creating node: <error>" on failure. The created node, or none.
QCoro::Task<std::optional<tessarine_client::WorldNode>> showNewWorldNodeDialog(
    QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId,
    std::optional<tessarine_client::UuidValue> folderId, tessarine_client::WorldNodeType preset, int sortOrder);
QCoro::Task<std::optional<tessarine_client::WorldNode>> showNewWorldFolderDialog(
    QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId,
    std::optional<tessarine_client::UuidValue> parentId, int sortOrder);
// Asks for a folder of the category (inside the parent, when given) and creates it; "Error
// creating folder: <error>" on failure.
QCoro::Task<std::optional<tessarine_client::PlanningFolder>> showNewPlanningFolderDialog(
    QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId,
    tessarine_client::PlanningCategory category, std::optional<tessarine_client::UuidValue> parentId);

}  // namespace tessarine_studio
