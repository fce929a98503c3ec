/*
 * Exercises the comic studio's widgets: the dialog for a new book, the canvas, the page rail, the
 * inspectors and the lettering tools. The dialog tests talk to a write that can fail or be held.
 * The others share one ComicStudioState as the working copy: widgets are built on it, mouse events
 * change it, and its undo history shows how many steps a gesture took. Many canvas tests compare
 * pictures, setting a canvas that has lived through changes beside a fresh one on the same state,
 * so whatever it keeps between paints has to stay true.
 */
#include "features/comics/comic_canvas.h"
#include "features/comics/comic_studio_panels.h"
#include "features/comics/comic_studio_state.h"
#include "features/comics/new_comic_book_dialog.h"

#include "features/fixed_layout/tests/manual_autosave_timer.h"
#include "features/fixed_layout/tests/image_difference.h"

#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/picture_source.h"
#include "ui/components/real_slider.h"

#include "test_task.h"
#include "test_wait.h"
#include "thread_pool_size.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QThreadPool>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessarine_studio {
namespace {

using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookSpread;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;
using tessarine_testing::waitUntil;

// The services below answer through this: a task that finishes with the value it was given and
// does not wait for anything.
template <typename T>
QCoro::Task<T> answer(T value) {
    co_return value;
}

// ---- the new comic book dialog -------------------------------------------------------------------------

struct DialogRun {
    // Documents the dialog has tried to write, failed tries included, in the order they came.
    std::vector<ComicBookDocument> sent;
    std::optional<std::string> failure;
    bool hold = false;
    QObject gate;  // a held write ends when it is renamed
    // Shared with the dialog, which puts the created document in it. It starts as a pointer to an
    // empty optional, so a test can tell "not created" from "created" after the dialog has closed.
    NewComicBookDialog::Result result = std::make_shared<std::optional<ComicBookDocument>>();
    // A QPointer turns null if the dialog is deleted elsewhere. The delete in the destructor then
    // does nothing.
    QPointer<TessarineDialog> dialog;

