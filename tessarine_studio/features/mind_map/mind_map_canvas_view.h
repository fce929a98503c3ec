#pragma once

// The mind map on screen: the painted surface (the picture an export captures) on the shared
// pan-and-zoom canvas, the one live text field of the node being edited, the find box, the
// action column with the colour swatches and hints, and the undo and zoom pill. Pointer and key
// input become the operations of MindMapCanvasModel.

#include "features/mind_map/mind_map_canvas_model.h"

#include "ui/components/pan_zoom_canvas.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tessarine_studio {

// What the canvas asks of the editor around it.
struct MindMapCanvasServices {
    std::function<QCoro::Task<std::optional<MindMapEntityTarget>>()> pickEntity;
    std::function<void(const MindMapNode&)> openEntity;
    std::function<QCoro::Task<void>(QString title, std::string delta)> createOutlineNote;
    std::function<QCoro::Task<bool>(MindMapDeleteQuestion)> confirmDelete;
};

class MindMapCanvasView;

// The painted surface; also the boundary that image export and thumbnails capture.
class MindMapSurface : public PanZoomCanvas {
    Q_OBJECT
public:
    explicit MindMapSurface(MindMapCanvasView& view);
    QLineEdit* nodeEditor() const { return nodeEditor_; }

protected:
    void paintViewBackground(QPainter& painter, const QRect& exposed) override;
    void prepareScene(const QRectF& exposed) override;
    void paintScene(QPainter& painter, const QRectF& exposed) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class MindMapCanvasView;
    enum class Press { none, node, canvas, marquee, badge };
    MindMapCanvasView& view_;
    QLineEdit* nodeEditor_;
    Press press_ = Press::none;
    std::optional<QString> pressedId_;
    QPointF pressPos_, lastPos_;
    bool moved_ = false;
    // Rebuilt when more than positions changed.
    int preparedStructure_ = -1;
    QHash<QString, const MindMapNode*> nodesById_;
    QSet<QString> parentIds_;
    QSizeF largestView_;
};

class MindMapCanvasView : public QWidget {
    Q_OBJECT
public:
    MindMapCanvasView(MindMapContent& content, std::function<void(MindMapContent&)> onChanged,
                      MindMapCanvasServices services, QWidget* parent = nullptr);
    ~MindMapCanvasView() override;

    MindMapCanvasModel& model() { return model_; }
    MindMapSurface* surface() const { return surface_; }
    QLineEdit* nodeEditor() const { return surface_->nodeEditor(); }
    QFrame* findBox() const { return findBox_; }
    QLineEdit* findField() const { return findField_; }
    QLabel* findCounter() const { return findCounter_; }
    QToolButton* button(const QString& tag) const { return buttons_.value(tag); }
    QToolButton* undoButton() const { return undoButton_; }
    QToolButton* redoButton() const { return redoButton_; }
    // The node's box in this widget's coordinates (for tests and tooltips).
    QRectF nodeRectInView(const QString& id) const;
    // Runs the key's binding; false when the key is not one of the canvas's.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    // The asynchronous operations, awaitable for tests (the buttons and keys launch them).
    QCoro::Task<void> deleteSelectedNode();
    QCoro::Task<void> linkEntityToSelected();
    QCoro::Task<void> convertBranchToNote();

    // The text measure with its cache; also what the model measures with.
    QSizeF measureText(const QString& text) const;

Q_SIGNALS:
    void viewUpdated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class MindMapSurface;
    void onViewChanged();
    void syncOverlays();
    void placeOverlays();
    void buildActionColumn();
    void buildZoomPill();
    void buildFindBox();
    void openFind();

    MindMapCanvasModel model_;
    MindMapCanvasServices services_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    mutable QHash<QString, QSizeF> sizes_;
    MindMapSurface* surface_ = nullptr;
    QFrame* actionColumn_ = nullptr;
    QHash<QString, QToolButton*> buttons_;
    std::vector<QToolButton*> swatches_;
    QLabel* hints_ = nullptr;
    QFrame* zoomPill_ = nullptr;
    QToolButton* undoButton_ = nullptr;
    QToolButton* redoButton_ = nullptr;
    QFrame* findBox_ = nullptr;
    QLineEdit* findField_ = nullptr;
    QLabel* findCounter_ = nullptr;
    bool centered_ = false;
    bool syncing_ = false;
};

}  // namespace tessarine_studio
