#include "pdf/pdf_layout.h"

#include "pdf/pdf_page_boxes.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <stdexcept>

namespace tessarine_export::pdf {

Block Block::paragraph(QList<Span> spans, TextAlign align, double spaceAfter, double spaceBefore) {
    Block b;
    b.kind = Kind::paragraph;
    b.spans = std::move(spans);
    b.align = align;
    b.spaceAfterPt = spaceAfter;
    b.spaceBeforePt = spaceBefore;
    return b;
}

Block Block::text(const QString& text, const TextStyle& style, TextAlign align) {
    return paragraph({Span{text, style}}, align);
}

Block Block::gap(double height) {
    Block b;
    b.kind = Kind::gap;
    b.heightPt = height;
    return b;
}

Block Block::rule(double bandHeight, double thickness, double rightInset, QColor color) {
    Block b;
    b.kind = Kind::rule;
    b.heightPt = bandHeight;
    b.thicknessPt = thickness;
    b.rightInsetPt = rightInset;
    b.color = color;
    return b;
}

Block Block::image(QByteArray bytes, double boxHeight) {
    Block b;
    b.kind = Kind::image;
    b.imageBytes = std::move(bytes);
    b.heightPt = boxHeight;
    return b;
}

namespace {

constexpr int kImageDpi = 300;
// Device units per point. Font metrics come in whole device pixels: at 72 dpi every line would
// be rounded to a whole point; at ten units per point the error stays under a tenth of a point.
constexpr double K = 10;

// Control characters have no glyphs and would print as boxes; line and paragraph breaks are
// the blocks' business, not the text's.
QString printable(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0)) continue;
        out.append(c);
    }
    return out;
}

// QRawFont lives on the thread that made it: one per face per thread.
const QRawFont& rawFontOf(const PdfFace& face) {
    thread_local QHash<QString, QRawFont> fonts;
    auto it = fonts.find(face.fileName);
    if (it == fonts.end()) it = fonts.insert(face.fileName, QRawFont(face.bytes, 12));
    return *it;
}

QTextCharFormat charFormat(const TextStyle& style, const PdfFace& face) {
    QTextCharFormat f;
    f.setFont(face.font(style.sizePt), QTextCharFormat::FontPropertiesAll);
    f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    f.setFontLetterSpacing(style.letterSpacingPt * K);
    f.setForeground(style.color);
    f.setFontUnderline(style.underline);
    f.setFontStrikeOut(style.strike);
    return f;
}

// The face of `style` that draws `ucs4`: its own when it has the character, else the first
// fallback that has it, else its own (a missing glyph shows as such).
const PdfFace* faceFor(const TextStyle& style, char32_t ucs4) {
    if (style.fallbacks.isEmpty() || rawFontOf(*style.face).supportsCharacter(ucs4)) return style.face.get();
    for (const PdfFacePtr& f : style.fallbacks)
        if (f && rawFontOf(*f).supportsCharacter(ucs4)) return f.get();
    return style.face.get();
}

struct LaidParagraph {
    std::unique_ptr<QTextLayout> layout;
    std::unique_ptr<QTextLayout> cap;
    double indent = 0;
    double lineSpacing = 0;
    double capHeight = 0;
};

