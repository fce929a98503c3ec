/*
 * Lays out blocks of styled text, rules, gaps and images and draws them on PDF pages through Qt.
 * Sizes arrive in points, are multiplied by K into device units for the work and divided by K on
 * the way out. Spans are cut into runs of one face by faceRuns, layOut makes Qt text layouts of
 * them, and drawTextLine paints a line, with colour glyphs as pictures. TextBox measures and draws
 * text at a given place, while PdfDocument opens pages and flows blocks over them. finish() must
 * come last: it closes the painter and hands over the bytes with the exact page sizes.
 */
#include "pdf/pdf_layout.h"

#include "pdf/pdf_font_fallback.h"
#include "pdf/pdf_page_boxes.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessarine_export::pdf {

// The values of a block stay in points; the multiplication by K happens at layout or drawing.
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

// The line runs through the middle of the band, so half of `bandHeight` lies above it and half
// below; `rightInset` shortens its right end.
Block Block::rule(double bandHeight, double thickness, double rightInset, QColor color) {
    Block b;
    b.kind = Kind::rule;
    b.heightPt = bandHeight;
    b.thicknessPt = thickness;
    b.rightInsetPt = rightInset;
    b.color = color;
    return b;
}

// A `boxHeight` of 0 lets the image's proportions and the column width decide the height, see
// imageBoxHeight.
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
constexpr double K = kDeviceUnitsPerPt;

// Control characters have no glyphs and would print as boxes; line and paragraph breaks are
// the blocks' business, not the text's.
QString printable(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // Dropped without a replacement: "a", a tab and "b" become "ab". Testing UTF-16 units is
        // enough, since surrogates lie outside both ranges.
        if (u < 0x20 || (u >= 0x7f && u < 0xa0)) continue;
        out.append(c);
    }
    return out;
}

QTextCharFormat charFormat(const TextStyle& style, const PdfFace& face) {
    QTextCharFormat f;
    // Has to come first: with FontPropertiesAll it also sets letter spacing, underline and
    // strike-out from the font, and would overwrite the values set below.
    f.setFont(face.font(style.sizePt), QTextCharFormat::FontPropertiesAll);
    f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    f.setFontLetterSpacing(style.letterSpacingPt * K);
    f.setForeground(style.color);
    f.setFontUnderline(style.underline);
    f.setFontStrikeOut(style.strike);
    return f;
}

// A surrogate without its partner is returned as it stands; callers then advance by one unit, so
// broken text cannot stall them.
char32_t codePointAt(const QString& t, qsizetype i) {
    const QChar c = t.at(i);
    if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, t.at(i + 1));
    return c.unicode();
}

// Characters that belong with the one before them: spaces keep a run of one script together
// (and its words in order), marks sit on their letter, joiners, selectors and skin tones on
// their emoji.
bool staysWithRun(char32_t c) {
    // The last range holds the tag characters that follow a flag emoji to spell out a region.
    if (c == U' ' || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
        (c >= 0xE0020 && c <= 0xE007F))
        return true;
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

// The face of `style` that draws a character: its own when it has it, else its fallbacks, else
// the face of the character's script; its own when none has it (a missing glyph shows as such).
class FacePicker {
public:
    // Keeps references to the style and to this thread's raw font, so a picker is for short use on
    // one thread. The style must have a face; faceRuns checks that first.
    FacePicker(const TextStyle& style, bool japanese)
        : style_(style), main_(rawFontOf(*style.face)), japanese_(japanese) {}

    // With nothing to fall back on, there is no choice to make and the text need not be examined
    // character by character.
    bool plain() const { return style_.fallbacks.isEmpty() && !style_.scripts; }

    const PdfFace* pick(char32_t c) const {
        if (main_.supportsCharacter(c)) return style_.face.get();
        for (const PdfFacePtr& f : style_.fallbacks)
            if (f && rawFontOf(*f).supportsCharacter(c)) return f.get();
        if (style_.scripts)
            if (const PdfFace* f = style_.scripts->faceFor(c, japanese_)) return f;
        return style_.face.get();
    }

    // The run's face goes on while it has the character and the style's own face has not.
    const PdfFace* next(const PdfFace* current, char32_t c) const {
        // Without this, an earlier fallback that happens to have one character, such as a
        // punctuation mark, would cut a word in another script into pieces.
        if (current != style_.face.get() && !main_.supportsCharacter(c) && rawFontOf(*current).supportsCharacter(c))
            return current;
        return pick(c);
    }

private:
    const TextStyle& style_;
    const QRawFont& main_;
    bool japanese_;
};

// Han characters alone do not tell Chinese from Japanese, but kana occur only in Japanese. Both
// kana blocks lie in the range tested.
bool hasKana(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) return true;
    return false;
}

}  // namespace

