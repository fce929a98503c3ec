#pragma once

// The corkboard: the whole plot as one row of columns on a dark board — book and part dividers,
// one column per chapter with its scene index cards, and a tile that adds a chapter. It is one
// painted widget (it sits in a scroll area): cards are rectangles hit-tested by position, their
// text is laid out once per card and kept until the card's text changes, so a plot of thousands
// of scenes makes no widgets and a redraw after a change keeps scroll position and hover.

#include "features/plot/plot_view_common.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace tessarine_studio {

class PlotCorkboard : public QWidget {
    Q_OBJECT
public:
    explicit PlotCorkboard(QWidget* parent = nullptr);

    void setCommands(PlotViewCommands commands) { commands_ = std::move(commands); }
    void setData(const PlotViewData& data);

    // What the board shows, for tests and screenshots.
    QStringList entryLabels() const;  // "BOOK 1: …", "PART · …", "CHAPTER n", "New chapter"
    QRect sceneCardRect(const QString& sceneId) const;
    QRect addChapterTileRect() const;
    // Where a tap opens the chapter's menu, adds a scene to it, or opens a divider's menu (by its
    // label, as entryLabels() gives it); empty when not shown.
    QRect chapterMenuRect(const QString& chapterId) const;
    QRect addSceneRect(const QString& chapterId) const;
    QRect dividerMenuRect(const QString& label) const;
    QString hoveredSceneId() const { return hoveredId_; }
    bool isSelected(const QString& sceneId) const { return data_.selectedSceneId == sceneId; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Card {
        QString id;
        std::int64_t sceneNumber = 0;
        QRectF rect;
        // Wrapped when laid out (the card's height needs the line counts); prepared for drawing
        // only when the card is first painted, so a large plot shows at once.
        QString titleText;
        QString summaryText;
        int titleLines = 0;
        int summaryLines = 0;
        QString pov;
        QString target;
        std::optional<QString> beat;
        QColor status;
    };
    struct Column {
        const tessarine_client::PlotChapter* chapter = nullptr;  // into the data's lists
        QRectF rect;
        QRectF menuRect;
        QRectF addRect;
        QStringList title;
        QString countLine;
        QString actLabel;
        int firstCard = 0;
        int cardCount = 0;
    };
    struct Divider {
        const tessarine_client::PlotBook* book = nullptr;  // into the data's lists
        std::optional<tessarine_client::PlotPart> part;
        QRectF rect;
        QRectF pill;
        QString text;
    };
    struct Hit {
        enum class Kind { none, card, addScene, chapterMenu, divider, addChapter } kind = Kind::none;
        int index = -1;
    };

    void relayout();
    Hit hitAt(const QPointF& point) const;
    void activate(const Hit& hit, const QPoint& globalPos);
    void paintArea(QPainter& p, const QRectF& area);
    void paintCard(QPainter& p, const Card& card);
    void paintColumn(QPainter& p, const Column& column);
    void paintDivider(QPainter& p, const Divider& divider);

    PlotViewData data_;
    PlotViewCommands commands_;
    std::vector<Card> cards_;
    std::vector<Column> columns_;
    std::vector<Divider> dividers_;
    QRectF addChapter_;
    QSize extent_;
    mutable plot_paint::TextCache titles_;
    mutable plot_paint::TextCache summaries_;
    plot_paint::TextCache chapterTitles_;
    QString hoveredId_;
    double hoverAmount_ = 0;
    QVariantAnimation* hover_ = nullptr;
    Hit pressed_;
    QImage frame_;  // reused between paints of the same size
};

}  // namespace tessarine_studio
