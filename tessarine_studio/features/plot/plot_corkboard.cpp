/*
 * Lays a plot out as a row of chapter columns holding scene cards, with upright strips marking
 * books and parts and a tile for adding a chapter. setData stores the data and runs relayout,
 * which turns it into rectangles and ready text; painting, hit-testing and the rect getters then
 * share those rectangles. Mouse events are resolved by hitAt, and a left press and release on the
 * same target go to activate, which runs a command or opens a menu. Hover is remembered as a scene
 * id and faded in by an animation that repaints just that card. Columns and dividers keep pointers
 * into the plot lists, so new data must be followed by a relayout before anything reads them.
 */
#include "features/plot/plot_corkboard.h"

#include "features/plot/plot_menu.h"

#include "features/plot/plot_texts.h"
#include "core/state/guarded.h"
#include "ui/components/pan_zoom_canvas.h"
#include "ui/theme/tessarine_colors.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace tessarine_studio {

using namespace plot_views;
using tessarine_client::PlotChapter;
using tessarine_client::PlotScene;

namespace {

// Shared by relayout and the paint functions, so a change here moves both together. The bare
// numbers in the card height and in paintCard have no such link and must be edited as a pair.
constexpr double kTop = 24, kLeft = 24, kColumnWidth = 260, kColumnGap = 20, kCardPadding = 14;
constexpr double kTitleLine = 18, kSummaryLine = 16, kChapterTitleLine = 22;

// The font getters use function-local statics, so a font is built at first use, once the
// application exists, and not while the program loads. This one both measures the divider pills
// and draws their text, so the two stay in step.
const QFont& smallCaps() {
    static const QFont f = plot_paint::font(10, QFont::Bold, 1.2);
    return f;
}
const QFont& cardTitleFont() {
    static const QFont f = plot_paint::font(14, QFont::DemiBold);
    return f;
}
const QFont& cardTextFont() {
    static const QFont f = plot_paint::font(12);
    return f;
}
const QFont& chapterTitleFont() {
    static const QFont f = plot_paint::font(18, QFont::Bold);
    return f;
}
const QFont& chipFont() {
    static const QFont f = plot_paint::font(9, QFont::Black);
    return f;
}

// The alpha is truncated, not rounded: 0.45 gives int(114.75) = 114. Opacity must lie in 0 to 1.
QColor white(double opacity) { return QColor(255, 255, 255, int(opacity * 255)); }
// Replaces the colour's alpha; an alpha it already had is not multiplied in.
QColor tinted(QColor c, double opacity) {
    c.setAlphaF(float(opacity));
    return c;
}
// Blends alpha along with the colour channels, so translucent whites fade smoothly: with t = 0.5,
// alphas 30 and 63 meet halfway, at about 46. t = 0 gives a, t = 1 gives b.
QColor mixed(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

PlotCorkboard::PlotCorkboard(QWidget* parent) : QWidget(parent), hover_(new QVariantAnimation(this)) {
    // Without tracking, move events arrive only while a button is held, and hover would not follow
    // the pointer.
    setMouseTracking(true);
    // Tells Qt not to clear the background first. This holds as long as paintArea begins by
    // filling the whole exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hover_->setDuration(150);
    hover_->setStartValue(0.0);
    hover_->setEndValue(1.0);
    connect(hover_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        runGuarded(QStringLiteral("PlotCorkboard"), [&] {
            hoverAmount_ = v.toDouble();
            // Finds the card by id on every step, because a relayout during the fade can move it
            // or remove it. With no hovered card nothing matches and nothing is repainted.
            for (const Card& c : cards_)
                if (c.id == hoveredId_) update(c.rect.toAlignedRect().adjusted(-2, -2, 2, 2));
        });
    });
}

// relayout has to run right after the assignment: columns_ and dividers_ still hold pointers from
// the previous lists until it rebuilds them.
void PlotCorkboard::setData(const PlotViewData& data) {
    data_ = data;
    relayout();
    update();
}

QSize PlotCorkboard::sizeHint() const { return extent_; }

// Walks the entries from left to right with x as the running edge, while y runs down inside a
// chapter. Divider heights depend on the tallest column, so they are filled in after the loop.
// data_.lists must not be null.
void PlotCorkboard::relayout() {
    cards_.clear();
    columns_.clear();
    dividers_.clear();
    const auto entries = corkboardEntries(*data_.lists);
    double x = kLeft, bottom = 0;
    const double textWidth = kColumnWidth - 2 * kCardPadding;
    for (const BoardEntry& entry : entries) {
        switch (entry.kind) {
            case BoardEntry::Kind::book: {
                Divider d;
                d.book = entry.book;
                // The height stays 0 until the final board height is known; the loop over
                // dividers_ below sets it.
                d.rect = QRectF(x, kTop, 32, 0);
                d.text = QStringLiteral("BOOK %1: %2").arg(entry.book->bookNumber).arg(text(entry.book->title));
                dividers_.push_back(d);
                x += 32 + 12;
                break;
            }
            case BoardEntry::Kind::part: {
                Divider d;
                d.part = entry.part;
                d.rect = QRectF(x, kTop, 28, 0);
                d.text = QStringLiteral("PART \u00b7 ") + text(entry.part->title);
                dividers_.push_back(d);
                x += 28 + 12;
                break;
            }
            case BoardEntry::Kind::chapter: {
                Column col;
                col.chapter = entry.chapter;
                const QString chapterId = idText(col.chapter->id);
                col.actLabel = text(col.chapter->actLabel);
                col.menuRect = QRectF(x + kColumnWidth - 24, kTop - 2, 24, 22);
                col.title =
                    chapterTitles_.lines(chapterId, text(col.chapter->title), chapterTitleFont(), kColumnWidth - 4, 2);
                // An empty title still reserves one line, as paintColumn does. A one-line title
                // gives 24 + 24 + 22 + 4 = 74, where the count line is drawn, and the 26 added
                // further down puts the first card at 100.
                double y = kTop + 24 + std::max<qsizetype>(1, col.title.size()) * kChapterTitleLine + 4;
                const auto scenes = sceneOrder(*col.chapter);
                std::int64_t words = 0;
                // Scenes without a target count as 0, and a total of 0 leaves the target out of
                // the count line.
                for (const PlotScene* s : scenes) words += s->targetWordCount.value_or(0);
                col.countLine = QStringLiteral("%1 scenes").arg(scenes.size());
                if (words >= 1) col.countLine += QStringLiteral(" \u00b7 %1 target").arg(formatWords(words));
                y += 26;
                // cards_ is one flat list for the whole board, and a column owns the slice from
                // firstCard for cardCount entries. After a column of three cards, a column of two
                // has firstCard 3 and covers indexes 3 and 4. Indexes stay valid when push_back
                // reallocates; pointers would not.
                col.firstCard = int(cards_.size());
                for (const PlotScene* scene : scenes) {
                    const PlotScene& s = *scene;
                    Card c;
                    c.id = idText(s.id);
                    c.sceneNumber = s.sceneNumber;
                    c.titleText = text(s.title);
                    // paintCard asks the same cache with the same id, text, font, width (260 - 28
                    // = 232) and line limit. If these arguments drift apart, the drawn lines no
                    // longer fit the height reserved here.
                    c.titleLines = int(titles_.lines(c.id, c.titleText, cardTitleFont(), textWidth, 2).size());
                    if (s.summary && !s.summary->empty()) {
                        c.summaryText = text(s.summary);
                        c.summaryLines =
                            int(summaries_.lines(c.id, c.summaryText, cardTextFont(), textWidth, 3).size());
                    }
                    c.pov = text(s.povCharacter);
                    if (s.targetWordCount) c.target = formatWords(*s.targetWordCount) + QLatin1Char('w');
                    if (s.beatTag) c.beat = text(s.beatTag);
                    c.status = QColor::fromRgba(plot_texts::statusColor(text(s.status)));
                    // Must add up to the steps paintCard takes down the card: padding, scene row,
                    // title, optional summary, gap, bottom row, padding. One title line and no
                    // summary gives 14 + 16 + 6 + 18 + 8 + 16 + 14 = 92; two title lines and three
                    // summary lines give 162.
                    const double h = kCardPadding + 16 + 6 + double(std::max(1, c.titleLines)) * kTitleLine +
                                     (c.summaryLines == 0 ? 0 : 4 + double(c.summaryLines) * kSummaryLine) + 8 + 16 +
                                     kCardPadding;
                    c.rect = QRectF(x, y, kColumnWidth, h);
                    y += h + 12;
                    cards_.push_back(std::move(c));
                }
                col.cardCount = int(cards_.size()) - col.firstCard;
                // A chapter without scenes gets this tile where its first card would be, since y
                // has not moved.
                col.addRect = QRectF(x, y, kColumnWidth, 56);
                y += 56;
                col.rect = QRectF(x, kTop, kColumnWidth, y - kTop);
                bottom = std::max(bottom, y);
                columns_.push_back(std::move(col));
                x += kColumnWidth + kColumnGap;
                break;
            }
            case BoardEntry::Kind::addChapter:
                addChapter_ = QRectF(x, kTop + 60, 220, 120);
                x += 220;
                bottom = std::max(bottom, addChapter_.bottom());
                break;
        }
    }
    // The board is at least 424 + 24 = 448 high, so dividers are at least 400 long even on an
    // empty plot.
    const double height = std::max(bottom, kTop + 400) + kTop;
    for (Divider& d : dividers_) {
        d.rect.setHeight(height - 2 * kTop);
        // The pill is as long as its text plus 24, capped at 220. Text 100 wide gives 124; text
        // 300 wide gives 220 and is elided when painted.
        const double pillLength = std::min(220.0, QFontMetricsF(smallCaps()).horizontalAdvance(d.text) + 24);
        d.pill = QRectF(d.rect.left(), d.rect.top(), d.rect.width(), pillLength);
    }
    extent_ = QSize(int(x + kLeft), int(height));
    setMinimumSize(extent_);
    // Grows the widget to the new extent but keeps a larger current size, so a board that got
    // smaller still fills the space it had.
    resize(std::max(width(), extent_.width()), std::max(height > 0 ? int(height) : 0, this->height()));
    // Hover survives a relayout by id, since a card's index may change; it is dropped when its
    // scene is gone.
    if (!hoveredId_.isEmpty() &&
        std::none_of(cards_.begin(), cards_.end(), [&](const Card& c) { return c.id == hoveredId_; }))
        hoveredId_.clear();
}

// Builds the entry list again and steps through dividers_ and columns_ with one counter for each.
// This relies on relayout having filled them from the same data in the same order: book, chapter,
// part, chapter reads divider 0, column 0, divider 1, column 1.
QStringList PlotCorkboard::entryLabels() const {
    QStringList out;
    std::size_t d = 0, c = 0;
    for (const BoardEntry& entry : corkboardEntries(*data_.lists)) switch (entry.kind) {
            case BoardEntry::Kind::book:
            case BoardEntry::Kind::part:
                out << dividers_[d++].text;
                break;
            case BoardEntry::Kind::chapter:
                out << QStringLiteral("CHAPTER %1: %2")
                           .arg(columns_[c].chapter->chapterNumber)
                           .arg(text(columns_[c].chapter->title));
                ++c;
                break;
            case BoardEntry::Kind::addChapter:
                out << QStringLiteral("New chapter");
                break;
        }
    return out;
}

// Gives the smallest whole-pixel rectangle around the card, or a null one for an unknown id. The
// other lookups by id or label answer the same way.
QRect PlotCorkboard::sceneCardRect(const QString& sceneId) const {
    for (const Card& c : cards_)
        if (c.id == sceneId) return c.rect.toAlignedRect();
    return {};
}

QRect PlotCorkboard::addChapterTileRect() const { return addChapter_.toAlignedRect(); }

QRect PlotCorkboard::chapterMenuRect(const QString& chapterId) const {
    for (const Column& c : columns_)
        if (idText(c.chapter->id) == chapterId) return c.menuRect.toAlignedRect();
    return {};
}

QRect PlotCorkboard::addSceneRect(const QString& chapterId) const {
    for (const Column& c : columns_)
        if (idText(c.chapter->id) == chapterId) return c.addRect.toAlignedRect();
    return {};
}

// Looks up by the displayed text, so if two dividers read the same, the leftmost one is returned.
QRect PlotCorkboard::dividerMenuRect(const QString& label) const {
    for (const Divider& d : dividers_)
        if (d.text == label) return d.pill.toAlignedRect();
    return {};
}

// The index in a Hit refers to cards_, columns_ or dividers_ depending on its kind, so it is
// meaningful only for the current layout. A point on a gap, a chapter title or a divider's line
// gives the default Hit.
PlotCorkboard::Hit PlotCorkboard::hitAt(const QPointF& point) const {
    using K = Hit::Kind;
    for (std::size_t i = 0; i < cards_.size(); ++i)
        if (cards_[i].rect.contains(point)) return {K::card, int(i)};
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].addRect.contains(point)) return {K::addScene, int(i)};
        if (columns_[i].menuRect.contains(point)) return {K::chapterMenu, int(i)};
    }
    for (std::size_t i = 0; i < dividers_.size(); ++i)
        if (dividers_[i].pill.contains(point)) return {K::divider, int(i)};
    if (addChapter_.contains(point)) return {K::addChapter, 0};
    return {};
}

