/*
 * Shows an export result over the editor window, waits for a yes or no answer, and draws an EPUB's
 * pages directly from the book document. The static show functions build a body widget, wrap it in
 * the dialog and suspend until finish() emits the answer. The close button, the export button and
 * Escape end in finish(), which answers once and then schedules the dialog's deletion. The EPUB
 * body is a column of page widgets that share the document and one picture cache. They paint in
 * page points under a scaled painter, panels with their elements first and elements without a
 * panel last.
 */
#include "features/export/fixed_layout_previews.h"

#include "features/export/prose_print_preview.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/material_icon.h"

#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/comic_book_models.h"
#include "fixed_layout/image_source.h"
#include "fixed_layout/layout_colors.h"
#include "fixed_layout/print_drawing.h"
#include "pdf/font_bytes_loader.h"
#include "pdf/pdf_layout.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tessarine_studio {

using namespace tessarine_export::fixed_layout;

// Builds the bar, a rule and the body from top to bottom. With an empty label export_ stays null,
// so users of exportButton() have to allow for that.
FixedLayoutPreviewDialog::FixedLayoutPreviewDialog(const QString& title, const QString& exportLabel, QWidget* body,
                                                   QWidget* parent)
    : QWidget(parent), body_(body) {
    setObjectName(QStringLiteral("fixedLayoutPreview"));
    setAccessibleName(title);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 16, 8);
    close_ = new QToolButton(bar);
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setIcon(materialIcon(QStringLiteral("close"), 20, palette().color(QPalette::WindowText)));
    close_->setToolTip(QStringLiteral("Back to editor"));
    close_->setAccessibleName(QStringLiteral("Back to editor"));
    close_->setAutoRaise(true);
    auto* heading = new QLabel(title, bar);
    heading->setObjectName(QStringLiteral("previewTitle"));
    QFont tf = heading->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    heading->setFont(tf);
    row->addWidget(close_);
    row->addWidget(heading, 1);
    if (!exportLabel.isEmpty()) {
        export_ = new DialogActionButton(exportLabel, DialogActionButton::Kind::primary, bar);
        export_->setObjectName(QStringLiteral("exportButton"));
        export_->setIcon(materialIcon(QStringLiteral("download"), 18, Qt::white));
        row->addWidget(export_);
        connect(export_, &QPushButton::clicked, this, [this] { finish(true); });
    }
    column->addWidget(bar);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    // The body may arrive without a parent; from here on it is a child and is deleted together
    // with the dialog.
    body_->setParent(this);
    column->addWidget(body_, 1);
    connect(close_, &QToolButton::clicked, this, [this] { finish(false); });
}

// Both buttons and Escape come here, and deletion is only scheduled, so another call can arrive
// before the object is gone. The flag makes that call do nothing, which keeps the answer to a
// single signal.
void FixedLayoutPreviewDialog::finish(bool answer) {
    if (finished_) return;
    finished_ = true;
    hide();
    // Emitted before deletion is scheduled, so the coroutine waiting in show() gets its answer
    // while the preview still exists. deleteLater() rather than delete, because a click or key
    // handler of this object or its child is still on the call stack.
    Q_EMIT finished(answer);
    deleteLater();
}

void FixedLayoutPreviewDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return finish(false);
    QWidget::keyPressEvent(event);
}

bool FixedLayoutPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // The preview is not in the window's layout, so it has to follow the window's size itself. The
    // event is then passed on, not consumed, so the window still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void FixedLayoutPreviewDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}

// Lays the preview over the context's top-level window, or shows it with the parent it already has
// when there is no context. After the answer the preview is due for deletion, so callers should
// not keep the pointer.
QCoro::Task<bool> FixedLayoutPreviewDialog::show(QWidget* context, FixedLayoutPreviewDialog* preview) {
    QWidget* window = context ? context->window() : nullptr;
    if (window) {
        // setParent() hides a widget, so this has to come before the call that shows it.
        preview->setParent(window);
        preview->setGeometry(window->rect());
        // Lets eventFilter() see the window's resizes; without it the preview would keep its first
        // size.
        window->installEventFilter(preview);
    }
    // Qualified because the static show() declared in this class hides QWidget's.
    preview->QWidget::show();
    preview->raise();
    // Key presses go to the focused widget, so Escape would not reach keyPressEvent() if focus
    // stayed in the editor underneath.
    preview->setFocus(Qt::PopupFocusReason);
    const bool answer = co_await qCoro(preview, &FixedLayoutPreviewDialog::finished);
    co_return answer;
}

