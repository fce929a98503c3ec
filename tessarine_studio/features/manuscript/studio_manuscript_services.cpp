#include "features/manuscript/studio_manuscript_services.h"
#include "features/structure/manuscript_operations.h"
#include "features/manuscript/world_node_mention_wiring.h"

#include "core/preferences/editor_display_options.h"
#include "features/structure/project_actions.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/operation_queue.h"
#include "core/preferences/display_preferences.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/providers/save_report_provider.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/container_lifetime.h"

#include "protocol/definitions/author_profile.h"

#include <map>

namespace tessarine_studio {

namespace {

bool hasQueuedSave(ProviderContainer& container, const SceneId& id) {
    for (const auto& entry : container.read(writeQueueProvider).pending)
        if (SceneSave::sceneOf(*entry) == id) return true;
    return false;
}

// The top bar shows the save's time and, fetched again, the project's word count and goal.
void reportSaved(ProviderContainer& container, const QDateTime& at) {
    container.read(saveReportProvider.notifier()).saved(at);
    const auto* author = currentAuthor();
    if (!author || !author->currentProjectId) return;
    container.invalidate(projectWordCountProvider);
    container.invalidate(authorDailyWordGoalProvider);
}

// Per scene, how often its text went to the queue: a save begun before the latest of those has
// been given up by the editor, which queued its text itself.
using QueuedCounts = std::map<SceneId, quint64>;

}  // namespace

ManuscriptServices studioManuscriptServices(ProviderContainer& container) {
    ProviderContainer* c = &container;
    auto counts = std::make_shared<QueuedCounts>();
    ManuscriptServices s;
    s.loadSceneContent = [c](SceneId id, bool fresh) -> QCoro::Task<std::optional<QString>> {
        ProviderContainer* container = c;
        if (fresh) container->invalidate(sceneContentProvider(id));
        auto task = container->read(sceneContentProvider(id).future());
        const std::optional<std::string> content = co_await std::move(task);
        if (!content) co_return std::nullopt;
        co_return QString::fromStdString(*content);
    };
    s.saveSceneContent = [c, counts](SceneId id, QString json, int words, int diff,
                                     int chars) -> QCoro::Task<std::optional<QDateTime>> {
        ProviderContainer* container = c;
        // The editor may stop waiting and the studio close before the server answers.
        const auto alive = containerLifetime(*container);
        const auto queued = counts;
        const std::string content = json.toStdString();
        // While the queue holds a save of the scene, later saves join it there: the replay sends
        // the scene's last text, never an older one over a newer.
        if (hasQueuedSave(*container, id)) {
            ProjectActions::queueSceneContent(*container, id, content, words, diff, chars);
            ++(*queued)[id];
            co_await ProjectActions::queuedWritesOnDisk(*container);
            if (alive.expired()) co_return std::nullopt;
            reportSaved(*container, QDateTime::currentDateTime());
            co_return std::nullopt;
        }
        const quint64 mark = (*queued)[id];
        auto gaveUp = [queued, id, mark] { return (*queued)[id] != mark; };
        auto task = ProjectActions::saveSceneContent(*container, id, content, words, diff, chars, gaveUp);
        const auto saved = co_await std::move(task);
        if (alive.expired()) co_return std::nullopt;
        // A save that went to the queue counts as saved only once its entry is on disk.
        if (hasQueuedSave(*container, id)) co_await ProjectActions::queuedWritesOnDisk(*container);
        if (alive.expired() || gaveUp()) co_return std::nullopt;
        const std::optional<QDateTime> at = saved ? std::optional<QDateTime>(saved->toQDateTime()) : std::nullopt;
        reportSaved(*container, at.value_or(QDateTime::currentDateTime()));
        co_return at;
    };
    s.trackingAuthor = [] {
        // An empty pen name is the author's choice and is kept.
        const auto* author = currentAuthor();
        return author && author->penName ? QString::fromStdString(*author->penName) : QStringLiteral("Author");
    };
    s.queueSceneContent = [c, counts](SceneId id, QString json, int words, int diff, int chars) {
        ProjectActions::queueSceneContent(*c, id, json.toStdString(), words, diff, chars);
        ++(*counts)[id];
    };
    s.hasQueuedSave = [c](SceneId id) { return hasQueuedSave(*c, id); };
    s.hasQueuedWrites = [c] { return c->read(writeQueueProvider).count() > 0; };
    s.queuedWritesOnDisk = [c] { return ProjectActions::queuedWritesOnDisk(*c); };
    // The journal goes through the cache's writer, so its bytes never wait on this thread and a
    // clearing lands after the write it clears.
    s.writeJournal = [c](SceneId id, std::function<std::string()> make) {
        if (const auto store = c->read(cacheStoreProvider)) store->putSyncedLater(CK::sceneJournal(id), std::move(make));
    };
    s.clearJournal = [c](SceneId id) {
        if (const auto store = c->read(cacheStoreProvider)) store->remove(CK::sceneJournal(id));
    };
    s.readJournal = [c](SceneId id) -> std::optional<QString> {
        const auto store = c->read(cacheStoreProvider);
        const auto text = store ? store->get(CK::sceneJournal(id)) : std::nullopt;
        if (!text) return std::nullopt;
        return QString::fromStdString(*text);
    };
    s.reportUnsaved = [c, owner = std::make_shared<int>()](bool unsaved) {
        c->read(saveReportProvider.notifier()).setUnsaved(owner.get(), unsaved);
    };
    s.autosaveDelaySeconds = [c] { return c->read(autoSaveDelayProvider); };
    s.afterSave = [c](SceneId id) {
        c->invalidate(sceneContentProvider(id));
        c->invalidate(sceneLastUpdatedProvider(id));
    };
    s.spellUnderlinesEnabled = [c] { return c->read(spellUnderlinesProvider); };
    return s;
}

}  // namespace tessarine_studio