// Outside the file-local namespace: TextBox::Impl, a type of the header's, holds these.
struct LaidParagraph {
    // Set by layOut for each paragraph, while `cap` and `marker` stay null when the block has
    // none. The lengths below are in device units.
    std::unique_ptr<QTextLayout> layout;
    std::unique_ptr<QTextLayout> cap;
    std::unique_ptr<QTextLayout> marker;
    double indent = 0;  // on the start side: the block's indent and the cap
    double lineSpacing = 0;
    double lineHeight = 0;  // 0: each line's own
    double capHeight = 0;
    // Half the marker's font size, kept free between the marker and the text.
    double markerGap = 0;
    double width = 0;
    bool rtl = false;
    // Faces of the paragraph and of its marker drawn from colour bitmaps: their glyphs are painted
    // as images.
    QList<const PdfFace*> colourFaces;
    QList<const PdfFace*> markerColourFaces;
};

namespace {

// Appends the spans to `text` and returns formats whose positions count in that joined string.
QList<QTextLayout::FormatRange> formatRanges(const QList<Span>& spans, QString& text,
                                             QList<const PdfFace*>& colourFaces) {
    QList<QTextLayout::FormatRange> ranges;
    bool japanese = false;
    // Decided for the paragraph as a whole, so a span with only Han characters takes Japanese
    // forms when its neighbour has kana.
    for (const Span& span : spans) japanese = japanese || hasKana(span.text);
    for (const Span& span : spans) {
        // A span without a face adds no text either, which keeps the formats and the string in
        // step.
        if (!span.style.face) continue;
        const QString t = printable(span.text);
        for (const FaceRun& run : faceRuns(t, span.style, japanese)) {
            // `text` does not hold this span yet, so its size is the span's offset: a run at 3
            // after 10 earlier units starts at 13.
            ranges.append({int(text.size() + run.start), int(run.length), charFormat(span.style, *run.face)});
            if (run.face->colour && !colourFaces.contains(run.face)) colourFaces << run.face;
        }
        text += t;
    }
    return ranges;
}

}  // namespace

// The runs cover `t` without gaps and in order. Positions and lengths count UTF-16 units, as Qt's
// text formats do.
std::vector<FaceRun> faceRuns(const QString& t, const TextStyle& style, bool japanese) {
    std::vector<FaceRun> runs;
    if (!style.face) return runs;
    const FacePicker picker(style, japanese);
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype start = i;
        const char32_t first = codePointAt(t, i);
        const PdfFace* face = picker.plain() ? style.face.get() : picker.pick(first);
        i += QChar::requiresSurrogates(first) ? 2 : 1;
        // One face for everything: a single run takes the whole text.
        if (picker.plain()) i = t.size();
        while (i < t.size()) {
            const char32_t c = codePointAt(t, i);
            // An emoji font's space is as wide as a picture.
            const bool stays = staysWithRun(c) && !(c == U' ' && face->colour);
            // For two Latin letters, a space, four Hebrew letters, a space and two Latin letters,
            // with Hebrew found in a fallback, the runs are 3, 5 and 2 long: each space stays with
            // the run before it.
            if (!stays && picker.next(face, c) != face) break;
            i += QChar::requiresSurrogates(c) ? 2 : 1;
        }
        runs.push_back({start, i - start, face});
    }
    return runs;
}

