#pragma once

// The beat grid: one row per chapter (under book and part header rows, in the corkboard's order)
// and one column per point-of-view character; each cell holds chips of the chapter's scenes told
// from that viewpoint. One painted widget in a scroll area, hit-tested by rectangle.

#include "features/plot/plot_view_common.h"

#include <QWidget>

#include <vector>

namespace tessarine_studio {

class PlotBeatGrid : public QWidget {
    Q_OBJECT
public:
    explicit PlotBeatGrid(QWidget* parent = nullptr);

    void setCommands(PlotViewCommands commands) { commands_ = std::move(commands); }
    void setData(const PlotViewData& data);

    QStringList povNames() const { return povs_; }
    // "BOOK …", "PART · …", "CH n …" per row, in order; empty when only the message shows.
    QStringList rowLabels() const;
    QString message() const;  // the text shown when no scene has a POV
    QRect chipRect(const QString& sceneId) const;
    // The POV column a scene's chip sits in, or -1.
    int chipColumn(const QString& sceneId) const;

    QSize sizeHint() const override { return extent_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Chip {
        QString id;
        QString title;
        QRectF rect;
        int column = 0;
        QColor status;
    };
    struct Row {
        plot_views::BoardEntry entry;
        QRectF rect;
        QStringList title;
        QString label;
    };

    void relayout();

    PlotViewData data_;
    PlotViewCommands commands_;
    QStringList povs_;
    std::vector<QColor> povColours_;
    std::vector<Row> rows_;
    std::vector<Chip> chips_;
    QSize extent_;
    plot_paint::TextCache titles_;
};

}  // namespace tessarine_studio
