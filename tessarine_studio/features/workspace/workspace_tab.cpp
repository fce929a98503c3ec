/*
 * Turns a tab into its id text, icon and stored JSON, and reads ids and JSON back against the
 * registered kinds. Writing needs no registry, while both readers look the kind up first and build
 * their result from its registered stored name rather than from the text they were given. Both
 * readers also lower-case the target id, so ids that differ only in the case of that part give
 * equal tabs.
 */
#include "features/workspace/workspace_tab.h"

#include "core/registry/registries.h"

#include <QJsonValue>

namespace tessarine_studio {

namespace {

QString typeIconOf(const KindSpec& kind, QStringView type) { return kind.typeIcon ? kind.typeIcon(type) : QString(); }

// Where a stored tab keeps its type: "<kind>Type", as layouts have always stored it.
QString typeKey(const QString& kind) { return kind + QStringLiteral("Type"); }

}  // namespace

// Takes every part as given: the kind is not looked up and the target id is not lower-cased here.
WorkspaceTab::WorkspaceTab(QString kind, QString targetId, QString title, std::optional<QString> type)
    : kind_(std::move(kind)),
      targetId_(std::move(targetId)),
      title_(std::move(title)),
      type_(std::move(type)) {}

QString WorkspaceTab::id() const { return kind_ + u':' + targetId_; }

QString WorkspaceTab::icon(const Registries& kinds) const {
    const KindSpec* kind = kinds.kind(kind_);
    if (!kind) return {};
    if (type_) {
        const QString typeIcon = typeIconOf(*kind, *type_);
        if (!typeIcon.isEmpty()) return typeIcon;
    }
    return kind->icon;
}

WorkspaceTab WorkspaceTab::copyWith(std::optional<QString> title) const {
    WorkspaceTab copy = *this;
    if (title) copy.title_ = std::move(*title);
    return copy;
}

QJsonObject WorkspaceTab::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("kind"), kind_);
    json.insert(QStringLiteral("targetId"), targetId_);
    json.insert(QStringLiteral("title"), title_);
    if (type_) json.insert(typeKey(kind_), *type_);
    return json;
}

std::optional<WorkspaceTab> WorkspaceTab::fromJson(const QJsonObject& json, const Registries& kinds) {
    const QJsonValue kindValue = json.value(QStringLiteral("kind"));
    const QJsonValue targetValue = json.value(QStringLiteral("targetId"));
    const QJsonValue titleValue = json.value(QStringLiteral("title"));
    if (!kindValue.isString() || !targetValue.isString() || !titleValue.isString()) return std::nullopt;
    const KindSpec* kind = kinds.kind(kindValue.toString());
    if (!kind) return std::nullopt;
    std::optional<QString> type;
    // The member name depends on the kind, so the kind must be found first: a stored name of
    // "scene" looks for "sceneType". A missing or null member means a tab without a type.
    const QJsonValue typeValue = json.value(typeKey(kind->storedName));
    if (!typeValue.isUndefined() && !typeValue.isNull()) {
        // A type counts as known only when the kind gives a non-empty icon for it, so a kind
        // without a typeIcon function refuses every stored type.
        if (!typeValue.isString() || typeIconOf(*kind, typeValue.toString()).isEmpty()) return std::nullopt;
        type = typeValue.toString();
    }
    return WorkspaceTab(kind->storedName, targetValue.toString().toLower(), titleValue.toString(),
                        std::move(type));
}

std::optional<ParsedTabId> WorkspaceTab::parseId(const QString& id, const Registries& kinds) {
    const qsizetype colon = id.indexOf(u':');
    if (colon < 0) return std::nullopt;
    const KindSpec* kind = kinds.kind(QStringView(id).left(colon));
    if (!kind) return std::nullopt;
    // "scene:AB:C" gives the target "ab:c", and "scene:" gives an empty target, which is accepted.
    return ParsedTabId{kind->storedName, id.mid(colon + 1).toLower()};
}

}  // namespace tessarine_studio