namespace {

// Builds the marker, then the drop cap, then the body. The body has to be last because the cap
// widens the indent its lines are set to.
LaidParagraph layOut(const Block& block, double width, QPaintDevice* device) {
    LaidParagraph out;
    QString text;
    const QList<QTextLayout::FormatRange> ranges = formatRanges(block.spans, text, out.colourFaces);
    // Follows the first character with a strong direction, so a paragraph that starts with digits
    // is judged by the letters after them.
    out.rtl = text.isRightToLeft();
    out.width = width;
    if (!block.spans.isEmpty() && block.spans.first().style.face)
        out.lineSpacing = block.spans.first().style.lineSpacingPt * K;
    // The first span speaks for the whole paragraph. With K at 10, a size of 10 pt and a height of
    // 1.4 em give 140 units, which is 14 pt.
    if (!block.spans.isEmpty() && block.spans.first().style.lineHeightEm > 0)
        out.lineHeight = block.spans.first().style.lineHeightEm * block.spans.first().style.sizePt * K;
    out.indent = block.indentPt * K;

    if (block.marker && block.marker->style.face) {
        QString markerText;
        const QList<QTextLayout::FormatRange> markerRanges =
            formatRanges({*block.marker}, markerText, out.markerColourFaces);
        out.marker = std::make_unique<QTextLayout>(markerText,
                                                   block.marker->style.face->font(block.marker->style.sizePt), device);
        out.marker->setFormats(markerRanges);
        QTextOption o;
        o.setUseDesignMetrics(true);
        // Keeps a marker that is wider than the indent on one line, the only one that is drawn.
        o.setWrapMode(QTextOption::NoWrap);
        o.setTextDirection(out.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        out.marker->setTextOption(o);
        out.marker->beginLayout();
        // A zero indent would give a line without width.
        out.marker->createLine().setLineWidth(std::max(1.0, out.indent));
        out.marker->endLayout();
        out.markerGap = block.marker->style.sizePt * K / 2;
    }

    if (block.dropCap && block.dropCap->style.face) {
        const DropCap& dc = *block.dropCap;
        // The cap uses its own face throughout; it is not split into fallback runs as spans are.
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
            // The cap and its gap are added to the indent, so all lines of the paragraph stand
            // beside the cap, not just the first.
            out.indent += l.naturalTextWidth() + dc.gapPt * K;
            out.capHeight = l.height();
        }
        out.cap->endLayout();
    }

    const QFont base = ranges.isEmpty() ? QFont() : ranges.first().format.font();
    out.layout = std::make_unique<QTextLayout>(text, base, device);
    out.layout->setFormats(ranges);
    QTextOption o;
    o.setUseDesignMetrics(true);
    // A word wider than the line is broken inside instead of running out of the column.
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
    // An empty text gets no lines at all, so callers must be ready for a line count of 0.
    if (!text.isEmpty()) {
        for (QTextLine line = out.layout->createLine(); line.isValid(); line = out.layout->createLine()) {
            // The width has to be set before the next createLine, because it decides how much text
            // this line takes. An indent wider than the column still leaves 1 unit.
            line.setLineWidth(std::max(1.0, width - out.indent));
            // Lines are not stacked here: each has y = 0 and whoever draws adds the steps, which
            // lets a page break fall between two lines. In right-to-left text the line starts at 0
            // and leaves the indent free on the right.
            line.setPosition(QPointF(out.rtl ? 0 : out.indent, 0));
        }
    }
    out.layout->endLayout();
    return out;
}

// How far a line moves the next one down, and how far its glyphs sit below its top.
double lineStep(const LaidParagraph& p, const QTextLine& line) { return p.lineHeight > 0 ? p.lineHeight : line.height(); }
// Centres the line's natural height in the fixed one: 140 fixed and 120 natural give a drop of 10.
// A fixed height below the natural one gives a negative drop and moves the glyphs up.
double glyphDrop(const LaidParagraph& p, const QTextLine& line) {
    return p.lineHeight > 0 ? (p.lineHeight - line.height()) / 2 : 0;
}

double paragraphHeight(const LaidParagraph& p) {
    double h = 0;
    const int n = p.layout->lineCount();
    // Line spacing goes between lines and not after the last one. A cap taller than the text
    // decides the height.
    for (int i = 0; i < n; ++i) h += lineStep(p, p.layout->lineAt(i)) + (i + 1 < n ? p.lineSpacing : 0);
    return std::max(h, p.capHeight);
}

// The box and the drawn size are in device units.
QImage readFitted(const QByteArray& bytes, const QSizeF& boxPt, QSizeF* drawnPt) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size comes from the header without decoding, and before the EXIF turn is applied.
    QSize source = reader.size();
    if (!source.isValid() || source.isEmpty()) return {};
    // The flag is part of every quarter-turn variant, so width and height are swapped for each of
    // them.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) source.transpose();
    // The smaller ratio makes the whole image fit, and it enlarges small images too. The check for
    // an empty size above also keeps the divisions from zero.
    const double scale = std::min(boxPt.width() / source.width(), boxPt.height() / source.height());
    *drawnPt = QSizeF(source.width() * scale, source.height() * scale);
    // Decoded no larger than the box needs at print resolution.
    const QSize target(std::max(1, int(std::ceil(drawnPt->width() / K * kImageDpi / 72.0))),
                       std::max(1, int(std::ceil(drawnPt->height() / K * kImageDpi / 72.0))));
    // The reader scales before it turns, so `target` would have its sides the wrong way round for
    // a turned image. Those are read in full and reduced below.
    if (target.width() < source.width() && !(reader.transformation() & QImageIOHandler::TransformationRotate90))
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull()) return {};
    // A moderate surplus of pixels is kept; only an image more than twice as wide as needed is
    // scaled down again.
    if (image.width() > target.width() * 2) image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Colour glyphs have no outlines a PDF font could hold: each is painted as an image.
