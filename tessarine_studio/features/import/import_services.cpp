/*
 * Binds the import runs to the studio by filling a struct of functions, each of which forwards to
 * a provider, an action or the server through one captured scope pointer. Calls that need more
 * than forwarding go through the free coroutines at the top, whose parameters are held by value
 * across their awaits. CountedSaves is laid over a filled struct before a run: it replaces the
 * scene save with a counting one and later reports once the run has ended.
 */
#include "features/import/import_services.h"

#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/save_report_provider.h"
#include "core/registry/registries.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "features/structure/front_matter.h"
#include "features/structure/project_actions.h"

#include "protocol/client.h"

namespace tessarine_studio {

using namespace tessarine_client;

namespace {

// Plain coroutines, so no frame refers to a lambda's captures.
QCoro::Task<Chapter> createChapterOnServer(ProviderContainer* scope, NewChapterRequest request) {
    // Client and request both stay in this coroutine's frame until the server has answered.
    const auto client = scope->read(clientProvider);
    Chapter chapter = co_await client->projects.createChapter(request);
    co_return chapter;
}

// The function, the counter and the text are taken by value, so they last through the await even
// if the CountedSaves or the services that supplied them are gone.
QCoro::Task<void> countedSave(
    std::function<QCoro::Task<void>(UuidValue, std::string, std::int64_t, std::int64_t, std::int64_t)> save,
    std::shared_ptr<int> saved, UuidValue sceneId, std::string content, std::int64_t words, std::int64_t diff,
    std::int64_t chars) {
    auto saving = save(sceneId, std::move(content), words, diff, chars);
    co_await saving;
    // Reached only when the save did not throw, so of three saves with one failure two are
    // counted.
    ++*saved;
}

QCoro::Task<void> saveScene(ProviderContainer* scope, UuidValue sceneId, std::string content, std::int64_t words,
                            std::int64_t diff, std::int64_t chars) {
    // The reload must come after this await, or it could read the scene while it is still empty.
    // The reload itself is launched and not awaited, so the import does not wait for it; a failed
    // save skips it.
    co_await ProjectActions::saveSceneContent(*scope, sceneId, std::move(content), words, diff, chars);
    // The scene exists since its creation: whatever read it meanwhile (a tab opened at once, the
    // offline caching) holds it empty. Its copy is read again and its open tabs reload.
    launch(QStringLiteral("Import"),
           scope->read(liveReloadProvider.notifier()).reloadSiblingScene(sceneId, QString()));
}

// Through the feature that makes boards; without one the run reports the board as not made.
QCoro::Task<void> makeRegisteredTextBoard(ProviderContainer* scope, TextBoard board) {
    const auto* make = registries(*scope).command(commands::makeTextBoard);
    // Thrown inside the coroutine, so the caller meets it on awaiting the task, like a failure of
    // the maker itself.
    if (!make) throw std::runtime_error("no feature makes boards");
    auto making = (*make)(*scope, std::move(board));
    co_await making;
}

}  // namespace

ImportServices importServicesFor(ProviderContainer& scope) {
    ImportServices s;
    ProviderContainer* c = &scope;
    s.currentProject = [c]() -> std::optional<Project> {
        const auto value = c->read(initialLoadProvider);
        const auto* project = value.valueOrNull();
        // Two different absences end the same way: no loaded value at all, and a loaded value that
        // holds no project.
        if (!project || !*project) return std::nullopt;
        return **project;
    };
    s.isOnline = [c] { return tessarine_studio::isOnline(*c); };
    s.createBook = [c](NewBookRequest request, UuidValue projectId) {
        return ProjectActions::createBook(*c, std::move(request), projectId);
    };
    s.createDraft = [c](NewDraftRequest request) { return ProjectActions::createDraft(*c, std::move(request)); };
    s.createChapter = [c](NewChapterRequest request) { return createChapterOnServer(c, std::move(request)); };
    s.createScene = [c](NewSceneRequest request) { return ProjectActions::createScene(*c, std::move(request)); };
    s.saveSceneContent = [c](UuidValue sceneId, std::string content, std::int64_t words, std::int64_t diff,
                             std::int64_t chars) {
        return saveScene(c, sceneId, std::move(content), words, diff, chars);
    };
    s.createFrontMatterPage = [c](FrontMatterPage page, QString bookTitle) {
        return FrontMatterActions::createPage(*c, std::move(page), std::move(bookTitle));
    };
    s.createTextBoard = [c](TextBoard board) { return makeRegisteredTextBoard(c, std::move(board)); };
    s.fireEvent = [c](AppEventPtr event) { AppEvent::fire(*c, event); };
    // As after an editor's save: the save's time and the server's count of the project's words.
    s.contentSaved = [c] {
        c->read(saveReportProvider.notifier()).saved(QDateTime::currentDateTime());
        c->invalidate(projectWordCountProvider);
        c->invalidate(authorDailyWordGoalProvider);
    };
    s.watchProject = [c](std::function<void()> changed) -> std::shared_ptr<void> {
        // The handle is typeless for the caller, yet the shared pointer still destroys it as a
        // ProviderSubscription when the last copy goes.
        return std::make_shared<ProviderSubscription>(
            c->listen(initialLoadProvider, [changed](const auto*, const auto&) { changed(); }));
    };
    return s;
}

CountedSaves::CountedSaves(ImportServices& services) : report_(services.contentSaved) {
    if (!services.saveSceneContent) return;
    // The capture copies the present save function before the assignment replaces it; otherwise
    // the wrapper would call itself.
    services.saveSceneContent = [save = services.saveSceneContent, saved = saved_](
                                    UuidValue sceneId, std::string content, std::int64_t words, std::int64_t diff,
                                    std::int64_t chars) {
        return countedSave(save, saved, sceneId, std::move(content), words, diff, chars);
    };
}

void CountedSaves::reportSaves() const {
    // Silent when no save succeeded, or when the services came without a contentSaved function.
    if (*saved_ > 0 && report_) report_();
}

// The value is a factory rather than finished services, because the services must be bound to the
// scope of whoever asks.
const Provider<ImportServicesFactory> importServicesProvider{
    "importServicesProvider",
    [](Ref) { return ImportServicesFactory([](ProviderContainer& scope) { return importServicesFor(scope); }); }};

}  // namespace tessarine_studio