LaidParagraph layOut(const Block& block, double width, QPaintDevice* device) {
    LaidParagraph out;
    QString text;
    QList<QTextLayout::FormatRange> ranges;
    for (const Span& span : block.spans) {
        if (!span.style.face) continue;
        const QString t = printable(span.text);
        int i = 0;
        while (i < t.size()) {
            const int start = i;
            const char32_t first = QStringView(t).mid(i).toUcs4().value(0);
            const PdfFace* face = faceFor(span.style, first);
            i += QChar::requiresSurrogates(first) ? 2 : 1;
            if (!span.style.fallbacks.isEmpty()) {
                while (i < t.size()) {
                    const char32_t c = QChar::isHighSurrogate(t.at(i).unicode()) && i + 1 < t.size()
                                           ? QChar::surrogateToUcs4(t.at(i), t.at(i + 1))
                                           : t.at(i).unicode();
                    if (c != U' ' && faceFor(span.style, c) != face) break;
                    i += QChar::requiresSurrogates(c) ? 2 : 1;
                }
            } else {
                i = t.size();
            }
            ranges.append({int(text.size()) + start, i - start, charFormat(span.style, *face)});
        }
        text += t;
    }
    if (!block.spans.isEmpty() && block.spans.first().style.face)
        out.lineSpacing = block.spans.first().style.lineSpacingPt * K;

    if (block.dropCap && block.dropCap->style.face) {
        const DropCap& dc = *block.dropCap;
        out.cap = std::make_unique<QTextLayout>(printable(dc.text), dc.style.face->font(dc.style.sizePt), device);
        out.cap->setFormats({{0, int(out.cap->text().size()), charFormat(dc.style, *dc.style.face)}});
        QTextOption o;
        o.setUseDesignMetrics(true);
        o.setWrapMode(QTextOption::NoWrap);
        out.cap->setTextOption(o);
        out.cap->beginLayout();
        QTextLine l = out.cap->createLine();
        if (l.isValid()) {
            l.setLineWidth(width);
            out.indent = l.naturalTextWidth() + dc.gapPt * K;
            out.capHeight = l.height();
        }
        out.cap->endLayout();
    }

    const QFont base = ranges.isEmpty() ? QFont() : ranges.first().format.font();
    out.layout = std::make_unique<QTextLayout>(text, base, device);
    out.layout->setFormats(ranges);
    QTextOption o;
    o.setUseDesignMetrics(true);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    o.setTextDirection(Qt::LayoutDirectionAuto);
    switch (block.align) {
        case TextAlign::left:
            o.setAlignment(Qt::AlignLeft);
            break;
        case TextAlign::right:
            o.setAlignment(Qt::AlignRight);
            break;
        case TextAlign::center:
            o.setAlignment(Qt::AlignHCenter);
            break;
        case TextAlign::justify:
            o.setAlignment(Qt::AlignJustify);
            break;
    }
    out.layout->setTextOption(o);
    out.layout->beginLayout();
    if (!text.isEmpty()) {
        for (QTextLine line = out.layout->createLine(); line.isValid(); line = out.layout->createLine()) {
            line.setLineWidth(std::max(1.0, width - out.indent));
            line.setPosition(QPointF(out.indent, 0));
        }
    }
    out.layout->endLayout();
    return out;
}

double paragraphHeight(const LaidParagraph& p) {
    double h = 0;
    const int n = p.layout->lineCount();
    for (int i = 0; i < n; ++i) h += p.layout->lineAt(i).height() + (i + 1 < n ? p.lineSpacing : 0);
    return std::max(h, p.capHeight);
}

// The box and the drawn size are in device units.
QImage readFitted(const QByteArray& bytes, const QSizeF& boxPt, QSizeF* drawnPt) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize source = reader.size();
    if (!source.isValid() || source.isEmpty()) return {};
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) source.transpose();
    const double scale = std::min(boxPt.width() / source.width(), boxPt.height() / source.height());
    *drawnPt = QSizeF(source.width() * scale, source.height() * scale);
    // Decoded no larger than the box needs at print resolution.
    const QSize target(std::max(1, int(std::ceil(drawnPt->width() / K * kImageDpi / 72.0))),
                       std::max(1, int(std::ceil(drawnPt->height() / K * kImageDpi / 72.0))));
    if (target.width() < source.width() && !(reader.transformation() & QImageIOHandler::TransformationRotate90))
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.width() > target.width() * 2) image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace

struct PdfDocument::Impl {
    QBuffer buffer;
    QPdfWriter writer{&buffer};
    QPainter painter;
    QString author;
    QList<QSizeF> pageSizes;
    bool recording = false;
    QList<PlacedText> placed;
    bool finished = false;

    // Flow state of the current page.
    double left = 0, width = 0, top = 0, bottom = 0, y = 0;
    bool pageEmpty = true;

    int pageIndex() const { return int(pageSizes.size()) - 1; }

