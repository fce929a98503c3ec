/*
 * Builds comic documents in memory, with no picture files on disk. Images are painted and encoded
 * on the spot and wrapped as assets; small helpers fill the common fields of panels and elements,
 * and sampleComic joins them all into one book. The parts refer to each other by id strings alone,
 * so an id that changes must change wherever it is named. Everything is returned by value, so a
 * test may alter its own document freely.
 */
#pragma once

// Small comics built in code for the fixed-layout tests, and images made on the spot.

#include "fixed_layout/comic_book_models.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <string>

namespace fixed_layout_test {

using namespace tessarine_export::fixed_layout;

// A quality of -1 leaves the choice to Qt's encoder for the format.
inline QByteArray imageBytes(int w, int h, const char* format, QColor colour = QColor(200, 60, 40), int quality = -1) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    {
        // A diagonal and a frame, so crops and turns show in a picture.
        QPainter p(&image);
        // Integer division with a floor of 1: an 800 px image gets a 20 px pen, while an 8 px
        // image gives 0 and so gets 1.
        p.setPen(QPen(Qt::white, std::max(1, w / 40)));
        p.drawLine(0, 0, w, h);
        // Qt draws a rectangle's outline one pixel past its size, so w - 1 and h - 1 keep it on
        // the image.
        p.drawRect(0, 0, w - 1, h - 1);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The width and height are recorded as given and not compared with the bytes, so a caller can
// describe a picture as larger than it is. Pass std::nullopt as alt for an asset without alt text.
inline ComicBookExportAsset asset(std::string id, QByteArray bytes, int w, int h,
                                  std::optional<std::string> alt = std::string("A red square")) {
    ComicBookExportAsset a;
    a.id = std::move(id);
    a.pixelWidth = w;
    a.pixelHeight = h;
    a.altText = std::move(alt);
    a.bytes = std::move(bytes);
    return a;
}

// The one order value sets both sortOrder and readingOrder; a test that needs them to differ must
// change one afterwards.
inline ComicBookExportPanel panel(std::string id, int order, double x, double y, double w, double h) {
    ComicBookExportPanel p;
    p.id = std::move(id);
    p.sortOrder = order;
    p.readingOrder = order;
    p.x = x;
    p.y = y;
    p.width = w;
    p.height = h;
    return p;
}

// A panelId of std::nullopt leaves the element on the page itself, as sampleComic does with its
// closing text.
inline ComicBookExportElement element(std::string id, ComicBookExportElementType type, int order,
                                      std::optional<std::string> panelId, double x, double y, double w, double h) {
    ComicBookExportElement e;
    e.id = std::move(id);
    e.type = type;
    e.sortOrder = order;
    e.readingOrder = order;
    e.panelId = std::move(panelId);
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    return e;
}

inline ComicBookExportElement lettering(std::string id, ComicBookExportElementType type, int order,
                                        std::optional<std::string> panelId, std::string text, double x = 0.1,
                                        double y = 0.1, double w = 0.6, double h = 0.4) {
    ComicBookExportElement e = element(std::move(id), type, order, std::move(panelId), x, y, w, h);
    e.text = std::move(text);
    return e;
}

inline ComicBookExportElement artwork(std::string id, int order, std::optional<std::string> panelId,
                                      std::string assetId, double x = 0, double y = 0, double w = 1, double h = 1) {
    ComicBookExportElement e =
        element(std::move(id), ComicBookExportElementType::artwork, order, std::move(panelId), x, y, w, h);
    e.assetId = std::move(assetId);
    return e;
}

// A book of 477 x 738 pt with one page: two panels, artwork in the first, a balloon of each shape,
// a caption, a sound effect and page text; a cover when asked.
inline ComicBookExportDocument sampleComic(bool cover = true, bool rtl = false) {
    using T = ComicBookExportElementType;
    ComicBookExportDocument d;
    d.id = "3f0c1f4e-6b1d-4c55-9a57-2b2f1e0c9d11";
    d.title = "Night & Day's \"Edge\"";
    d.language = "en";
    d.creator = "Ada Ink";
    d.publisher = "Tessarine Press";
    d.pageWidthPt = 477;
    d.pageHeightPt = 738;
    d.bleedPt = 9;
    d.safeMarginPt = 0;
    d.readingDirection = rtl ? "rightToLeft" : "leftToRight";
    d.assets.push_back(asset("art-1", imageBytes(800, 600, "JPEG"), 800, 600));
    d.assets.push_back(asset("art-2", imageBytes(400, 400, "PNG", QColor(40, 90, 200)), 400, 400));
    // The asset and coverAssetId are set together, so the id never names a picture that is not in
    // the list.
    if (cover) {
        d.assets.push_back(asset("cover", imageBytes(477, 738, "PNG", QColor(20, 120, 60)), 477, 738, "The cover"));
        d.coverAssetId = "cover";
    }
    ComicBookExportPage page;
    page.id = "page-a";
    page.backgroundColor = "#FFFFFF";
    page.panels.push_back(panel("p1", 0, 0.05, 0.05, 0.9, 0.45));
    ComicBookExportPanel p2 = panel("p2", 1, 0.05, 0.52, 0.9, 0.43);
    p2.cornerRadius = 12;
    p2.backgroundColor = "#FFF3C4";
    page.panels.push_back(p2);
    ComicBookExportElement art = artwork("e-art", 0, "p1", "art-1");
    // The crop starts at 0.1 and is 0.5 wide, so it ends at 0.6 of the picture's width: columns 80
    // to 480 of 800.
    art.cropX = 0.1;
    art.cropWidth = 0.5;
    page.elements.push_back(art);
    const char* shapes[] = {"speech", "thought", "whisper", "shout"};
    int order = 1;
    for (const char* shape : shapes) {
        // Orders 1 to 4 give x = 0.03, 0.27, 0.51 and 0.75. Each balloon is 0.22 wide, so there is
        // a gap of 0.02 between neighbours and the last ends at 0.97, inside the panel.
        ComicBookExportElement b =
            lettering(std::string("e-") + shape, T::balloon, order, "p2", std::string("A ") + shape + "!",
                      0.03 + 0.24 * (order - 1), 0.05, 0.22, 0.35);
        b.shape = shape;
        b.tailX = 0.3;
        b.tailY = 0.95;
        page.elements.push_back(b);
        ++order;
    }
    ComicBookExportElement caption = lettering("e-cap", T::caption, order++, "p2", "Meanwhile…", 0.05, 0.6, 0.4, 0.2);
    caption.fill = "#FFE08A";
    page.elements.push_back(caption);
    ComicBookExportElement sfx = lettering("e-sfx", T::soundEffect, order++, "p2", "KRAK", 0.55, 0.55, 0.4, 0.35);
    sfx.fontSize = 36;
    sfx.bold = true;
    sfx.color = "#FFD400";
    sfx.outlineWidth = 3;
    page.elements.push_back(sfx);
    // Panel p2 ends at 0.52 + 0.43 = 0.95, so this line at 0.955 sits just below it and ends at
    // 0.995, still on the page.
    page.elements.push_back(lettering("e-text", T::text, order++, std::nullopt, "The end.", 0.3, 0.955, 0.4, 0.04));
    // Takes order 8, which closes the run from 0 without a gap; the export checks demand
    // contiguous reading order. It belongs to p1 although it comes after the elements of p2.
    ComicBookExportElement art2 = artwork("e-art2", order++, "p1", "art-2", 0.65, 0.6, 0.3, 0.35);
    page.elements.push_back(art2);
    d.pages.push_back(page);
    return d;
}

}  // namespace fixed_layout_test
