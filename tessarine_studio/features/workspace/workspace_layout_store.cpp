/*
 * Turns a workspace snapshot into one JSON text per project and back, through a preference store
 * it only borrows. Saving encodes and writes under the project's key; loading reads that key,
 * decodes against the registered kinds and yields a snapshot only when the whole text is good. A
 * text that fails to decode is copied to a second key before load returns none. With a null store,
 * save, clear and markDamaged do nothing and load returns none.
 */
#include "features/workspace/workspace_layout_store.h"

#include "core/preferences/preference_store.h"
#include "core/registry/registries.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tessarine_studio {

// kinds_ is never null after this: a missing registry becomes a default-built one, so kinds() and
// load can dereference it unchecked.
WorkspaceLayoutStore::WorkspaceLayoutStore(PreferenceStore* store, std::shared_ptr<const Registries> kinds)
    : store_(store), kinds_(kinds ? std::move(kinds) : std::make_shared<const Registries>()) {}

QString WorkspaceLayoutStore::keyFor(const QString& projectId) {
    return QStringLiteral("workspace_layout_") + projectId;
}

// One slot per project: p1 gives workspace_layout_p1.damaged, and a later damaged value replaces
// the earlier copy.
QString WorkspaceLayoutStore::damagedKeyFor(const QString& projectId) {
    return keyFor(projectId) + QStringLiteral(".damaged");
}

QString WorkspaceLayoutStore::encode(const WorkspaceLayoutSnapshot& snapshot) {
    // Members in this order: "layout", then "tabs" (QJsonObject would sort them).
    QJsonArray tabs;
    for (const WorkspaceTab& tab : snapshot.tabs) tabs.append(tab.toJson());
    // QJsonDocument takes only an array or object at its top, so the string travels in a
    // one-element array to get its quotes and escapes.
    const QByteArray layout = QJsonDocument(QJsonArray{snapshot.layout}).toJson(QJsonDocument::Compact);
    const QByteArray tabsText = QJsonDocument(tabs).toJson(QJsonDocument::Compact);
    // layout is ["…"]: strip the brackets to keep the encoded string.
    return QStringLiteral("{\"layout\":") + QString::fromUtf8(layout.mid(1, layout.size() - 2)) +
           QStringLiteral(",\"tabs\":") + QString::fromUtf8(tabsText) + u'}';
}

std::optional<WorkspaceLayoutSnapshot> WorkspaceLayoutStore::decode(const QString& text, const Registries& kinds) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue layout = object.value(QStringLiteral("layout"));
    const QJsonValue tabs = object.value(QStringLiteral("tabs"));
    // A missing member comes back undefined and fails here; an empty tabs array passes and gives a
    // snapshot without tabs.
    if (!layout.isString() || !tabs.isArray()) return std::nullopt;
    WorkspaceLayoutSnapshot snapshot;
    snapshot.layout = layout.toString();
    for (const QJsonValue& value : tabs.toArray()) {
        if (!value.isObject()) return std::nullopt;
        auto tab = WorkspaceTab::fromJson(value.toObject(), kinds);
        if (!tab) return std::nullopt;
        snapshot.tabs.push_back(std::move(*tab));
    }
    return snapshot;
}

void WorkspaceLayoutStore::save(const QString& projectId, const WorkspaceLayoutSnapshot& snapshot) {
    if (store_) store_->setString(keyFor(projectId), encode(snapshot));
}

// Removes the layout only; a damaged copy stays.
void WorkspaceLayoutStore::clear(const QString& projectId) {
    if (store_) store_->remove(keyFor(projectId));
}

std::optional<WorkspaceLayoutSnapshot> WorkspaceLayoutStore::load(const QString& projectId) {
    if (!store_) return std::nullopt;
    const auto text = store_->getString(keyFor(projectId));
    if (!text) {
        // A value of another kind is unreadable too, not absent.
        if (store_->contains(keyFor(projectId))) markDamaged(projectId);
        return std::nullopt;
    }
    auto snapshot = decode(*text, *kinds_);
    // The bad value also stays under its own key, so each load before the next save or clear
    // copies it and warns again.
    if (!snapshot) markDamaged(projectId);
    return snapshot;
}

void WorkspaceLayoutStore::markDamaged(const QString& projectId) {
    if (!store_) return;
    const auto text = store_->getString(keyFor(projectId));
    store_->setString(damagedKeyFor(projectId), text.value_or(QString()));
    qWarning().noquote() << "Workspace: the stored layout of project" << projectId << "cannot be read; it is kept as"
                         << damagedKeyFor(projectId) << "and the workspace opens empty";
}

}  // namespace tessarine_studio
