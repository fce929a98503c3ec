/*
 * Shows past covers as a list of hoverable tiles and fills in their pictures without holding up
 * the UI thread. The panel switches between a spinner, an empty message and the list, and builds
 * the tiles in turns from a maker its caller supplies. Each tile paints its own picture and text
 * and asks a shared thumbnail store for the picture. The store answers from its cache, or returns
 * a null pixmap, starts a worker and later signals the entry's id, on which the tile asks again.
 * Only decoding and scaling leave the UI thread, so the cache and its counters need no lock.
 */
#include "features/tools/history_panel.h"

#include "features/tools/tool_widgets.h"

#include "ui/components/controls/progress_circle.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace tessarine_studio::tools {

namespace ca = tessarine_studio::cover_art;

namespace {

// The picture scaled to cover the frame and cut to it; made on a worker, so that the UI thread
// only turns it into a pixmap.
QImage filled(const QImage& image, QSize frame, qreal ratio) {
    // The image holds frame * ratio pixels, but the device pixel ratio lets the painting below
    // work in frame units: a 60 x 90 frame at ratio 2 is 120 x 180 pixels, while the clip and
    // offsets still count to 60 and 90.
    QImage out(frame * ratio, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(), QSizeF(frame)), 6, 6);
    p.setClipPath(clip);
    // Expanding makes the shorter fit overflow, and the offsets centre it. A square picture in a
    // 60 x 90 frame becomes 90 x 90 at x = -15, so 15 units are cut from each side.
    const QSizeF shown = QSizeF(image.size()).scaled(QSizeF(frame), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2), shown),
                image);
    return out;
}

}  // namespace

HoverTile::HoverTile(QColor accent, QWidget* parent) : QFrame(parent), accent_(accent) {
    // Makes Qt repaint the tile when the pointer enters or leaves; the fade between the two looks
    // comes from the animation.
    setAttribute(Qt::WA_Hover);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(120);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hover_ = v.toDouble();
        update();
    });
}

void HoverTile::addAction(QAbstractButton* button) {
    // Kept in the layout while hidden, so the text does not move under the pointer.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    actions_.append(button);
    refreshActions();
}

void HoverTile::setAlwaysShowActions(bool always) {
    always_ = always;
    refreshActions();
}

void HoverTile::setPinned(bool pinned) {
    pinned_ = pinned;
    refreshActions();
}

void HoverTile::refreshActions() {
    // One reason is enough to show the buttons: a layout that always shows them, the pointer over
    // the tile, or a pin that holds them while the pointer is elsewhere.
    for (QAbstractButton* b : actions_) b->setVisible(always_ || hovered_ || pinned_);
}

// Starts from the present value, not from 0 or 1, so a pointer that leaves halfway through the
// fade turns it back from there without a jump.
void HoverTile::animateTo(double value) {
    animation_->stop();
    animation_->setStartValue(hover_);
    animation_->setEndValue(value);
    animation_->start();
}

void HoverTile::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    animateTo(1.0);
    refreshActions();
    QFrame::enterEvent(event);
}

void HoverTile::leaveEvent(QEvent* event) {
    hovered_ = false;
    animateTo(0.0);
    refreshActions();
    QFrame::leaveEvent(event);
}

void HoverTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor ink = currentTheme().colorScheme.onSurface;
    // In steps a fade cannot show apart, so that its looks are few enough to keep.
    const double hover = std::round(hover_ * 16) / 16;
    drawRoundedPanel(p, rect(), 10, mixColours(withOpacity(ink, 0.03), QColor(Qt::white), hover),
                     mixColours(withOpacity(ink, 0.08), withOpacity(accent_, 0.45), hover));
}

CoverThumbnails::CoverThumbnails(QObject* parent) : QObject(parent), workers_(std::make_unique<QThreadPool>()) {
    // As many workers as cores: the UI thread builds its tiles first and then mostly waits, so on
    // a two-core machine one worker would leave a core idle while the thumbnails come in.
    workers_->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    workers_->setThreadPriority(QThread::LowPriority);
}

