/*
 * Checks the timeline's painting shortcuts against plain QPainter calls, pixel by pixel. Each test
 * paints the same thing twice on white images, once through the code under test and once the
 * direct way, and compare reports how far the two differ. A tolerance bounds the largest channel
 * difference, and the count of inked pixels proves that the reference drew something. Painters
 * live in their own blocks, so painting has ended before the pixels are read.
 */
#include "features/timeline/timeline_painter.h"

#include "ui/theme/tessarine_colors.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tessarine_studio {
namespace {

// White and opaque, so translucent colours blend to definite values and untouched pixels stay
// exactly 255, 255, 255, which compare takes as empty.
QImage blank(QSize size = QSize(400, 120)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The largest difference of one colour channel over the region, with how many pixels the region
// has that are not white (so that a comparison of two empty pictures cannot pass).
struct Difference {
    int largest = 0;
    int inked = 0;
};

// The region must lie inside both images, because QImage::pixel has no valid result outside them.
// Alpha is left out, as both pictures start opaque.
Difference compare(const QImage& a, const QImage& b, const QRect& region) {
    Difference d;
    // QRect's bottom and right are the last pixels inside it, hence the inclusive loops; an empty
    // rectangle gives no passes and leaves inked at 0.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d.largest = std::max({d.largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
            // Counts the second picture, so callers pass the directly drawn reference as b.
            if (q != qRgb(255, 255, 255)) ++d.inked;
        }
    return d;
}

// The tick colour is translucent, so ticks that overlap must darken as separate fills do: two full
// layers at 0.35 cover 1 - 0.65 * 0.65 = 0.5775, not 0.35 and not 0.7.
TEST(TimelinePainter, MergedTicksLookLikeOneFillEach) {
    const QColor tick = [] {
        QColor c = TessarineColors::inkBlack;
        c.setAlphaF(0.35);
        return c;
    }();
    struct Case {
        const char* name;
        QTransform transform;
        double from, step;  // canvas x of the first tick and the spacing
        int count;
        QRectF exposed;  // canvas units
        int tolerance;   // per channel, of 255
    };
    // The cases differ in how ticks meet pixels. In the first, 0.13 apart and 1.5 wide, about
    // eleven ticks lie over each other at a point; at deep zoom a tick is 15 pixels wide and its
    // neighbour only 7 pixels on. There the exposed area maps to the whole picture: 200.45 * 10 -
    // 2004.5 = 0, and 40 * 10 = 400 wide.
    const std::vector<Case> cases{
        {"several to a column", QTransform::fromTranslate(-3.3, 0), 12, 0.13, 2000, QRectF(0, 0, 400, 120), 6},
        {"apart, at a fractional scale", QTransform(1.25, 0, 0, 1.25, -7.6, 0.4), 10, 3.7, 70, QRectF(0, 0, 320, 96),
         6},
        {"overlapping and wide, deep zoom", QTransform(10, 0, 0, 10, -2004.5, -250), 200, 0.7, 60,
         QRectF(200.45, 25, 40, 12), 6},
        {"cut by the exposed edge", QTransform::fromTranslate(-0.5, 0), 5, 1.1, 300, QRectF(40.5, 0, 200, 120), 6},
        // Not a plain scale: each is filled as before, so the pixels are the same.
        {"sheared", QTransform(1, 0, 0.2, 1, 0, 0), 20, 2.3, 100, QRectF(0, 0, 400, 120), 0},
    };
    for (const Case& c : cases) {
        std::vector<double> xs;
        for (int i = 0; i < c.count; ++i) xs.push_back(c.from + c.step * i);
        // Quarter edges make partly covered rows: unscaled, rows 27 and 40 are each covered by
        // 0.75.
        const double top = 27.25, bottom = 40.75, half = 0.75;
        QImage merged = blank(), oneByOne = blank();
        {
            QPainter p(&merged);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.transform);
            fillTimelineTicks(p, xs, half, top, bottom, tick, c.exposed);
        }
        {
            QPainter p(&oneByOne);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.transform);
            for (const double x : xs) p.fillRect(QRectF(x - half, top, 2 * half, bottom - top), tick);
        }
        // Only the exposed area has to match, since ticks outside it may be left out. The mapped
        // rectangle is rounded outwards to whole pixels, then cut to the picture to keep compare
        // in range.
        const QRect region = c.transform.mapRect(c.exposed).toAlignedRect().intersected(merged.rect());
        const Difference d = compare(merged, oneByOne, region);
        EXPECT_LE(d.largest, c.tolerance) << c.name;
        EXPECT_GT(d.inked, 0) << c.name;
    }
}