#include "features/manuscript/document_editor.h"

#include "core/providers/navigation_provider.h"
#include "core/providers/open_editors.h"

#include <QPointer>

namespace tessarine_studio {

namespace {

// Keeps a provider subscription for as long as the widget it serves.
class SubscriptionHolder : public QObject {
public:
    SubscriptionHolder(QObject* parent, ProviderSubscription subscription)
        : QObject(parent), subscription_(std::move(subscription)) {}

private:
    ProviderSubscription subscription_;
};

QCoro::Task<void> flushEditor(QPointer<DocumentEditor> editor) {
    if (editor) co_await editor->flushDirtyScenes();
}

}  // namespace

std::unique_ptr<DocumentEditor> makeDocumentEditor(ProviderContainer& container, DocumentEditorConfig config,
                                                   DocumentEditorHooks hooks, QWidget* parent) {
    ProviderContainer* c = &container;
    const std::optional<SceneId> target = config.sceneId;
    if (!hooks.toggleDistractionFree)
        hooks.toggleDistractionFree = [c] { return c->read(distractionFreeModeProvider.notifier()).toggle(); };
    auto openNode = hooks.openWorldNode;
    auto editor = std::make_unique<DocumentEditor>(std::move(config), studioManuscriptServices(container),
                                                   std::move(hooks), parent);
    setSpellPreferenceSource(editor.get(), [c] { return c->read(preferenceStoreProvider); });
    QPointer<DocumentEditor> self(editor.get());
    auto subscription = container.listen(spellUnderlinesProvider, [self](const bool*, const bool& enabled) {
        if (self) self->setSpellUnderlinesEnabled(enabled);
    });
    new SubscriptionHolder(editor.get(), std::move(subscription));
    auto mode = container.listen(
        distractionFreeModeProvider,
        [self](const bool*, const bool& on) {
            if (self) self->setDistractionFree(on);
        },
        true);
    new SubscriptionHolder(editor.get(), std::move(mode));
    // The status bar tells a save that waits in the offline queue from one the server has.
    auto queue = container.listen(writeQueueProvider, [self](const auto*, const auto&) {
        if (self) self->state().offlineQueueChanged();
    });
    new SubscriptionHolder(editor.get(), std::move(queue));
    if (target) {
        // The server's time of the scene's last update, also when another client saved it.
        auto stamps = container.listen(
            sceneLastUpdatedProvider(OptionalId(*target)),
            [self, id = *target](const auto*, const auto& value) {
                if (!self || value.isLoading() || value.hasError()) return;
                if (const auto* stamp = value.valueOrNull()) self->state().showServerStamp(id, *stamp);
            },
            true);
        new SubscriptionHolder(editor.get(), std::move(stamps));
    }
    // Whoever ends the run saves this editor first.
    std::weak_ptr<OpenEditors> editors = container.read(openEditorsProvider);
    const int key =
        editors.lock()->add({[self] { return self && self->hasUnsavedChanges(); }, [self] { return flushEditor(self); },
                             [self] {
                                 if (self) self->state().queueUnsaved();
                             }});
    QObject::connect(editor.get(), &QObject::destroyed, [editors, key] {
        if (const auto registry = editors.lock()) registry->remove(key);
    });
    attachWorldNodeMentions(*editor, container, openNode);
    return editor;
}

}  // namespace tessarine_studio
