/*
 * Compares one long-lived canvas, which is handed a series of edits, with a new canvas built from
 * the same data after each edit. Both are rendered off screen and their pixels must match exactly,
 * so a stale cached element shows up as a difference. The edits change shared local records in
 * place and build on one another, so the order of the steps matters.
 */
#include "features/fixed_layout/tests/image_difference.h"
#include "features/picture_books/picture_book_canvas.h"
#include "features/picture_books/tests/picture_book_test_records.h"

#include "test_wait.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

namespace tessarine_studio {
namespace {

using namespace test_records;

// The canvas reads again only the elements whose stored fields changed: after each kind of
// change handed over as the studio hands it, it shows exactly what a canvas given the book
// afresh shows.
TEST(PictureBookCanvasElements, AfterEachChangeTheCanvasShowsWhatAFreshCanvasShows) {
    tessarine_client::PictureBookDocument book;
    book.trimWidthPt = 576;
    book.trimHeightPt = 576;
    book.safeMarginPt = 36;
    PictureBookAssetIndex assets;
    tessarine_client::IllustrationAsset asset;
    asset.id = uuid(50);
    asset.originalFileName = "moon.png";
    assets.insert(QString::fromStdString(asset.id.toString()), asset);
    // Two colours with the bright patch off centre, so that moving, turning or cropping the
    // picture alters the pixels.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(0x2B, 0x4C, 0x7E));
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is first drawn.
    QPainter(&picture).fillRect(QRect(40, 30, 200, 120), QColor(0xF6, 0xE2, 0x7F));
    auto text = textElement(4, 1, "#AA2200");
    text.geometryJson = R"({"x":0.1,"y":0.55,"width":0.5,"height":0.2,"rotationDegrees":0.0})";
    tessarine_client::PictureBookSpread shown =
        spread(1, 0, {page(2, 0, {imageElement(3, 0, 50), text}), page(5, 1, {textElement(6, 0)})}, "facing");
    // Captured by reference, so the selection step can change it. The removal step erases this
    // very element, and the canvas is then given a selection that matches nothing on the spread.
    std::optional<tessarine_client::UuidValue> selected = uuid(3);

    const auto give = [&](PictureBookCanvas& canvas) {
        // The spread and the asset index go in by address, and the addresses stay the same through
        // all steps. A canvas therefore has to notice changes in the fields, as the pointers do
        // not tell it. Both records must outlive the canvases.
        canvas.setBook(book, &shown, &assets, (*shown.pages)[0].id, selected, true);
    };
    const auto made = [&] {
        auto canvas = std::make_unique<PictureBookCanvas>(PictureBookCanvas::Callbacks{});
        // The lookup answers at once with the same picture, so no grab depends on loading.
        canvas->setImageLookup([&](const tessarine_client::IllustrationAsset&, bool*) { return picture; });
        // Lets show() lay out and polish the widget without opening a window on the screen.
        canvas->setAttribute(Qt::WA_DontShowOnScreen);
        // A fixed size, since grabs can be compared only when both canvases are equally large.
        canvas->resize(1000, 700);
        give(*canvas);
        canvas->show();
        return canvas;
    };
    auto canvas = made();
    const auto fresh = [&] {
        // Built after the step has been applied, so this canvas has no earlier state to reuse.
        auto other = made();
        return other->grab().toImage();
    };
    // The reference points into the element list, and adding or erasing may invalidate it. Each
    // step therefore calls this again and keeps nothing.
    const auto element = [&](int page, int index) -> tessarine_client::PictureBookPageElement& {
        return (*(*shown.pages)[std::size_t(page)].elements)[std::size_t(index)];
    };
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    // Steps are cumulative: the turn keeps the moved frame, and the text edits keep the colour set
    // before them.
    const std::vector<Step> steps = {
        {"nothing", [] {}},
        {"picture moved", [&] {
             element(0, 0).geometryJson = R"({"x":0.2,"y":0.15,"width":0.6,"height":0.6,"rotationDegrees":0.0})";
         }},
        {"picture turned", [&] {
             element(0, 0).geometryJson = R"({"x":0.2,"y":0.15,"width":0.6,"height":0.6,"rotationDegrees":20.0})";
         }},
        {"picture cropped", [&] {
             // The crop keeps the middle half of the width and the full height.
             element(0, 0).payloadJson = R"({"assetId":")" + uuid(50).toString() +
                                         R"(","crop":{"x":0.25,"y":0.0,"width":0.5,"height":1.0}})";
         }},
        {"text colour", [&] { element(0, 1).payloadJson = textElement(4, 1, "#0022AA").payloadJson; }},
        {"text words", [&] {
             element(0, 1).payloadJson =
                 R"({"delta":"[{\"insert\":\"Goodnight moon\\n\"}]","style":{"fontSize":30},"color":"#0022AA","alignment":"right"})";
         }},
        {"layers swapped", [&] {
             // Only the sort orders change, not the places in the vector. The two frames overlap,
             // so painting by vector position would miss the swap.
             element(0, 0).sortOrder = 1;
             element(0, 1).sortOrder = 0;
         }},
        {"text unreadable", [&] { element(1, 0).payloadJson = "not json"; }},
        {"text readable again", [&] { element(1, 0).payloadJson = textElement(6, 0, "#336600").payloadJson; }},
        {"element added", [&] {
             auto added = textElement(7, 1);
             // The element names its page as well as lying in that page's list, so both must
             // agree.
             added.pageId = (*shown.pages)[1].id;
             added.geometryJson = R"({"x":0.3,"y":0.6,"width":0.5,"height":0.2,"rotationDegrees":-10.0})";
             (*shown.pages)[1].elements->push_back(added);
         }},
        {"element removed", [&] { (*shown.pages)[0].elements->erase((*shown.pages)[0].elements->begin()); }},
        {"selection", [&] { selected = uuid(7); }},
        {"page size", [&] {
             // 432 by 648 is no longer square, so all frames, given as fractions of the page, land
             // on other pixels.
             book.trimWidthPt = 432;
             book.trimHeightPt = 648;
         }},
    };
    QImage before = canvas->grab().toImage();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply();
        give(*canvas);
        const QImage frame = canvas->grab().toImage();
        // Zero tolerance is possible because both images come from the same painting code in the
        // same process.
        EXPECT_EQ(tessarine_testing::largestDifference(frame, fresh()), 0);
        // Guards the comparison above: a step that changed nothing visible would match even if the
        // canvas ignored it. The first step is meant to change nothing.
        if (std::string_view(step.what) != "nothing") { EXPECT_GT(tessarine_testing::largestDifference(frame, before), 0); }
        before = frame;
    }
}

}  // namespace
}  // namespace tessarine_studio