CoverThumbnails::~CoverThumbnails() {
    // What is still running finds the object gone and hands nothing back.
    *alive_ = false;
    // Jobs not yet begun are dropped and running ones are waited for. A result they have already
    // queued may still arrive after this object is gone; it then stops at the alive check.
    workers_->clear();
    workers_->waitForDone();
}

// Returns the finished pixmap, or a null one while it is being made or if the picture could not be
// read. The cache goes by entry id alone, so the size asked for first is the one kept; tiles
// derive theirs from the entry's own format, which gives the same size for the same entry. index
// must be within the list.
QPixmap CoverThumbnails::thumbnail(const CoverHistoryList& list, std::size_t index, QSize tile) {
    const QString id = QString::fromStdString((*list)[index].id.toString());
    if (const auto it = done_.constFind(id); it != done_.constEnd()) return *it;
    // An id is started once, however many times a tile asks before its picture is ready.
    if (started_.contains(id)) return {};
    started_.insert(id, true);
    ++pending_;
    QPointer<CoverThumbnails> self(this);
    auto alive = alive_;
    const qreal ratio = 2;  // sharp on a high-density screen too
    // Decoded small, once, on a worker, from the list's own text; the pixmap is made back on the
    // UI thread.
    workers_->start([self, alive, id, list, index, tile, ratio] {
        // fromRawData does not copy the text, so it has to stay in place until decoding ends; that
        // is why the job captures the list and not just a reference to the string.
        const std::string& text = (*list)[index].imageBase64;
        const QImage picture =
            ca::readThumbnail(QByteArray::fromRawData(text.data(), qsizetype(text.size())), tile * ratio);
        const QImage image = picture.isNull() ? QImage() : filled(picture, tile, ratio);
        // Posted to the application object, so the callback runs on its thread even though a
        // worker sends it. The store is touched only there, after both checks.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, alive, id, image] {
                if (!*alive || !self) return;
                // A failed picture is stored as a null pixmap, which counts as done and keeps it
                // from being decoded again.
                self->done_.insert(id, image.isNull() ? QPixmap() : QPixmap::fromImage(image));
                --self->pending_;
                // Sent last, so that a tile asking again from its slot finds the pixmap already in
                // the cache.
                Q_EMIT self->ready(id);
            },
            Qt::QueuedConnection);
    });
    return {};
}