QCoro::Task<bool> FixedLayoutPreviewDialog::showPdf(QWidget* context, QString title, QString exportLabel, QByteArray pdf,
                                                    QString fileName) {
    auto* body = new export_screens::ProsePdfPreview(pdf, fileName);
    auto* preview = new FixedLayoutPreviewDialog(title, exportLabel, body);
    co_return co_await show(context, preview);
}

QCoro::Task<bool> FixedLayoutPreviewDialog::showEpub(QWidget* context, QString title, QString exportLabel,
                                                     std::shared_ptr<const ComicBookExportDocument> book) {
    // The page widgets take shared ownership of the book, so it lives as long as they can still
    // paint.
    QWidget* body = makeFixedLayoutEpubPages(std::move(book));
    auto* preview = new FixedLayoutPreviewDialog(title, exportLabel, body);
    co_return co_await show(context, preview);
}

QCoro::Task<bool> FixedLayoutPrintCoverPreviewDialog::show(QWidget* context, QByteArray pdf, QString fileName,
                                                           bool offerExport) {
    // Arguments named: a temporary alive across a suspension is destroyed twice by this compiler.
    QString title = QStringLiteral("Print cover preview");
    QString exportLabel = offerExport ? QStringLiteral("Export print cover") : QString();
    co_return co_await FixedLayoutPreviewDialog::showPdf(context, std::move(title), std::move(exportLabel), std::move(pdf),
                                                         std::move(fileName));
}

namespace {

using Type = ComicBookExportElementType;

// The face the EPUB embeds, for drawing its pages here as a reader would.
QString letteringFamily() {
    // A static initialised by a lambda, so the fonts are registered once, on first use, and later
    // calls return the stored name. A file that fails to register yields no families and leaves
    // the name as it was; an exception ends the loop but keeps a name already found.
    static const QString family = [] {
        QString name = QStringLiteral("Liberation Sans");
        try {
            const tessarine_export::RootBundleFontLoader fonts;
            for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                                     "LiberationSans-BoldItalic.ttf"}) {
                const int id = QFontDatabase::addApplicationFontFromData(fonts.load(QString::fromLatin1(file)));
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty()) name = families.front();
            }
        } catch (const std::exception&) {
            // The installed face of the same name, if any.
        }
        return name;
    }();
    return family;
}

// Pictures decoded no finer than a page shows them, each once, when a page first needs it.
class PreviewPictures {
public:
    // Keeps pointers into book.assets, so the document must outlive this object's use; each
    // EpubPage holds both. Assets without bytes are left out and later count as missing. If an id
    // occurs twice, the later asset wins.
    explicit PreviewPictures(const ComicBookExportDocument& book) {
        for (const auto& a : book.assets)
            if (a.bytes && !a.bytes->isEmpty()) assets_[a.id] = &a;
    }
    // The image pointer refers to an entry of images_, whose elements stay in place when the map
    // grows. pixels is the size of the source picture, not of the decoded image, because crops are
    // worked out in source pixels.
    struct Picture {
        const QImage* image = nullptr;
        QSize pixels;
    };
    // Gives nothing for an absent id, an unknown id or a picture that could not be decoded, so
    // callers simply draw no picture.
    std::optional<Picture> picture(const std::optional<std::string>& id) {
        if (!id) return std::nullopt;
        const auto a = assets_.find(*id);
        if (a == assets_.end()) return std::nullopt;
        auto it = images_.find(*id);
        if (it == images_.end()) {
            const ImageSource source(*a->second->bytes);
            QImage image = source.decode({}, QSize(1400, 1400));
            // A null image is stored too, so a picture that fails to decode is not tried again on
            // each repaint.
            it = images_.emplace(*id, std::make_pair(std::move(image), source.size())).first;
        }
        if (it->second.first.isNull()) return std::nullopt;
        return Picture{&it->second.first, it->second.second};
    }

private:
    std::unordered_map<std::string, const ComicBookExportAsset*> assets_;
    std::unordered_map<std::string, std::pair<QImage, QSize>> images_;
};

QColor cssColor(const std::string& value, std::string_view fallback) {
    return printColor(layoutColorOr(value, fallback), fallback);
}

// Turns the painter about the box's centre by moving the centre to the origin, rotating and moving
// back. With the centre at (100, 50) and 90 degrees, the point (110, 50) lands on (100, 60). The
// change stays on the painter, so callers wrap it in save() and restore().
void turnAbout(QPainter& p, const QRectF& box, double degrees) {
    if (degrees == 0 || !std::isfinite(degrees)) return;
    p.translate(box.center());
    p.rotate(degrees);
    p.translate(-box.center());
}