QImage colourGlyph(const QRawFont& font, quint32 glyph) {
    // About as large as the font's own bitmaps; print needs no more.
    QRawFont big = font;
    big.setPixelSize(128);
    const QPointF advance = big.advancesForGlyphIndexes({glyph}).value(0);
    // As wide as the glyph's advance and as tall as the font's ascent plus descent, the same box
    // ColourGlyphs::Impl::draw fills. A glyph without advance still gets one pixel, since an image
    // of width 0 cannot be painted on.
    QImage image(std::max(1, int(std::ceil(advance.x()))), std::max(1, int(std::ceil(big.ascent() + big.descent()))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QGlyphRun run;
    run.setRawFont(big);
    run.setGlyphIndexes({glyph});
    // Puts the baseline one ascent below the top edge, so the glyph's upper part is not cut off.
    run.setPositions({QPointF(0, big.ascent())});
    p.drawGlyphRun(QPointF(), run);
    p.end();
    return image;
}

}  // namespace

// Keeps one picture per glyph, rendered at a fixed size. The font size is not part of the key
// because drawing scales the picture to the size of the run.
struct ColourGlyphs::Impl {
    QHash<QString, QImage> images;  // by family and glyph

    void draw(QPainter& painter, const QGlyphRun& run, QPointF origin) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const QString key = font.familyName() + QLatin1Char('#') + QString::number(glyphs[i]);
            auto it = images.find(key);
            if (it == images.end()) it = images.insert(key, colourGlyph(font, glyphs[i]));
            if (it->isNull()) continue;
            // A glyph position is a point on the baseline, hence the ascent taken off below to
            // reach the top of the picture.
            const QPointF at = origin + positions[i];
            painter.drawImage(
                QRectF(at.x(), at.y() - font.ascent(), advances.value(i).x(), font.ascent() + font.descent()), *it);
        }
    }
};

