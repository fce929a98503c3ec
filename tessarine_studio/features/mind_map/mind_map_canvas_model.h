#pragma once

// The mind-map canvas's state and operations without widgets: selection, editing, linking,
// collapsing, deleting, box select, find, the viewport and a history of whole-content
// snapshots. The canvas view draws from it and forwards input. Every change of the map goes
// through one step that takes a snapshot and reports the content; selection, zoom, pan and find
// are not reported.

#include "features/mind_map/mind_map_layout.h"
#include "features/mind_map/mind_map_model.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

inline constexpr int kMindMapUndoLimit = 100;
inline constexpr double kMindMapChildDistance = 180.0;
inline constexpr double kMindMapMinScale = 0.1;
inline constexpr double kMindMapMaxScale = 2.0;
inline constexpr QSizeF kMindMapSurface{5000.0, 5000.0};

// What the project record picker answers (also what a node stores of its link).
struct MindMapEntityTarget {
    QString entityKind;
    QString entityId;
    QString entityTitle;
    std::optional<QString> worldNodeType;
};

struct MindMapDeleteQuestion {
    QString title;
    QString message;
};

// A branch as the bullet list of a new note.
struct MindMapOutlineNote {
    QString title;
    std::string delta;  // the Delta operations as JSON text
};

// What a key press does on the canvas.
enum class MindMapKeyCommand {
    none,  // not ours: the focused text field (or nobody) takes it
    addChild,
    escape,
    deleteNode,
    toggleCollapse,
    openSearch,
    undo,
    redo,
    toggleLink,
    zoomIn,
    zoomOut,
    fit,
    nudge,
};
struct MindMapKeyAction {
    MindMapKeyCommand command = MindMapKeyCommand::none;
    QPointF nudge;
};
// `key` and `modifiers` as Qt gives them (Qt::Key, Qt::KeyboardModifiers as int). While a
// node's text is being edited, the keys that edit text (Delete, Backspace, Space, arrows) are
// left to the text field.
MindMapKeyAction mindMapKeyAction(int key, int modifiers, bool editing, bool hasSelection, bool selectedHasChildren);

class MindMapCanvasModel {
public:
    using ChangeFn = std::function<void(MindMapContent&)>;

    // Edits `content` in place; it must outlive the model. `measure` gives a line of node text
    // its size (a fake in tests).
    MindMapCanvasModel(MindMapContent& content, ChangeFn onChanged, MindMapTextMeasure measure = measureMindMapText);

    MindMapContent& content() { return *content_; }
    const MindMapContent& content() const { return *content_; }
    int revision() const { return revision_; }
    // Changes when more than node positions changed (texts, nodes, links, flags).
    int structureRevision() const { return structure_; }
    // Called after every change of what the view shows (reported or not).
    std::function<void()> onViewChanged;

    // ---- geometry ----
    QSizeF nodeSize(const QString& text) const { return measureMindMapNode(text, measure_); }
    QRectF nodeBox(const MindMapNode& node) const { return QRectF(node.position, nodeSize(node.text)); }
    const MindMapTextMeasure& measure() const { return measure_; }
    bool hasChildren(const QString& id) const;
    int descendantCount(const QString& id) const;

    // ---- history ----
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    int undoDepth() const { return int(undo_.size()); }
    void undo();
    void redo();

    // ---- selection and modes ----
    const std::optional<QString>& selectedNodeId() const { return selectedNodeId_; }
    const MindMapNode* selectedNode() const;
    const std::vector<QString>& selectedIds() const { return selectedIds_; }
    bool inMultiSelection(const QString& id) const;
    const std::optional<QString>& editingNodeId() const { return editingNodeId_; }
    bool linkMode() const { return linkMode_; }
    bool marqueeMode() const { return marqueeMode_; }
    std::optional<QRectF> marqueeRect() const;