namespace {

constexpr int kTilePadding = 12;
constexpr int kLineGap = 4;

QFont tileFont(int pixelSize, bool bold) {
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

}  // namespace

// id_ reads the list before list_ takes it by move. Members are initialised in the order the class
// declares them, so id_ has to be declared ahead of list_.
CoverHistoryTile::CoverHistoryTile(CoverHistoryList list, std::size_t index, QColor accent,
                                   CoverThumbnails& thumbnails, std::function<void()> restore,
                                   std::function<void()> remove, QWidget* parent)
    : HoverTile(accent, parent),
      id_(QString::fromStdString((*list)[index].id.toString())),
      list_(std::move(list)),
      index_(index),
      thumbnails_(thumbnails) {
    setObjectName(QStringLiteral("coverHistoryTile"));
    const ca::CoverArtGeneratorHistory& entry = (*list_)[index_];
    const double aspect = ca::aspectRatio(QString::fromStdString(entry.imageSize));
    // The width is fixed and the height follows the format: at a width of 60, an aspect of 2/3
    // gives a height of 90.
    tile_ = QSize(kThumbnailWidth, int(std::lround(kThumbnailWidth / aspect)));
    back_ = entry.isBackCover;
    title_ = ca::historyTitleLine(entry);
    book_ = ca::historyBookLine(entry);
    detail_ = ca::historyDetailLine(entry);
    date_ = ca::historyDate(entry.createdAt);
    setToolTip(book_.value_or(QString()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kTilePadding, 0, 10, 0);
    // The layout holds only the buttons, pushed to the right; the picture and the text are painted
    // in paintEvent and have no widgets of their own.
    row->addStretch(1);
    restore_ = iconButton(QStringLiteral("restore"), QStringLiteral("Restore image & settings"), this, accent);
    restore_->setObjectName(QStringLiteral("restoreEntry"));
    connect(restore_, &QToolButton::clicked, this, [restore] {
        if (restore) restore();
    });
    delete_ = iconButton(QStringLiteral("delete_outline"), QStringLiteral("Delete"), this);
    delete_->setObjectName(QStringLiteral("deleteEntry"));
    connect(delete_, &QToolButton::clicked, this, [remove] {
        if (remove) remove();
    });
    row->addWidget(restore_, 0, Qt::AlignVCenter);
    row->addWidget(delete_, 0, Qt::AlignVCenter);
    addAction(restore_);
    addAction(delete_);
    connect(&thumbnails_, &CoverThumbnails::ready, this, [this](const QString& id) {
        if (id == id_) showThumbnail();
    });
    // Gets the picture at once if it is cached, or else starts it. The answer comes through the
    // event loop, so it cannot arrive before the constructor is done.
    showThumbnail();
}

// The same lines in the same order as paintEvent draws them, but uncut and without the badge.
QStringList CoverHistoryTile::lines() const {
    QStringList out{title_};
    if (book_) out << *book_;
    out << detail_ << date_;
    return out;
}

QSize CoverHistoryTile::sizeHint() const {
    const int lineHeight = QFontMetrics(tileFont(12, false)).height();
    // Must match the steps in paintEvent: a title, then two small lines, or three with a book,
    // each with its gap. With a 16-high title and 15-high lines, a book makes 16 + 3 * 19 = 73;
    // beside a 90-high picture the tile is 90 + 2 * 10 = 110 high.
    const int text = QFontMetrics(tileFont(13, true)).height() + (book_ ? 3 : 2) * (lineHeight + kLineGap);
    return {kThumbnailWidth + 2 * kTilePadding + 240, std::max(tile_.height(), text) + 2 * 10};
}

void CoverHistoryTile::showThumbnail() {
    const QPixmap pixmap = thumbnails_.thumbnail(list_, index_, tile_);
    // Still pending or unreadable: the tinted placeholder stays.
    if (pixmap.isNull()) return;
    pixmap_ = pixmap;
    update();
}

void CoverHistoryTile::paintEvent(QPaintEvent* event) {
    HoverTile::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect thumb(QPoint(kTilePadding, 10), tile_);
    if (pixmap_.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(accent_, 0.10));
        p.drawRoundedRect(thumb, 6, 6);
    } else {
        // Made for a sharp screen: on one of lower density it is scaled down, which needs smoothing.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(thumb.topLeft(), pixmap_);
    }
    // The text column, each line cut to the room it has; the buttons keep theirs at the right.
    const int left = thumb.right() + 14;
    // While the buttons show, the text ends 8 before the restore button; while they are hidden it
    // may run to 18 from the tile's edge. The left edge stays put either way.
    const int right = (restore_->isVisible() ? restore_->geometry().left() : width() - 10) - 8;
    const int room = std::max(0, right - left);
    const QColor ink = currentTheme().colorScheme.onSurface;
    const QColor muted = palette().color(QPalette::PlaceholderText);
    int y = 10;
    // Draws one line at y, moves y down to the next, and returns where the shown text ends, which
    // places the badge. The ascent is added because drawText takes the baseline, not the top.
    const auto drawLine = [&](const QString& text, const QFont& font, const QColor& colour, int indent = 0) {
        p.setFont(font);
        p.setPen(colour);
        const QFontMetrics fm(font);
        const QString shown = fm.elidedText(text, Qt::ElideRight, room - indent);
        p.drawText(QPoint(left + indent, y + fm.ascent()), shown);
        const int end = left + indent + fm.horizontalAdvance(shown);
        y += fm.height() + kLineGap;
        return end;
    };
    const int titleEnd = drawLine(title_, tileFont(13, true), ink);
    if (back_) {
        const QFont badgeFont = tileFont(11, true);
        const QFontMetrics fm(badgeFont);
        const QString badge = QStringLiteral("Back Cover");
        // The badge sits 8 after the title but moves left when it would pass the right limit: with
        // right = 300 and a box 74 wide, a title ending at 250 puts it at min(258, 226) = 226.
        const QRect box(std::min(titleEnd + 8, right - fm.horizontalAdvance(badge) - 12), 10,
                        fm.horizontalAdvance(badge) + 12, fm.height() + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(accent_, 0.12));
        p.drawRoundedRect(box, 6, 6);
        p.setFont(badgeFont);
        p.setPen(accent_);
        p.drawText(box, Qt::AlignCenter, badge);
    }
    const QFont small = tileFont(12, false);
    if (book_) {
        // Drawn before the text because drawLine moves y on. The indent of 17 is the icon's 13 and
        // a gap of 4.
        materialIcon(QStringLiteral("menu_book"), 13, QColor::fromRgba(0xFF9698B4)).paint(&p, QRect(left, y + 1, 13, 13));
        drawLine(*book_, small, muted, 17);
    }
    drawLine(detail_, small, muted);
    drawLine(date_, small, muted);
}

HistoryPanel::HistoryPanel(QColor accent, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("historyPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 0);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    configure_ = iconButton(QStringLiteral("tune"), QStringLiteral("Configure"), this);
    connect(configure_, &QToolButton::clicked, this, [this] {
        if (actions_.configure) actions_.configure();
    });
    header->addWidget(configure_);
    header->addWidget(screenTitle(QStringLiteral("Generation History"), this));
    header->addStretch(1);
    closeWide_ = kindButton(QStringLiteral("Close"), "outlined", this);
    closeWide_->setObjectName(QStringLiteral("closeHistory"));
    closeNarrow_ = iconButton(QStringLiteral("close"), QString(), this);
    // Both close buttons do the same; setEntries shows the one that suits the width.
    for (QAbstractButton* b : {closeWide_, static_cast<QAbstractButton*>(closeNarrow_)}) {
        connect(b, &QAbstractButton::clicked, this, [this] {
            if (actions_.close) actions_.close();
        });
        header->addWidget(b);
    }
    column->addLayout(header);

    auto* body = new QWidget(this);
    body_ = new QStackedLayout(body);
    spinner_ = new QWidget(body);
    auto* spinnerColumn = new QVBoxLayout(spinner_);
    auto* ring = new ProgressCircle(28, spinner_);
    ring->setProperty("accentColor", accent);
    // One part of stretch above and two below put the ring a third of the way down the free space.
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(ring, 0, Qt::AlignHCenter);
    spinnerColumn->addStretch(2);
    body_->addWidget(spinner_);
    empty_ = new MessageView(QStringLiteral("history"), withOpacity(accent, 0.4), 48, QStringLiteral("No history yet"), body);
    body_->addWidget(empty_);
    auto* scroll = scroll_ = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("historyList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listHolder_ = new QWidget;
    list_ = new QVBoxLayout(listHolder_);
    list_->setContentsMargins(0, 0, 8, 24);
    list_->setSpacing(10);
    list_->addStretch(1);
    scroll->setWidget(listHolder_);
    // The third page: setEntries selects the list by index 2, so the order in which the pages are
    // added matters.
    body_->addWidget(scroll);
    column->addWidget(body, 1);
    // A single shot of zero length runs the next turn of building after the event loop has had its
    // chance at waiting input and painting.
    builder_ = new QTimer(this);
    builder_->setSingleShot(true);
    builder_->setInterval(0);
    connect(builder_, &QTimer::timeout, this, &HistoryPanel::buildTiles);
}

// Can be called again with the same ids without rebuilding: finished tiles stay, and an unfinished
// list carries on where it was. Tiles are replaced only when the ids or their order differ.
void HistoryPanel::setEntries(const QStringList& ids, const TileMaker& makeTile, bool loading, bool narrow) {
    configure_->setVisible(narrow);
    closeWide_->setVisible(!narrow);
    closeNarrow_->setVisible(narrow);
    // The tiles still to come are made by the caller's newest maker, and by none once the
    // entries changed: an old one may no longer reach the entries it was made for.
    if (ids != shownIds_) {
        builder_->stop();
        makeTile_ = nullptr;
    } else if (built_ < shownIds_.size()) {
        makeTile_ = makeTile;
    }
    // Loading and empty return early and leave the old tiles and ids in place behind the other
    // page. If the same ids come back, the tiles are shown again as they are.
    if (loading) {
        body_->setCurrentWidget(spinner_);
        return;
    }
    if (ids.isEmpty()) {
        body_->setCurrentWidget(empty_);
        return;
    }
    body_->setCurrentIndex(2);
    if (ids != shownIds_) {
        // The ids, the maker, the count and the width mode must be set before buildTiles, which
        // reads them all for its first turn.
        shownIds_ = ids;
        clearList(list_);
        makeTile_ = makeTile;
        built_ = 0;
        narrow_ = narrow;
        buildTiles();
    } else if (built_ < shownIds_.size() && !builder_->isActive()) {
        // Resumes a build that was stopped by other ids in between: with 40 of 100 tiles built,
        // the next one made is index 40.
        builder_->start();
    }
    if (narrow_ != narrow) {
        narrow_ = narrow;
        // Reaches the tiles built so far; later ones take the mode from narrow_ when they are
        // made.
        for (HoverTile* tile : tiles()) tile->setAlwaysShowActions(narrow);
    }
}

void HistoryPanel::buildTiles() {
    if (!makeTile_) return;
    // A tile costs its widgets, their polish and their layout, and a history may hold a hundred:
    // the first turn builds what fills the view (or one view's worth before the panel has a
    // size), each later turn half as many, so that no turn keeps the window from painting for long.
    constexpr int kTileGuess = 96;
    // With a view of 600 and tiles of 110 plus 10 spacing, the first turn makes 5 tiles and each
    // later one, with room for 300, makes 3.
    const int view = std::max(scroll_->viewport()->height(), 400);
    const int room = built_ == 0 ? view : view / 2;
    int filled = 0;
    const qsizetype count = shownIds_.size();
    const qsizetype from = built_;
    while (built_ < count && (filled < room || built_ == from)) {
        HoverTile* tile = makeTile_(std::size_t(built_), listHolder_);
        tile->setAlwaysShowActions(narrow_.value_or(false));
        // Inserting at the running count keeps the tiles in the order of the ids and ahead of the
        // closing stretch.
        list_->insertWidget(int(built_), tile);
        ++built_;
        // A tile without a usable size hint counts as the guess, so the loop still ends after
        // about a view's worth.
        const int height = tile->sizeHint().height();
        filled += (height > 0 ? height : kTileGuess) + list_->spacing();
    }
    if (built_ < count) builder_->start();
    else makeTile_ = nullptr;  // what it holds on to goes with it
}

// False as well for a list stopped halfway, since stopping takes the maker away.
bool HistoryPanel::isBuilding() const { return makeTile_ && built_ < shownIds_.size(); }

// Gives the tiles built so far, from top to bottom. The stretch has no widget, so the cast yields
// null and it is passed over.
QList<HoverTile*> HistoryPanel::tiles() const {
    QList<HoverTile*> out;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* tile = qobject_cast<HoverTile*>(list_->itemAt(i)->widget())) out << tile;
    return out;
}

bool HistoryPanel::showsSpinner() const { return body_->currentWidget() == spinner_; }
bool HistoryPanel::showsEmpty() const { return body_->currentWidget() == empty_; }
QAbstractButton* HistoryPanel::closeButton() const { return narrow_.value_or(false) ? closeNarrow_ : closeWide_; }
QAbstractButton* HistoryPanel::configureButton() const { return configure_; }

}  // namespace tessarine_studio::tools
