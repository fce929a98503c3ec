/*
 * Turns plot data into a grid of stored rectangles, then paints and hit-tests from those
 * rectangles alone. A call to setData copies the data, rebuilds columns, rows and chips, and asks
 * for a repaint, so every change, a new selection included, has to come in through it. Painting
 * and the mouse handlers share one coordinate system, the widget's own, with the margin already
 * counted into each rectangle. A click on a chip leaves through the scene command and alters
 * nothing here.
 */
#include "features/plot/plot_beat_grid.h"

#include "features/plot/plot_texts.h"
#include "core/state/guarded.h"
#include "ui/theme/tessarine_colors.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tessarine_studio {

using namespace plot_views;
using tessarine_client::PlotScene;

namespace {

// Sizes in widget units. The two cells are column widths; header and chip are heights. Three
// viewpoints give 220 + 3 * 160 = 700 across, and 740 with both margins.
constexpr double kMargin = 20, kChapterCell = 220, kPovCell = 160, kHeader = 40, kChip = 26, kChipGap = 6;

// Takes the colour by value, so the caller's accent or column colour keeps its own alpha. Opacity
// runs from 0 to 1.
QColor tinted(QColor c, double opacity) {
    c.setAlphaF(float(opacity));
    return c;
}

}  // namespace

// Mouse tracking delivers moves with no button held, which the hover cursor depends on. The opaque
// attribute stops Qt from clearing the background, so paintEvent must cover the whole exposed area
// itself.
PlotBeatGrid::PlotBeatGrid(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Expects the lists pointer to be set, as the layout dereferences it at once. The layout runs
// before the repaint is asked for, so the next paint sees rectangles that match the new data.
void PlotBeatGrid::setData(const PlotViewData& data) {
    data_ = data;
    relayout();
    update();
}

QString PlotBeatGrid::message() const {
    return povs_.isEmpty() ? QStringLiteral("Assign POV characters to scenes to see them grouped here.") : QString();
}

// Rebuilds everything derived from the data, from top to bottom, with y as the running top edge of
// the next row.
void PlotBeatGrid::relayout() {
    rows_.clear();
    chips_.clear();
    povs_ = povColumns(data_.lists->allChapters());
    // Colours are kept in the order of the names, so one column index serves both lists.
    povColours_.clear();
    for (const QString& pov : povs_) povColours_.push_back(povColor(pov, data_.accent));
    // Rows and chips are already cleared, so nothing can be hit. The zero minimum undoes the one
    // left by an earlier, larger grid.
    if (povs_.isEmpty()) {
        extent_ = QSize(0, 0);
        setMinimumSize(0, 0);
        return;
    }
    // The first row starts one unit below the header line: 20 + 40 + 1 = 61.
    double y = kMargin + kHeader + 1;
    const double width = kChapterCell + kPovCell * povs_.size();
    for (BoardEntry& entry : beatGridRows(*data_.lists)) {
        Row row;
        row.entry = entry;
        switch (entry.kind) {
            case BoardEntry::Kind::book:
                row.label = QStringLiteral("Book %1: %2").arg(entry.book->bookNumber).arg(text(entry.book->title));
                row.rect = QRectF(kMargin, y, width, 36);
                break;
            case BoardEntry::Kind::part:
                row.label = QStringLiteral("PART \u00b7 ") + text(entry.part->title);
                row.rect = QRectF(kMargin, y, width, 30);
                break;
            case BoardEntry::Kind::chapter: {
                const auto& chapter = *entry.chapter;
                row.label = QStringLiteral("CH %1").arg(chapter.chapterNumber);
                row.title = titles_.lines(idText(chapter.id), text(chapter.title), plot_paint::font(13, QFont::Bold),
                                          kChapterCell - 24, 2);
                // Counts the chips already stacked in each column of this row; the count before
                // the increment is the new chip's slot.
                std::vector<int> perColumn(std::size_t(povs_.size()), 0);
                // The title sets the least height: 56 for one line, 74 for two. An empty title
                // still takes the room of one line.
                double tallest = 18 + std::max<qsizetype>(1, row.title.size()) * 18 + 20;
                if (chapter.scenes)
                    for (const PlotScene& s : *chapter.scenes) {
                        if (!s.povCharacter) continue;
                        // Matches the name's exact text against the columns. A name with no column
                        // is skipped, since -1 would index outside the counters.
                        const int col = int(povs_.indexOf(text(s.povCharacter)));
                        if (col < 0) continue;
                        const int n = perColumn[std::size_t(col)]++;
                        Chip chip;
                        chip.id = idText(s.id);
                        chip.title = text(s.title);
                        chip.column = col;
                        chip.status = QColor::fromRgba(plot_texts::statusColor(text(s.status)));
                        // Chips are inset 8 on both sides of the column and stacked 32 apart. The
                        // third chip (n = 2) of column 1 sits at x = 20 + 220 + 160 + 8 = 408 and
                        // 74 below the row's top.
                        chip.rect = QRectF(kMargin + kChapterCell + kPovCell * col + 8, y + 10 + n * (kChip + kChipGap),
                                           kPovCell - 16, kChip);
                        // The row grows to hold its fullest column: two chips need 10 + 2 * 32 + 4
                        // = 78, more than a two-line title's 74, while a single chip's 46 changes
                        // nothing.
                        tallest = std::max(tallest, 10 + (n + 1) * (kChip + kChipGap) + 4);
                        chips_.push_back(std::move(chip));
                    }
                row.rect = QRectF(kMargin, y, width, tallest);
                break;
            }
            // This continues the row loop, not just the switch, so the entry takes no height and
            // is not stored.
            case BoardEntry::Kind::addChapter:
                continue;
        }
        y += row.rect.height();
        rows_.push_back(std::move(row));
    }
    // y already holds the top margin and width holds neither side margin, hence one margin here
    // and two there. The minimum size keeps a surrounding scroll area from squeezing the grid.
    extent_ = QSize(int(width + 2 * kMargin), int(y + kMargin));
    setMinimumSize(extent_);
}

// Chapter rows give the full title from the entry instead of the wrapped lines kept for painting.
QStringList PlotBeatGrid::rowLabels() const {
    QStringList out;
    for (const Row& row : rows_)
        out << (row.entry.kind == BoardEntry::Kind::chapter
                    ? row.label + QLatin1Char(' ') + text(row.entry.chapter->title)
                    : row.label);
    return out;
}

// Rounds outwards to whole units, so the result covers the painted chip. A scene without a chip
// gives a null rectangle.
QRect PlotBeatGrid::chipRect(const QString& sceneId) const {
    for (const Chip& c : chips_)
        if (c.id == sceneId) return c.rect.toAlignedRect();
    return {};
}

int PlotBeatGrid::chipColumn(const QString& sceneId) const {
    for (const Chip& c : chips_)
        if (c.id == sceneId) return c.column;
    return -1;
}

void PlotBeatGrid::mouseMoveEvent(QMouseEvent* event) {
    runGuarded(QStringLiteral("PlotBeatGrid"), [&] {
        const bool over = std::any_of(chips_.begin(), chips_.end(),
                                      [&](const Chip& c) { return c.rect.contains(event->position()); });
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
}

// Selects by where the left button is released. Chips never overlap, so the first one that
// contains the point is the only one.
void PlotBeatGrid::mouseReleaseEvent(QMouseEvent* event) {
    runGuarded(QStringLiteral("PlotBeatGrid"), [&] {
        if (event->button() != Qt::LeftButton) return;
        for (const Chip& c : chips_)
            if (c.rect.contains(event->position())) {
                if (commands_.selectScene) commands_.selectScene(c.id);
                return;
            }
    });
}

// Paints in layers: background, card, header with column lines, rows, then chips. The row bands
// are translucent, so the column lines drawn before them stay visible.
void PlotBeatGrid::paintEvent(QPaintEvent* event) {
    runGuarded(QStringLiteral("PlotBeatGrid"), [&] {
        QPainter p(this);
        const QRectF area = event->rect();
        p.fillRect(area, TessarineColors::surface1);
        p.setRenderHint(QPainter::Antialiasing);
        if (povs_.isEmpty()) {
            p.setPen(TessarineColors::softInk);
            p.setFont(plot_paint::font(14));
            p.drawText(rect(), Qt::AlignCenter, message());
            return;
        }
        // The card reaches 8 beyond the content on each side, into the margin of 20.
        const QRectF card(kMargin - 8, kMargin - 8, extent_.width() - 2 * kMargin + 16,
                          extent_.height() - 2 * kMargin + 16);
        p.setPen(QPen(QColor(0, 0, 0, 25), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, 12, 12);
        const QColor rule(0, 0, 0, 30);
        // Header.
        p.setFont(plot_paint::font(10, QFont::Bold, 1.2));
        p.setPen(TessarineColors::softInk);
        p.drawText(QRectF(kMargin + 12, kMargin, kChapterCell - 12, kHeader), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("CHAPTER"));
        for (int i = 0; i < povs_.size(); ++i) {
            const double x = kMargin + kChapterCell + kPovCell * i;
            p.setPen(rule);
            p.drawLine(QPointF(x, kMargin), QPointF(x, extent_.height() - kMargin));
            plot_paint::drawDot(p, QPointF(x + 16, kMargin + kHeader / 2), 10, povColours_[std::size_t(i)]);
            p.setPen(TessarineColors::ink);
            p.setFont(plot_paint::font(13, QFont::Bold));
            // The name starts 28 in, clear of the dot, and ends 8 before the next column, which
            // leaves 160 - 36 = 124 before it is elided.
            p.drawText(QRectF(x + 28, kMargin, kPovCell - 36, kHeader), Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetricsF(p.font()).elidedText(povs_[i], Qt::ElideRight, kPovCell - 36));
        }
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.drawLine(QPointF(kMargin, kMargin + kHeader), QPointF(extent_.width() - kMargin, kMargin + kHeader));
        for (const Row& row : rows_) {
            // Skips rows outside the exposed area, which spares work on long plots when only a
            // strip needs repainting.
            if (!row.rect.intersects(area)) continue;
            switch (row.entry.kind) {
                case BoardEntry::Kind::book:
                    p.fillRect(row.rect, tinted(data_.accent, 0.07));
                    p.setPen(QPen(data_.accent, 1));
                    p.drawLine(row.rect.topLeft(), row.rect.topRight());
                    p.setFont(plot_paint::font(13, QFont::Bold));
                    p.drawText(row.rect.adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, row.label);
                    break;
                case BoardEntry::Kind::part:
                    p.fillRect(row.rect, tinted(data_.accent, 0.035));
                    p.setPen(QPen(tinted(data_.accent, 0.4), 1));
                    p.drawLine(row.rect.topLeft(), row.rect.topRight());
                    p.setPen(data_.accent);
                    p.setFont(plot_paint::font(10, QFont::Black, 1));
                    p.drawText(row.rect.adjusted(26, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, row.label);
                    break;
                // Chapters are what reaches this case, because the layout stores no row for an
                // add-chapter entry.
                default: {
                    p.setPen(QPen(rule, 1));
                    p.drawLine(row.rect.topLeft(), row.rect.topRight());
                    p.setPen(data_.accent);
                    p.setFont(plot_paint::font(10, QFont::Black, 1));
                    p.drawText(QRectF(row.rect.left() + 12, row.rect.top() + 8, kChapterCell - 24, 14), Qt::AlignLeft,
                               row.label);
                    p.setPen(TessarineColors::ink);
                    p.setFont(plot_paint::font(13, QFont::Bold));
                    // Uses the same step of 18 per line as the height sum in relayout; change both
                    // together or long titles run out of their row.
                    double y = row.rect.top() + 26;
                    for (const QString& line : row.title) {
                        p.drawText(QRectF(row.rect.left() + 12, y, kChapterCell - 24, 18),
                                   Qt::AlignLeft | Qt::AlignVCenter, line);
                        y += 18;
                    }
                }
            }
        }
        const QFont chipFont = plot_paint::font(12, QFont::Bold);
        for (const Chip& c : chips_) {
            if (!c.rect.intersects(area)) continue;
            const bool selected = c.id == data_.selectedSceneId;
            const QColor colour = povColours_[std::size_t(c.column)];
            p.setPen(QPen(selected ? colour : tinted(colour, 0.3), selected ? 1.5 : 1));
            p.setBrush(tinted(colour, selected ? 0.25 : 0.12));
            p.drawRoundedRect(c.rect, 6, 6);
            plot_paint::drawDot(p, QPointF(c.rect.left() + 10, c.rect.center().y()), 5, c.status);
            p.setPen(TessarineColors::ink);
            p.setFont(chipFont);
            // Leaves 18 on the left for the status dot. The text is measured with the font it is
            // drawn in, otherwise the elision would not fit the width.
            const QRectF textRect = c.rect.adjusted(18, 0, -6, 0);
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetricsF(chipFont).elidedText(c.title, Qt::ElideRight, textRect.width()));
        }
    });
}

}  // namespace tessarine_studio