// The reference pen has square caps, which add half the width at both ends. From 60 to 340 with
// width 1 the filled line must therefore cover 59.5 to 340.5, and at y 50 it half covers rows 49
// and 50.
TEST(TimelinePainter, FilledLinesLookLikeAntialiasedStrokes) {
    const QColor guide = [] {
        QColor c(0x5B, 0x7F, 0xA6);
        c.setAlphaF(0.28);
        return c;
    }();
    struct Case {
        const char* name;
        QTransform transform;
        double x0, x1, y, width;
        int tolerance;  // per channel, of 255
    };
    const std::vector<Case> cases{
        {"on a pixel edge", QTransform(), 60, 340, 50, 1, 3},
        {"on a pixel's middle", QTransform(), 60.5, 340.5, 50.5, 1, 3},
        {"moved by a fraction", QTransform::fromTranslate(-3.3, 0.7), 20, 380, 33.25, 1, 3},
        {"at a fractional scale", QTransform(1.25, 0, 0, 1.25, -7.6, 0.4), 10, 300, 40.1, 1, 3},
        {"deep zoom", QTransform(10, 0, 0, 10, -200, -300), 25, 50, 36, 1.5, 3},
        // Not a plain scale: stroked as before, so the pixels are the same.
        {"sheared", QTransform(1, 0, 0.2, 1, 0, 0), 20, 300, 60, 1, 0},
    };
    for (const Case& c : cases) {
        QImage filled = blank(), stroked = blank();
        {
            QPainter p(&filled);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.transform);
            drawTimelineHorizontalLine(p, c.x0, c.x1, c.y, c.width, guide);
        }
        {
            QPainter p(&stroked);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.transform);
            p.setPen(QPen(guide, c.width, Qt::SolidLine, Qt::SquareCap));
            p.drawLine(QPointF(c.x0, c.y), QPointF(c.x1, c.y));
        }
        const Difference d = compare(filled, stroked, filled.rect());
        EXPECT_LE(d.largest, c.tolerance) << c.name;
        EXPECT_GT(d.inked, 0) << c.name;
    }
}

// Fill and border are translucent, so an area painted twice would show. The fill alone turns a
// white pixel's red from 255 to about 243, and a second layer to about 231, far beyond the
// tolerance of 3.
TEST(TimelinePainter, LaneBandLooksLikeTheRoundedPath) {
    const QColor lane(0x5B, 0x7F, 0xA6);
    QColor fill = lane, border = lane;
    fill.setAlphaF(0.075);
    border.setAlphaF(0.18);
    struct Case {
        const char* name;
        QTransform transform;
        QRectF band;
        int tolerance;  // per channel, of 255
    };
    const std::vector<Case> cases{
        {"on whole pixels", QTransform(), QRectF(8, 20, 384, 80), 3},
        {"moved by a fraction", QTransform::fromTranslate(-3.3, 0.7), QRectF(8, 20.25, 390, 80), 3},
        {"at a fractional scale", QTransform(1.25, 0, 0, 1.25, -7.6, 0.4), QRectF(8, 10, 300, 60), 3},
        {"twice as large", QTransform(2, 0, 0, 2, -10, -20), QRectF(8, 15, 190, 40), 3},
        {"too narrow to split", QTransform(), QRectF(100, 20, 60, 80), 0},
        // Not a plain scale: traced as before, so the pixels are the same.
        {"sheared", QTransform(1, 0, 0.2, 1, 0, 0), QRectF(8, 20, 300, 80), 0},
    };
    for (const Case& c : cases) {
        QImage split = blank(), traced = blank();
        {
            QPainter p(&split);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.transform);
            drawTimelineLaneBand(p, c.band, 12, fill, border);
        }
        {
            QPainter p(&traced);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.transform);
            // Width 0 is Qt's cosmetic pen, one pixel wide under any transform, so the border does
            // not thicken in the scaled cases.
            p.setPen(QPen(border, 0));
            p.setBrush(fill);
            p.drawRoundedRect(c.band, 12, 12);
        }
        const Difference d = compare(split, traced, split.rect());
        EXPECT_LE(d.largest, c.tolerance) << c.name;
        EXPECT_GT(d.inked, 0) << c.name;
    }
}

