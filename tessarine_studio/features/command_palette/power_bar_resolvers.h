#pragma once

// Where a creation command of the palette puts its record: the book, draft or chapter found from
// the current project's tree and the workspace's active tab. Pure functions of both, read at the
// moment the command runs.

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <QString>

#include <optional>

namespace tessarine_studio::command_palette {

// The active tab as the resolvers read it: its kind ("book", "chapter", "scene"; any other kind
// counts as no tab) and its target's id.
struct ActiveTab {
    QString kind;
    QString targetId;
};

using Project = tessarine_client::Project;
using Id = tessarine_client::UuidValue;

// Lookups; ids are compared by their text.
const tessarine_client::Book* bookById(const Project& project, const QString& bookId);
const tessarine_client::Chapter* findChapter(const Project& project, const QString& chapterId);
const tessarine_client::Scene* findScene(const Project& project, const QString& sceneId);
std::optional<Id> bookIdForDraft(const Project& project, const Id& draftId);
// The active draft, else the first; none for an absent or empty list.
const tessarine_client::Draft* pickDraft(const std::optional<tessarine_client::RecordList<tessarine_client::Draft>>& drafts);
// The picked draft of the first book that has drafts.
const tessarine_client::Draft* defaultDraft(const Project& project);

// The book a new draft goes into, the draft a new chapter or part goes into, the chapter a new
// scene goes into. The tab's target is taken as it is where the tab names the owner itself (a
// book tab for a draft, a chapter tab for a scene), even when the tree no longer holds it.
std::optional<QString> resolveBookId(const std::optional<Project>& project, const std::optional<ActiveTab>& tab);
std::optional<QString> resolveDraftId(const std::optional<Project>& project, const std::optional<ActiveTab>& tab);
std::optional<QString> resolveChapterId(const std::optional<Project>& project, const std::optional<ActiveTab>& tab);

}  // namespace tessarine_studio::command_palette
