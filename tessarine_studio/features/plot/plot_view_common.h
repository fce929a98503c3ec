#pragma once

// What the plot editor hands each of its views (the stored plot's lists, the accent, the selected
// scene, the template) and the commands they call back, plus the small painting helpers the
// painted views share: wrapped and elided text laid out once per card, chips and dots.

#include "features/plot/plot_view_model.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tessarine_studio {

struct PlotViewData {
    // Shared by the four views: a rebuild copies the plot once, not once per view.
    std::shared_ptr<const plot_views::PlotLists> lists = std::make_shared<const plot_views::PlotLists>();
    QColor accent;
    QString selectedSceneId;  // empty: none
    StructureTemplate structure = StructureTemplate::threeAct;
    QString plotId;
};

struct PlotViewCommands {
    std::function<void(const QString& sceneId)> selectScene;
    std::function<void(std::optional<tessarine_client::PlotChapter>)> createScene;
    std::function<void(std::optional<tessarine_client::UuidValue> bookId)> createChapter;
    std::function<void(std::optional<tessarine_client::UuidValue> bookId)> createPart;
    std::function<void(tessarine_client::PlotChapter)> renameChapter;
    std::function<void(tessarine_client::PlotChapter)> setChapterActLabel;
    std::function<void(tessarine_client::PlotChapter)> deleteChapter;
    std::function<void(tessarine_client::PlotChapter)> moveChapterToPart;
    std::function<void(tessarine_client::PlotBook)> renameBook;
    std::function<void(tessarine_client::PlotBook)> deleteBook;
    std::function<void(tessarine_client::PlotPart)> addChapterToPart;
    std::function<void(tessarine_client::PlotPart)> renamePart;
    std::function<void(tessarine_client::PlotPart)> deletePart;
    std::function<void(tessarine_client::PlotScene)> editScene;
    std::function<void(tessarine_client::PlotScene)> deleteScene;
    std::function<void(tessarine_client::PlotScene, QString status)> updateSceneStatus;
};

namespace plot_paint {

inline const QColor kDanger = QColor::fromRgba(0xFF8A4A4A);

// Lines of a text wrapped to a width, at most maxLines, the last cut with an ellipsis.
QStringList wrapLines(const QString& text, const QFont& font, double width, int maxLines);

// Wrapped texts kept per card id and dropped when the card's text changes.
class TextCache {
public:
    const QStringList& lines(const QString& id, const QString& text, const QFont& font, double width, int maxLines);
    // The same lines prepared for drawing: their glyphs are laid out once, not on every paint.
    const std::vector<QStaticText>& staticLines(const QString& id, const QString& text, const QFont& font, double width,
                                                int maxLines);
    void clear() { entries_.clear(); }

private:
    struct Entry {
        QString text;
        double width = 0;
        int maxLines = 0;
        QStringList lines;
        std::vector<QStaticText> statics;
    };
    QHash<QString, Entry> entries_;
};

void drawDot(QPainter& p, const QPointF& centre, double diameter, const QColor& colour);
// A rounded chip with the text; returns its width.
// Draws prepared lines from the top left, each centred in a line of the given height.
double drawLines(QPainter& p, const QPointF& topLeft, const std::vector<QStaticText>& lines, const QFont& font,
                 double lineHeight);
double drawChip(QPainter& p, const QPointF& topLeft, const QString& text, const QColor& colour, double fillOpacity,
                const QFont& font, double radius = 4, double height = 18);
// A small person glyph (head and shoulders) in the box.
void drawPerson(QPainter& p, const QRectF& box, const QColor& colour);
QFont font(double pixelSize, int weight = QFont::Normal, double letterSpacing = 0);

}  // namespace plot_paint
}  // namespace tessarine_studio
