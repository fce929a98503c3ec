#pragma once

// The one way screens change a project's manuscript structure and scene text. Every write calls
// the server while the studio is online (or cannot tell); offline it patches the cached project
// tree and queues the write for the replay. It keeps nothing between calls: each takes the
// caller's provider scope and reads what it needs afresh.

#include "protocol/date_time.h"
#include "protocol/definitions/project_record.h"
#include "protocol/records_fwd.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessarine_client {
class Client;
}

namespace tessarine_studio {

class ProviderContainer;

// (words written, target words) of a project.
using ProjectWordCount = std::pair<std::int64_t, std::int64_t>;

// A created project, and why it could not be made the author's current one, if it could not:
// the project exists either way, so a retry must not create it again.
struct CreatedProject {
    tessarine_client::Project project;
    std::optional<QString> currentProjectError;
};

// A file the author picked: where it is and what it is called.
struct PickedFile {
    QString path;
    QString fileName;
};

// Covers travel to the server as a list of numbers: larger files are refused before sending.
inline constexpr qint64 kMaxCoverBytes = 8 * 1024 * 1024;

class ProjectActions {
public:
    // Projects: always the server.
    static QCoro::Task<CreatedProject> createProject(ProviderContainer& scope,
                                                     tessarine_client::NewProjectRequest request);
    // Fails when the server answers with no project.
    static QCoro::Task<tessarine_client::Project> updateProject(ProviderContainer& scope,
                                                                tessarine_client::UpdateProjectRequest request);
    static QCoro::Task<void> deleteProject(ProviderContainer& scope, tessarine_client::Project project);
    static QCoro::Task<void> togglePinProject(ProviderContainer& scope, tessarine_client::UuidValue projectId);

    // Books. Offline, createBook completes with a provisional book (its temporary id and title).
    static QCoro::Task<tessarine_client::Book> createBook(ProviderContainer& scope,
                                                          tessarine_client::NewBookRequest request,
                                                          tessarine_client::UuidValue projectId);
    static QCoro::Task<void> updateBook(ProviderContainer& scope, tessarine_client::Book book,
                                        std::optional<tessarine_client::Project> project);
    static QCoro::Task<void> renameBook(ProviderContainer& scope, tessarine_client::UuidValue bookId,
                                        std::string title);
    static QCoro::Task<void> deleteBook(ProviderContainer& scope, tessarine_client::UuidValue bookId, std::string title,
                                        std::string projectName, std::optional<tessarine_client::UuidValue> projectId);
    // Sends the file's bytes; completes with the stored cover name. Refuses a file without a
    // path, larger than kMaxCoverBytes or that is not an image, before sending anything.
    static QCoro::Task<std::string> uploadBookCover(ProviderContainer& scope, PickedFile file,
                                                    tessarine_client::Book book);
    // No format: the book falls back to the built-in preset at export.
    static QCoro::Task<void> assignBookFormat(ProviderContainer& scope, tessarine_client::UuidValue bookId,
                                              std::optional<tessarine_client::UuidValue> formatId);

    // Drafts. Offline, createDraft completes with a provisional draft and queues its source draft.
    static QCoro::Task<tessarine_client::Draft> createDraft(ProviderContainer& scope,
                                                            tessarine_client::NewDraftRequest request);
    static QCoro::Task<void> renameDraft(ProviderContainer& scope, tessarine_client::UuidValue draftId,
                                         std::string name);
    static QCoro::Task<void> deleteDraft(ProviderContainer& scope, tessarine_client::UuidValue draftId,
                                         std::string name);
    // Always the server.
    static QCoro::Task<void> setDraftActive(ProviderContainer& scope, tessarine_client::UuidValue draftId);

