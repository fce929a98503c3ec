#pragma once

// What the import runs take from the rest of the studio: the current project, the connection,
// the write facades, the chapter call (server only), events and the snack bar. The studio binds
// the real ones to a provider scope; tests give recording stand-ins.

#include "core/events/app_event.h"
#include "core/registry/board_commands.h"
#include "core/state/provider.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessarine_studio {

class ProviderContainer;

struct ImportServices {
    // The current project with its books and drafts, or none (no project, or not loaded yet).
    std::function<std::optional<tessarine_client::Project>()> currentProject;
    // false only when the studio knows it is offline.
    std::function<bool()> isOnline;
    std::function<QCoro::Task<tessarine_client::Book>(tessarine_client::NewBookRequest, tessarine_client::UuidValue)>
        createBook;
    std::function<QCoro::Task<tessarine_client::Draft>(tessarine_client::NewDraftRequest)> createDraft;
    // Straight to the server: chapters are never queued.
    std::function<QCoro::Task<tessarine_client::Chapter>(tessarine_client::NewChapterRequest)> createChapter;
    std::function<QCoro::Task<std::optional<tessarine_client::Scene>>(tessarine_client::NewSceneRequest)> createScene;
    std::function<QCoro::Task<void>(tessarine_client::UuidValue, std::string, std::int64_t, std::int64_t, std::int64_t)>
        saveSceneContent;
    std::function<QCoro::Task<tessarine_client::FrontMatterPage>(tessarine_client::FrontMatterPage, QString)>
        createFrontMatterPage;
    // Throws when it could not be made, or when no feature makes boards.
    std::function<QCoro::Task<void>(TextBoard)> createTextBoard;
    std::function<void(AppEventPtr)> fireEvent;
    // Once at the end of a run that saved scene text, whatever its end: the top bar then shows
    // the project's words as the server now counts them. May be empty.
    std::function<void()> contentSaved;
    // Calls back whenever the current project changes, while the handle lives; may be empty.
    std::function<std::shared_ptr<void>(std::function<void()>)> watchProject;
};

// Builds the services for a scope; the scope must outlive them.
using ImportServicesFactory = std::function<ImportServices(ProviderContainer&)>;
// By default the real facades: ProjectActions, FrontMatterActions, the boards' registered maker
// and the projects endpoint for chapters.
extern const Provider<ImportServicesFactory> importServicesProvider;

ImportServices importServicesFor(ProviderContainer& scope);

// The services with their scene saves counted: `contentSaved` is called at most once, by
// `reportSaves`, and only when a save went through.
class CountedSaves {
public:
    explicit CountedSaves(ImportServices& services);
    void reportSaves() const;

private:
    std::shared_ptr<int> saved_ = std::make_shared<int>(0);
    std::function<void()> report_;
};

// Files larger than this are refused before they are read.
inline constexpr qint64 kMaxImportFileBytes = qint64(512) * 1024 * 1024;

inline constexpr std::chrono::milliseconds kShortMessage{4000};
inline constexpr std::chrono::milliseconds kLongMessage{8000};

}  // namespace tessarine_studio