// One page as the EPUB lays it out, in page pixels (one a point): panels, then the elements on
// the page, lettering centred in its box and page text from its frame's top, as the stylesheet
// sets them.
class EpubPage : public QWidget {
public:
    // A null page stands for the cover. Otherwise the page must belong to the given book, since
    // only the book's shared pointer keeps it alive.
    EpubPage(std::shared_ptr<const ComicBookExportDocument> book, std::shared_ptr<PreviewPictures> pictures,
             const ComicBookExportPage* page, double scale)
        : book_(std::move(book)), pictures_(std::move(pictures)), page_(page), scale_(scale) {
        // A page of 612 by 792 points at scale 760/792 becomes a widget of 587 by 760 pixels.
        setFixedSize(int(std::lround(book_->pageWidthPt * scale)), int(std::lround(book_->pageHeightPt * scale)));
        setObjectName(page ? QStringLiteral("epubPage") : QStringLiteral("epubCover"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // From here on all coordinates are page points; the painter brings them to widget pixels.
        p.scale(scale_, scale_);
        const QRectF whole(0, 0, book_->pageWidthPt, book_->pageHeightPt);
        p.setClipRect(whole);
        if (!page_) return cover(p, whole);
        p.fillRect(whole, cssColor(page_->backgroundColor.value_or("#FFFFFF"), kPageWhite));
        std::vector<const ComicBookExportElement*> sorted;
        for (const auto& e : page_->elements) sorted.push_back(&e);
        // Sorts pointers because the document is const. The stable sort leaves elements with equal
        // sortOrder in document order, so later ones are painted on top.
        std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        std::vector<const ComicBookExportPanel*> panels;
        for (const auto& x : page_->panels) panels.push_back(&x);
        std::stable_sort(panels.begin(), panels.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        for (const auto* panel : panels) {
            // Panel positions and sizes are fractions of the page: on a page 600 points wide, x
            // 0.1 and width 0.5 give a box from 60 to 360.
            const QRectF box(panel->x * whole.width(), panel->y * whole.height(), panel->width * whole.width(),
                             panel->height * whole.height());
            // Skipping a panel also skips its elements, as the last loop draws only those without
            // a panel id.
            if (!drawableBox(box)) continue;
            p.save();
            turnAbout(p, box, panel->rotationDegrees);
            // The radius is at most half the shorter side, so a box of 200 by 80 with radius 100
            // gets 40. A non-finite radius counts as square corners.
            const double r = std::clamp(std::isfinite(panel->cornerRadius) ? panel->cornerRadius : 0, 0.0,
                                        std::min(box.width(), box.height()) / 2);
            QPainterPath rounded;
            rounded.addRoundedRect(box, r, r);
            if (panel->backgroundColor && isLayoutColor(*panel->backgroundColor))
                p.fillPath(rounded, cssColor(*panel->backgroundColor, kPageWhite));
            // A second save, so that the content clip is gone before the border is stroked. The
            // stroke is centred on the outline, and the clip would cut off its outer half.
            p.save();
            if (panel->clipContent) p.setClipPath(rounded, Qt::IntersectClip);
            const double b = std::isfinite(panel->borderWidth) ? std::max(0.0, panel->borderWidth) : 0;
            // The origin moves in by the border width while fractions are still taken of the full
            // box. In a panel at (60, 100) with a border of 2, an element at 0, 0 starts at (62,
            // 102).
            for (const auto* e : sorted)
                if (e->panelId == panel->id) element(p, *e, box.topLeft() + QPointF(b, b), box.size());
            p.restore();
            if (b > 0) {
                p.setPen(QPen(cssColor(panel->borderColor, kInkBlack), b));
                p.setBrush(Qt::NoBrush);
                p.drawPath(rounded);
            }
            p.restore();
        }
        // Elements without a panel come after all panels and so lie above them, whatever their
        // sortOrder. One whose panel id matches no panel is not drawn at all.
        for (const auto* e : sorted)
            if (!e->panelId) element(p, *e, QPointF(0, 0), whole.size());
    }

private:
    // The white ground remains when the cover picture is missing or cannot be decoded.
    void cover(QPainter& p, const QRectF& whole) {
        p.fillRect(whole, Qt::white);
        if (const auto picture = pictures_->picture(book_->coverAssetId))
            drawCovering(p, *picture, QRect(QPoint(0, 0), picture->pixels), whole);
    }

    static void drawCovering(QPainter& p, const PreviewPictures::Picture& picture, QRect crop, const QRectF& box) {
        // The writers' drawing works in PDF device units.
        p.save();
        p.scale(1 / tessarine_export::pdf::kDeviceUnitsPerPt, 1 / tessarine_export::pdf::kDeviceUnitsPerPt);
        drawCoveringImage(p, *picture.image, picture.pixels, crop, box);
        p.restore();
    }

    // Draws the element's text wrapped to the area. shift moves the whole area, which sound
    // effects use for their outline copies; fromTop replaces vertical centring.
    void lettering(QPainter& p, const ComicBookExportElement& e, const QRectF& area, const QColor& colour, QPointF shift = {},
                   bool fromTop = false) {
        QFont font(letteringFamily());
        // A pixel here is one page point, because the painter is already scaled. Sizes are held
        // between 1 and 1000 and rounded, so 12.4 becomes 12; a non-finite size becomes 18.
        font.setPixelSize(std::max(1, int(std::lround(std::isfinite(e.fontSize) ? std::clamp(e.fontSize, 1.0, 1000.0) : 18))));
        font.setBold(e.bold);
        font.setItalic(e.italic);
        p.setFont(font);
        p.setPen(colour);
        // Any value other than these three, including an unknown one, is centred.
        const Qt::Alignment h = e.alignment == "left"      ? Qt::AlignLeft
                                : e.alignment == "right"   ? Qt::AlignRight
                                : e.alignment == "justify" ? Qt::AlignJustify
                                                           : Qt::AlignHCenter;
        p.drawText(area.translated(shift), int(h | (fromTop ? Qt::AlignTop : Qt::AlignVCenter) | Qt::TextWordWrap),
                   QString::fromStdString(e.text.value_or("")));
    }

    // The element's fractions refer to its owner, which is a panel or the whole page. In an owner
    // 300 wide starting at 60, x 0.5 and width 0.25 give a box from 210 to 285.
    void element(QPainter& p, const ComicBookExportElement& e, QPointF origin, QSizeF owner) {
        const QRectF box(origin.x() + e.x * owner.width(), origin.y() + e.y * owner.height(), e.width * owner.width(),
                         e.height * owner.height());
        // Returns before save(), so the painter's state stack stays balanced. The negated
        // comparisons also reject NaN sizes.
        if (!drawableBox(box) || !(box.width() > 0) || !(box.height() > 0)) return;
        p.save();
        turnAbout(p, box, e.rotationDegrees);
        // Set after the turn, so the clip rotates with the box. Intersecting keeps the page's
        // clip, and the panel's if it has one.
        p.setClipRect(box, Qt::IntersectClip);
        const QColor ink = cssColor(e.color, kInkBlack);
        switch (e.type) {
            case Type::artwork:
                // The crop is computed from the source's full pixel size, so it does not depend on
                // how far the image was reduced in decoding.
                if (const auto picture = pictures_->picture(e.assetId))
                    drawCovering(p, *picture, cropPixels(picture->pixels, e.cropX, e.cropY, e.cropWidth, e.cropHeight), box);
                break;
            case Type::balloon: {
                // Uses the EPUB generator's own SVG for the balloon, so a change to the shape
                // there shows up here too.
                QSvgRenderer svg(QByteArray::fromStdString(ComicBookEpubGenerator::_balloonSvg(e)));
                // Lets the balloon stretch to fill the box instead of keeping its proportions.
                svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
                svg.render(&p, box);
                // Text keeps 5 points from each edge, so a box of 100 by 60 leaves 90 by 50 for
                // lettering.
                lettering(p, e, box.adjusted(5, 5, -5, -5), ink);
                break;
            }
            case Type::caption:
                p.fillRect(box, cssColor(e.fill, kPageWhite));
                if (e.outlineWidth > 0 && std::isfinite(e.outlineWidth)) {
                    p.setPen(QPen(cssColor(e.outline, kInkBlack), e.outlineWidth));
                    p.drawRect(box);
                }
                lettering(p, e, box.adjusted(5, 5, -5, -5), ink);
                break;
            case Type::soundEffect: {
                const double o = std::isfinite(e.outlineWidth) ? e.outlineWidth : 0;
                // The outline is made of eight copies of the text, moved by the outline width to
                // each side and corner. The ink copy must come last, or the outline colour would
                // cover it.
                if (o > 0)
                    for (const QPointF s : {QPointF(-o, 0), QPointF(o, 0), QPointF(0, -o), QPointF(0, o), QPointF(-o, -o),
                                            QPointF(o, -o), QPointF(-o, o), QPointF(o, o)})
                        lettering(p, e, box, cssColor(e.outline, kInkBlack), s);
                lettering(p, e, box, ink);
                break;
            }
            case Type::text:
                lettering(p, e, box, ink, {}, true);
                break;
        }
        p.restore();
    }

    std::shared_ptr<const ComicBookExportDocument> book_;
    std::shared_ptr<PreviewPictures> pictures_;
    // Points into book_->pages, or is null for the cover; valid only while book_ is held.
    const ComicBookExportPage* page_;
    double scale_;
};

}  // namespace

QWidget* makeFixedLayoutEpubPages(std::shared_ptr<const ComicBookExportDocument> book, QWidget* parent) {
    auto* root = new QWidget(parent);
    root->setObjectName(QStringLiteral("epubPreview"));
    root->setStyleSheet(QStringLiteral("#epubPreview{background:#202124;}"));
    root->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* navScroll = new QScrollArea(root);
    navScroll->setObjectName(QStringLiteral("epubPageButtons"));
    navScroll->setWidgetResizable(true);
    navScroll->setFrameShape(QFrame::NoFrame);
    navScroll->setFixedHeight(52);
    navScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    navScroll->setStyleSheet(QStringLiteral("QScrollArea{background:#202124;}"));
    auto* nav = new QWidget;
    nav->setObjectName(QStringLiteral("epubPageNavigation"));
    nav->setStyleSheet(QStringLiteral("#epubPageNavigation{background:#202124;}"));
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(10, 10, 10, 10);
    navRow->setSpacing(8);
    navRow->addStretch(1);
    navScroll->setWidget(nav);
    column->addWidget(navScroll);
    auto* pagesScroll = new QScrollArea(root);
    pagesScroll->setObjectName(QStringLiteral("epubPages"));
    pagesScroll->setWidgetResizable(true);
    pagesScroll->setFrameShape(QFrame::NoFrame);
    pagesScroll->setStyleSheet(QStringLiteral("QScrollArea{background:#202124;}"));
    auto* pages = new QWidget;
    pages->setStyleSheet(QStringLiteral("background:#202124;"));
    auto* pageColumn = new QVBoxLayout(pages);
    pageColumn->setContentsMargins(16, 16, 16, 16);
    pageColumn->setSpacing(32);
    pagesScroll->setWidget(pages);
    column->addWidget(pagesScroll, 1);

    // Pages about as tall as a laptop screen shows them, never wider than the book's own size.
    const double scale = book->pageHeightPt > 0 ? std::min(1.0, 760.0 / book->pageHeightPt) : 1;
    // One cache for all pages, so a picture used on several pages is decoded once.
    auto pictures = std::make_shared<PreviewPictures>(*book);
    const auto addPage = [&](const ComicBookExportPage* page, const QString& label) {
        auto* view = new EpubPage(book, pictures, page, scale);
        view->setAccessibleName(label);
        pageColumn->addWidget(view, 0, Qt::AlignHCenter);
        // mid(5) drops the leading "Page ", so "Page 12" becomes a button marked "12".
        auto* button = new QPushButton(page ? label.mid(5) : QStringLiteral("Cover"));
        button->setAccessibleName(page ? QStringLiteral("Show page ") + label.mid(5) : QStringLiteral("Show digital cover"));
        button->setStyleSheet(QStringLiteral("QPushButton{color:#fff;border:1px solid #fff;border-radius:12px;min-width:24px;"
                                             "padding:3px 6px;background:transparent;}"));
        // Inserting at count() - 1 keeps the stretch behind the buttons: with only the stretch
        // present the first goes to index 0, the next to index 1.
        navRow->insertWidget(navRow->count() - 1, button);
        // The lambda captures by value because it outlives this function. Subtracting 16 leaves
        // the column's margin above the page: at full height the second page starts at 16 + 760 +
        // 32 = 808, and the view scrolls to 792, as far as the scroll range allows.
        QObject::connect(button, &QPushButton::clicked, pagesScroll,
                         [pagesScroll, view] { pagesScroll->verticalScrollBar()->setValue(view->y() - 16); });
    };
    bool hasCover = false;
    // Applies the same test for bytes as PreviewPictures, so a cover id without a usable asset
    // adds neither a blank page nor a button.
    if (book->coverAssetId)
        for (const auto& a : book->assets)
            hasCover = hasCover || (a.id == *book->coverAssetId && a.bytes && !a.bytes->isEmpty());
    if (hasCover) addPage(nullptr, QStringLiteral("Digital cover"));
    for (std::size_t n = 0; n < book->pages.size(); ++n) addPage(&book->pages[n], QStringLiteral("Page %1").arg(n + 1));
    navRow->addStretch(1);
    return root;
}

}  // namespace tessarine_studio