ColourGlyphs::ColourGlyphs() : d(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because the unique_ptr needs the whole type to delete it.
ColourGlyphs::~ColourGlyphs() = default;

// Paints one line. Without colour faces Qt draws it directly; otherwise it is taken apart into
// glyph runs, so the colour ones can be painted as images.
void drawTextLine(QPainter& painter, const QTextLayout& layout, const QTextLine& line, QPointF origin,
                  const QList<const PdfFace*>& colourFaces, ColourGlyphs& pictures) {
    if (colourFaces.isEmpty()) {
        line.draw(&painter, origin);
        return;
    }
    // A glyph run tells its font only as a QRawFont, so faces are compared by family name.
    const auto colour = [&](const QRawFont& font) {
        return std::any_of(colourFaces.begin(), colourFaces.end(),
                           [&](const PdfFace* f) { return f->family == font.familyName(); });
    };
    // Run by run, in pieces cut where the formats change so each piece keeps its ink.
    const int from = line.textStart(), to = from + line.textLength();
    const QList<QTextLayout::FormatRange> formats = layout.formats();
    // A line from 10 to 30 with formats 0 to 15 and 15 to 40 is cut at 10, 15 and 30; the shared
    // border comes up twice and is reduced to one.
    std::vector<int> cuts{from, to};
    for (const QTextLayout::FormatRange& r : formats)
        for (const int at : {r.start, r.start + r.length})
            if (at > from && at < to) cuts.push_back(at);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const QPen pen = painter.pen();
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        QPen ink = pen;
        // Where formats overlap, the last one with a foreground gives the ink; without one the
        // painter's pen stays in use.
        for (const QTextLayout::FormatRange& r : formats)
            if (r.start <= cuts[i] && cuts[i] < r.start + r.length && r.format.hasProperty(QTextFormat::ForegroundBrush))
                ink = QPen(r.format.foreground(), 0);
        for (const QGlyphRun& run : line.glyphRuns(cuts[i], cuts[i + 1] - cuts[i])) {
            if (colour(run.rawFont())) {
                pictures.d->draw(painter, run, origin);
            } else {
                painter.setPen(ink);
                painter.drawGlyphRun(origin, run);
            }
        }
    }
    // The painter belongs to the caller, so it gets its own pen back.
    painter.setPen(pen);
}

struct TextBox::Impl {
    std::vector<LaidParagraph> paragraphs;
    double height = 0;  // device units
    // Mutable because draw() is const and still fills the picture cache.
    mutable ColourGlyphs pictures;
};

// Blocks that are not paragraphs are left out, and the space before and after a paragraph is not
// counted. The layouts are made for `device`, in units of 1/K point.
TextBox::TextBox(const QList<Block>& blocks, double widthPt, QPaintDevice* device) : d(std::make_unique<Impl>()) {
    for (const Block& b : blocks) {
        if (b.kind != Block::Kind::paragraph) continue;
        d->paragraphs.push_back(layOut(b, widthPt * K, device));
        d->height += paragraphHeight(d->paragraphs.back());
    }
}

TextBox::~TextBox() = default;

double TextBox::heightPt() const { return d->height / K; }

// Taken from the first paragraph that has a line, so empty ones in front do not matter. The drop
// is included because draw() moves the glyphs by it.
double TextBox::ascentPt() const {
    for (const LaidParagraph& p : d->paragraphs)
        if (p.layout->lineCount() > 0) return (glyphDrop(p, p.layout->lineAt(0)) + p.layout->lineAt(0).ascent()) / K;
    return 0;
}

