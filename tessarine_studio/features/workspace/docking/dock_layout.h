#pragma once

// The docking area's arrangement as a tree of rows, columns, tab groups and items, apart from
// any widget, so the workspace controller and its tests run headless. Every operation keeps the
// shape: a row never holds a row nor a column a column, rows and columns hold at least two
// children, a tab group holds only items and at least one, at most one area is maximised.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {

enum class DockAreaType { row, column, group, item };
enum class DockEdge { left, right, top, bottom };

struct DockNode {
    DockAreaType type = DockAreaType::item;
    QString id;                    // items only: the tab id
    std::optional<double> weight;  // share of the parent row or column
    bool maximized = false;        // items and groups
    int selected = 0;              // groups: the index of the shown item
    DockNode* parent = nullptr;
    std::vector<std::unique_ptr<DockNode>> children;

    bool isContainer() const { return type == DockAreaType::row || type == DockAreaType::column; }
    int indexInParent() const;
};

class DockLayout {
public:
    DockLayout();
    ~DockLayout();
    DockLayout(DockLayout&&) noexcept;
    DockLayout& operator=(DockLayout&&) noexcept;

    DockNode* root() const { return root_.get(); }
    bool isEmpty() const { return !root_; }
    void clear();
    // Takes a tree that has passed shapeError() (the reader's output).
    void setRoot(std::unique_ptr<DockNode> root);

    // Every item in depth-first pre-order: left to right, top to bottom on screen.
    std::vector<DockNode*> items() const;
    DockNode* findItem(const QString& id) const;
    // The group an item sits in, or null for a lone item.
    static DockNode* groupOf(const DockNode* item);

    static std::unique_ptr<DockNode> makeItem(const QString& id);

    // The item becomes the root of an empty layout.
    DockNode* addRootItem(const QString& id);
    // Appends (index < 0) or inserts the item into a tab group.
    DockNode* addToGroup(DockNode* group, const QString& id, int index = -1);
    // A lone item and the new one become a tab group in the lone item's place, the lone one
    // first; the group takes over its weight.
    DockNode* addOntoLone(DockNode* lone, const QString& id);
    // Removes the item and mends the shape around it. False when the id is not there.
    bool removeItem(const QString& id);

    // Drag and drop: moves an existing item into a group (at index, or the end), onto a lone
    // item (forming a group) or beside an area (a new group on that edge). False, and nothing
    // changes, when the move makes no sense (unknown ids, onto itself).
    bool moveToGroup(const QString& id, DockNode* group, int index = -1);
    bool moveOntoLone(const QString& id, DockNode* lone);
    bool moveToEdge(const QString& id, DockNode* target, DockEdge edge);

    // Shows the item in its group.
    void select(DockNode* item);
    DockNode* maximizedArea() const;
    // Maximises an item or a group (null restores every area).
    void setMaximized(DockNode* area);
    // The children's weights from their sizes on screen (splitter sizes).
    void setWeightsFromSizes(DockNode* container, const std::vector<int>& sizes);

    // Empty when the tree obeys the shape rules; otherwise what is wrong.
    static QString shapeError(const DockNode* root);

private:
    std::unique_ptr<DockNode> detach(DockNode* node);
    void mend(DockNode* container);
    void replace(DockNode* old, std::unique_ptr<DockNode> replacement);

    std::unique_ptr<DockNode> root_;
};

// Numbers areas 1, 2, … in depth-first pre-order and writes the V1 layout string.
QString writeLayoutV1(const DockLayout& layout);
// Reads a V1 string strictly: any deviation (count, numbering, references, shape, lengths)
// gives none with the reason in `error`. "V1:0:" reads as the empty layout.
std::optional<DockLayout> readLayoutV1(QStringView text, QString* error = nullptr);
// The shortest decimal that reads back as the same double; a whole number as "1.0".
QString formatLayoutWeight(double weight);

}  // namespace tessarine_studio