void PlotCorkboard::activate(const Hit& hit, const QPoint& globalPos) {
    using K = Hit::Kind;
    // Commands are optional: an unset one is skipped.
    auto run = [](const auto& fn, auto&&... args) {
        if (fn) fn(std::forward<decltype(args)>(args)...);
    };
    switch (hit.kind) {
        case K::none:
            return;
        case K::card:
            run(commands_.selectScene, cards_[std::size_t(hit.index)].id);
            return;
        case K::addScene:
            run(commands_.createScene, std::optional<PlotChapter>(*columns_[std::size_t(hit.index)].chapter));
            return;
        case K::addChapter:
            // The tile names no book, whereas New Chapter in a book's menu passes that book's id.
            run(commands_.createChapter, std::nullopt);
            return;
        case K::chapterMenu: {
            // Copied by value, and captured by value in the entries below, because an entry may be
            // chosen after setData has replaced the lists that the column points into. commands_
            // is read when the entry runs, not when the menu is built.
            const PlotChapter chapter = *columns_[std::size_t(hit.index)].chapter;
            auto* menu = new PlotMenu(this);
            menu->addEntry(QStringLiteral("edit"), QStringLiteral("Rename"), [this, chapter] {
                if (commands_.renameChapter) commands_.renameChapter(chapter);
            });
            menu->addEntry(QStringLiteral("label_outline"),
                           chapter.actLabel && !chapter.actLabel->empty() ? QStringLiteral("Change act label")
                                                                          : QStringLiteral("Set act label"),
                           [this, chapter] {
                               if (commands_.setChapterActLabel) commands_.setChapterActLabel(chapter);
                           });
            menu->addEntry(QStringLiteral("drive_file_move_outline"), QStringLiteral("Move to part\u2026"),
                           [this, chapter] {
                               if (commands_.moveChapterToPart) commands_.moveChapterToPart(chapter);
                           });
            menu->addSeparator();
            menu->addDangerEntry(QStringLiteral("Delete"), [this, chapter] {
                if (commands_.deleteChapter) commands_.deleteChapter(chapter);
            });
            menu->popup(globalPos);
            return;
        }
        case K::divider: {
            const Divider d = dividers_[std::size_t(hit.index)];
            auto* menu = new PlotMenu(this);
            if (d.book) {
                const auto book = *d.book;
                menu->addEntry(QStringLiteral("add"), QStringLiteral("New Chapter"), [this, book] {
                    if (commands_.createChapter) commands_.createChapter(book.id);
                });
                menu->addEntry(QStringLiteral("view_agenda"), QStringLiteral("New Part"), [this, book] {
                    if (commands_.createPart) commands_.createPart(book.id);
                });
                menu->addEntry(QStringLiteral("edit"), QStringLiteral("Rename"), [this, book] {
                    if (commands_.renameBook) commands_.renameBook(book);
                });
                menu->addDangerEntry(QStringLiteral("Delete"), [this, book] {
                    if (commands_.deleteBook) commands_.deleteBook(book);
                });
            } else {
                // relayout sets either book or part on a divider, so part is valid whenever book
                // is null.
                const auto part = *d.part;
                menu->addEntry(QStringLiteral("add"), QStringLiteral("New Chapter"), [this, part] {
                    if (commands_.addChapterToPart) commands_.addChapterToPart(part);
                });
                menu->addEntry(QStringLiteral("edit"), QStringLiteral("Rename"), [this, part] {
                    if (commands_.renamePart) commands_.renamePart(part);
                });
                menu->addDangerEntry(QStringLiteral("Delete"), [this, part] {
                    if (commands_.deletePart) commands_.deletePart(part);
                });
            }
            menu->popup(globalPos);
            return;
        }
    }
}