    DialogRun() {
        // The write callback keeps a pointer to this object, so the run must stay where it was
        // made and outlive the dialog. The destructor deletes the dialog before the members go.
        dialog = NewComicBookDialog::create(UuidValue::random(), [this](ComicBookDocument d) { return write(d); }, result);
        dialog->resize(600, 800);
        dialog->show();
    }
    ~DialogRun() { delete dialog.data(); }
    QCoro::Task<ComicBookDocument> write(ComicBookDocument d) {
        // Recorded before the hold and the failure, so the tests count attempts and not successes.
        sent.push_back(d);
        // Suspends until the gate's name changes. The failure is looked at after this point, so it
        // may still be set while the write is held.
        if (hold) co_await qCoro(&gate, &QObject::objectNameChanged);
        if (failure) throw std::runtime_error(*failure);
        co_return d;
    }
    QLineEdit* field(const char* name) const { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }
    QComboBox* combo(const char* name) const { return dialog->findChild<QComboBox*>(QLatin1String(name)); }
    QString error() const {
        // The label exists all the time, so its visibility decides whether there is an error. A
        // hidden label reads as an empty string here.
        const auto* label = dialog->findChild<QLabel*>(QStringLiteral("comic-dialog-error"));
        return label->isVisible() ? label->text() : QString();
    }
    void create() {
        // Drains the events after the click, so that a write that is not held has ended and its
        // result has reached the dialog before the test looks.
        dialog->findChild<QPushButton*>(QStringLiteral("comic-create"))->click();
        tessarine_testing::drainEvents();
    }
};

TEST(NewComicBookDialog, TheDefaultsMakeAUsComicInPoints) {
    DialogRun run;
    EXPECT_EQ(run.dialog->preferredWidth(), 480);
    EXPECT_EQ(run.dialog->title(), QStringLiteral("New Comic Book"));
    // The blanks around the title are there to be trimmed: "Night Market" is what has to arrive.
    run.field("comic-title")->setText(QStringLiteral("  Night Market "));
    run.create();
    ASSERT_EQ(run.sent.size(), 1u);
    const ComicBookDocument& d = run.sent[0];
    EXPECT_EQ(d.title, "Night Market");
    // The dialog works in inches and the document in points, 72 to the inch: 6.625 x 72 = 477 and
    // 10.25 x 72 = 738. In the same way a bleed of 9 points is 0.125 inch and a margin of 18 is
    // 0.25 inch.
    EXPECT_DOUBLE_EQ(d.trimWidthPt, 477);
    EXPECT_DOUBLE_EQ(d.trimHeightPt, 738);
    EXPECT_DOUBLE_EQ(d.bleedPt, 9);
    EXPECT_DOUBLE_EQ(d.safeMarginPt, 18);
    EXPECT_EQ(d.readingDirection, "leftToRight");
    EXPECT_EQ(d.defaultBackground, "#FFFFFF");
    EXPECT_TRUE(run.dialog->isClosed());
    // The outer pointer is always set, so this looks at the optional it points to.
    ASSERT_TRUE(*run.result);
}

TEST(NewComicBookDialog, PresetsFillTheSizesAndCustomKeepsThem) {
    DialogRun run;
    // A preset fixes the size, so the field cannot be edited until the custom size is chosen.
    EXPECT_FALSE(run.field("comic-width")->isEnabled());
    run.combo("comic-page-size")->setCurrentIndex(1);  // Manga
    EXPECT_EQ(run.field("comic-width")->text(), QStringLiteral("5.0"));
    EXPECT_EQ(run.field("comic-height")->text(), QStringLiteral("7.5"));
    run.combo("comic-page-size")->setCurrentIndex(3);  // Custom size
    // Custom starts from the sizes of the preset before it, here Manga's 5.0, so the author
    // changes a size and does not begin with empty fields.
    EXPECT_EQ(run.field("comic-width")->text(), QStringLiteral("5.0"));
    EXPECT_TRUE(run.field("comic-width")->isEnabled());
    run.combo("comic-page-size")->setCurrentIndex(2);
    EXPECT_EQ(run.field("comic-width")->text(), QStringLiteral("8.27"));
    EXPECT_EQ(run.field("comic-height")->text(), QStringLiteral("11.69"));
    run.combo("comic-reading-direction")->setCurrentIndex(1);
    run.field("comic-title")->setText(QStringLiteral("Album"));
    run.create();
    ASSERT_EQ(run.sent.size(), 1u);
    // 8.27 x 72 = 595.44. Neither number is exact in binary, so a tiny tolerance is allowed.
    EXPECT_NEAR(run.sent[0].trimWidthPt, 595.44, 1e-9);
    EXPECT_EQ(run.sent[0].readingDirection, "rightToLeft");
}

TEST(NewComicBookDialog, InvalidInputIsReportedAndSendsNothing) {
    // One row sets the title and at most one other field. A null field leaves the dialog's own
    // values alone, which is how the blank title is tried by itself.
    struct Case {
        const char* name;
        const char* title;
        const char* field;
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {"a blank title", "   ", nullptr, nullptr, false},
        {"a width of 0", "T", "comic-width", "0", false},
        {"a negative bleed", "T", "comic-bleed", "-0.1", false},
        {"a size that is no number", "T", "comic-height", "abc", false},
        {"bleed and margin of 0", "T", "comic-bleed", "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so neither a bad value nor an error message carries over to
        // the next.
        DialogRun run;
        // The custom size opens the size fields for editing, as a preset would keep them disabled.
        run.combo("comic-page-size")->setCurrentIndex(3);
        run.field("comic-title")->setText(QString::fromLatin1(c.title));
        if (c.field) run.field(c.field)->setText(QString::fromLatin1(c.value));
        run.create();
        EXPECT_EQ(run.sent.size(), c.accepted ? 1u : 0u);
        if (!c.accepted) {
            EXPECT_EQ(run.error(), QStringLiteral("Enter a title and valid page dimensions."));
        }
    }
}

TEST(NewComicBookDialog, AFailureKeepsTheDialogOpenAndEnterTwiceCreatesOnce) {
    DialogRun run;
    run.failure = "The server is down";
    run.field("comic-title")->setText(QStringLiteral("Night Market"));
    run.create();
    EXPECT_FALSE(run.dialog->isClosed());
    // The message of the exception is shown behind a fixed opening, and the typed title stays for
    // another try.
    EXPECT_EQ(run.error(), QStringLiteral("Could not create comic: The server is down"));
    EXPECT_EQ(run.field("comic-title")->text(), QStringLiteral("Night Market"));
    run.failure.reset();
    run.hold = true;
    // The first Return starts a write that the gate holds, so the second arrives while it is still
    // running and has to be ignored.
    QTest::keyClick(run.field("comic-title"), Qt::Key_Return);
    QTest::keyClick(run.field("comic-title"), Qt::Key_Return);
    tessarine_testing::drainEvents();
    EXPECT_EQ(run.sent.size(), 2u);  // the failed one, then exactly one more
    // The fields are locked while a write is under way, so what is shown cannot drift from what
    // was sent.
    EXPECT_FALSE(run.dialog->findChild<QLineEdit*>(QStringLiteral("comic-bleed"))->isEnabled());
    // Renaming the gate lets the held write finish, and with it the dialog closes.
    run.gate.setObjectName(QStringLiteral("done"));
    ASSERT_TRUE(waitUntil([&] { return run.dialog->isClosed(); }));
}

TEST(NewComicBookDialog, InchesAreWrittenWithAFraction) {
    struct Case {
        double inches;
        const char* text;
    };
    // Whole numbers get one decimal, so 5 is written as "5.0". Others show the digits they need:
    // 6.625 keeps all three.
    for (const Case& c : {Case{6.625, "6.625"}, Case{10.25, "10.25"}, Case{5, "5.0"}, Case{11.69, "11.69"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(comicInchesText(c.inches), QString::fromLatin1(c.text));
    }
}

TEST(ComicInspectors, HexColoursAreSixDigitsAfterTheHash) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The whole text has to match: a leading blank, five or seven digits, a missing hash or a "g"
    // each make it fail. Upper and lower case may be mixed.
    for (const Case& c : {Case{"#A1b2C3", true}, Case{"#a1b2c", false}, Case{"a1b2c3", false},
                          Case{" #a1b2c3", false}, Case{"#a1b2c3d", false}, Case{"#g1b2c3", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(comicIsHexColor(QString::fromLatin1(c.text)), c.ok);
    }
}

// ---- the canvas and the panels on a working copy ----------------------------------------------------------

class ComicStudioScreenTest : public ::testing::Test {
protected:
    // Starts from a book without spreads and adds one, so each test begins with a selected page of
    // 400 by 600 points. Saves succeed and questions are answered with yes.
    ComicStudioScreenTest() {
        document_.projectId = UuidValue::random();
        document_.title = "Night Market";
        document_.trimWidthPt = 400;
        document_.trimHeightPt = 600;
        document_.createdAt = tessarine_client::DateTime::now();
        ComicStudioServices services;
        services.saveLayout = [](ComicBookDocument d, RecordList<ComicBookSpread>) { return answer(d); };
        services.confirm = [](QString, QString) { return answer(true); };
        services.makeTimer = [] { return std::make_unique<tessarine_testing::ManualAutosaveTimer>(); };
        state_ = std::make_unique<ComicStudioState>(document_, RecordList<ComicBookSpread>{}, services);
        state_->addSpread();
    }
    ComicBookDocument document_;
    std::unique_ptr<ComicStudioState> state_;
};

// Presses, moves in equal steps and releases. The moves are built by hand so that each carries the
// held left button and a fractional position. The last step lands on the end point, because there
// i equals steps.
void drag(QWidget* widget, QPointF from, QPointF to, int steps = 6) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from.toPoint());
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = from + (to - from) * (double(i) / steps);
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to.toPoint());
}

TEST_F(ComicStudioScreenTest, AtZoomTwoABalloonFollowsThePointerInATurnedPanel) {
    state_->applyTemplate(ComicPanelTemplate::single);
    // A copy is taken, changed and written back, so the turn goes through the state like an edit
    // by the author. The balloon is inserted afterwards and lands in the turned panel.
    ComicPanelData panel = *state_->panelData();
    panel.rotationDegrees = 10;
    state_->updatePanelData(panel);
    state_->insertElement(ComicElementType::balloon);
    ComicCanvas canvas(*state_);
    canvas.resize(900, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.setZoom(2);
    EXPECT_NEAR(canvas.zoom(), 2, 1e-9);
    const auto history = state_->canUndo();
    (void)history;
    const ComicCanvasElement* element = nullptr;
    for (const auto& p : canvas.layout().pages[0].panels)
        for (const auto& e : p.elements) element = &e;
    ASSERT_TRUE(element);
    // Grab the balloon near its middle and move the pointer 60 pixels right and 30 down.
    const QPointF grip(element->size.width() * 0.4, element->size.height() * 0.5);
    // The grip is a point in the balloon's own box, 40% across and halfway down. viewPointOf()
    // carries it through the element, the panel and the zoom to a pixel.
    const QPointF start = canvas.viewPointOf(*element, grip);
    drag(&canvas, start, start + QPointF(60, 30));
    // The same grip point of the balloon is under the pointer again.
    const ComicCanvasElement* moved = nullptr;
    // The element is looked up again, since the drag changes the state and the canvas may have
    // laid itself out anew. The pointer from before must not be used past that point.
    for (const auto& p : canvas.layout().pages[0].panels)
        for (const auto& e : p.elements) moved = &e;
    ASSERT_TRUE(moved);
    const QPointF now = canvas.viewPointOf(*moved, grip);
    // The drag has to be turned back into the panel's axes. Taken unturned, a move of (60, 30) in
    // a panel turned by 10 degrees would come out as about (54, 40), far outside the one pixel
    // allowed. A forgotten zoom would miss by even more.
    EXPECT_NEAR(now.x(), start.x() + 60, 1.0);
    EXPECT_NEAR(now.y(), start.y() + 30, 1.0);
    EXPECT_TRUE(state_->isDirty());
}

TEST_F(ComicStudioScreenTest, DrawingAPanelMakesItAndEndsDrawing) {
    ComicCanvas canvas(*state_);
    canvas.resize(900, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    state_->setDrawingMode(true);
    const QRectF page = canvas.viewRectOfPage(*state_->selectedPageId());
    drag(&canvas, page.topLeft() + QPointF(20, 20), page.topLeft() + QPointF(page.width() / 2, page.height() / 2));
    // One stroke from near the page's corner to its middle makes one panel. The panel is selected,
    // and drawing mode ends by itself.
    ASSERT_EQ(state_->page()->panels->size(), 1u);
    EXPECT_FALSE(state_->drawingMode());
    EXPECT_EQ(state_->selectedPanelId(), state_->page()->panels->operator[](0).id);
    // A stroke under 12 pixels makes nothing.
    state_->setDrawingMode(true);
    // The stroke is 30 pixels high but only 5 wide, so one short side is enough to refuse it.
    // Drawing mode had to be turned on again because the first stroke ended it.
    drag(&canvas, page.topLeft() + QPointF(300, 300), page.topLeft() + QPointF(305, 330));
    EXPECT_EQ(state_->page()->panels->size(), 1u);
}

TEST_F(ComicStudioScreenTest, AClickSelectsWithoutAnUndoStepAndADragIsOne) {
    state_->applyTemplate(ComicPanelTemplate::single);
    state_->insertElement(ComicElementType::balloon);
    ComicCanvas canvas(*state_);
    canvas.resize(900, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    const ComicCanvasPanel& panel = canvas.layout().pages[0].panels[0];
    // The ids and the two points are copied out now, before a click can change the state. The
    // references into the layout are not used after that.
    const auto panelId = panel.record->id;
    const ComicCanvasElement& balloon = panel.elements[0];
    const auto balloonId = balloon.record->id;
    const QPoint onBalloon = canvas.viewPointOf(balloon, QPointF(balloon.size.width() / 2, 10)).toPoint();
    // 30 units in from the panel's top right corner, in the panel's own measure, a spot the
    // balloon leaves free.
    const QPoint onPanel = canvas.mapFromScene(panel.toScene.map(QPointF(panel.size.width() - 30, 30))).toPoint();
    // Reads the stored geometry text, so the comparison is about what would be saved and not about
    // what is painted.
    const auto frameOf = [&] { return state_->page()->elements->at(0).geometryJson; };
    const std::string placed = frameOf();
    // Inserting left the balloon selected. Selecting the page clears that, so a selection seen
    // later has to come from the clicks.
    state_->selectPage(*state_->selectedPageId());
    ASSERT_FALSE(state_->selectedElementId());
    // Clicks on the panel and on the balloon select them and change nothing.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, onPanel);
    EXPECT_EQ(state_->selectedPanelId(), panelId);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, onBalloon);
    EXPECT_EQ(state_->selectedElementId(), balloonId);
    // The drag is one step: undone, the balloon stands where it was placed; the next undo takes
    // back the placing itself, as no click left a step of its own.
    drag(&canvas, onBalloon, onBalloon + QPoint(30, 20));
    EXPECT_NE(frameOf(), placed);
    state_->undo();
    ASSERT_EQ(state_->page()->elements->size(), 1u);
    EXPECT_EQ(frameOf(), placed);
    state_->undo();
    EXPECT_TRUE(state_->page()->elements->empty());
}

TEST_F(ComicStudioScreenTest, EveryFrameOfADragLooksAsAFreshCanvasPaintsIt) {
    // A balloon over a picture in the first panel, under later panels, a caption and guides.
    state_->applyTemplate(ComicPanelTemplate::fourGrid);
    const auto panels = *state_->page()->panels;
    state_->selectPanel(panels[0].id);
    state_->insertElement(ComicElementType::artwork, UuidValue::random());
    // Inserting the picture moved the selection to it. The panel is chosen again so that the
    // balloon goes into the same panel, above the picture.
    state_->selectPanel(panels[0].id);
    state_->insertElement(ComicElementType::balloon);
    const auto balloonId = *state_->selectedElementId();
    state_->selectPanel(panels[1].id);
    state_->insertElement(ComicElementType::balloon);
    // With the page selected and no panel, the caption belongs to the page itself.
    state_->selectPage(*state_->selectedPageId());
    state_->insertElement(ComicElementType::caption);
    // The caption at the page's foot, clear of the balloon.
    ComicElementData caption = ComicElementData::fromRecord(state_->page()->elements->back());
    caption.frame = {0.05, 0.85, 0.4, 0.1};
    state_->updateElement(caption);
    auto document = state_->document();
    // The guides are drawn from the document's measures, and a margin of 18 gives them a line
    // inside the page.
    document.safeMarginPt = 18;
    state_->replaceDocument(document);
    state_->setShowGuides(true);
    state_->selectElement(balloonId);

    ComicCanvas canvas(*state_);
    canvas.resize(900, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    // Paints the present state with a canvas that has no past. It takes the same size, so that
    // both fit the spread in the same way, and it stays off the screen.
    const auto fresh = [&] {
        ComicCanvas other(*state_);
        other.setAttribute(Qt::WA_DontShowOnScreen);
        other.resize(canvas.size());
        other.show();
        return other.grab().toImage();
    };
    const ComicCanvasElement* balloon = nullptr;
    for (const auto& e : canvas.layout().pages[0].panels[0].elements)
        if (e.record->id == balloonId) balloon = &e;
    ASSERT_TRUE(balloon);
    QPointF at = canvas.viewPointOf(*balloon, QPointF(balloon->size.width() / 2, balloon->size.height() / 3));
    const QImage before = canvas.grab().toImage();
    QTest::mousePress(&canvas, Qt::LeftButton, {}, at.toPoint());
    // The moves add up in "at": four steps of (7, 5) put the pointer 28 pixels right and 20 down,
    // and the release uses that last point.
    const auto moveBy = [&](QPointF by) {
        at += by;
        QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
    };
    // The later frames reuse what the first kept; a change to something else mid-drag (the
    // guides hidden) shows at once.
    const std::vector<std::function<void()>> steps = {
        [] {}, [] {}, [&] { state_->setShowGuides(false); }, [] {}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        moveBy(QPointF(7, 5));
        // Runs after the move and before the frame is taken, so hiding the guides falls into the
        // middle of the drag while the button is still down.
        steps[i]();
        const QImage frame = canvas.grab().toImage();
        // While the drag lasts, a small rounding difference of up to 2 in a channel is allowed.
        // After the release below, the two pictures have to be the same to the bit.
        EXPECT_LE(tessarine_testing::largestDifference(frame, fresh()), 2);
        // Guards against a test that passes because nothing happened: with a balloon that did not
        // move, the canvas and the fresh one would agree as well.
        EXPECT_GT(tessarine_testing::largestDifference(frame, before), 100);
    }
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at.toPoint());
    EXPECT_EQ(state_->selectedElementId(), balloonId);
    EXPECT_EQ(tessarine_testing::largestDifference(canvas.grab().toImage(), fresh()), 0);
}

// The canvas keeps each element's outline and lettering between paints: after every kind of
// change, the kept canvas shows exactly what a canvas made afresh shows.
TEST_F(ComicStudioScreenTest, KeptLetteringAndOutlinesShowWhatAFreshCanvasPaints) {
    state_->applyTemplate(ComicPanelTemplate::fourGrid);
    const auto panels = *state_->page()->panels;
    state_->selectPanel(panels[0].id);
    state_->insertElement(ComicElementType::balloon);
    const auto balloonId = *state_->selectedElementId();
    // The page is selected before each insertion below, so the caption, the text and the sound
    // effect belong to the page and not to the balloon's panel.
    state_->selectPage(*state_->selectedPageId());
    state_->insertElement(ComicElementType::caption);
    const auto captionId = *state_->selectedElementId();
    state_->selectPage(*state_->selectedPageId());
    state_->insertElement(ComicElementType::text);
    const auto textId = *state_->selectedElementId();
    state_->selectPage(*state_->selectedPageId());
    state_->insertElement(ComicElementType::soundEffect);
    const auto effectId = *state_->selectedElementId();
    state_->selectPage(*state_->selectedPageId());

    ComicCanvas canvas(*state_);
    canvas.setAttribute(Qt::WA_DontShowOnScreen);
    canvas.resize(800, 640);
    canvas.show();
    const auto fresh = [&] {
        ComicCanvas other(*state_);
        other.setAttribute(Qt::WA_DontShowOnScreen);
        other.resize(canvas.size());
        other.show();
        // Comes last on purpose. Sizing and showing a canvas fits the spread into view, which
        // would replace a zoom copied earlier, and the zoom steps need the same transform on both.
        other.setSceneTransform(canvas.scale(), canvas.translation());
        return other.grab().toImage();
    };
    // Reads the element as it is stored now, so an edit builds on the ones before it. An unknown
    // id fails the test and gives an empty element, as a fatal assertion cannot be used in a
    // function that returns a value.
    const auto data = [&](const UuidValue& id) {
        for (const auto& e : *state_->page()->elements)
            if (e.id == id) return ComicElementData::fromRecord(e);
        ADD_FAILURE() << "no element " << id.toString();
        return ComicElementData{};
    };
    // Builds a step and does not run it. The id and the edit are copied into the closure because
    // they are gone by the time the step runs, while the rest is reached by reference and lives as
    // long as the test.
    const auto change = [&](const UuidValue& id, const std::function<void(ComicElementData&)>& edit) {
        return [&, id, edit] {
            // The studio changes the selected element.
            state_->selectElement(id);
            ComicElementData e = data(id);
            edit(e);
            state_->updateElement(e);
        };
    };
    const auto styled = [&](const UuidValue& id, const char* key, tessarine_client::Json value) {
        return change(id, [key, value](ComicElementData& e) { e.style[key] = value; });
    };
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    // The steps run in order and build on each other: the balloon is already large, bold and
    // turned when the panel around it changes. Deleting the balloon has to stay last, since the
    // steps before it look it up by id.
    const std::vector<Step> steps = {
        {"nothing", [] {}},
        {"balloon text", change(balloonId, [](ComicElementData& e) { e.text = "Over here, by the noodle stall!"; })},
        {"balloon font size", styled(balloonId, "fontSize", 26)},
        {"balloon bold and italic", change(balloonId, [](ComicElementData& e) {
             e.style["bold"] = true;
             e.style["italic"] = true;
         })},
        {"balloon alignment", styled(balloonId, "alignment", "left")},
        {"balloon padding", styled(balloonId, "padding", 20)},
        {"balloon lettering colour", styled(balloonId, "color", "#B3261E")},
        {"balloon outline", styled(balloonId, "outline", "#1E5BB3")},
        {"balloon outline width", styled(balloonId, "outlineWidth", 5)},
        {"balloon fill", styled(balloonId, "fill", "#FFF3C4")},
        {"balloon tail", change(balloonId, [](ComicElementData& e) {
             e.tailX = 0.1;
             e.tailY = 1.4;
         })},
        {"balloon shape", change(balloonId, [](ComicElementData& e) { e.shape = ComicBalloonShape::thought; })},
        {"balloon whispered", change(balloonId, [](ComicElementData& e) { e.shape = ComicBalloonShape::whisper; })},
        {"balloon moved", change(balloonId, [](ComicElementData& e) { e.frame.x += 0.1; })},
        {"balloon resized", change(balloonId, [](ComicElementData& e) { e.frame.width -= 0.25; })},
        {"balloon turned", change(balloonId, [](ComicElementData& e) { e.rotationDegrees = 15; })},
        {"caption text", change(captionId, [](ComicElementData& e) { e.text = "Meanwhile, across town."; })},
        {"caption font size", styled(captionId, "fontSize", 11)},
        {"page text", change(textId, [](ComicElementData& e) {
             e.delta = R"([{"insert":"The market never sleeps.\n"}])";
         })},
        {"page text colour", change(textId, [](ComicElementData& e) { e.color = "#006A60"; })},
        {"page text alignment", change(textId, [](ComicElementData& e) { e.alignment = "right"; })},
        {"sound effect text", change(effectId, [](ComicElementData& e) { e.text = "KRAK!"; })},
        {"sound effect size", styled(effectId, "fontSize", 48)},
        {"panel resized", [&] {
             auto panel = (*state_->page()->panels)[0];
             // The panel is changed around its elements. What the canvas keeps for the balloon has
             // to follow, although the balloon's own record is the same as before.
             panel.geometryJson = R"({"x":0.05,"y":0.05,"width":0.6,"height":0.3,"rotationDegrees":0})";
             state_->updatePanel(panel);
         }},
        {"panel turned", [&] {
             auto panel = (*state_->page()->panels)[0];
             panel.geometryJson = R"({"x":0.05,"y":0.05,"width":0.6,"height":0.3,"rotationDegrees":-8})";
             state_->updatePanel(panel);
         }},
        {"page size", [&] {
             auto document = state_->document();
             document.trimWidthPt = 500;
             document.trimHeightPt = 700;
             state_->replaceDocument(document);
         }},
        {"zoomed in", [&] { canvas.setZoom(2.5); }},
        {"zoomed out", [&] { canvas.setZoom(0.5); }},
        {"balloon deleted", [&] {
             state_->selectElement(balloonId);
             // Removing asks for confirmation and so runs as a task. The step waits for it, or the
             // pictures would be taken too early.
             tessarine_testing::waitForTask(state_->removeElement());
         }},
    };
    QImage before = canvas.grab().toImage();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply();
        // Lets the canvas take in the change before either picture is made.
        tessarine_testing::drainEvents();
        const QImage shown = canvas.grab().toImage();
        // Any difference at all fails. A kept outline or text that missed a change shows up here,
        // since the fresh canvas has nothing kept.
        EXPECT_EQ(tessarine_testing::largestDifference(shown, fresh()), 0);
        // Each change shows (but for the first step, which changes nothing).
        if (std::string_view(step.what) != "nothing") { EXPECT_GT(tessarine_testing::largestDifference(shown, before), 0); }
        // The next step is compared with this picture, so each change has to be visible on top of
        // the ones before it.
        before = shown;
    }
}

// Artwork in bands of colour: each smaller copy of it differs from the next.
QImage bandedArtwork() {
    QImage image(1200, 1800, QImage::Format_RGB32);
    QPainter painter(&image);
    // 90 bands of 20 pixels fill the 1800 rows. The hue moves on by 37 degrees from band to band
    // and wraps at 360, so neighbours differ clearly. The brightness runs through seven levels
    // from 90 to 210.
    for (int band = 0; band < 90; ++band)
        painter.fillRect(0, band * 20, 1200, 20, QColor::fromHsv((band * 37) % 360, 160, 90 + band % 7 * 20));
    painter.setPen(QPen(Qt::black, 3));
    // Lines from the top to the mirrored place at the bottom: x = 0 ends at 1200, and x = 1150
    // ends at 50. They add fine slanted edges that change with each scaling.
    for (int x = 0; x < 1200; x += 50) painter.drawLine(x, 0, 1200 - x, 1800);
    return image;
}

class ComicCanvasPicturesTest : public ComicStudioScreenTest {
protected:
    ComicCanvasPicturesTest() {
        // Puts the same picture into the first two panels of a four-panel page. Two elements with
        // one asset share an address, and so the one picture handed to the canvas.
        state_->applyTemplate(ComicPanelTemplate::fourGrid);
        panels_ = *state_->page()->panels;
        for (int i = 0; i < 2; ++i) {
            state_->selectPanel(panels_[static_cast<std::size_t>(i)].id);
            state_->insertElement(ComicElementType::artwork, asset_);
        }
    }
    // Without its pictures, the artwork shows as placeholder boxes.
    std::unique_ptr<ComicCanvas> canvas(QSize size, bool pictures = true) const {
        auto made = std::make_unique<ComicCanvas>(*state_);
        made->setAttribute(Qt::WA_DontShowOnScreen);
        if (pictures) {
            // The canvas finds a picture by its asset id, then by its address. Handing the image
            // over under that address beforehand means the tests do not depend on loading it.
            made->setAssetAddresses({{QString::fromStdString(asset_.toString()), kAddress}});
            made->pictures().preload(kAddress, artwork_);
        }
        made->resize(size);
        made->show();
        return made;
    }
    // The frame once every smaller copy the view asks for is made.
    static QImage settled(ComicCanvas& canvas) {
        // Painting is what asks for the smaller copies, so a frame has to be grabbed before
        // refiningPictures() can tell whether work is under way.
        QImage frame = canvas.grab().toImage();
        while (canvas.refiningPictures()) {
            EXPECT_TRUE(waitUntil([&] { return !canvas.refiningPictures(); }));
            // Painted again with the copies now ready. This paint may ask for more, so the loop
            // ends only when a frame leaves nothing to make.
            frame = canvas.grab().toImage();
        }
        return frame;
    }
    const QString kAddress = QStringLiteral("http://pictures.invalid/art.png");
    const UuidValue asset_ = UuidValue::random();
    const QImage artwork_ = bandedArtwork();
    RecordList<tessarine_client::ComicPanel> panels_;
};

// A zoom step draws the smallest copy of a picture made so far and has a smaller one made on a
// worker; then the view settles on exactly what a fresh canvas at that zoom settles on.
TEST_F(ComicCanvasPicturesTest, AfterAZoomStepThePicturesSettleOnWhatAFreshCanvasShows) {
    auto shown = canvas(QSize(700, 500));
    settled(*shown);
    bool drawnFromALargerCopy = false;
    // The zooms jump in and out, so a step meets copies left over from both larger and smaller
    // views. The last two, 0.5 and 0.3, lie close together.
    for (double zoom : {0.25, 1.0, 4.0, 0.5, 0.3}) {
        SCOPED_TRACE(zoom);
        shown->setZoom(zoom);
        (void)shown->grab();
        // Collected over the whole run, as not each step needs a new copy. At the end at least one
        // has to have been drawn while a better copy was still being made.
        drawnFromALargerCopy = drawnFromALargerCopy || shown->refiningPictures();
        const QImage frame = settled(*shown);
        auto fresh = canvas(shown->size());
        // A fresh canvas starts with the spread fitted into view, so the transform is copied to
        // look at the same place at the same scale.
        fresh->setSceneTransform(shown->scale(), shown->translation());
        EXPECT_EQ(tessarine_testing::largestDifference(frame, settled(*fresh)), 0);
    }
    // Without this the comparison above could pass with no refining having happened at all.
    EXPECT_TRUE(drawnFromALargerCopy);
}

// Zoomed in, what lies out of sight is left out: a small view shows, pixel for pixel, the same
// part of the scene as a larger view around it at the same scale, wherever its edges cut
// pictures, balloons (with tails reaching out of their boxes), captions and page text.
TEST_F(ComicCanvasPicturesTest, AZoomedInViewShowsWhatALargerViewShowsThere) {
    state_->selectPanel(panels_[1].id);
    state_->insertElement(ComicElementType::balloon);
    ComicElementData balloon = ComicElementData::fromRecord(*state_->element());
    balloon.frame = {0.05, 0.5, 0.6, 0.3};
    // The tail is measured in the balloon's box, where 1 is the far edge. At 1.6 and 1.9 it ends
    // well to the right of the box and below it, so the tail can be in sight while the box is not.
    balloon.tailX = 1.6;
    balloon.tailY = 1.9;
    state_->updateElement(balloon);
    state_->selectPanel(panels_[2].id);
    state_->insertElement(ComicElementType::balloon);
    ComicElementData thought = ComicElementData::fromRecord(*state_->element());
    thought.shape = ComicBalloonShape::thought;
    // A turned balloon covers more of the page than its unturned frame, which a test for "out of
    // sight" has to allow for.
    thought.rotationDegrees = 20;
    state_->updateElement(thought);
    state_->selectPage(*state_->selectedPageId());
    state_->insertElement(ComicElementType::caption);
    ComicElementData caption = ComicElementData::fromRecord(state_->page()->elements->back());
    caption.frame = {0.3, 0.45, 0.4, 0.1};
    state_->updateElement(caption);
    state_->selectPage(*state_->selectedPageId());
    state_->insertElement(ComicElementType::soundEffect);
    // The selected balloon's outline and handles are cut by the edges too.
    state_->selectElement(UuidValue::parse(balloon.id));

    const QSize small(320, 240);
    // The larger view is three times as wide and high, 960 by 720. Shifting its scene by one small
    // view puts the small one in its middle, with a whole view of room on each side.
    const QPointF around(320, 240);
    // Placeholders for the artwork: a picture scaled without smoothing samples its pixels from
    // where the device's clip starts, which differs between the two views.
    auto view = canvas(small, false);
    auto larger = canvas(small * 3, false);
    const double scale = 4;  // pixels per point: the 400 x 600 page is 1600 x 2400
    for (double x : {0.0, -500.0, -1000.0, -1400.0})
        for (double y : {-100.0, -900.0, -1500.0, -2200.0}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Both get the same scale and differ only by a shift of whole pixels, so edges fall on
            // the same fractions of a pixel and the pictures can be compared directly.
            view->setSceneTransform(scale, QPointF(x, y));
            larger->setSceneTransform(scale, QPointF(x, y) + around);
            const QImage part = settled(*larger).copy(QRect(around.toPoint(), small));
            // Within the rounding of antialiased edges under another clip; anything left out
            // that reaches into the view differs far more.
            EXPECT_LE(tessarine_testing::largestDifference(settled(*view), part), 2);
        }
}


// Zoomed in far enough that every letter is filled as an outline, a frame is painted in bands on
// several workers at once: it is the frame painted in one pass, with a turned
// panel, a turned balloon, lettering, pictures and the selection across the bands' edges.
TEST_F(ComicCanvasPicturesTest, AFramePaintedInBandsIsTheFramePaintedInOnePass) {
    // The panel's record is copied and given a new geometry, turned by 9 degrees, so its edges run
    // slantwise through the bands.
    auto turned = panels_[0];
    turned.geometryJson = R"({"x":0.05,"y":0.04,"width":0.62,"height":0.5,"rotationDegrees":-9})";
    state_->updatePanel(turned);
    state_->selectPanel(panels_[0].id);
    state_->insertElement(ComicElementType::balloon);
    ComicElementData balloon = ComicElementData::fromRecord(*state_->element());
    balloon.frame = {0.05, 0.1, 0.85, 0.7};
    balloon.rotationDegrees = 23;
    // A long text at a large size, so that the lettering has several lines and reaches across the
    // edges of the bands.
    balloon.text = "Every stall on the pier sells the same lantern, and every lantern is lit.";
    balloon.style["fontSize"] = 22;
    state_->updateElement(balloon);
    state_->selectPage(*state_->selectedPageId());
    state_->insertElement(ComicElementType::caption);
    ComicElementData caption = ComicElementData::fromRecord(state_->page()->elements->back());
    caption.frame = {0.1, 0.3, 0.8, 0.25};
    caption.rotationDegrees = -4;
    caption.text = "Meanwhile, under the boardwalk, the tide kept its own time.";
    caption.style["fontSize"] = 20;
    state_->updateElement(caption);
    state_->selectPage(*state_->selectedPageId());
    state_->insertElement(ComicElementType::soundEffect);
    state_->selectElement(UuidValue::parse(balloon.id));

    // Scales in pixels per point: the smallest letters, 20 points, are 74 pixels and more.
    const auto frame = [&](int threads, double scale, QPointF at) {
        // Declared before the canvas, so the number of threads holds for the whole life of the
        // canvas, from the first paint to the last refining.
        const tessarine_testing::ThreadPoolSize pool(threads);
        auto shown = canvas(QSize(640, 600));
        shown->setSceneTransform(scale, at);
        // Checks the condition the test rests on. At the smaller scale of 3.7 the smallest
        // lettering is 20 x 3.7 = 74 pixels, which has to count as outlined.
        EXPECT_TRUE(comicLetteringOutlined(20, QTransform::fromScale(scale, scale)));
        return settled(*shown);
    };
    {
        const tessarine_testing::ThreadPoolSize pool(8);
        // A view 600 pixels high has to split into 8 bands with 8 threads. If it did not, the
        // comparison below would set one pass against one pass and prove nothing.
        ASSERT_EQ(PanZoomCanvas::bandsFor(600), 8);
    }
    for (const auto& [scale, at] : {std::pair(4.0, QPointF(-40, -60)), std::pair(3.7, QPointF(-700, -300)),
                                    std::pair(4.0, QPointF(-380, -1150))}) {
        SCOPED_TRACE(testing::Message() << scale << " at " << at.x() << "," << at.y());
        // A single thread gives the reference. The same place and scale are then painted with 2
        // and 8 threads, so the band edges fall at different heights.
        const QImage onePass = frame(1, scale, at);
        for (int threads : {2, 8}) {
            SCOPED_TRACE(threads);
            // Each band's painter has the one-pass transform moved by whole pixels: its rounding
            // may turn a channel by one step at an antialiased pixel.
            EXPECT_LE(tessarine_testing::largestDifference(frame(threads, scale, at), onePass), 1);
        }
        // Not an empty stretch of page.
        int colours = 0;
        QSet<QRgb> seen;
        // Looks at each seventh pixel across and down, about 7900 of them. More than 20 colours
        // among these mean that artwork and lettering are in view, so the comparison had something
        // to find.
        for (int y = 0; y < onePass.height(); y += 7)
            for (int x = 0; x < onePass.width(); x += 7) seen.insert(onePass.pixel(x, y));
        colours = int(seen.size());
        EXPECT_GT(colours, 20);
    }
}

TEST_F(ComicStudioScreenTest, APanelOnAnotherPageIsSelectedWithItsPageAndMovedInOneDrag) {
    state_->addPage();
    const UuidValue left = state_->spreads().page(0, 0).id;
    const UuidValue right = state_->spreads().page(0, 1).id;
    state_->selectPage(right);
    state_->applyTemplate(ComicPanelTemplate::single);
    const UuidValue panelId = state_->page()->panels->at(0).id;
    const std::string placed = state_->page()->panels->at(0).geometryJson;
    // Leaves the other page selected, so the press has to change page and panel before there is
    // anything to move.
    state_->selectPage(left);
    ComicCanvas canvas(*state_);
    canvas.resize(900, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    const QRectF page = canvas.viewRectOfPage(right);
    ASSERT_FALSE(page.isEmpty());
    // The press lays the canvas out for the other page; the drag goes on with the panel.
    const QPointF grab = page.center();
    // The template's one panel covers the middle of the page, so a press on the centre is a press
    // on the panel. The drag has to survive the new selection and go on to move it.
    drag(&canvas, grab, grab + QPointF(12, 18));
    EXPECT_EQ(state_->selectedPageId(), right);
    EXPECT_EQ(state_->selectedPanelId(), panelId);
    EXPECT_NE(state_->spreads().page(0, 1).panels->at(0).geometryJson, placed);
    // One undo is enough to restore the geometry, so changing the page on the press did not become
    // a step of its own.
    state_->undo();
    EXPECT_EQ(state_->spreads().page(0, 1).panels->at(0).geometryJson, placed);
}

// The stored border width of the page's one panel.
double borderWidth(const ComicStudioState& state) {
    // Read from the stored style and not from the slider, so it shows what the drag has written.
    // The page needs at least one panel.
    return ComicPanelStyle::fromJson(tessarine_client::parseJson(state.page()->panels->operator[](0).styleJson))
        .borderWidth;
}

TEST_F(ComicStudioScreenTest, ASliderDragInThePanelInspectorIsOneUndoStep) {
    state_->applyTemplate(ComicPanelTemplate::single);
    ComicPanelsView view(*state_);
    view.resize(320, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString id = QString::fromStdString(state_->panelData()->id);
    // The name ends in the panel's id, so the slider found belongs to the panel that was just
    // made.
    auto* slider = view.findChild<RealSlider*>(QStringLiteral("comic-panel-border-width-") + id);
    ASSERT_TRUE(slider);
    QStyleOptionSlider option;
    // The style works out the handle's place from these values. Without the range and the position
    // it would give the handle of another slider, and the press could miss.
    option.initFrom(slider);
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QPoint handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    // Ten moves of 12 pixels each. If each of them were a step in the history, one undo would go
    // back only a little and not to the width of 2.
    drag(slider, handle, handle + QPoint(120, 0), 10);
    const double dragged = borderWidth(*state_);
    EXPECT_GT(dragged, 2);
    EXPECT_LE(dragged, 12);
    EXPECT_TRUE(state_->isDirty());
    // One undo goes back to before the drag, a second to before the template.
    state_->undo();
    EXPECT_DOUBLE_EQ(borderWidth(*state_), 2.0);
    state_->redo();
    // Redo brings back the final width in one go, so the values passed on the way are not kept as
    // steps.
    EXPECT_DOUBLE_EQ(borderWidth(*state_), dragged);
    state_->undo();
    state_->undo();
    EXPECT_TRUE(state_->page()->panels->empty());
}

// The pages of the shown spread, as the view shows them.
std::vector<QRectF> shownPages(const ComicCanvas& canvas, const ComicStudioState& state) {
    std::vector<QRectF> out;
    const auto spread = state.spreadIndex();
    // The spread's index is optional and is tested in the loop's condition, before it is
    // dereferenced. With no spread selected the list stays empty.
    for (std::size_t i = 0; spread && i < state.spreads().pageCount(*spread); ++i)
        out.push_back(canvas.viewRectOfPage(state.spreads().page(*spread, i).id));
    return out;
}

// True when each page lies in the widget, with half a pixel of slack for rounding. An empty list
// or a page without an area gives false, so a canvas that shows nothing cannot pass.
bool allInside(const std::vector<QRectF>& pages, const QWidget& view) {
    const QRectF area(QPointF(0, 0), QSizeF(view.size()));
    for (const QRectF& page : pages)
        if (page.isEmpty() || !area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(page)) return false;
    return !pages.empty();
}

TEST_F(ComicStudioScreenTest, ASpreadIsShownWholeWhenItChangesAndWhenTheViewIsResized) {
    ComicCanvas canvas(*state_);
    canvas.resize(520, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    ASSERT_TRUE(allInside(shownPages(canvas, *state_), canvas));
    // Pages added after the view was sized stay in sight, the row in the middle.
    state_->addPage();
    state_->addPage();
    auto pages = shownPages(canvas, *state_);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(allInside(pages, canvas));
    // The space left of the first page equals the space right of the last one, so the row is
    // centred.
    EXPECT_NEAR(pages.front().left(), canvas.width() - pages.back().right(), 1.0);
    EXPECT_LT(canvas.zoom(), 1.0);
    // A narrower view, then a wider one: whole again, never zoomed in past 1.
    canvas.resize(380, 700);
    EXPECT_TRUE(allInside(shownPages(canvas, *state_), canvas));
    canvas.resize(2400, 700);
    EXPECT_TRUE(allInside(shownPages(canvas, *state_), canvas));
    // In a view 2400 pixels wide the spread would fit at a larger zoom, but fitting stops at 1.
    EXPECT_DOUBLE_EQ(canvas.zoom(), 1.0);
    canvas.resize(520, 700);
    // The author's zoom stays while pages change; another spread is shown whole again.
    canvas.setZoom(2);
    // Setting a zoom by hand ends the automatic fitting. That is why the page added next leaves
    // the zoom at 2.
    EXPECT_FALSE(canvas.followsSpread());
    state_->addPage();
    EXPECT_NEAR(canvas.zoom(), 2, 1e-9);
    // The id is kept because adding a spread changes the selection, and the test comes back to
    // this one at the end.
    const auto first = state_->spreads().spread(0).id;
    state_->addSpread();
    state_->addPage();
    // The new spread turns the fitting on again, and pages added to it are brought into view as
    // before.
    EXPECT_TRUE(canvas.followsSpread());
    EXPECT_TRUE(allInside(shownPages(canvas, *state_), canvas));
    state_->selectSpread(first);
    EXPECT_TRUE(allInside(shownPages(canvas, *state_), canvas));
}

// This test opens its own state, as the fixture's state was built on a book that reads from left
// to right.
TEST_F(ComicStudioScreenTest, ARightToLeftSpreadStartsAtTheRightWhenItCannotBeShownWhole) {
    ComicBookDocument manga = document_;
    manga.readingDirection = "rightToLeft";
    ComicStudioServices services;
    services.saveLayout = [](ComicBookDocument d, RecordList<ComicBookSpread>) { return answer(d); };
    services.makeTimer = [] { return std::make_unique<tessarine_testing::ManualAutosaveTimer>(); };
    ComicStudioState state(manga, {}, services);
    state.addSpread();
    // The new spread comes with one page, and seven more make eight.
    for (int i = 0; i < 7; ++i) state.addPage();
    ComicCanvas canvas(state);
    canvas.resize(400, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    // Eight pages do not fit at the smallest zoom: the first page, at the right, is in sight.
    EXPECT_DOUBLE_EQ(canvas.zoom(), ComicCanvas::kMinZoom);
    // Page 0 is the first in reading order, which stands at the right end of the row here. A view
    // that started at the left would show the last pages and fail.
    const QRectF firstPage = canvas.viewRectOfPage(state.spreads().page(0, 0).id);
    EXPECT_TRUE(QRectF(0, 0, 400, 700).contains(firstPage));
}

TEST_F(ComicStudioScreenTest, DraggingARailCardMovesItsSpreadInOneUndoStep) {
    state_->addSpread();
    state_->addPage();
    state_->addSpread();
    // The spreads are followed by id, as their places change with the drag. The last one added, c,
    // is the selected one.
    const UuidValue a = state_->spreads().spread(0).id;
    const UuidValue b = state_->spreads().spread(1).id;
    const UuidValue c = state_->spreads().spread(2).id;
    ComicPageRail rail(*state_);
    rail.resize(168, 600);
    rail.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rail));
    // Cards are named by their place and not by their spread, so they are looked up anew once the
    // order has changed.
    auto card = [&](int i) { return rail.findChild<QPushButton*>(QStringLiteral("comic-spread-") + QString::number(i)); };
    ASSERT_TRUE(card(0) && card(1) && card(2));
    const bool wasDirty = state_->isDirty();
    (void)wasDirty;
    // Press on the first card and move below the second one's middle: the line shows between
    // the second and the third.
    QPushButton* first = card(0);
    const QPoint from = first->rect().center();
    // The moves go to the card that was pressed, so the target on the second card is expressed in
    // the first card's coordinates. Ten pixels below the middle puts it in the lower half.
    const QPoint below = first->mapFromGlobal(card(1)->mapToGlobal(card(1)->rect().center() + QPoint(0, 10)));
    std::vector<int> gaps;
    QObject::connect(&rail, &ComicPageRail::dropGapShown, &rail, [&](int gap) {
        gaps.push_back(gap);
        EXPECT_TRUE(rail.dropIndicator()->isVisible());
    });
    QTest::mousePress(first, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 6; ++i) {
        const QPointF at = QPointF(from) + QPointF(below - from) * (i / 6.0);
        QMouseEvent move(QEvent::MouseMove, at, first->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(first, &move);
    }
    ASSERT_FALSE(gaps.empty());
    // Gaps count from 0 above the first card, with the dragged card still in its place, so 2 lies
    // between the second and the third. The release then turns a, b, c into b, a, c.
    EXPECT_EQ(gaps.back(), 2);
    EXPECT_TRUE(rail.isDragging());
    QTest::mouseRelease(first, Qt::LeftButton, {}, below);
    EXPECT_FALSE(rail.dropIndicator()->isVisible());
    // The move may be carried out after the release has been handled, so the test waits for the
    // new order.
    ASSERT_TRUE(waitUntil([&] { return state_->spreads().spread(0).id == b; }));
    EXPECT_EQ(state_->spreads().spread(1).id, a);
    EXPECT_EQ(state_->spreads().spread(2).id, c);
    // The sort orders are written anew to match the places, 0, 1 and 2. Without that the stored
    // order would contradict the shown one.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(state_->spreads().spread(i).sortOrder, std::int64_t(i));
    EXPECT_TRUE(state_->isDirty());
    // The drag is no tap: the selection stays where it was.
    EXPECT_EQ(state_->selectedSpreadId(), c);
    state_->undo();
    EXPECT_EQ(state_->spreads().spread(0).id, a);
    EXPECT_EQ(state_->spreads().spread(1).id, b);
    // Dropping a card where it was changes nothing.
    state_->redo();
    const bool couldUndo = state_->canUndo();
    QPushButton* second = card(1);
    QTest::mousePress(second, Qt::LeftButton, {}, second->rect().center());
    // A nudge of 12 pixels down keeps the pointer on or next to the same card, so the drop gives
    // back the order that was there.
    QMouseEvent nudge(QEvent::MouseMove, QPointF(second->rect().center() + QPoint(0, 12)),
                      second->mapToGlobal(QPointF(second->rect().center() + QPoint(0, 12))), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(second, &nudge);
    QTest::mouseRelease(second, Qt::LeftButton, {}, second->rect().center() + QPoint(0, 12));
    tessarine_testing::drainEvents();
    // After the redo the second card stands for a, and a has to stay second. The events are
    // drained first, so a late move would be seen.
    EXPECT_EQ(state_->spreads().spread(1).id, a);
    EXPECT_EQ(state_->canUndo(), couldUndo);
}

TEST_F(ComicStudioScreenTest, APlacedScriptLineIsLinkedAndClearsTheField) {
    ComicLetteringTools tools(*state_);
    auto* line = tools.findChild<QPlainTextEdit*>(QStringLiteral("comic-script-line"));
    auto* place = tools.findChild<QPushButton*>(QStringLiteral("comic-place-script-line"));
    auto* type = tools.findChild<QComboBox*>(QStringLiteral("comic-lettering-type"));
    // A line of blanks counts as empty, and the button stays disabled.
    line->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(place->isEnabled());
    line->setPlainText(QStringLiteral("Who goes there?"));
    type->setCurrentIndex(1);  // Caption
    ASSERT_TRUE(place->isEnabled());
    place->click();
    EXPECT_TRUE(line->toPlainText().isEmpty());
    // Placing clears the text but keeps the chosen type, so several captions can be placed one
    // after the other.
    EXPECT_EQ(type->currentIndex(), 1);
    ASSERT_TRUE(state_->element());
    EXPECT_EQ(state_->element()->type, "caption");
    // Built after the placing, so it opens on the new caption. The label carries the element's id
    // in its name and is there because the caption is linked to its script line.
    ComicElementInspector inspector(*state_);
    EXPECT_TRUE(inspector.findChild<QLabel*>(QStringLiteral("comic-script-link-") +
                                             QString::fromStdString(state_->element()->id.toString())));
}

}  // namespace
}  // namespace tessarine_studio
