/*
 * Keeps tree state as compact JSON arrays in string preferences, one key per project, with the
 * scope added for expansion sets. Both classes read through one helper that turns a missing store,
 * a missing value and unparsable text into the same empty answer. Loaded section shares are only
 * known to be numbers; flexFromShares then checks their count and turns them into usable weights.
 */
#include "features/workspace/tree/tree_expansion_service.h"

#include "core/preferences/preference_store.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

namespace {

std::optional<QJsonArray> readArray(PreferenceStore* store, const QString& key) {
    if (!store) return std::nullopt;
    const auto text = store->getString(key);
    if (!text) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    return doc.array();
}

}  // namespace

QString TreeExpansionService::keyFor(const QString& scope, const QString& projectId) {
    return QStringLiteral("tree_expansion_") + scope + QLatin1Char('_') + projectId;
}

QSet<QString> TreeExpansionService::load(const QString& scope, const QString& projectId) const {
    const auto array = readArray(store_, keyFor(scope, projectId));
    if (!array) return {};
    QSet<QString> out;
    for (const QJsonValue& v : *array) {
        // One element of the wrong type discards the whole set, not just that element.
        if (!v.isString()) return {};
        out.insert(v.toString());
    }
    return out;
}

void TreeExpansionService::save(const QString& scope, const QString& projectId, const QSet<QString>& keys) {
    if (!store_) return;
    QStringList sorted(keys.begin(), keys.end());
    // QSet iterates in no fixed order, so the sort is what makes the stored text repeatable.
    sorted.sort();
    store_->setString(
        keyFor(scope, projectId),
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact)));
}

QString WorkspaceSectionSizes::keyFor(const QString& projectId) {
    return QStringLiteral("workspace_section_sizes_") + projectId;
}

std::optional<std::vector<double>> WorkspaceSectionSizes::load(const QString& projectId) const {
    const auto array = readArray(store_, keyFor(projectId));
    if (!array) return std::nullopt;
    std::vector<double> out;
    for (const QJsonValue& v : *array) {
        if (!v.isDouble()) return std::nullopt;
        out.push_back(v.toDouble());
    }
    return out;
}

void WorkspaceSectionSizes::save(const QString& projectId, const std::vector<double>& shares) {
    if (!store_) return;
    QJsonArray array;
    // The shares are written unchecked; sharesSavable is a separate call. Qt writes a non-finite
    // number as JSON null, which load then rejects along with the whole list.
    for (double d : shares) array.append(d);
    store_->setString(keyFor(projectId), QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

std::optional<std::array<int, 3>> WorkspaceSectionSizes::flexFromShares(const std::vector<double>& shares) {
    if (shares.size() != 3) return std::nullopt;
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const double v = shares[i] * 1000.0;
        // A share of 0.3333 becomes 333, and 0.0002 rounds to 0 and is raised to 1. Clamping comes
        // before the cast so that the value fits an int; a non-finite share gets 100.
        out[i] = std::isfinite(v) ? int(std::clamp(std::round(v), 1.0, 100000.0)) : 100;
    }
    return out;
}

bool WorkspaceSectionSizes::sharesSavable(const std::vector<double>& shares) {
    if (shares.size() != 3) return false;
    return std::all_of(shares.begin(), shares.end(), [](double d) { return std::isfinite(d) && d > 0 && d <= 1; });
}

}  // namespace tessarine_studio
