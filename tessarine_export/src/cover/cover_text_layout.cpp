#include "cover/cover_text_layout.h"

#include "cover/cover_errors.h"
#include "format/font_library.h"
#include "pdf/pdf_font_fallback.h"
#include "pdf/pdf_layout.h"

#include <QImage>
#include <QTextCharFormat>
#include <QTextOption>

#include <cmath>

namespace tessarine_export::cover {

namespace {

constexpr double K = kCoverDeviceUnitsPerPt;
// Beyond this no page reaches, and Qt's fixed-point text metrics would overflow.
constexpr double kMaxLayoutPt = 100000;
// Widths are measured in 1/64 device unit: anything under a hundredth of a unit is rounding.
constexpr double kSlack = 0.01;

// A device at the PDF's resolution: text laid out on it breaks exactly as on the PDF page, and it can
// be made on any thread.
QPaintDevice* measuringDevice() {
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(72 * K / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// Control characters have no glyphs and would print as boxes; line feeds split paragraphs.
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

bool printableSize(double pt) { return std::isfinite(pt) && std::abs(pt) <= kMaxLayoutPt; }

double naturalWidth(const QString& text, const QFont& font) {
    QTextLayout layout(text, font, measuringDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.naturalTextWidth();
}

// Qt multiplies an absolute letter spacing by the layout device's resolution over the screen's,
// cut to a whole number (7 for 720 dpi over a 96 dpi screen, another on another screen). The factor
// is measured, since the screen's resolution is Qt's own, and the spacing set divided by it.
double spacingFactor(const QFont& font) {
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 64);
    const double factor =
        std::round((naturalWidth(QStringLiteral("i"), spaced) - naturalWidth(QStringLiteral("i"), font)) / 64);
    return factor >= 1 ? factor : 1;
}

}  // namespace

pdf::PdfFacePtr coverFace(const CoverElement& e, const FontBytesLoader& loader) {
    for (const BookFont& font : FontLibrary::all) {
        if (font.key != e.fontKey) continue;
        const std::string_view file = e.bold && e.italic ? font.boldItalicFile
                                      : e.bold           ? font.boldFile
                                      : e.italic         ? font.italicFile
                                                         : font.regularFile;
        return pdf::loadPdfFace(QString::fromUtf8(file.data(), qsizetype(file.size())), loader);
    }
    throw CoverArgumentError("fontKey", "Unsupported font.", "\"" + shownText(e.fontKey) + "\"");
}

CoverTextBlock layoutCoverText(const CoverElement& e, const pdf::PdfFace& face, double widthPt) {
    CoverTextBlock block;
    QFont font = face.font(e.fontSizePt);
    if (e.letterSpacingPt != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, e.letterSpacingPt * K / spacingFactor(font));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(e.alignment == CoverTextAlignment::left    ? Qt::AlignLeft
                        : e.alignment == CoverTextAlignment::right ? Qt::AlignRight
                                                                   : Qt::AlignHCenter);
    const double width = std::max(0.0, widthPt) * K;
    block.lineStep = e.fontSizePt * e.lineHeight * K;
    // Characters the face lacks (another script) are set in the installed face of their script.
    pdf::TextStyle style;
    style.face = pdf::PdfFacePtr(std::shared_ptr<void>(), &face);
    style.scripts = pdf::FontFallback::standard(false, e.bold, e.italic);
    for (const QString& paragraph : QString::fromStdString(e.text).split(QLatin1Char('\n'))) {
        const QString text = printable(paragraph);
        auto layout = std::make_unique<QTextLayout>(text, font, measuringDevice());
        QList<QTextLayout::FormatRange> formats;
        QList<const pdf::PdfFace*> colour;
        for (const pdf::FaceRun& run : pdf::faceRuns(text, style)) {
            if (run.face->colour && !colour.contains(run.face)) colour << run.face;
            if (run.face == &face) continue;
            QTextCharFormat format;
            QFont other = run.face->font(e.fontSizePt);
            if (e.letterSpacingPt != 0) other.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing());
            format.setFont(other, QTextCharFormat::FontPropertiesAll);
            formats.append({int(run.start), int(run.length), format});
        }
        layout->setFormats(formats);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, block.height));
            block.height += block.lineStep;
            block.widestLine = std::max(block.widestLine, line.naturalTextWidth());
        }
        layout->endLayout();
        block.paragraphs.push_back(std::move(layout));
        block.colourFaces.push_back(std::move(colour));
    }
    return block;
}

bool coverTextOverflows(const CoverElement& e, const pdf::PdfFace& face, double widthPt, double heightPt) {
    if (!printableSize(widthPt) || !printableSize(heightPt) || !printableSize(e.letterSpacingPt)) return true;
    // Not even one line fits: no need to lay out (and no font of an absurd size is made).
    if (e.fontSizePt * e.lineHeight > heightPt || e.fontSizePt > kMaxLayoutPt) return true;
    const CoverTextBlock block = layoutCoverText(e, face, widthPt);
    return block.height > heightPt * K + kSlack || block.widestLine > widthPt * K + kSlack;
}

}  // namespace tessarine_export::cover
