#pragma once

// The plot canvas: chapters as a left-to-right chain of cards with their scenes below, on a
// 6000 × 4000 board that pans without bounds and zooms from 0.1 to 2.5. Cards are painted and
// hit-tested by rectangle; only the exposed part of the board is drawn (grid, connectors culled
// by their bounds, visible cards). Dragged positions are kept per plot in the preferences,
// written 400 ms after the last drag — and at once when the canvas closes, so a late drag is not
// lost. A tapped scene card opens a floating panel beside it.

#include "features/plot/plot_view_common.h"
#include "ui/components/pan_zoom_canvas.h"

#include "core/state/autosave_timer.h"

#include <QPointer>

class QToolButton;
class QVariantAnimation;

namespace tessarine_studio {

class PlotSceneDetails;
class PreferenceStore;

class PlotCanvas : public PanZoomCanvas {
    Q_OBJECT
public:
    explicit PlotCanvas(PreferenceStore* preferences, QWidget* parent = nullptr);
    ~PlotCanvas() override;

    void setCommands(PlotViewCommands commands) { commands_ = std::move(commands); }
    // The first call lays every node out and then applies the stored positions; later calls
    // place only nodes that are new and refresh the floating panel.
    void setData(const PlotViewData& data);

    const plot_views::PositionMap& positions() const { return layout_.positions; }
    // A card's rectangle in view coordinates; empty when it has no position.
    QRectF viewRectOf(const QString& nodeId) const;
    // Moves a card by a screen-space delta, as a drag update does.
    void moveNode(const QString& nodeId, const QPointF& screenDelta);
    // Writes pending positions now (the tab closes).
    void flushPositions();
    bool hasPendingSave() const { return saveTimer_->isActive(); }
    void zoomStep(bool zoomIn);
    void fitToScreen();

    QString overlaySceneId() const { return overlayId_; }
    PlotSceneDetails* overlayPanel() const { return overlay_; }
    QToolButton* zoomInButton() const { return zoomIn_; }
    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* fitButton() const { return fit_; }

protected:
    void prepareScene(const QRectF& exposed) override;
    void paintScene(QPainter& painter, const QRectF& exposed) override;
    void paintViewBackground(QPainter& painter, const QRect& exposed) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Hit {
        enum class Kind { none, chapter, scene, outputPort, button } kind = Kind::none;
        QString id;
        int button = -1;  // chapter: add, edit, label, delete; scene: edit, delete
        bool sceneCard = false;
    };
    Hit hitAt(const QPointF& viewPoint) const;
    QRectF cardRect(const QString& id, bool chapter) const;
    std::vector<QRectF> chapterButtons(const QRectF& card) const;
    std::vector<QRectF> sceneButtons(const QRectF& card) const;
    QRectF outputPort(const QRectF& card) const;
    void runButton(const Hit& hit);
    void savePositions();
    void loadPositions();
    void placeOverlay();
    void refreshOverlay();
    void paintChapter(QPainter& p, const tessarine_client::PlotChapter& chapter, bool first) const;
    void paintSceneCard(QPainter& p, const tessarine_client::PlotScene& scene) const;

    PreferenceStore* preferences_;
    PlotViewData data_;
    PlotViewCommands commands_;
    std::vector<tessarine_client::PlotChapter> chapters_;
    std::vector<std::vector<tessarine_client::PlotScene>> sortedScenes_;  // per chapter, by sortOrder
    std::vector<std::vector<QString>> sceneIds_;                          // their ids, as text
    std::vector<QString> chapterIds_;
    QHash<QString, QString> bookChips_;  // chapter id → "Book n: title"
    plot_views::CanvasLayout layout_;
    bool laidOut_ = false;
    // Dragging writes the positions once it pauses.
    static constexpr std::chrono::milliseconds kPositionsSaveDelay{400};
    std::unique_ptr<AutosaveTimer> saveTimer_ = makeQtAutosaveTimer();
    QString overlayId_;
    std::optional<tessarine_client::PlotScene> overlayScene_;
    PlotSceneDetails* overlay_ = nullptr;
    QWidget* controls_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* fit_ = nullptr;
    mutable plot_paint::TextCache titles_;

    // Pointer state.
    Hit pressed_;
    QPointF pressPos_;
    QPointF lastPos_;
    bool moved_ = false;
    bool panning_ = false;
    QString hoveredId_;
    QString hoveredPort_;
    double hoverAmount_ = 1;
    QVariantAnimation* hover_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tessarine_studio
