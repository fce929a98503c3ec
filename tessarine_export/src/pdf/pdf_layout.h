#pragma once

// A small page-layout kit over QPdfWriter and QPainter: styled paragraphs broken into lines by
// QTextLayout, flows that run blocks over as many pages as they need with per-page header and
// footer builders, fixed single pages, gaps, rules and fitted images. All lengths are in points.
// Pure painting work: it may run on any thread.

#include "pdf/pdf_font_cache.h"
#include "pdf/pdf_page_boxes.h"

#include <QDateTime>

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextLayout;
class QTextLine;
#include <memory>
#include <optional>

namespace tessarine_export::pdf {

class FontFallback;

enum class TextAlign { left, right, center, justify };

struct TextStyle {
    PdfFacePtr face;
    double sizePt = 12;
    double letterSpacingPt = 0;
    double lineSpacingPt = 0;  // extra space between lines
    // 0: each line as tall as its faces; else every line this many times sizePt, its glyphs centred
    // in it (as a browser sets a line-height).
    double lineHeightEm = 0;
    QColor color = Qt::black;
    bool underline = false;
    bool strike = false;
    // Tried in order for characters `face` has not got.
    QList<PdfFacePtr> fallbacks;
    // Tried after `fallbacks`: the faces of other scripts.
    std::shared_ptr<const FontFallback> scripts;
};

struct Span {
    QString text;
    TextStyle style;
};

struct DropCap {
    QString text;  // one grapheme cluster
    TextStyle style;
    double raisePt = 0;
    double gapPt = 3;
};

struct Block {
    enum class Kind { paragraph, gap, rule, image };
    Kind kind = Kind::gap;
    // paragraph
    QList<Span> spans;
    TextAlign align = TextAlign::left;
    double spaceBeforePt = 0;
    double spaceAfterPt = 0;
    std::optional<DropCap> dropCap;
    // Every line starts this far in from the start side (left, or right in right-to-left text);
    // the marker (a bullet or a number) ends just before it on the first line.
    double indentPt = 0;
    std::optional<Span> marker;
    // gap: its height; rule: the band's height; image: the box's height (0: as tall as the width allows)
    double heightPt = 0;
    // rule
    double thicknessPt = 0;
    double rightInsetPt = 0;
    QColor color = Qt::black;
    // image
    QByteArray imageBytes;

    static Block paragraph(QList<Span> spans, TextAlign align, double spaceAfter = 0, double spaceBefore = 0);
    static Block text(const QString& text, const TextStyle& style, TextAlign align);
    static Block gap(double height);
    static Block rule(double bandHeight, double thickness, double rightInset, QColor color = Qt::black);
    static Block image(QByteArray bytes, double boxHeight);
};

struct PageSetup {
    QSizeF sizePt;
    QMarginsF marginsPt;
};

// A header or footer line of one page.
struct PageText {
    QString text;
    TextStyle style;
    TextAlign align = TextAlign::center;
    double gapPt = 0;  // below a header, above a footer
};
// Called once per page with the page's 0-based index in the whole document.
using PageTextBuilder = std::function<std::optional<PageText>(int pageIndex)>;
// Margins of a flow's page by its 0-based index in the whole document.
using PageMarginsBuilder = std::function<QMarginsF(int pageIndex)>;

// A line of text as it was placed, for checks.
struct PlacedText {
    int pageIndex = 0;
    QRectF rectPt;
    QString text;
};

// A stretch of text and the face that draws it: the style's own where it has the characters,
// else its fallbacks, else the face of the characters' script.
struct FaceRun {
    qsizetype start = 0;
    qsizetype length = 0;
    const PdfFace* face = nullptr;
};
// The runs of `text` by face; `japanese` picks the Japanese forms of shared Chinese characters.
// None when the style has no face.
std::vector<FaceRun> faceRuns(const QString& text, const TextStyle& style, bool japanese = false);

// Pictures of colour glyphs (emoji) for one document: each glyph is drawn once and placed as an
// image wherever it stands.
class ColourGlyphs {
public:
    ColourGlyphs();
    ~ColourGlyphs();
    ColourGlyphs(const ColourGlyphs&) = delete;
    ColourGlyphs& operator=(const ColourGlyphs&) = delete;

private:
    friend void drawTextLine(QPainter&, const QTextLayout&, const QTextLine&, QPointF, const QList<const PdfFace*>&,
                             ColourGlyphs&);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Draws a line of `layout` at `origin` as QTextLine::draw does, except that the glyphs of
// `colourFaces` are painted as pictures and never handed to the painter as text: Qt's PDF writer,
// embedding a colour bitmap face, leaves that face measuring emoji far too narrow in every later
// layout of the process.
void drawTextLine(QPainter& painter, const QTextLayout& layout, const QTextLine& line, QPointF origin,
                  const QList<const PdfFace*>& colourFaces, ColourGlyphs& pictures);

// Device units per point of the PDF writers' painters (720 dpi).
inline constexpr double kDeviceUnitsPerPt = 10;

// Paragraphs set on their own at a width, for writers that place text themselves (lettering in a
// balloon): the same faces, fallbacks and line breaking as the flows. Lay out on the device that
// will be painted (a QPdfWriter at kDeviceUnitsPerPt a point); may run on any thread.
class TextBox {
public:
    TextBox(const QList<Block>& paragraphs, double widthPt, QPaintDevice* device);
    ~TextBox();
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    double heightPt() const;
    // The first line's ascent: a writer that places baselines draws the box this far above one.
    double ascentPt() const;
    // Draws the lines from `topLeftPt` (in points, through the painter's own transformation).
    void draw(QPainter& painter, QPointF topLeftPt) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class PdfDocument {
public:
    PdfDocument(const QString& title, const QString& author);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // One page with the blocks in a column, centred both ways inside the margins.
    void addCentredPage(const PageSetup& setup, const QList<Block>& column);
    // One page showing an image fitted inside the page, proportions kept, centred.
    void addImagePage(const PageSetup& setup, const QByteArray& imageBytes);
    // Blocks run over as many pages as they need, starting on a new page. `margins`, when set,
    // overrides the setup's margins per page.
    void addFlow(const PageSetup& setup, const QList<Block>& blocks, const PageTextBuilder& header,
                 const PageTextBuilder& footer, const PageMarginsBuilder& margins = {});

    int pageCount() const;
    // Keeps every placed line (text and box) for checks; off by default.
    void setRecording(bool on);
    const QList<PlacedText>& placed() const;

    // The creation date the file carries; the wall clock when none is set.
    void setCreated(const QDateTime& created);

    // Ends the document and returns the file and its page count: every page's MediaBox and
    // TrimBox are the exact page size of its setup.
    FinishedPdf finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tessarine_export::pdf