// Titles are drawn from glyphs shaped once; they must land where drawing the text does.
TEST(TimelinePainter, PreparedTextDrawsAsTheText) {
    TimelineTextMetrics metrics;
    struct Case {
        const QFont* font;
        QString text;
        double scale;
        QPointF at;
    };
    const std::vector<Case> cases{
        {&metrics.eventFont, QStringLiteral("Act 1: Rise/Fall"), 1, QPointF(10.3, 20.6)},
        {&metrics.axisMinorFont, QStringLiteral("Year -499"), 2.5, QPointF(4, 8.2)},
        {&metrics.axisMajorFont, QStringLiteral("2024-05-01"), 1.25, QPointF(30.5, 40)},
    };
    for (const Case& c : cases) {
        QImage prepared = blank(), direct = blank();
        {
            QPainter p(&prepared);
            p.scale(c.scale, c.scale);
            p.setPen(Qt::black);
            for (const QGlyphRun& run : metrics.prepared(*c.font, c.text).runs) p.drawGlyphRun(c.at, run);
        }
        {
            QPainter p(&direct);
            p.scale(c.scale, c.scale);
            p.setPen(Qt::black);
            p.setFont(*c.font);
            // Prepared runs are placed by the top of the line but drawText by the baseline, so the
            // ascent is added here.
            p.drawText(c.at + QPointF(0, metrics.ascent(*c.font)), c.text);
        }
        const Difference d = compare(prepared, direct, direct.rect());
        EXPECT_LE(d.largest, 8) << qPrintable(c.text);
        EXPECT_GT(d.inked, 50) << qPrintable(c.text);
        EXPECT_NEAR(metrics.prepared(*c.font, c.text).size.width(), QFontMetricsF(*c.font).horizontalAdvance(c.text),
                    0.5);
    }
}

// At a deep zoom text is too large for the glyph cache: it is drawn once into a kept picture.
TEST(TimelinePainter, LargeTextPictureMatchesTheOutlinesAndIsKept) {
    TimelineTextMetrics metrics;
    const double scale = 10;
    const double margin = metrics.lineHeight(metrics.eventFont) / 4;
    const QString text = QStringLiteral("Coup");
    // The reference is used again after further calls, so a kept picture has to stay at its
    // address when another is added.
    const QImage& picture = metrics.largeText(metrics.eventFont, text, TessarineColors::ink, scale, margin);
    EXPECT_EQ(&metrics.largeText(metrics.eventFont, text, TessarineColors::ink, scale, margin), &picture);
    // The colour is part of what identifies a picture: the same text in white must be another one.
    EXPECT_NE(&metrics.largeText(metrics.eventFont, text, Qt::white, scale, margin), &picture);

    // Placed on whole device pixels, the picture gives the pixels drawing the outlines there does.
    const QPoint device(37, 12);
    QImage kept = blank(QSize(600, 260)), direct = blank(QSize(600, 260));
    {
        QPainter p(&kept);
        p.drawImage(device, picture);
    }
    {
        QPainter p(&direct);
        p.setRenderHint(QPainter::Antialiasing);
        // Translating before scaling keeps the offset in device pixels; the margin is scaled, so
        // the text starts 10 * margin beyond it.
        p.translate(device);
        p.scale(scale, scale);
        p.setPen(TessarineColors::ink);
        for (const QGlyphRun& run : metrics.prepared(metrics.eventFont, text).runs)
            p.drawGlyphRun(QPointF(margin, margin), run);
    }
    const Difference d = compare(kept, direct, direct.rect());
    EXPECT_LE(d.largest, 2);
    EXPECT_GT(d.inked, 2000);
}

}  // namespace
}  // namespace tessarine_studio