    // ---- operations ----
    void addNode(QPointF position, std::optional<QString> parentId = std::nullopt);
    // Where a new node near the point stands clear of every shown node: the point itself when
    // it is free, else the nearest free place on rings around it.
    QPointF freeSpotNear(QPointF point) const;
    void addChildNode();
    void startEditing(const QString& id);
    const QString& editText() const { return editText_; }
    void setEditText(const QString& text) { editText_ = text; }
    // Stores the typed text (as typed, possibly empty) when it changed, then ends editing.
    void stopEditing();
    // What to ask before deleting the node's branch; none when there is no such node.
    std::optional<MindMapDeleteQuestion> deleteQuestion(const QString& id) const;
    void deleteNode(const QString& id);
    void toggleCollapse(const QString& id);
    void toggleLink();
    void tapNode(const QString& id);
    void addLink(const QString& fromId, const QString& toId);
    void updateNodeColor(const QString& id, MindMapNodeColor color);
    void linkEntity(const QString& id, const MindMapEntityTarget& target);
    void unlinkEntity();
    // The note of the selected node's branch; none without a selected node.
    std::optional<MindMapOutlineNote> branchOutline() const;
    void autoLayout();
    void nudgeSelection(QPointF delta);
    void startNodeDrag(const QString& id);
    void updateNodeDrag(const QString& id, QPointF screenDelta);
    void endNodeDrag();
    bool dragging() const { return dragging_; }
    void branchSelect(const QString& id);
    void tapCanvas();
    void escape();
    void toggleMarqueeMode();
    void marqueeStart(QPointF scenePoint);
    void marqueeUpdate(QPointF scenePoint);
    void finishMarquee();

    // ---- find ----
    bool searchOpen() const { return searchOpen_; }
    const QString& searchQuery() const { return searchQuery_; }
    const std::vector<QString>& searchMatches() const { return searchMatches_; }
    int searchIndex() const { return searchIndex_; }
    void openSearch();
    void closeSearch();
    void runSearch(const QString& text);
    void nextMatch();

    // ---- viewport: a canvas point p shows at scale * p + translation ----
    double scale() const { return scale_; }
    QPointF translation() const { return translation_; }
    void setViewSize(QSizeF size) { viewSize_ = size; }
    QSizeF viewSize() const { return viewSize_; }
    void setTransform(double scale, QPointF translation);
    QPointF toScene(QPointF viewPoint) const { return (viewPoint - translation_) / scale_; }
    void centerViewport();
    // The view a map opens in: centred at scale 1, or, when a shown node would lie outside that
    // view, the whole map fitted, so the author never opens a map and sees only part of it.
    void openingView();
    void zoomBy(double factor);
    void fitToView();
    void centerOnNode(const QString& id);

    // ---- what the view asks ----
    const MindMapIdSet& hiddenIds() const;
    // The topmost visible node whose box holds the canvas point.
    std::optional<QString> nodeAt(QPointF scenePoint) const;

private:
    MindMapNode* find(const QString& id);
    const MindMapNode* find(const QString& id) const;
    void mutate(const std::function<void()>& change);
    void pushUndo();
    void reconcileSelection();
    void changed();      // the map changed: repaint, no report
    void viewChanged();  // only the view changed
    void applyOverlapResolution(const QString& id);
    void focusMatch(int index);
    void revealNode(const QString& id);

    MindMapContent* content_;
    ChangeFn onChanged_;
    MindMapTextMeasure measure_;
    std::deque<MindMapContent> undo_;
    std::deque<MindMapContent> redo_;
    int revision_ = 0;
    int structure_ = 0;  // bumped when more than positions changed
    mutable std::optional<MindMapIdSet> hidden_;
    mutable int hiddenRevision_ = -1;

    std::optional<QString> selectedNodeId_;
    std::vector<QString> selectedIds_;
    std::optional<QString> editingNodeId_;
    QString editText_;
    bool linkMode_ = false;
    bool marqueeMode_ = false;
    std::optional<QPointF> marqueeStart_, marqueeEnd_;
    bool dragging_ = false;

    bool searchOpen_ = false;
    QString searchQuery_;
    std::vector<QString> searchMatches_;
    int searchIndex_ = 0;

    double scale_ = 1.0;
    QPointF translation_;
    QSizeF viewSize_;
};

}  // namespace tessarine_studio
