#pragma once

// How a cover text element's lines are broken and stacked: one layout that the PDF writer draws and
// the checks measure, so "fits" means what the printed cover shows.

#include "cover/cover_composition.h"
#include "pdf/pdf_font_cache.h"

#include <QTextLayout>

#include <memory>
#include <vector>

namespace tessarine_export::cover {

// Device units per point of the cover PDF (720 dpi keeps positions and font sizes fine-grained).
inline constexpr double kCoverDeviceUnitsPerPt = 10;

// The element's text wrapped at a width, one layout per line feed, in device units.
struct CoverTextBlock {
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    // Per paragraph, the faces drawn from colour bitmaps (emoji), painted as pictures.
    std::vector<QList<const pdf::PdfFace*>> colourFaces;
    double lineStep = 0;  // font size × line height
    double height = 0;    // lines × lineStep
    double widestLine = 0;
};

// The face a text element is set in: its book font's regular, bold, italic or bold-italic file.
// Fails with CoverArgumentError for a font outside the library, and with the loader's error.
pdf::PdfFacePtr coverFace(const CoverElement& element, const FontBytesLoader& loader);

// Lays the text out at `widthPt`; lines are stacked at the element's line height.
CoverTextBlock layoutCoverText(const CoverElement& element, const pdf::PdfFace& face, double widthPt);

// Whether the wrapped text is taller than `heightPt` or has a word wider than `widthPt`. Sizes no
// page can hold (not finite, or beyond 100,000 pt) do not fit.
bool coverTextOverflows(const CoverElement& element, const pdf::PdfFace& face, double widthPt, double heightPt);

}  // namespace tessarine_export::cover