    void startPage(const QSizeF& sizePt) {
        // Qt writes whole points: the page is made a little larger and trimmed afterwards.
        const QPageSize size(QSizeF(std::ceil(sizePt.width() - 1e-6), std::ceil(sizePt.height() - 1e-6)),
                             QPageSize::Point, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        if (pageSizes.isEmpty()) {
            if (!painter.begin(&writer)) throw std::runtime_error("The PDF cannot be written.");
        } else if (!writer.newPage()) {
            throw std::runtime_error("The PDF cannot be written.");
        }
        pageSizes.append(sizePt);
    }

    void drawLines(const LaidParagraph& p, double x, double yTop) {
        double yy = yTop;
        const int n = p.layout->lineCount();
        for (int i = 0; i < n; ++i) {
            const QTextLine line = p.layout->lineAt(i);
            drawLine(p, line, x, yy);
            yy += line.height() + p.lineSpacing;
        }
    }

    void drawLine(const LaidParagraph& p, const QTextLine& line, double x, double yTop) {
        line.draw(&painter, QPointF(x, yTop));
        if (recording) {
            const int start = line.textStart();
            const double a = line.cursorToX(start), b = line.cursorToX(start + line.textLength());
            placed.append({pageIndex(),
                           QRectF((x + std::min(a, b)) / K, yTop / K, std::abs(b - a) / K, line.height() / K),
                           p.layout->text().mid(start, line.textLength())});
        }
    }

    void drawCap(const LaidParagraph& p, double x, double yTop, double raise) {
        if (!p.cap || p.cap->lineCount() == 0) return;
        const QTextLine line = p.cap->lineAt(0);
        line.draw(&painter, QPointF(x, yTop - raise));
        if (recording)
            placed.append({pageIndex(),
                           QRectF(x / K, (yTop - raise) / K, line.naturalTextWidth() / K, line.height() / K),
                           p.cap->text()});
    }

    void drawImage(const QByteArray& bytes, const QRectF& box) {
        QSizeF drawn;
        const QImage image = readFitted(bytes, box.size(), &drawn);
        if (image.isNull()) return;
        const QRectF target(box.x() + (box.width() - drawn.width()) / 2, box.y() + (box.height() - drawn.height()) / 2,
                            drawn.width(), drawn.height());
        painter.drawImage(target, image);
    }

    double imageBoxHeight(const Block& b, double w) const {
        if (b.heightPt > 0) return b.heightPt * K;
        QBuffer buffer;
        buffer.setData(b.imageBytes);
        const QSize s = QImageReader(&buffer).size();
        return s.isValid() && s.width() > 0 ? w * s.height() / s.width() : 0;
    }

    // Draws a header or footer line; returns its height with its gap.
    double pageText(const PageText& t, double yTop, bool above) {
        Block b = Block::text(t.text, t.style, t.align);
        const LaidParagraph p = layOut(b, width, &writer);
        const double h = paragraphHeight(p);
        drawLines(p, left, above ? yTop - h : yTop);
        return h + t.gapPt * K;
    }

    void newFlowPage(const PageSetup& setup, const PageTextBuilder& header, const PageTextBuilder& footer,
                     const PageMarginsBuilder& margins) {
        startPage(setup.sizePt);
        const QMarginsF m = margins ? margins(pageIndex()) : setup.marginsPt;
        left = m.left() * K;
        width = (setup.sizePt.width() - m.left() - m.right()) * K;
        top = m.top() * K;
        bottom = (setup.sizePt.height() - m.bottom()) * K;
        if (header)
            if (const auto h = header(pageIndex())) top += pageText(*h, top, false);
        if (footer)
            if (const auto f = footer(pageIndex())) bottom -= pageText(*f, bottom, true);
        y = top;
        pageEmpty = true;
    }
};

PdfDocument::PdfDocument(const QString& title, const QString& author) : d(std::make_unique<Impl>()) {
    d->buffer.open(QIODevice::WriteOnly);
    d->writer.setResolution(int(72 * K));
    d->writer.setTitle(title);
    d->writer.setCreator(QStringLiteral("Tessarine Studio"));
    d->author = author;
}

PdfDocument::~PdfDocument() {
    if (d->painter.isActive()) d->painter.end();
}

int PdfDocument::pageCount() const { return int(d->pageSizes.size()); }

void PdfDocument::setRecording(bool on) { d->recording = on; }

const QList<PlacedText>& PdfDocument::placed() const { return d->placed; }

void PdfDocument::addImagePage(const PageSetup& setup, const QByteArray& imageBytes) {
    d->startPage(setup.sizePt);
    const QRectF box(setup.marginsPt.left() * K, setup.marginsPt.top() * K,
                     (setup.sizePt.width() - setup.marginsPt.left() - setup.marginsPt.right()) * K,
                     (setup.sizePt.height() - setup.marginsPt.top() - setup.marginsPt.bottom()) * K);
    d->drawImage(imageBytes, box);
}

void PdfDocument::addCentredPage(const PageSetup& setup, const QList<Block>& column) {
    d->startPage(setup.sizePt);
    const QMarginsF m = setup.marginsPt * K;
    const double width = setup.sizePt.width() * K - m.left() - m.right();
    const double avail = setup.sizePt.height() * K - m.top() - m.bottom();
    std::vector<LaidParagraph> laid(column.size());
    double total = 0;
    for (qsizetype i = 0; i < column.size(); ++i) {
        const Block& b = column[i];
        switch (b.kind) {
            case Block::Kind::paragraph:
                laid[i] = layOut(b, width, &d->writer);
                total += (b.spaceBeforePt + b.spaceAfterPt) * K + paragraphHeight(laid[i]);
                break;
            case Block::Kind::image:
                total += d->imageBoxHeight(b, width);
                break;
            default:
                total += b.heightPt * K;
                break;
        }
    }
    double y = m.top() + std::max(0.0, (avail - total) / 2);
    for (qsizetype i = 0; i < column.size(); ++i) {
        const Block& b = column[i];
        switch (b.kind) {
            case Block::Kind::paragraph:
                y += b.spaceBeforePt * K;
                d->drawLines(laid[i], m.left(), y);
                y += paragraphHeight(laid[i]) + b.spaceAfterPt * K;
                break;
            case Block::Kind::image: {
                const double h = d->imageBoxHeight(b, width);
                d->drawImage(b.imageBytes, QRectF(m.left(), y, width, h));
                y += h;
                break;
            }
            case Block::Kind::rule:
                d->painter.setPen(QPen(b.color, b.thicknessPt * K));
                d->painter.drawLine(QPointF(m.left(), y + b.heightPt * K / 2),
                                    QPointF(m.left() + width - b.rightInsetPt * K, y + b.heightPt * K / 2));
                y += b.heightPt * K;
                break;
            case Block::Kind::gap:
                y += b.heightPt * K;
                break;
        }
    }
}

void PdfDocument::addFlow(const PageSetup& setup, const QList<Block>& blocks, const PageTextBuilder& header,
                          const PageTextBuilder& footer, const PageMarginsBuilder& margins) {
    Impl& s = *d;
    const auto newPage = [&] { s.newFlowPage(setup, header, footer, margins); };
    newPage();
    for (const Block& b : blocks) {
        switch (b.kind) {
            case Block::Kind::gap:
                // Space that would open a page is dropped there.
                if (s.pageEmpty) break;
                s.y += b.heightPt * K;
                break;
            case Block::Kind::rule:
                if (s.y + b.heightPt * K > s.bottom && !s.pageEmpty) newPage();
                s.painter.setPen(QPen(b.color, b.thicknessPt * K));
                s.painter.drawLine(QPointF(s.left, s.y + b.heightPt * K / 2),
                                   QPointF(s.left + s.width - b.rightInsetPt * K, s.y + b.heightPt * K / 2));
                s.y += b.heightPt * K;
                s.pageEmpty = false;
                break;
            case Block::Kind::image: {
                const double h = s.imageBoxHeight(b, s.width);
                if (s.y + h > s.bottom && !s.pageEmpty) newPage();
                s.drawImage(b.imageBytes, QRectF(s.left, s.y, s.width, h));
                s.y += h;
                s.pageEmpty = false;
                break;
            }
            case Block::Kind::paragraph: {
                if (!s.pageEmpty) s.y += b.spaceBeforePt * K;
                const LaidParagraph p = layOut(b, s.width, &s.writer);
                const int n = p.layout->lineCount();
                const double raise = b.dropCap ? b.dropCap->raisePt * K : 0;
                int capPage = -1;
                double capBottom = 0;
                for (int i = 0; i < n; ++i) {
                    const QTextLine line = p.layout->lineAt(i);
                    double need = line.height();
                    if (i == 0 && p.cap) need = std::max(need, p.capHeight - raise);
                    if (s.y + need > s.bottom && !s.pageEmpty) newPage();
                    if (i == 0 && p.cap) {
                        s.drawCap(p, s.left, s.y, raise);
                        capPage = s.pageIndex();
                        capBottom = s.y + p.capHeight;
                    }
                    s.drawLine(p, line, s.left, s.y);
                    s.y += line.height();
                    if (i + 1 < n) s.y += p.lineSpacing;
                    s.pageEmpty = false;
                }
                if (n == 0 && p.cap) {
                    if (s.y + p.capHeight > s.bottom && !s.pageEmpty) newPage();
                    s.drawCap(p, s.left, s.y, raise);
                    capPage = s.pageIndex();
                    capBottom = s.y + p.capHeight;
                    s.pageEmpty = false;
                }
                // The cap's row is as tall as the cap where the paragraph is shorter.
                if (capPage == s.pageIndex() && s.y < capBottom) s.y = capBottom;
                s.y += b.spaceAfterPt * K;
                break;
            }
        }
    }
}

FinishedPdf PdfDocument::finish() {
    if (d->finished) throw std::logic_error("PdfDocument::finish called twice");
    d->finished = true;
    if (d->pageSizes.isEmpty()) d->startPage(QSizeF(612, 792));
    d->painter.end();
    QList<PageBox> boxes;
    boxes.reserve(d->pageSizes.size());
    for (const QSizeF& s : d->pageSizes) boxes.append(PageBox{s});
    return setPageBoxes(d->buffer.data(), boxes, d->author);
}

}  // namespace tessarine_export::pdf
