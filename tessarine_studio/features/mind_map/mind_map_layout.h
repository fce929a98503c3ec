#pragma once

// The tree a mind map's links make, the size of a node's box, the radial auto-layout and the
// push that moves overlapping boxes apart. Pure functions over the content: cycles, shared
// children and links to missing nodes are all tolerated.

#include "features/mind_map/mind_map_model.h"

#include <QHash>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace tessarine_studio {

// A set of ids that iterates in the order they were added.
class MindMapIdSet {
public:
    bool insert(const QString& id) {
        if (members_.contains(id)) return false;
        members_.insert(id, int(order_.size()));
        order_.push_back(id);
        return true;
    }
    bool contains(const QString& id) const { return members_.contains(id); }
    const std::vector<QString>& ids() const { return order_; }
    std::size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }

private:
    QHash<QString, int> members_;
    std::vector<QString> order_;
};

// A map from id that iterates in insertion order; setting a present id keeps its place.
template <typename V>
class MindMapIdMap {
public:
    void set(const QString& id, V value) {
        const auto it = index_.constFind(id);
        if (it != index_.constEnd()) {
            entries_[*it].second = std::move(value);
            return;
        }
        index_.insert(id, int(entries_.size()));
        entries_.emplace_back(id, std::move(value));
    }
    const V* find(const QString& id) const {
        const auto it = index_.constFind(id);
        return it == index_.constEnd() ? nullptr : &entries_[*it].second;
    }
    V* find(const QString& id) {
        const auto it = index_.constFind(id);
        return it == index_.constEnd() ? nullptr : &entries_[*it].second;
    }
    bool contains(const QString& id) const { return index_.contains(id); }
    const std::vector<std::pair<QString, V>>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

private:
    QHash<QString, int> index_;
    std::vector<std::pair<QString, V>> entries_;
};

using MindMapPositions = MindMapIdMap<QPointF>;

inline constexpr double kMindMapRingSpacing = 220.0;
inline constexpr QSizeF kMindMapSeparationBox{184.0, 74.0};
inline constexpr int kMindMapSeparationPasses = 24;

MindMapIdMap<std::vector<QString>> mindMapChildIds(const MindMapContent& content);
// Depth first, pre-order; the start id only when a cycle leads back to it.
MindMapIdSet mindMapDescendants(const MindMapContent& content, const QString& id);
MindMapIdSet mindMapSubtree(const MindMapContent& content, const QString& id);
MindMapIdSet mindMapHiddenNodeIds(const MindMapContent& content);
std::optional<QString> mindMapRootId(const MindMapContent& content);

// Width and height of one laid-out line of text in the node style.
using MindMapTextMeasure = std::function<QSizeF(const QString&)>;
// Bold 16-pixel text on one line; needs a running GUI application.
QSizeF measureMindMapText(const QString& text);
QSizeF measureMindMapNode(const QString& text, const MindMapTextMeasure& measure = measureMindMapText);

// New positions for every node reachable from the root (and for the targets of links from
// them); the others in a row below the map.
MindMapPositions mindMapAutoLayout(const MindMapContent& content);
// New positions for every id of `positions` not in `anchored`, pushed off their neighbours.
MindMapPositions mindMapSeparateOverlaps(const MindMapIdSet& anchored, const MindMapPositions& positions);

}  // namespace tessarine_studio
