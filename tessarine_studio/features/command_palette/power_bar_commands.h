#pragma once

// What the command palette lists: its 45 fixed commands, the server's hits, how a typed text
// matches them and which commands the author may see now. No widgets: the list view paints
// these rows, the bench and the tests read them directly.

#include "protocol/definitions/update_reorder_search_and_link_records.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {
class Registries;
}  // namespace tessarine_studio

namespace tessarine_studio::command_palette {

// The tag at a row's right end.
enum class Badge { create, open, goTo };
QString badgeText(Badge badge);  // "CREATE", "OPEN", "GO TO"
QColor badgeColor(Badge badge);

// The commands, in the order the palette lists them.
enum class CommandId {
    newProject,
    newTask,
    newPictureBook,
    newComicBook,
    newScreenplay,
    newBook,
    newDraft,
    newChapter,
    newPart,
    newScene,
    newMindMap,
    newTimeline,
    newResearchBoard,
    newPlot,
    newNote,
    newWorldBuilderNode,
    newCharacter,
    newLocation,
    newSpecies,
    newCulture,
    newReligion,
    newGovernment,
    importMarkdown,
    importDocx,
    importScrivener,
    exportEpub,
    exportPdf,
    exportDocx,
    exportProject,
    goToDashboard,
    goToProjects,
    goToWorkspace,
    goToTasks,
    goToCollaboration,
    goToSocial,
    goToAuthors,
    goToDiscussions,
    goToMyBlog,
    goToActivityLog,
    goToQuests,
    goToModeratorQueue,
    goToSettings,
    goToTools,
    goToImportExport,
    openHelp,
};
inline constexpr int kCommandCount = 45;

// One row of the list: a fixed command or a server hit.
struct PowerBarResult {
    QString title;
    QString subtitle;
    QString icon;  // Material icon name
    Badge badge = Badge::open;
    // Set for a command.
    std::optional<CommandId> command;
    bool requiresAi = false;
    bool requiresQuests = false;
    bool requiresModerator = false;
    // Set for a hit: the record it came from.
    std::shared_ptr<const tessarine_client::SearchResult> result;

    // `lowerQuery` is already in lower case: true when the lower-cased title contains it, or
    // else the lower-cased subtitle (a plain substring test, nothing trimmed or split).
    bool matches(const QString& lowerQuery) const;

private:
    friend const std::vector<PowerBarResult>& commandTable();
    QString lowerTitle_;
    QString lowerSubtitle_;
};

// The 45 commands, built once on first use.
const std::vector<PowerBarResult>& commandTable();
// The world-node types of rows 17 to 22 by their stored names, in order.
const std::vector<QString>& worldNodeCommandTypes();

// What decides whether the flagged commands show; read when the palette opens, on each change
// of the text and when a search answer arrives.
struct Availability {
    bool aiEnabled = false;
    bool questsEnabled = false;
    bool moderator = false;
};
bool isAvailable(const PowerBarResult& command, const Availability& availability);
// The available commands in table order, each matching `lowerQuery` when one is given.
std::vector<PowerBarResult> availableCommands(const Availability& availability,
                                              const std::optional<QString>& lowerQuery = std::nullopt);

// A hit as its row shows it: the hit's title; its breadcrumb, else its type's category.
PowerBarResult contentResult(const Registries& registries, const tessarine_client::SearchResult& hit);

// By the hit's exact type text: its glyph, its category and the workspace tab kind it opens
// (none for a project and for types the studio does not know). A registered kind with a palette
// category gives its own (its icon, its stored name); the palette words the other types itself.
QString iconForType(const Registries& registries, const QString& resultType);
QString categoryForType(const Registries& registries, const QString& resultType);
std::optional<QString> tabKindForType(const Registries& registries, const QString& resultType);

// The stored name of the kind whose registered "New …" dialog a command runs; empty for the
// commands the palette runs itself.
QString createdKind(CommandId command);

}  // namespace tessarine_studio::command_palette