    // Parts; failures are passed on unprinted.
    static QCoro::Task<void> createPart(ProviderContainer& scope, tessarine_client::UuidValue draftId,
                                        std::string title);
    static QCoro::Task<void> renamePart(ProviderContainer& scope, tessarine_client::UuidValue partId, std::string title,
                                        std::optional<std::string> subtitle);
    static QCoro::Task<void> deletePart(ProviderContainer& scope, tessarine_client::UuidValue partId);
    static QCoro::Task<void> reorderParts(ProviderContainer& scope,
                                          std::vector<tessarine_client::UuidValue> orderedIds);
    // No part: the chapter leaves its part.
    static QCoro::Task<void> moveChapterToPart(ProviderContainer& scope, tessarine_client::UuidValue chapterId,
                                               std::optional<tessarine_client::UuidValue> partId);

    // Chapters.
    static QCoro::Task<void> createChapter(ProviderContainer& scope, tessarine_client::NewChapterRequest request);
    static QCoro::Task<void> createChapterInPart(ProviderContainer& scope, tessarine_client::UuidValue draftId,
                                                 tessarine_client::UuidValue partId);
    static QCoro::Task<void> renameChapter(ProviderContainer& scope, tessarine_client::UuidValue chapterId,
                                           std::string title);
    static QCoro::Task<void> deleteChapter(ProviderContainer& scope, tessarine_client::UuidValue chapterId,
                                           std::string title);

    // Scenes. Online, createScene completes with the server's scene (or none); offline with a
    // provisional one.
    static QCoro::Task<std::optional<tessarine_client::Scene>> createScene(ProviderContainer& scope,
                                                                           tessarine_client::NewSceneRequest request);
    static QCoro::Task<void> renameScene(ProviderContainer& scope, tessarine_client::UuidValue sceneId,
                                         std::string title);
    static QCoro::Task<void> deleteScene(ProviderContainer& scope, tessarine_client::UuidValue sceneId,
                                         std::string title);
    // Moves a scene `steps` places within its chapter (negative: earlier). The server moves a
    // scene one place per call, so online it calls once per place; offline the cached tree
    // takes the new order and the queue one move per place.
    static QCoro::Task<void> moveScene(ProviderContainer& scope, tessarine_client::UuidValue sceneId, int steps);

    // Saves a scene's Delta JSON text. Online it completes with the server's save time (or none);
    // offline, or when the server gave no answer at all, the text goes to the cache and the
    // write queue at once and it completes with the local time once both are on disk. Any other failure reaches the
    // caller unprinted; the caller keeps the scene unsaved.
    static QCoro::Task<std::optional<tessarine_client::DateTime>> saveSceneContent(
        ProviderContainer& scope, tessarine_client::UuidValue sceneId, std::string content, std::int64_t wordCount,
        std::int64_t wordCountDiff, std::int64_t characterCount);
    // The same for a caller that may stop waiting and queue the text itself: once `gaveUp` says
    // so, a late failure without an answer is not queued again (it would replay over the newer
    // saves queued since) and a late success leaves the cached copy alone.
    static QCoro::Task<std::optional<tessarine_client::DateTime>> saveSceneContent(
        ProviderContainer& scope, tessarine_client::UuidValue sceneId, std::string content, std::int64_t wordCount,
        std::int64_t wordCountDiff, std::int64_t characterCount, std::function<bool()> gaveUp);
    // Writes a scene's text to the cache and the write queue at once, with the scene's conflict
    // baseline, whatever the connection says.
    static void queueSceneContent(ProviderContainer& scope, const tessarine_client::UuidValue& sceneId,
                                  const std::string& content, std::int64_t wordCount, std::int64_t wordCountDiff,
                                  std::int64_t characterCount);
    // Completes once everything queued so far (scene saves included) is on disk: only then may
    // a save queued offline be called saved.
    static QCoro::Task<void> queuedWritesOnDisk(ProviderContainer& scope);

    // The project's word count as the server counts it; needs no provider scope.
    static QCoro::Task<ProjectWordCount> getProjectWordCount(std::shared_ptr<tessarine_client::Client> client,
                                                             std::optional<tessarine_client::UuidValue> projectId);
};

// A new lower-case version-4 UUID text: the id of a record created offline until the replay.
std::string newTemporaryId();

}  // namespace tessarine_studio