void TextBox::draw(QPainter& painter, QPointF topLeftPt) const {
    double y = topLeftPt.y() * K;
    for (const LaidParagraph& p : d->paragraphs) {
        const int n = p.layout->lineCount();
        for (int i = 0; i < n; ++i) {
            const QTextLine line = p.layout->lineAt(i);
            drawTextLine(painter, *p.layout, line, QPointF(topLeftPt.x() * K, y + glyphDrop(p, line)), p.colourFaces,
                         d->pictures);
            // Advances in the same steps paragraphHeight adds up for the lines.
            y += lineStep(p, line) + (i + 1 < n ? p.lineSpacing : 0);
        }
    }
}

// The writer holds the buffer's address and the painter draws on the writer. Their order matters:
// members are destroyed in reverse, so the painter goes before what it draws on.
struct PdfDocument::Impl {
    QBuffer buffer;
    QPdfWriter writer{&buffer};
    QPainter painter;
    QString author;
    // The exact sizes, not the rounded ones the writer gets. The list also serves as the page
    // count and must match the writer's pages one to one.
    QList<QSizeF> pageSizes;
    bool recording = false;
    QList<PlacedText> placed;
    bool finished = false;
    std::optional<QDateTime> created;
    ColourGlyphs pictures;

    // Flow state of the current page.
    double left = 0, width = 0, top = 0, bottom = 0, y = 0;
    // Stays true until a block has drawn something in the column; headers and footers do not
    // count. It stops a block that is too tall from moving to yet another empty page.
    bool pageEmpty = true;

    int pageIndex() const { return int(pageSizes.size()) - 1; }

    // A width of 419.53 pt becomes 420, while the small allowance keeps 612.0000001 at 612. The
    // layout is set first because it applies to the page opened next.
    void startPage(const QSizeF& sizePt) {
        // Qt writes whole points: the page is made a little larger and trimmed afterwards.
        const QPageSize size(QSizeF(std::ceil(sizePt.width() - 1e-6), std::ceil(sizePt.height() - 1e-6)),
                             QPageSize::Point, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        if (pageSizes.isEmpty()) {
            // Beginning to paint opens the first page, so newPage() is called only from the second
            // one on.
            if (!painter.begin(&writer)) throw std::runtime_error("The PDF cannot be written.");
        } else if (!writer.newPage()) {
            throw std::runtime_error("The PDF cannot be written.");
        }
        pageSizes.append(sizePt);
    }

    // Draws the whole paragraph with no page breaks, for places where its height was measured
    // beforehand.
    void drawLines(const LaidParagraph& p, double x, double yTop) {
        double yy = yTop;
        const int n = p.layout->lineCount();
        for (int i = 0; i < n; ++i) {
            const QTextLine line = p.layout->lineAt(i);
            drawLine(p, line, x, yy + glyphDrop(p, line));
            yy += lineStep(p, line) + p.lineSpacing;
        }
    }

    void drawLine(const LaidParagraph& p, const QTextLine& line, double x, double yTop) {
        drawTextLine(painter, *p.layout, line, QPointF(x, yTop), p.colourFaces, pictures);
        // The marker goes with the first line, so it follows that line when it moves to a new
        // page.
        if (line.lineNumber() == 0 && p.marker && p.marker->lineCount() > 0) {
            const QTextLine m = p.marker->lineAt(0);
            const double w = m.naturalTextWidth();
            // Before the text, ending just short of the indent; after it in right-to-left text.
            const double mx = p.rtl ? x + p.width - p.indent + p.markerGap : x + p.indent - p.markerGap - w;
            // Puts both on one baseline: with a line ascent of 100 and a marker ascent of 80, the
            // marker's top lies 20 units lower.
            const double my = yTop + line.ascent() - m.ascent();
            drawTextLine(painter, *p.marker, m, QPointF(mx - m.cursorToX(0), my), p.markerColourFaces, pictures);
            record(QRectF(mx / K, my / K, w / K, m.height() / K), p.marker->text());
        }
        if (!recording) return;
        const int start = line.textStart();
        // In right-to-left text the start lies to the right of the end. With a = 300 and b = 100,
        // the recorded box starts at 100 and is 200 wide.
        const double a = line.cursorToX(start), b = line.cursorToX(start + line.textLength());
        record(QRectF((x + std::min(a, b)) / K, yTop / K, std::abs(b - a) / K, line.height() / K),
               p.layout->text().mid(start, line.textLength()));
    }

    void record(const QRectF& rectPt, const QString& text) {
        if (recording) placed.append({pageIndex(), rectPt, text});
    }

    void drawCap(const LaidParagraph& p, double x, double yTop, double raise) {
        if (!p.cap || p.cap->lineCount() == 0) return;
        const QTextLine line = p.cap->lineAt(0);
        // The cap stands at the start of the line: on the right in right-to-left text.
        const double cx = p.rtl ? x + p.width - line.naturalTextWidth() : x;
        // A positive `raise` lifts the cap above the top of the first line.
        line.draw(&painter, QPointF(cx, yTop - raise));
        record(QRectF(cx / K, (yTop - raise) / K, line.naturalTextWidth() / K, line.height() / K), p.cap->text());
    }

    // Centres the image in the box at its own proportions. One that cannot be read leaves the box
    // blank, and the page goes on.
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
        // An image of 3000 x 2000 pixels in a column 3600 units wide gets 2400 units. One without
        // a readable size takes no room.
        return s.isValid() && s.width() > 0 ? w * s.height() / s.width() : 0;
    }

