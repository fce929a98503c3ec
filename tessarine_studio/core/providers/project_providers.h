#pragma once

// The shared read side of the author's projects and manuscripts. Write facades and live updates
// invalidate these after changes; screens watch them.
//
// The project list, the current project, scene contents and mind maps keep an offline copy in
// the cache and fall back to it when the server cannot be reached; the others ask the server
// each time they are built.

#include "core/state/provider.h"

// The values are records; whoever reads or invalidates these needs them whole.
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/project_record.h"
#include "protocol/uuid_value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessarine_studio {

using OptionalId = std::optional<tessarine_client::UuidValue>;

// The author's projects; served from the cache (or empty) when the server fails.
extern const FutureProvider<std::vector<tessarine_client::Project>> projectListProvider;
// The author's projects with their trees; no offline copy.
extern const FutureProvider<std::vector<tessarine_client::Project>> projectFullListProvider;
// The pinned projects of projectListProvider, in its order.
extern const FutureProvider<std::vector<tessarine_client::Project>> pinnedProjectsProvider;
// Projects other authors share with the author through teams; empty without a profile.
extern const FutureProvider<std::vector<tessarine_client::Project>> teamSharedProjectsProvider;
// The words of the author's current project (its books' active drafts), once the profile and
// the full list have loaded; none before, or when the author has no current project.
extern const Provider<std::optional<std::int64_t>> currentProjectWordsProvider;
// The first active draft of the book, if any.
const tessarine_client::Draft* activeDraft(const tessarine_client::Book& book);
// The words of the project's books' active drafts.
std::int64_t projectWordsWritten(const tessarine_client::Project& project);

// The author's current project with its whole tree, or none; served from the cache when the
// server fails.
extern const FutureProvider<std::optional<tessarine_client::Project>> initialLoadProvider;

extern const FutureProviderFamily<std::vector<tessarine_client::Book>, OptionalId> projectBooksProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::Draft>, OptionalId> bookDraftsProvider;
// Chapters with their scenes.
extern const FutureProviderFamily<std::vector<tessarine_client::Chapter>, OptionalId> draftChaptersAndScenesProvider;
// Every scene of the current project's tree, when the argument is the current project's id;
// empty otherwise. Computed from initialLoadProvider, no server call.
extern const ProviderFamily<std::vector<tessarine_client::Scene>, OptionalId> allScenesProvider;

// The scene's Delta JSON text as the server sent it, or none.
extern const FutureProviderFamily<std::optional<std::string>, OptionalId> sceneContentProvider;
// The scene's last-updated stamp as text, or none.
extern const FutureProviderFamily<std::optional<std::string>, OptionalId> sceneLastUpdatedProvider;

// The latest locally saved word count per scene, so the project tree shows it before the tree
// has been loaded again.
using SceneWordCounts = std::unordered_map<tessarine_client::UuidValue, std::int64_t>;
class SceneWordCountOverrides : public Notifier<SceneWordCounts> {
public:
    SceneWordCounts build() override { return {}; }
    // Nothing happens when the scene already has exactly this count.
    void set(const tessarine_client::UuidValue& sceneId, std::int64_t wordCount);
};
extern const NotifierProvider<SceneWordCountOverrides> sceneWordCountOverridesProvider;
// The same for the scenes' character counts.
extern const NotifierProvider<SceneWordCountOverrides> sceneCharacterCountOverridesProvider;

// (words written, target words) of the author's current project; (0, 0) while the profile loads.
extern const FutureProvider<std::pair<std::int64_t, std::int64_t>> projectWordCountProvider;
extern const FutureProvider<std::vector<tessarine_client::AuthorWordGoal>> authorWordGoalHistoryProvider;
extern const FutureProvider<std::optional<tessarine_client::AuthorWordGoal>> authorDailyWordGoalProvider;

// Calls visit(chapter, scene) for every scene of the project, book by book, draft by draft,
// chapter by chapter, until visit answers true.
void forEachScene(const tessarine_client::Project& project,
                  const std::function<bool(const tessarine_client::Chapter&, const tessarine_client::Scene&)>& visit);

}  // namespace tessarine_studio
