// The canvas keeps each element's drawn content between frames: whatever it shows after drags,
// edits and pictures arriving must be what a canvas drawing the same cover afresh shows.

#include "features/covers/cover_composer_canvas.h"
#include "features/covers/cover_composer_controller.h"
#include "ui/components/picture_source.h"

#include "cover/cover_templates.h"

#include "test_wait.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tessarine_studio {
namespace {

namespace cover = tessarine_export::cover;
using tessarine_testing::drainEvents;

// The stored path doubles as the loader's key: the canvas gets a resolver that returns it
// unchanged, so a preload under this path is what the canvas finds.
tessarine_client::IllustrationAsset picture(const char* id, const char* path) {
    tessarine_client::IllustrationAsset a;
    a.id = tessarine_client::UuidValue::parse(id);
    a.storagePath = path;
    a.originalFileName = "harbour.png";
    return a;
}

// An address no load starts from: the picture is there only once handed over.
const auto kArt = picture("6f1c2a90-3b7d-4e52-9a1f-0c8d5e4b7a21", "files/harbour.png");

// The stripes repeat every 30 rows, so a wrong crop, offset or scale changes pixels that a flat
// fill would leave equal.
QImage striped() {
    QImage image(600, 900, QImage::Format_RGB32);
    image.fill(QColor(0x1f, 0x4e, 0x79));
    QPainter p(&image);
    for (int y = 0; y < 900; y += 30) p.fillRect(0, y, 600, 12, QColor(0xe8, 0xa3, 0x3d));
    return image;
}

// Classic, with the picture on the back surface and as a layer on the front.
cover::CoverComposition design() {
    // The counter makes ids predictable: the first element the template creates ends in 1, and the
    // tests use that id for the title. The added picture ends in 99 to stay clear of the counter.
    int n = 0;
    cover::CoverTemplateInput in;
    in.title = "Harbour Lights";
    in.creator = "Mira Solen";
    in.newElementId = [&n] { return "00000000-0000-4000-8000-00000000000" + std::to_string(++n); };
    cover::CoverComposition c = cover::CoverTemplates::byKey(cover::CoverTemplateKey::classic).buildComposition(in);
    c.back.assetId = kArt.id.toString();
    cover::CoverElement art;
    art.id = "00000000-0000-4000-8000-000000000099";
    art.type = cover::CoverElementType::image;
    art.assetId = kArt.id.toString();
    art.x = 0.1;
    art.y = 0.55;
    art.width = 0.5;
    art.height = 0.3;
    // One above the highest order on the front puts the picture on top of the template's layers
    // and avoids a duplicate order.
    for (const auto& e : c.elements)
        if (e.surface == cover::CoverSurface::front) art.sortOrder = std::max(art.sortOrder, e.sortOrder + 1);
    c.elements.push_back(art);
    return c.validated();
}

// The canvas is built on a reference to the controller. Members are destroyed in reverse order, so
// the canvas goes first, and the pointers keep both objects at the same address when this struct
// is moved.
struct Shown {
    std::unique_ptr<CoverComposerController> controller;
    std::unique_ptr<CoverComposerCanvas> canvas;
};

Shown show(const cover::CoverComposition& c, PictureLoader* pictures) {
    Shown s;
    // The id source returns the same id every time, which is enough only because no test here adds
    // or duplicates an element.
    s.controller = std::make_unique<CoverComposerController>(c, false, [] { return std::string("00000000-0000-4000-8000-000000000500"); });
    s.canvas = std::make_unique<CoverComposerCanvas>(*s.controller, 432, 648, 176, cover::PrintCoverReadingDirection::leftToRight,
                                                     std::vector{kArt}, pictures,
                                                     [](const std::string& path) { return QString::fromStdString(path); });
    // Every canvas gets the same size, since the tests compare whole frames pixel by pixel.
    s.canvas->resize(900, 600);
    s.canvas->show();
    // A fatal assertion cannot be used in a function that returns a value, so a window that never
    // appears is reported and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(s.canvas.get()));
    return s;
}

// What a canvas drawing the controller's cover from nothing shows, selection included.
QImage fresh(const CoverComposerController& from, PictureLoader* pictures) {
    Shown again = show(from.composition(), pictures);
    // The selection is not part of the composition, so it is copied separately; otherwise the
    // selection marks would make equal covers compare as different.
    again.controller->selectElement(from.selectedId());
    return again.canvas->grab().toImage();
}

class CoverComposerCanvasTest : public ::testing::Test {
protected:
    // Handing the picture over before any canvas exists means that the first frame already has it.
    // The loader belongs to the fixture and so outlives the canvases made in a test body.
    void SetUp() override { pictures.preload(QString::fromStdString(kArt.storagePath), striped()); }
    PictureLoader pictures{nullptr, QSize(2400, 2400)};
};

TEST_F(CoverComposerCanvasTest, AfterADragEachFrameShowsWhatAFreshCanvasShows) {
    Shown s = show(design(), &pictures);
    const QImage before = s.canvas->grab().toImage();
    // One text layer and one picture layer, so both kinds of kept content are moved.
    for (const char* id : {"00000000-0000-4000-8000-000000000001", "00000000-0000-4000-8000-000000000099"}) {
        const cover::CoverElement* e = s.controller->element(id);
        ASSERT_NE(e, nullptr) << id;
        QPointF at = s.canvas->toView(s.canvas->elementBox(*e).center());
        // Alt turns snapping off, so that the element follows each small step instead of sticking
        // to a guide.
        QTest::mousePress(s.canvas.get(), Qt::LeftButton, Qt::AltModifier, at.toPoint());
        for (int step = 0; step < 12; ++step) {
            at += QPointF(3.5, 2.25);
            // The event is built by hand to carry a fractional position and the held left button.
            // The steps of 3.5 and 2.25 therefore also put the element between whole pixels, where
            // reused content could differ from a new drawing.
            QMouseEvent move(QEvent::MouseMove, at, s.canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
            QApplication::sendEvent(s.canvas.get(), &move);
            ASSERT_EQ(s.canvas->grab().toImage(), fresh(*s.controller, &pictures)) << id << " after move " << step;
        }
        QTest::mouseRelease(s.canvas.get(), Qt::LeftButton, Qt::AltModifier, at.toPoint());
    }
    // Guards the comparisons above: a canvas that ignored the mouse would match a fresh one at
    // each step.
    EXPECT_NE(s.canvas->grab().toImage(), before);
}

TEST_F(CoverComposerCanvasTest, EditsOfWhatAnElementShowsReachTheNextFrame) {
    Shown s = show(design(), &pictures);
    // Draws one frame first, so that there is kept content for the edits to make out of date.
    s.canvas->grab();
    const std::string title = "00000000-0000-4000-8000-000000000001";
    const struct {
        const char* what;
        std::function<void(cover::CoverElement&)> edit;
    } edits[] = {
        {"text", [](cover::CoverElement& e) { e.text = "Night Harbour"; }},
        {"face", [](cover::CoverElement& e) { e.fontKey = "ebGaramond"; }},
        {"colour", [](cover::CoverElement& e) { e.color = "#C0392B"; }},
        {"size", [](cover::CoverElement& e) { e.fontSizePt += 6; }},
        {"turn", [](cover::CoverElement& e) { e.rotationDegrees = 12; }},
        {"opacity", [](cover::CoverElement& e) { e.opacity = 0.4; }},
    };
    // The edits add up, because each starts from the controller's current element. The first check
    // proves that the edit is visible at all, the second that nothing of the old drawing is left.
    for (const auto& edit : edits) {
        const QImage shown = s.canvas->grab().toImage();
        cover::CoverElement next = *s.controller->element(title);
        edit.edit(next);
        s.controller->updateElement(next);
        const QImage after = s.canvas->grab().toImage();
        EXPECT_NE(after, shown) << edit.what;
        EXPECT_EQ(after, fresh(*s.controller, &pictures)) << edit.what;
    }
    // The picture's crop, on the layer and on the back surface.
    cover::CoverElement art = *s.controller->element("00000000-0000-4000-8000-000000000099");
    art.crop = {0.25, 0.1, 0.5, 0.5};
    s.controller->updateElement(art);
    // The back picture belongs to the surface and not to an element, so its crop has to go through
    // the whole composition.
    cover::CoverComposition c = s.controller->composition();
    c.back.crop = {0, 0.5, 1, 0.5};
    s.controller->updateComposition(c);
    EXPECT_EQ(s.canvas->grab().toImage(), fresh(*s.controller, &pictures));
}

TEST_F(CoverComposerCanvasTest, APictureThatArrivesAfterTheFirstFrameShows) {
    // A loader of its own, because the fixture's already holds the picture. It is declared before
    // the canvas so that it is destroyed after it.
    PictureLoader later(nullptr, QSize(2400, 2400));
    Shown s = show(design(), &later);
    const QImage without = s.canvas->grab().toImage();
    later.preload(QString::fromStdString(kArt.storagePath), striped());
    // Lets whatever the arrival queued be handled before the next grab.
    drainEvents();
    const QImage with = s.canvas->grab().toImage();
    EXPECT_NE(with, without);
    EXPECT_EQ(with, fresh(*s.controller, &pictures));
}

// A picture whose bytes cannot be had shows the broken-picture box, on the surface and in the
// element, rather than nothing.
TEST_F(CoverComposerCanvasTest, APictureThatCannotBeHadShowsTheBrokenPictureBox) {
    const QString url = QString::fromStdString(kArt.storagePath);
    PictureLoader broken(nullptr, QSize(2400, 2400));
    broken.preload(url, QImage());  // bytes that decoded to nothing
    // The rest of the test means nothing unless a null image counts as broken, so this stops it
    // early.
    ASSERT_EQ(broken.state(url), PictureLoader::State::broken);
    Shown s = show(design(), &broken);
    drainEvents();
    const QImage shown = s.canvas->grab().toImage();

    // The same cover without its pictures is the control: it must contain no pixel of the box's
    // colour, or counting that colour would prove nothing.
    cover::CoverComposition bare = design();
    bare.back.assetId.reset();
    std::erase_if(bare.elements, [](const cover::CoverElement& e) { return e.type == cover::CoverElementType::image; });
    Shown without = show(bare, &broken);
    const QImage plain = without.canvas->grab().toImage();

    // Counts only pixels exactly equal to the opaque box colour, so blended edges are left out and
    // the count is a lower bound of the box's area.
    const auto boxPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == 0xFFE4E1DDu;
        return n;
    };
    EXPECT_EQ(boxPixels(plain), 0);
    // The back surface alone is far larger than this.
    EXPECT_GT(boxPixels(shown), 5000);
    // Once the picture arrives, it shows as on any canvas.
    broken.preload(url, striped());
    drainEvents();
    EXPECT_EQ(s.canvas->grab().toImage(), fresh(*s.controller, &pictures));
}

}  // namespace
}  // namespace tessarine_studio