    // Draws a header or footer line; returns its height with its gap.
    double pageText(const PageText& t, double yTop, bool above) {
        Block b = Block::text(t.text, t.style, t.align);
        const LaidParagraph p = layOut(b, width, &writer);
        const double h = paragraphHeight(p);
        // For a footer `yTop` is the lower edge, so the text is placed upwards from it.
        drawLines(p, left, above ? yTop - h : yTop);
        return h + t.gapPt * K;
    }

    void newFlowPage(const PageSetup& setup, const PageTextBuilder& header, const PageTextBuilder& footer,
                     const PageMarginsBuilder& margins) {
        // The page is opened first, so that pageIndex() already names it for the margins, header
        // and footer.
        startPage(setup.sizePt);
        const QMarginsF m = margins ? margins(pageIndex()) : setup.marginsPt;
        left = m.left() * K;
        // Must be set before the header and footer, which are laid out to this width.
        width = (setup.sizePt.width() - m.left() - m.right()) * K;
        top = m.top() * K;
        bottom = (setup.sizePt.height() - m.bottom()) * K;
        // The header takes its height and gap from the top of the column, as the footer does from
        // the bottom. A builder that returns nothing leaves the column as it is.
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
    // Makes one device unit 1/K of a point, 720 dpi with K at 10. Text is laid out for this
    // writer, so the resolution has to be in place before the first block.
    d->writer.setResolution(int(72 * K));
    d->writer.setTitle(title);
    d->writer.setCreator(QStringLiteral("Tessarine Studio"));
    // Not given to the writer; it is kept until finish() passes it to setPageBoxes.
    d->author = author;
}

// Ends the painting when finish() was not reached, for example after an exception.
PdfDocument::~PdfDocument() {
    if (d->painter.isActive()) d->painter.end();
}

int PdfDocument::pageCount() const { return int(d->pageSizes.size()); }

// Affects only text drawn from now on; what was recorded before stays in the list.
void PdfDocument::setRecording(bool on) { d->recording = on; }

void PdfDocument::setCreated(const QDateTime& created) { d->created = created; }

const QList<PlacedText>& PdfDocument::placed() const { return d->placed; }

void PdfDocument::addImagePage(const PageSetup& setup, const QByteArray& imageBytes) {
    d->startPage(setup.sizePt);
    const QRectF box(setup.marginsPt.left() * K, setup.marginsPt.top() * K,
                     (setup.sizePt.width() - setup.marginsPt.left() - setup.marginsPt.right()) * K,
                     (setup.sizePt.height() - setup.marginsPt.top() - setup.marginsPt.bottom()) * K);
    d->drawImage(imageBytes, box);
}

// Measures the whole column first and then draws it from the offset that centres it. Both passes
// must count the same heights for a block, or the column sits off centre.
void PdfDocument::addCentredPage(const PageSetup& setup, const QList<Block>& column) {
    d->startPage(setup.sizePt);
    const QMarginsF m = setup.marginsPt * K;
    const double width = setup.sizePt.width() * K - m.left() - m.right();
    const double avail = setup.sizePt.height() * K - m.top() - m.bottom();
    // One slot per block, so both loops share an index; the slots of other kinds stay unused.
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
    // With 6000 units available and a column of 2000, drawing starts 2000 below the margin. A
    // column taller than the page starts at the margin and runs on without a break.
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
    // Opens a page even when there are no blocks, and a flow does not continue on the page of the
    // one before it.
    newPage();
    for (const Block& b : blocks) {
        switch (b.kind) {
            case Block::Kind::gap:
                // Space that would open a page is dropped there.
                if (s.pageEmpty) break;
                // May pass the bottom edge; the next block that draws then finds no room and opens
                // the page.
                s.y += b.heightPt * K;
                break;
            case Block::Kind::rule:
                // A block that does not fit moves to a new page, except when this one is still
                // empty: a fresh page would offer no more room.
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
                // Dropped at the top of a page, so the first line there starts right at the edge
                // of the column.
                if (!s.pageEmpty) s.y += b.spaceBeforePt * K;
                // Laid out once, at the width of the page it starts on. Lines carried over take
                // the new page's left edge but keep their breaks.
                const LaidParagraph p = layOut(b, s.width, &s.writer);
                const int n = p.layout->lineCount();
                const double raise = b.dropCap ? b.dropCap->raisePt * K : 0;
                int capPage = -1;
                double capBottom = 0;
                for (int i = 0; i < n; ++i) {
                    const QTextLine line = p.layout->lineAt(i);
                    double need = lineStep(p, line);
                    // The first line needs room for the part of the cap below the line's top: a
                    // cap of 600 units raised by 100 needs 500.
                    if (i == 0 && p.cap) need = std::max(need, p.capHeight - raise);
                    if (s.y + need > s.bottom && !s.pageEmpty) newPage();
                    if (i == 0 && p.cap) {
                        s.drawCap(p, s.left, s.y, raise);
                        // Remembered so that the cap's height is made up for below only if the
                        // paragraph ends on the page that holds the cap.
                        capPage = s.pageIndex();
                        capBottom = s.y + p.capHeight;
                    }
                    s.drawLine(p, line, s.left, s.y + glyphDrop(p, line));
                    s.y += lineStep(p, line);
                    if (i + 1 < n) s.y += p.lineSpacing;
                    s.pageEmpty = false;
                }
                // A cap without text has no line to be drawn with, so it gets its own check for
                // room.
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
    // The painter has been ended by the first call, so a second one could not complete the
    // document again.
    if (d->finished) throw std::logic_error("PdfDocument::finish called twice");
    d->finished = true;
    // A document without pages gets one blank US Letter page. This also begins the painter, which
    // the next line ends.
    if (d->pageSizes.isEmpty()) d->startPage(QSizeF(612, 792));
    // Writes the closing parts of the file, so the buffer is complete only after it.
    d->painter.end();
    QList<PageBox> boxes;
    boxes.reserve(d->pageSizes.size());
    // One box per page in page order, with the exact size startPage was asked for.
    for (const QSizeF& s : d->pageSizes) boxes.append(PageBox{s});
    return setPageBoxes(d->buffer.data(), boxes, d->author, d->created);
}

}  // namespace tessarine_export::pdf