void PlotCorkboard::mouseMoveEvent(QMouseEvent* event) {
    runGuarded(QStringLiteral("PlotCorkboard"), [&] {
        const Hit hit = hitAt(event->position());
        const QString id = hit.kind == Hit::Kind::card ? cards_[std::size_t(hit.index)].id : QString();
        setCursor(hit.kind == Hit::Kind::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // Moves within the same card stop here, otherwise the fade would restart on every event.
        if (id == hoveredId_) return;
        // The old card must be repainted while hoveredId_ still names it; after the assignment the
        // loop would find the new card instead.
        for (const Card& c : cards_)
            if (c.id == hoveredId_) update(c.rect.toAlignedRect().adjusted(-2, -2, 2, 2));
        hoveredId_ = id;
        // Reset at once, so a repaint before the first animation step does not show the new card
        // fully lit.
        hoverAmount_ = 0;
        if (!id.isEmpty()) {
            // start() does nothing on a running animation, so it is stopped first to make the fade
            // begin at 0 when the pointer goes from card to card.
            hover_->stop();
            hover_->start();
        }
    });
}

void PlotCorkboard::leaveEvent(QEvent*) {
    runGuarded(QStringLiteral("PlotCorkboard"), [&] {
        for (const Card& c : cards_)
            if (c.id == hoveredId_) update(c.rect.toAlignedRect().adjusted(-2, -2, 2, 2));
        hoveredId_.clear();
    });
}

// Any other button stores an empty hit, which also cancels a left press still in progress.
void PlotCorkboard::mousePressEvent(QMouseEvent* event) {
    runGuarded(QStringLiteral("PlotCorkboard"),
               [&] { pressed_ = event->button() == Qt::LeftButton ? hitAt(event->position()) : Hit{}; });
}

void PlotCorkboard::mouseReleaseEvent(QMouseEvent* event) {
    runGuarded(QStringLiteral("PlotCorkboard"), [&] {
        const Hit hit = hitAt(event->position());
        const Hit pressed = pressed_;
        // Cleared before any return or command, so a press can be used up by one release only.
        pressed_ = {};
        // Dragging off the target before letting go cancels the click. Press and release on empty
        // board do match, but activate ignores that kind.
        if (event->button() != Qt::LeftButton || hit.kind != pressed.kind || hit.index != pressed.index) return;
        activate(hit, event->globalPosition().toPoint());
    });
}

void PlotCorkboard::paintEvent(QPaintEvent* event) {
    runGuarded(QStringLiteral("PlotCorkboard"), [&] {
        const QRect exposed = event->rect();
        if (exposed.isEmpty()) return;
        const double ratio = devicePixelRatioF();
        // Rounded up so the image covers the exposed area at fractional scales: 101 wide at a
        // ratio of 1.5 needs 151.5 and gets 152 pixels. The image is reused while this size stays
        // the same.
        const QSize pixels(int(std::ceil(exposed.width() * ratio)), int(std::ceil(exposed.height() * ratio)));
        if (frame_.size() != pixels) frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        frame_.setDevicePixelRatio(ratio);
        // Painted on a pool worker into an image, then blitted: on the UI thread the raster
        // engine splits each large fill across the pool and waits for it.
        PanZoomCanvas::rasterizeOnPool([&] {
            QPainter p(&frame_);
            // Shifts board coordinates so that the exposed corner lands at the image's origin;
            // drawImage puts it back in place.
            p.translate(-exposed.topLeft());
            paintArea(p, QRectF(exposed));
        });
        // Reads frame_ straight away, so the painting above must have finished by the time
        // rasterizeOnPool returns. The lambda's reference captures and the text caches it uses
        // depend on that too.
        QPainter(this).drawImage(exposed.topLeft(), frame_);
    });
}

// Draws whatever touches the area. A column outside it is skipped with its cards, which works
// because the column's rectangle spans them down to the add tile.
void PlotCorkboard::paintArea(QPainter& p, const QRectF& area) {
    p.fillRect(area, TessarineColors::midnight);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Divider& d : dividers_)
        if (d.rect.intersects(area)) paintDivider(p, d);
    for (const Column& c : columns_) {
        if (!c.rect.intersects(area)) continue;
        paintColumn(p, c);
        for (int i = c.firstCard; i < c.firstCard + c.cardCount; ++i)
            if (cards_[std::size_t(i)].rect.intersects(area)) paintCard(p, cards_[std::size_t(i)]);
    }
    if (addChapter_.intersects(area)) {
        p.setPen(QPen(data_.accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(addChapter_, 10, 10);
        p.setFont(plot_paint::font(14, QFont::DemiBold));
        p.drawText(addChapter_, Qt::AlignCenter, QStringLiteral("\u2295  New chapter"));
    }
}

void PlotCorkboard::paintDivider(QPainter& p, const Divider& d) {
    const bool book = d.book != nullptr;
    p.setPen(Qt::NoPen);
    p.setBrush(tinted(data_.accent, book ? 0.25 : 0.08));
    p.drawRoundedRect(d.pill, 8, 8);
    if (!book) {
        p.setPen(QPen(tinted(data_.accent, 0.7), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(d.pill.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    const double lineX = d.rect.center().x();
    p.setPen(QPen(data_.accent, book ? 2 : 1));
    // The line always has length: the pill ends at 24 + 220 = 244 at the latest, and the divider
    // reaches at least 424.
    p.drawLine(QPointF(lineX, d.pill.bottom() + 6), QPointF(lineX, d.rect.bottom()));
    p.save();
    // Text is drawn around the pill's centre after a quarter turn, so it reads from bottom to top,
    // and width and height trade places in textRect. A pill 32 wide and 124 long gives a text box
    // 108 by 32. The save and restore keep the turn from reaching later drawing.
    p.translate(d.pill.center());
    p.rotate(-90);
    p.setFont(smallCaps());
    p.setPen(book ? Qt::white : data_.accent.lighter(150));
    const QRectF textRect(-d.pill.height() / 2 + 8, -d.pill.width() / 2, d.pill.height() - 16, d.pill.width());
    p.drawText(textRect, Qt::AlignCenter,
               QFontMetricsF(smallCaps()).elidedText(d.text, Qt::ElideRight, textRect.width()));
    p.restore();
}

void PlotCorkboard::paintColumn(QPainter& p, const Column& c) {
    const double x = c.rect.left();
    p.setFont(smallCaps());
    p.setPen(data_.accent.lighter(140));
    const QString head = QStringLiteral("CHAPTER %1").arg(c.chapter->chapterNumber);
    p.drawText(QRectF(x, kTop, 140, 18), Qt::AlignVCenter | Qt::AlignLeft, head);
    if (!c.actLabel.isEmpty())
        plot_paint::drawChip(p, QPointF(x + QFontMetricsF(smallCaps()).horizontalAdvance(head) + 8, kTop),
                             c.actLabel.toUpper(), data_.accent.lighter(140), 0.2, chipFont(), 4, 18);
    p.setPen(white(0.6));
    p.setFont(plot_paint::font(16, QFont::Bold));
    p.drawText(c.menuRect, Qt::AlignCenter, QStringLiteral("\u22ee"));
    p.setPen(Qt::white);
    p.setFont(chapterTitleFont());
    // Repeats relayout's vertical steps for the heading; a change to one must be made in the
    // other, or the text will run into the cards.
    double y = kTop + 24;
    for (const QString& line : c.title) {
        p.drawText(QRectF(x, y, kColumnWidth, kChapterTitleLine), Qt::AlignVCenter | Qt::AlignLeft, line);
        y += kChapterTitleLine;
    }
    if (c.title.isEmpty()) y += kChapterTitleLine;
    p.setPen(white(0.45));
    p.setFont(cardTextFont());
    p.drawText(QRectF(x, y + 4, kColumnWidth, 18), Qt::AlignVCenter | Qt::AlignLeft, c.countLine);
    p.setPen(QPen(tinted(data_.accent, 0.6), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(c.addRect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(data_.accent.lighter(140));
    p.setFont(plot_paint::font(13, QFont::DemiBold));
    p.drawText(c.addRect, Qt::AlignCenter, QStringLiteral("+  Add scene"));
}

void PlotCorkboard::paintCard(QPainter& p, const Card& c) {
    // Selection wins over hover: a selected card keeps its accent colours under the pointer.
    const bool selected = c.id == data_.selectedSceneId;
    const double hover = c.id == hoveredId_ ? hoverAmount_ : 0.0;
    QColor border, fill;
    double borderWidth = 1;
    if (selected) {
        border = tinted(data_.accent, 0.6);
        fill = tinted(data_.accent, 0.15);
        borderWidth = 2;
    } else {
        border = mixed(white(0.12), white(0.25), hover);
        fill = mixed(white(0.10), white(0.14), hover);
    }
    p.setPen(Qt::NoPen);
    // The shadow goes first, 3 lower than the card. The fill is translucent, so the shadow also
    // darkens the card itself.
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRoundedRect(c.rect.translated(0, 3), 8, 8);
    p.setBrush(fill);
    p.setPen(QPen(border, borderWidth));
    // A pen is centred on its path, so the outline is inset by half its width to stay within the
    // card's rectangle.
    p.drawRoundedRect(c.rect.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2), 8, 8);

    const double left = c.rect.left() + kCardPadding, width = c.rect.width() - 2 * kCardPadding;
    double y = c.rect.top() + kCardPadding;
    plot_paint::drawDot(p, QPointF(left + 4, y + 8), 8, c.status);
    p.setFont(smallCaps());
    p.setPen(white(0.4));
    p.drawText(QRectF(left + 14, y, width - 14, 16), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Scene %1").arg(c.sceneNumber));
    if (c.beat) {
        // The chip is placed by its left edge, so its width is worked out here to end it at the
        // card's right padding.
        const double w = QFontMetricsF(chipFont()).horizontalAdvance(*c.beat) + 12;
        plot_paint::drawChip(p, QPointF(left + width - w, y - 1), *c.beat, data_.accent.lighter(150), 0.12, chipFont(),
                             4, 18);
    }
    y += 16 + 6;
    p.setPen(Qt::white);
    const auto& title = titles_.staticLines(c.id, c.titleText, cardTitleFont(), width, 2);
    y = plot_paint::drawLines(p, QPointF(left, y), title, cardTitleFont(), kTitleLine);
    // Matches the max(1, titleLines) in relayout, so an untitled card keeps its bottom row in
    // place.
    if (title.empty()) y += kTitleLine;
    if (c.summaryLines > 0) {
        p.setPen(white(0.6));
        y = plot_paint::drawLines(p, QPointF(left, y + 4),
                                  summaries_.staticLines(c.id, c.summaryText, cardTextFont(), width, 3), cardTextFont(),
                                  kSummaryLine);
    }
    y += 8;
    p.setFont(cardTextFont());
    if (!c.target.isEmpty()) {
        p.setPen(white(0.4));
        p.drawText(QRectF(left, y, width, 16), Qt::AlignVCenter | Qt::AlignRight, c.target);
    }
    if (!c.pov.isEmpty()) {
        // The name gets what the target leaves, less 8 for the gap and 16 for the icon. With a
        // target 40 wide that is 232 - 48 - 16 = 168, and a longer name is elided.
        const double room =
            width - (c.target.isEmpty() ? 0 : QFontMetricsF(cardTextFont()).horizontalAdvance(c.target) + 8) - 16;
        plot_paint::drawPerson(p, QRectF(left, y + 2, 12, 12), white(0.6));
        p.setPen(white(0.75));
        p.drawText(QRectF(left + 16, y, room, 16), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(cardTextFont()).elidedText(c.pov, Qt::ElideRight, room));
    }
}

}  // namespace tessarine_studio
