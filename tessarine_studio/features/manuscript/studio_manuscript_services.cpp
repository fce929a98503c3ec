#include "features/manuscript/studio_manuscript_services.h"
#include "features/manuscript/world_node_mention_wiring.h"

#include "features/manuscript/spell_underlines_provider.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/operation_queue.h"
#include "core/preferences/display_preferences.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <QPointer>

namespace tessarine_studio {

namespace {

// Online unless the connection is known to be down.
bool online(ProviderContainer& container) {
    const auto value = container.read(connectivityProvider);
    const bool* known = value.valueOrNull();
    return !known || *known;
}

std::int64_t nowMicros() { return QDateTime::currentMSecsSinceEpoch() * 1000; }

void queueSave(ProviderContainer& container, const SceneId& id, const QString& json, int words, int diff, int chars) {
    const std::string content = json.toStdString();
    // The cached copy follows, so the scene reopens with this text while offline.
    if (const auto store = container.read(cacheStoreProvider)) store->put(CK::sceneContent(id), content);
    OperationEntry entry;
    entry.id = std::to_string(nowMicros()) + "_" + id.toString();
    entry.type = OpType::saveSceneContent;
    entry.payload = Json{{"sceneId", id.toString()},
                         {"content", content},
                         {"wordCount", words},
                         {"wordCountDiff", diff},
                         {"characterCount", chars}};
    entry.createdAt = QDateTime::currentMSecsSinceEpoch();
    container.read(writeQueueProvider.notifier()).enqueue(std::move(entry));
}

}  // namespace

ManuscriptServices studioManuscriptServices(ProviderContainer& container) {
    ProviderContainer* c = &container;
    ManuscriptServices s;
    s.loadSceneContent = [c](SceneId id, bool fresh) -> QCoro::Task<std::optional<QString>> {
        ProviderContainer* container = c;
        if (fresh) container->invalidate(sceneContentProvider(id));
        auto task = container->read(sceneContentProvider(id).future());
        const std::optional<std::string> content = co_await std::move(task);
        if (!content) co_return std::nullopt;
        co_return QString::fromStdString(*content);
    };
    s.saveSceneContent = [c](SceneId id, QString json, int words, int diff,
                             int chars) -> QCoro::Task<std::optional<QDateTime>> {
        ProviderContainer* container = c;
        // The server announces this save to every client, this one too; its echo must not reload
        // the text the author is still typing into.
        container->read(liveReloadProvider.notifier()).markSelfSaved(id);
        if (!online(*container)) {
            queueSave(*container, id, json, words, diff, chars);
            co_return std::nullopt;
        }
        const auto client = container->read(clientProvider);
        const std::string content = json.toStdString();
        auto task = client->projects.saveSceneContent(id, content, words, diff, chars);
        const auto saved = co_await std::move(task);
        if (!saved) co_return std::nullopt;
        co_return saved->toQDateTime();
    };
    s.trackingAuthor = [] {
        // An empty pen name is the author's choice and is kept.
        const auto* author = currentAuthor();
        return author && author->penName ? QString::fromStdString(*author->penName) : QStringLiteral("Author");
    };
    s.queueSceneContent = [c](SceneId id, QString json, int words, int diff, int chars) {
        queueSave(*c, id, json, words, diff, chars);
    };
    s.hasQueuedSave = [c](SceneId id) {
        const std::string text = id.toString();
        for (const auto& entry : c->read(writeQueueProvider).pending) {
            if (entry->type != OpType::saveSceneContent) continue;
            const auto it = entry->payload.find("sceneId");
            if (it != entry->payload.end() && it->is_string() && it->get<std::string>() == text) return true;
        }
        return false;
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

}  // namespace

std::unique_ptr<DocumentEditor> makeDocumentEditor(ProviderContainer& container, DocumentEditorConfig config,
                                                   DocumentEditorHooks hooks, QWidget* parent) {
    ProviderContainer* c = &container;
    setSpellPreferenceSource([c] { return c->read(preferenceStoreProvider); });
    auto openNode = hooks.openWorldNode;
    auto editor = std::make_unique<DocumentEditor>(std::move(config), studioManuscriptServices(container),
                                                   std::move(hooks), parent);
    QPointer<DocumentEditor> target(editor.get());
    auto subscription = container.listen(spellUnderlinesProvider, [target](const bool*, const bool& enabled) {
        if (target) target->setSpellUnderlinesEnabled(enabled);
    });
    new SubscriptionHolder(editor.get(), std::move(subscription));
    attachWorldNodeMentions(*editor, container, openNode);
    return editor;
}

}  // namespace tessarine_studio
