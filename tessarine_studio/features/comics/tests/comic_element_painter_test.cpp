/*
 * Checks how comic elements are drawn and where they stand on the canvas. The painter cases draw
 * into images and compare pixels: against the same element at another scale, against Qt's own text
 * layout, or against a drawing kept in a ComicElementDrawing. Checks for visible ink go with the
 * pixel comparisons, because two blank images would also be equal. The layout cases build a
 * ComicCanvasLayout from a small book, then send points through its transforms for hits, moves and
 * resizes. Pages, panels and elements are measured in points there, while stored frames are
 * fractions of their owner.
 */
#include "features/comics/comic_canvas_layout.h"
#include "features/comics/comic_element_painter.h"

#include "features/fixed_layout/tests/image_difference.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace tessarine_studio {
namespace {

using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookPage;
using tessarine_client::ComicElement;
using tessarine_client::ComicPanel;
using tessarine_client::UuidValue;

TEST(ComicElementPainter, BalloonPathsFollowTheirBodyAndTail) {
    // A 200 x 100 element: body (1, 1) to (199, 79), tail to the middle of the bottom edge.
    const QRectF body(1, 1, 198, 78);
    const QPainterPath speech = buildBalloonPath(body, ComicBalloonShape::speech, QPointF(100, 100));
    EXPECT_TRUE(speech.contains(QPointF(100, 99)));      // near the apex
    // Below the body (which ends at 79) only the tail: its base is 88..112 at y 74.
    EXPECT_TRUE(speech.contains(QPointF(95, 85)));
    EXPECT_FALSE(speech.contains(QPointF(90, 85)));
    EXPECT_FALSE(speech.contains(QPointF(110, 85)));
    // The tail alone stretches the outline, and only downwards. The other three edges stay on the
    // body.
    EXPECT_NEAR(speech.boundingRect().bottom(), 100, 1e-6);
    EXPECT_NEAR(speech.boundingRect().top(), 1, 1e-6);
    EXPECT_NEAR(speech.boundingRect().left(), 1, 1e-6);
    EXPECT_NEAR(speech.boundingRect().right(), 199, 1e-6);

    struct Case {
        const char* name;
        ComicBalloonShape shape;
        QPointF tail;
        QPointF inside;
        QPointF outside;
    };
    // For the far left tail the base is 29 to 53 at y 74 and the apex is (0, 100), so at y 85 it
    // spans about 16.7 to 30.6: 23 is inside, 40 is not. The thought point lies 82 percent of the
    // way from the body's middle, y 40, to the tail, y 140. That is y 122, well below the body,
    // where only a bubble of the trail can be. The point (3, 3) is in the body's corner, which
    // neither the star nor the cloud fills.
    const Case cases[] = {
        // The base stays 40 right of the body's left edge while the apex goes to x 0.
        {"speech tail far left", ComicBalloonShape::speech, QPointF(0, 100), QPointF(23, 85), QPointF(40, 85)},
        {"whisper as speech", ComicBalloonShape::whisper, QPointF(100, 100), QPointF(100, 99), QPointF(90, 85)},
        {"shout star and tail", ComicBalloonShape::shout, QPointF(100, 100), QPointF(100, 99), QPointF(3, 3)},
        {"thought trail bubbles", ComicBalloonShape::thought, QPointF(100, 140), QPointF(100, 40 + 0.82 * 100),
         QPointF(3, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath path = buildBalloonPath(body, c.shape, c.tail);
        EXPECT_TRUE(path.contains(c.inside));
        EXPECT_FALSE(path.contains(c.outside));
    }
    // A degenerate box still gives an outline.
    EXPECT_FALSE(buildBalloonPath(QRectF(5, 5, 0, 0), ComicBalloonShape::speech, QPointF(5, 20)).isEmpty());
}

TEST(ComicElementPainter, ColoursReadLeniently) {
    struct Case {
        const char* text;
        QRgb expected;
    };
    // Six hex digits are needed; the # and blanks around them are optional. Anything else, a
    // colour name included, takes the fallback, which is black when the caller gives none.
    const Case cases[] = {
        {"#1a2B3c", 0xFF1A2B3C}, {"1A2B3C", 0xFF1A2B3C}, {" #1a2b3c ", 0xFF1A2B3C},
        {"#801A2B3C", 0xFF1A2B3C},  // an alpha byte in front: the last six digits, opaque
        {"red", 0xFF000000},        {"", 0xFF000000},    {"#", 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(comicColor(c.text).rgba(), c.expected);
    }
    EXPECT_EQ(comicColor("nope", Qt::white).rgba(), 0xFFFFFFFFu);
}

TEST(ComicElementPainter, PlainDeltaTakesTheInsertsOrTheRawText) {
    // The retain entry has no insert and adds nothing, and the closing line feed is trimmed.
    EXPECT_EQ(comicPlainDelta(R"([{"insert":"Hello "},{"insert":"world\n"},{"retain":3}])"), QStringLiteral("Hello world"));
    EXPECT_EQ(comicPlainDelta("[]"), QString());
    EXPECT_EQ(comicPlainDelta("not json"), QStringLiteral("not json"));
    EXPECT_EQ(comicPlainDelta(R"({"insert":"x"})"), QStringLiteral(R"({"insert":"x"})"));
}

TEST(ComicElementPainter, LetteringSizeFollowsThePageNotTheWindow) {
    // The same balloon on the same page drawn at two sizes covers the same share of its box.
    ComicElementData balloon;
    balloon.type = ComicElementType::balloon;
    balloon.text = "WWWW WWWW";
    // Draws the balloon in the same 200 x 100 box and lets only the painter's scale change. The
    // result is the share of the image covered by dark ink, which does not depend on the image's
    // size.
    const auto inkShare = [&](double scale) {
        QImage image(QSize(int(200 * scale), int(100 * scale)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(scale, scale);
        paintComicElement(painter, QRectF(0, 0, 200, 100), balloon);
        painter.end();
        int dark = 0;
        // The alpha test leaves out the transparent surroundings, whose pixels would otherwise
        // count as black.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 100) ++dark;
        return double(dark) / (image.width() * image.height());
    };
    // Letters that kept their size on the screen would cover only about a ninth of their share at
    // three times the scale. The 25 percent allowed is for smoothed edges, which weigh more in the
    // small image.
    EXPECT_NEAR(inkShare(1.0), inkShare(3.0), 0.25 * inkShare(1.0));
}

// The author's line feeds break the lettering on the canvas, as in print and in the EPUB: two
// short lines that would fit side by side stay two, and an empty line between keeps its room.
TEST(ComicElementPainter, LineFeedsBreakTheLettering) {
    // Finds the lines of lettering by their red ink, which neither a white fill nor a black
    // outline matches. Rows with ink that follow each other form one band. The words used have no
    // i or j, whose separate dots could make a band of their own.
    const auto redBands = [](const ComicElementData& e) {
        QImage image(QSize(400, 200), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The block ends the painter, so the drawing is finished before the rows are read.
            QPainter painter(&image);
            paintComicElement(painter, QRectF(0, 0, 400, 200), e);
        }
        std::vector<std::pair<int, int>> bands;  // first and last row of each line's ink
        for (int y = 0; y < image.height(); ++y) {
            bool red = false;
            for (int x = 0; x < image.width() && !red; ++x) {
                const QRgb c = image.pixel(x, y);
                red = qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
            }
            if (!red) continue;
            // One row without ink is enough to split: ink in rows 10 to 18 and 30 to 38 gives the
            // bands (10, 18) and (30, 38).
            if (bands.empty() || bands.back().second < y - 1) bands.emplace_back(y, y);
            bands.back().second = y;
        }
        return bands;
    };
    ComicElementData balloon;
    balloon.type = ComicElementType::balloon;
    balloon.style = tessarine_client::Json{{"color", "#CC0000"}};
    balloon.color = "#CC0000";
    balloon.text = "one\ntwo";
    EXPECT_EQ(redBands(balloon).size(), 2u);
    ComicElementData text;
    text.type = ComicElementType::text;
    text.color = "#CC0000";
    // Page text takes its words from the delta, not from the text field. The last line feed only
    // ends the line; the two before it make the empty line.
    text.delta = R"([{"insert":"one\n\ntwo\n"}])";
    const auto lines = redBands(text);
    ASSERT_EQ(lines.size(), 2u);
    // The same words without the empty line, to measure the ordinary step from one line to the
    // next. An empty line of full height doubles that step, so asking for more than 1.5 times
    // leaves room for rounding without accepting a collapsed line.
    const auto together = [&] {
        ComicElementData e = text;
        e.delta = R"([{"insert":"one\ntwo\n"}])";
        return redBands(e);
    }();
    ASSERT_EQ(together.size(), 2u);
    // The empty line between holds a line's height.
    EXPECT_GT(lines[1].first - lines[0].first, 1.5 * (together[1].first - together[0].first));
}

// Page text drawn by the painter looks as the text engine draws the same laid-out lines: through
// the glyph cache where letters are small, from the kept glyph outlines where the raster engine
// itself would fill outlines (64 device pixels and more).
TEST(ComicElementPainter, LetteringLooksAsTheTextEngineDrawsIt) {
    const QString text = QStringLiteral("Where were you when the lights went out? Under the pier.");
    ComicElementData page;
    page.type = ComicElementType::text;
    page.delta = R"([{"insert":"Where were you when the lights went out? Under the pier.\n"}])";
    page.alignment = "center";
    page.color = "#1E3A5F";
    const QSizeF box(220, 120);
    struct Case {
        double scale;
        bool outlined;
    };
    // The default letters are 18 units high, so the scales give 18, 45, 64.8 and 90 device pixels.
    // The middle two stand on either side of the limit of 64.
    for (const Case c : {Case{1.0, false}, Case{2.5, false}, Case{3.6, true}, Case{5.0, true}}) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(comicLetteringOutlined(18, QTransform::fromScale(c.scale, c.scale)), c.outlined);
        const QSize pixels(int(box.width() * c.scale), int(box.height() * c.scale));
        QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            painter.scale(c.scale, c.scale);
            paintComicElement(painter, QRectF(QPointF(0, 0), box), page);
        }
        // The same lines, laid out and drawn by the text engine: 18-point letters, 8 points of
        // padding, centred in the box.
        QImage engine(pixels, QImage::Format_ARGB32_Premultiplied);
        engine.fill(Qt::white);
        {
            QFont font;
            font.setPixelSize(18);
            QTextLayout layout(text, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            option.setAlignment(Qt::AlignHCenter);
            layout.setTextOption(option);
            double height = 0;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The 16 is the padding of 8 on the left and on the right. The same width is
                // needed for the lines to break at the same words.
                line.setLineWidth(box.width() - 16);
                line.setPosition(QPointF(0, height));
                height += line.height();
            }
            layout.endLayout();
            // With a single line, neither the wrapping nor the distance between lines would be
            // compared.
            ASSERT_GE(layout.lineCount(), 2);
            QPainter painter(&engine);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(c.scale, c.scale);
            painter.setPen(QColor(0x1E, 0x3A, 0x5F));
            layout.draw(&painter, QPointF(8, 8 + (box.height() - 16 - height) / 2));
        }
        // No pixel may differ at all, so position, smoothing and colour all have to agree with the
        // text engine.
        EXPECT_EQ(tessarine_testing::largestDifference(drawn, engine), 0);
        // Guards against two equal but empty images. Ink grows with the area, hence the square of
        // the scale: at least 200 dark pixels at scale 1 and 1250 at 2.5.
        int inked = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) inked += qGray(drawn.pixel(x, y)) < 128;
        EXPECT_GT(inked, 200 * c.scale * c.scale);
    }
}

// Sets the text field, which balloons, captions and sound effects draw. Page text needs a delta
// and is built separately.
ComicElementData lettered(ComicElementType type) {
    ComicElementData e;
    e.type = type;
    e.text = "Where were you when the lights went out?";
    return e;
}

// An element drawn with a drawing kept for it looks exactly as one drawn from scratch, at any
// scale, turned or not, wherever its box stands.
TEST(ComicElementPainter, AKeptDrawingDrawsWhatAFreshPainterDraws) {
    struct Case {
        const char* name;
        ComicElementData element;
    };
    std::vector<Case> cases;
    cases.push_back({"speech", lettered(ComicElementType::balloon)});
    for (auto [name, shape] : {std::pair("thought", ComicBalloonShape::thought), std::pair("whisper", ComicBalloonShape::whisper),
                               std::pair("shout", ComicBalloonShape::shout)}) {
        // The tail ends at 1.3 of the box's height, below the box, and the element is turned and
        // styled, so a kept drawing has to cover ink outside its box as well.
        ComicElementData e = lettered(ComicElementType::balloon);
        e.shape = shape;
        e.tailX = 0.2;
        e.tailY = 1.3;
        e.rotationDegrees = 12;
        e.style = {{"fontSize", 14}, {"italic", true}, {"outline", "#1E5BB3"}, {"fill", "#FFF3C4"}};
        cases.push_back({name, e});
    }
    cases.push_back({"caption", lettered(ComicElementType::caption)});
    ComicElementData effect = lettered(ComicElementType::soundEffect);
    effect.text = "KRAK!";
    cases.push_back({"sound effect", effect});
    ComicElementData text;
    text.type = ComicElementType::text;
    text.delta = R"([{"insert":"The harbour slept.\n"}])";
    text.color = "#006A60";
    text.alignment = "right";
    cases.push_back({"page text", text});
    // Without words there is still a body and an outline to draw, so a drawing is made for it too.
    ComicElementData silent = lettered(ComicElementType::balloon);
    silent.text = "";
    cases.push_back({"balloon without words", silent});

    // Both boxes have the same size and differ only in place. The second stands on fractions of a
    // point, where rounding a kept drawing to whole pixels would show.
    for (const Case& c : cases)
        for (double scale : {1.0, 3.5})
            for (const QRectF box : {QRectF(0, 0, 220, 110), QRectF(15.5, 7.25, 220, 110)}) {
                SCOPED_TRACE(testing::Message() << c.name << " at " << scale << ", box at " << box.x());
                // With null the painter draws the element from scratch; otherwise it uses the
                // drawing handed in. All else is the same for both images.
                const auto drawn = [&](const ComicElementDrawing* drawing) {
                    // The image is larger than the 220 x 110 box, so that the turned balloons and
                    // their long tails have room on it.
                    QImage image(QSize(int(260 * scale), int(170 * scale)), QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::transparent);
                    QPainter painter(&image);
                    painter.scale(scale, scale);
                    paintComicElement(painter, box, c.element, {}, std::nullopt, drawing);
                    return image;
                };
                // Made from the size of the box, not its place, and without a scale: the painter
                // has to supply both when it draws.
                const auto kept = ComicElementDrawing::make(box.size(), c.element, QFont());
                ASSERT_TRUE(kept);
                QImage blank(drawn(nullptr).size(), QImage::Format_ARGB32_Premultiplied);
                blank.fill(Qt::transparent);
                const QImage fresh = drawn(nullptr);
                // The fresh image must differ clearly from a blank one, or the comparison below
                // would also pass with nothing drawn.
                EXPECT_GT(tessarine_testing::largestDifference(fresh, blank), 100);
                EXPECT_EQ(tessarine_testing::largestDifference(drawn(kept.get()), fresh), 0);
            }
}

// A kept drawing stands for every change that shows in it, and only for its place and turn,
// which the painter applies.
TEST(ComicElementPainter, AKeptDrawingIsMadeAgainForEveryChangeThatShowsInIt) {
    ComicElementData balloon = lettered(ComicElementType::balloon);
    const QSizeF box(220, 110);
    const QFont base;
    const auto kept = ComicElementDrawing::make(box, balloon, base);
    ASSERT_TRUE(kept);
    // The unchanged element has to match first; otherwise the cases that expect false would prove
    // nothing.
    EXPECT_TRUE(kept->drawsAlike(box, balloon, base));
    struct Case {
        const char* name;
        std::function<void(ComicElementData&)> edit;
        bool alike;
    };
    // The first three edits change where or when the element appears, not how it looks, so the
    // drawing can be used again. All others make it stale, even the delta of a balloon whose words
    // are in its text field.
    const Case cases[] = {
        {"moved", [](ComicElementData& e) { e.frame.x += 0.2; }, true},
        {"turned", [](ComicElementData& e) { e.rotationDegrees = 30; }, true},
        {"read in another order", [](ComicElementData& e) { e.readingOrder = 4; }, true},
        {"text", [](ComicElementData& e) { e.text = "Here."; }, false},
        {"font size", [](ComicElementData& e) { e.style["fontSize"] = 20; }, false},
        {"bold", [](ComicElementData& e) { e.style["bold"] = true; }, false},
        {"outline", [](ComicElementData& e) { e.style["outline"] = "#FF0000"; }, false},
        {"fill", [](ComicElementData& e) { e.style["fill"] = "#00FF00"; }, false},
        {"padding", [](ComicElementData& e) { e.style["padding"] = 2; }, false},
        {"shape", [](ComicElementData& e) { e.shape = ComicBalloonShape::shout; }, false},
        {"tail", [](ComicElementData& e) { e.tailX = 0.9; }, false},
        {"type", [](ComicElementData& e) { e.type = ComicElementType::caption; }, false},
        {"delta", [](ComicElementData& e) { e.delta = "[]"; }, false},
        {"colour", [](ComicElementData& e) { e.color = "#123456"; }, false},
        {"alignment", [](ComicElementData& e) { e.alignment = "center"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each edit starts from the untouched balloon, so a result can be traced to that one
        // change.
        ComicElementData changed = balloon;
        c.edit(changed);
        EXPECT_EQ(kept->drawsAlike(box, changed, base), c.alike);
    }
    // One unit of height is enough to make the drawing stale, since its outline and line breaks
    // were made for the exact box.
    EXPECT_FALSE(kept->drawsAlike(QSizeF(220, 111), balloon, base));
    // The base font is part of the match as well, because it is handed in from outside and nothing
    // in the element tells that it changed.
    QFont other = base;
    other.setFamily(QStringLiteral("Serif"));
    other.setItalic(true);
    EXPECT_FALSE(kept->drawsAlike(box, balloon, other));
    ComicElementData artwork;
    artwork.type = ComicElementType::artwork;
    // No drawing is kept for artwork: make gives null, so callers must test the result before
    // using it.
    EXPECT_FALSE(ComicElementDrawing::make(box, artwork, base));
}

TEST(ComicCanvasLayout, PageHeightsStayWithinTheirLimits) {
    struct Case {
        double available;
        double height;
    };
    // The height is kept between 180 and 900. In between it leaves some of the space free: 500
    // available gives 452, which is 48 less.
    for (const Case& c : {Case{100, 180}, Case{500, 452}, Case{2000, 900}}) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(comicPageHeight(c.available), c.height);
    }
}

// The pages are stored with sort orders 2, 0, 1, so a layout that kept the stored order would
// show. Page index 1 is the one with sort order 0.
struct Book {
    ComicBookDocument document;
    std::vector<ComicBookPage> pages;
    Book() {
        document.trimWidthPt = 400;
        document.trimHeightPt = 600;
        for (int order : {2, 0, 1}) {
            ComicBookPage page;
            page.sortOrder = order;
            page.panels.emplace();
            page.elements.emplace();
            pages.push_back(page);
        }
    }
    // The pointers lead into the pages of this book, so they hold only while the book lives and
    // its page list does not grow.
    std::vector<const ComicBookPage*> pointers() const {
        std::vector<const ComicBookPage*> out;
        for (const auto& p : pages) out.push_back(&p);
        return out;
    }
};

TEST(ComicCanvasLayout, PagesStandInReadingOrder) {
    Book book;
    for (const char* direction : {"leftToRight", "rightToLeft"}) {
        SCOPED_TRACE(direction);
        book.document.readingDirection = direction;
        const auto layout = ComicCanvasLayout::build(book.document, book.pointers(), 20);
        ASSERT_EQ(layout.pages.size(), 3u);
        std::vector<std::int64_t> orders;
        // The placed pages are listed from left to right on the screen. Reading from right to left
        // therefore lists the last page first, while the places themselves stay the same.
        for (const auto& p : layout.pages) orders.push_back(p.record->sortOrder);
        EXPECT_EQ(orders, (std::string(direction) == "leftToRight" ? std::vector<std::int64_t>{0, 1, 2}
                                                                    : std::vector<std::int64_t>{2, 1, 0}));
        // Each page is 400 wide and the gap is 20: the second starts at 420, and three pages with
        // two gaps make 1260.
        EXPECT_EQ(layout.pages[1].rect.left(), 420);
        EXPECT_EQ(layout.sceneSize, QSizeF(1260, 600));
    }
}

TEST(ComicCanvasLayout, HitsAndDragsGoThroughATurnedPanel) {
    Book book;
    ComicBookPage& page = book.pages[1];  // sort order 0: first on the left
    ComicPanel panel;
    panel.pageId = page.id;
    // On the 400 x 600 page this is a box of 200 x 300 points at (100, 150) before it is turned.
    panel.geometryJson = R"({"x":0.25,"y":0.25,"width":0.5,"height":0.5,"rotationDegrees":90})";
    panel.styleJson = "{}";
    page.panels->push_back(panel);
    ComicElement element;
    element.pageId = page.id;
    element.panelId = panel.id;
    element.type = "caption";
    element.geometryJson = R"({"x":0.0,"y":0.0,"width":0.5,"height":0.5,"rotationDegrees":0})";
    element.payloadJson = R"({"text":"Later","style":{}})";
    page.elements->push_back(element);
    // A copy with its own id, taken out of the panel and put near the page's lower right corner.
    // Its geometry can be read but its payload cannot.
    ComicElement broken = element;
    broken.id = UuidValue::random();
    broken.panelId.reset();
    broken.geometryJson = R"({"x":0.8,"y":0.8,"width":0.1,"height":0.1})";
    broken.payloadJson = "not json";
    page.elements->push_back(broken);

    const auto layout = ComicCanvasLayout::build(book.document, book.pointers(), 20);
    // The panel (200 x 300 points) stands turned a quarter about the page's centre (200, 300):
    // its own top-left corner is now at the scene's top right of the turned box.
    const auto& placed = layout.pages[0].panels.at(0);
    // Relative to the centre the corner is at (-100, -150). A quarter turn clockwise, with y
    // pointing down, makes that (150, -100), hence (350, 200).
    const QPointF corner = placed.toScene.map(QPointF(0, 0));
    EXPECT_NEAR(corner.x(), 350, 1e-9);
    EXPECT_NEAR(corner.y(), 200, 1e-9);
    // The element covers the first 100 x 150 points of the panel, so (50, 75) is its middle. The
    // transform takes the point to the scene, and the hit test has to undo the turn to find it.
    const auto hit = layout.hitTest(placed.toScene.map(QPointF(50, 75)));  // inside the element
    ASSERT_TRUE(hit.element);
    EXPECT_EQ(hit.element->record->id, element.id);
    EXPECT_EQ(layout.hitTest(placed.toScene.map(QPointF(150, 225))).element, nullptr);  // panel only
    EXPECT_EQ(layout.hitTest(QPointF(10, 10)).panel, nullptr);                          // page only

    // Unreadable, but still on the page to be picked and deleted.
    const auto invalid = layout.hitTest(QPointF(0.85 * 400, 0.85 * 600));
    // The point is the middle of the frame from 0.8 to 0.9, at (340, 510) in the scene and clear
    // of the turned panel. The readable geometry is enough for a hit, but data is null, so callers
    // must test it before use.
    ASSERT_TRUE(invalid.element);
    EXPECT_FALSE(invalid.element->data);

    // Turned a quarter clockwise, the panel's own down is the screen's left: thirty points left
    // on the screen are thirty points down in the panel's box.
    const auto& e = *hit.element;
    const NormalizedRect moved = movedFrame(e.data->frame, e.parentToScene, e.parentSize, QPointF(300, 250),
                                            QPointF(270, 250));
    // The 30 points become a step along the panel's height of 300, so y grows by 0.1 and x stays.
    EXPECT_NEAR(moved.x, 0, 1e-9);
    EXPECT_NEAR(moved.y, 0.1, 1e-9);
    // Past the panel's edge it stops on it.
    const NormalizedRect far = movedFrame(e.data->frame, e.parentToScene, e.parentSize, QPointF(300, 250),
                                          QPointF(300, 2000));
    // 1750 points down the screen run along the panel's width of 200, which would give x 8.75. The
    // element is 0.5 wide, so x stops at 1 - 0.5.
    EXPECT_NEAR(far.x, 0.5, 1e-9);
    // Through the turn, right on the screen is up in the panel and up on the screen is left, so
    // this drag shrinks both sides. They stop at a hundredth of the panel instead of reaching zero
    // or turning negative.
    const NormalizedRect small = resizedFrame(e.data->frame, e.parentToScene, e.parentSize, QPointF(0, 0),
                                              QPointF(5000, -5000));
    EXPECT_NEAR(small.width, 0.01, 1e-9);
    EXPECT_NEAR(small.height, 0.01, 1e-9);
}

TEST(ComicCanvasLayout, DrawnPanelsAreClampedAndSmallOnesDropped) {
    const QSizeF page(400, 600);
    // The two points are opposite corners in either order, so drawing up and to the left gives the
    // same panel.
    EXPECT_EQ(drawnPanelGeometry(QPointF(300, 450), QPointF(100, 150), page),
              drawnPanelGeometry(QPointF(100, 150), QPointF(300, 450), page));
    EXPECT_EQ(*drawnPanelGeometry(QPointF(0, 0), QPointF(200, 150), page),
              R"({"x":0.0,"y":0.0,"width":0.5,"height":0.25,"rotationDegrees":0})");
    // The second point lies 100 past the page's right edge and is held at 400. That leaves a width
    // of 100 / 400, or 0.25, and keeps x at 300 / 400.
    EXPECT_EQ(*drawnPanelGeometry(QPointF(300, 300), QPointF(500, 600), page),
              R"({"x":0.75,"y":0.5,"width":0.25,"height":0.5,"rotationDegrees":0})");
    // Only 11 points wide, though 90 high: one side that is too short is enough to give no panel,
    // so callers must test the result before reading it.
    EXPECT_FALSE(drawnPanelGeometry(QPointF(10, 10), QPointF(21, 100), page));
}

}  // namespace
}  // namespace tessarine_studio
