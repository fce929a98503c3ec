/*
 * Drives the studio model through edits, undo, selection and saving, with records built in memory
 * and fixed times. Edits to spreads, pages and elements go into a shared undo history and mark the
 * book unsaved, which the status line shows. A save is a handshake: beginSave hands out a request,
 * and saveSucceeded or saveFailed closes it. A conflict holds back autosave until keepMine or
 * reloadLatest settles it. Copies loaded later enter through adoptLoaded, which must not overwrite
 * unsaved or newer work.
 */
#include "features/picture_books/picture_book_studio_model.h"
#include "features/picture_books/tests/picture_book_test_records.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace test_records;
using tessarine_client::DateTime;
using tessarine_client::PictureBookDocument;

// Each call builds a fresh, equal record, so a test can alter one copy and still compare with
// another.
PictureBookDocument book() {
    PictureBookDocument d;
    d.id = uuid(1000);
    d.title = "Moon";
    d.trimWidthPt = 576;
    d.trimHeightPt = 576;
    d.defaultBackground = "#FFEEDD";
    d.updatedAt = DateTime::utc(2026, 1, 1);
    return d;
}

// Spread 10 holds pages 11 to 13, and page 11 holds text 1, image 2 and text 3 from bottom to top.
// Spread 20 has the single page 21. The tests below depend on these ids and counts.
PictureBookSpreads threePages() {
    return {spread(10, 0, {page(11, 0, {textElement(1, 0), imageElement(2, 1, 77), textElement(3, 2)}), page(12, 1), page(13, 2)},
                   "custom"),
            spread(20, 1, {page(21, 0)})};
}

DateTime now() { return DateTime::utc(2026, 2, 2); }

TEST(PictureBookStudioModel, OpensOnTheFirstPageOfTheFirstSpread) {
    // The spreads are passed in the wrong order on purpose: "first" goes by sort order, not by
    // position in the list.
    PictureBookStudioModel model(book(), {spread(20, 1, {page(21, 0)}), spread(10, 0, {page(11, 0)})});
    EXPECT_EQ(model.selectedSpreadId(), uuid(10));
    EXPECT_EQ(model.selectedPageId(), uuid(11));
    EXPECT_EQ(model.statusLine(), "Saved");
    EXPECT_FALSE(model.canUndo());
}

TEST(PictureBookStudioModel, AddSpreadLabelsAndSelectsItsFirstPage) {
    PictureBookStudioModel model(book(), {});
    EXPECT_EQ(model.selectedSpread(), nullptr);
    // Without a selected spread or page there is nothing to add to, so both calls return false and
    // leave no undo step; the depth of 3 at the end counts the spreads alone.
    EXPECT_FALSE(model.addPage(now()));
    EXPECT_FALSE(model.addText(now()));
    for (int pages : {1, 2, 3}) model.addSpread(pages, now());
    ASSERT_EQ(model.spreads().size(), 3u);
    EXPECT_EQ(model.spreads()[0].layout, "single");
    EXPECT_EQ(model.spreads()[1].layout, "facing");
    // A new spread is "facing" only with two pages. Three give "single" here, whereas a spread
    // that grows to three through addPage is labelled "custom".
    EXPECT_EQ(model.spreads()[2].layout, "single");
    const auto& third = model.spreads()[2];
    ASSERT_EQ(third.pages->size(), 3u);
    for (std::int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*third.pages)[i].sortOrder, i);
        EXPECT_EQ((*third.pages)[i].backgroundColor, "#FFEEDD");
        EXPECT_EQ((*third.pages)[i].spreadId, third.id);
    }
    EXPECT_EQ(third.sortOrder, 2);
    EXPECT_EQ(model.selectedPageId(), (*third.pages)[0].id);
    EXPECT_TRUE(model.dirty());
    EXPECT_EQ(model.statusLine(), "Unsaved changes");
    EXPECT_EQ(model.undoDepth(), 3u);
}

TEST(PictureBookStudioModel, AppendedSpreadsFollowTheBooksOwnInOneUndoStep) {
    PictureBookStudioModel model(book(), threePages());
    model.appendSpreads({});
    EXPECT_FALSE(model.dirty()) << "nothing to append changes nothing";
    EXPECT_FALSE(model.canUndo());

    // Numbered among themselves, as story assist makes them.
    model.appendSpreads({spread(30, 0, {page(31, 0), page(32, 1)}), spread(40, 1, {page(41, 0)})});
    // The appended spreads came numbered 0 and 1 and are renumbered to 2 and 3, behind the two
    // already there. Selection moves to the last one added, and the two together cost one undo
    // step.
    ASSERT_EQ(model.spreads().size(), 4u);
    EXPECT_EQ(model.spreads()[2].id, uuid(30));
    EXPECT_EQ(model.spreads()[2].sortOrder, 2);
    EXPECT_EQ(model.spreads()[3].sortOrder, 3);
    EXPECT_EQ(model.selectedSpreadId(), uuid(40));
    EXPECT_EQ(model.selectedPageId(), uuid(41));
    EXPECT_EQ(model.selectedElement(), nullptr);
    EXPECT_TRUE(model.dirty());
    EXPECT_EQ(model.undoDepth(), 1u);
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(model.spreads().size(), 2u);
}

// Going from one page to two gives "facing", and from two to three "custom". The added page
// becomes the selected one.
TEST(PictureBookStudioModel, AddPageRelabelsTheSpread) {
    PictureBookStudioModel model(book(), {spread(10, 0, {page(11, 0)}), spread(20, 1, {})});
    ASSERT_TRUE(model.addPage(now()));
    EXPECT_EQ(model.spreads()[0].layout, "facing");
    EXPECT_EQ(model.selectedPageId(), (*model.spreads()[0].pages)[1].id);
    ASSERT_TRUE(model.addPage(now()));
    EXPECT_EQ(model.spreads()[0].layout, "custom");
    model.selectSpread(uuid(20));
    // An empty spread can be selected and then has no selected page; addPage still works because
    // it needs only the spread.
    EXPECT_FALSE(model.selectedPageId());
    ASSERT_TRUE(model.addPage(now()));
    EXPECT_EQ(model.spreads()[1].layout, "custom");  // an empty spread that got its first page
}

// Deletion keeps the index where it can. Removing page 12 at index 1 puts page 13 there with sort
// order 1 instead of 2; removing that one leaves no index 1, so the last page, 11, is taken. The
// label is set anew each time, and one remaining page gives "single", unlike a first page added to
// an empty spread.
TEST(PictureBookStudioModel, DeletingPagesSelectsTheNextThenTheLastThenNone) {
    PictureBookStudioModel model(book(), threePages());
    ASSERT_TRUE(model.selectPageById(uuid(12)));
    ASSERT_TRUE(model.deleteSelectedPage());
    EXPECT_EQ(model.selectedPageId(), uuid(13));  // moved into its place
    EXPECT_EQ(model.spreads()[0].layout, "facing");
    EXPECT_EQ((*model.spreads()[0].pages)[1].sortOrder, 1);
    ASSERT_TRUE(model.deleteSelectedPage());
    EXPECT_EQ(model.selectedPageId(), uuid(11));  // the new last
    EXPECT_EQ(model.spreads()[0].layout, "single");
    ASSERT_TRUE(model.deleteSelectedPage());
    EXPECT_FALSE(model.selectedPageId());
    EXPECT_EQ(model.spreads()[0].layout, "custom");
    EXPECT_EQ(model.spreads().size(), 2u);  // the spread stays, empty
    EXPECT_FALSE(model.deleteSelectedPage());
}

TEST(PictureBookStudioModel, ADragIsOneUndoStepAndRedoBringsItBack) {
    PictureBookStudioModel model(book(), threePages());
    const auto original = model.spreads();
    // This is a copy, so each step of the drag sets a frame on the same starting element instead
    // of building on the step before.
    const auto element = (*(*model.spreads()[0].pages)[0].elements)[0];
    // Changes between beginGesture and endGesture share one undo step, so sixty moves are undone
    // at once. With width 0.5 the frame stops at x 0.5, so the steps after the fiftieth no longer
    // move it.
    model.beginGesture();
    for (int step = 1; step <= 60; ++step)
        model.changeElement(PictureBookEditing::setFrame(element, {0.01 * step, 0.1, 0.5, 0.2}, 0));
    model.endGesture();
    EXPECT_EQ(model.undoDepth(), 1u);
    const auto moved = model.spreads();
    ASSERT_TRUE(model.undo());
    EXPECT_TRUE(samePictureBookLayout(model.spreads(), original));
    EXPECT_TRUE(model.canRedo());
    ASSERT_TRUE(model.redo());
    EXPECT_TRUE(samePictureBookLayout(model.spreads(), moved));
    // Outside a gesture each change is a step of its own.
    model.changeElement(PictureBookEditing::setTextStyle(element, {.bold = true}));
    model.changeElement(PictureBookEditing::setTextStyle(element, {.italic = true}));
    // One step for the redone drag plus one for each of the two style changes.
    EXPECT_EQ(model.undoDepth(), 3u);
}

// The history holds 50 steps. With 51 pages added, the oldest step is dropped and the first added
// page can no longer be undone.
TEST(PictureBookStudioModel, OnlyTheLastFiftyChangesCanBeUndone) {
    PictureBookStudioModel model(book(), threePages());
    for (int i = 0; i < 51; ++i) model.addPage(now());
    int undone = 0;
    while (model.undo()) ++undone;
    EXPECT_EQ(undone, 50);
}

TEST(PictureBookStudioModel, TextEditsKeepStyleAndDropRuns) {
    PictureBookStudioModel model(book(), threePages());
    model.selectElement(uuid(1));
    ASSERT_TRUE(model.updateText("The end"));
    EXPECT_EQ(pictureBookStoryText(*model.selectedElement()), "The end");
    const auto data = PictureBookElementData::fromRecord(*model.selectedElement());
    // Alignment and font size come from the text record itself and must outlive the replaced
    // delta.
    EXPECT_EQ(data.alignment, "center");
    EXPECT_EQ(data.style, tessarine_client::parseJson(R"({"fontSize":24})"));
    model.selectElement(uuid(2));
    EXPECT_FALSE(model.updateText("no"));  // an image has no text
}

// The new block goes on top: the page has sort orders 0 to 2, so it gets 3. It also becomes the
// selected element, which is how the test reaches it.
TEST(PictureBookStudioModel, AddTextAppendsTheDefaultBlock) {
    PictureBookStudioModel model(book(), threePages());
    ASSERT_TRUE(model.addText(now()));
    const auto* text = model.selectedElement();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->sortOrder, 3);
    EXPECT_EQ(text->geometryJson, R"({"x":0.15,"y":0.7,"width":0.7,"height":0.15,"rotationDegrees":0.0})");
    EXPECT_EQ(text->payloadJson,
              R"({"delta":"[{\"insert\":\"Type your story here\\n\"}]","style":{"fontSize":24},"color":"#000000","alignment":"center"})");
}

// Position in the stack decides, not the stored number. Element 3 at sort order 9 is already on
// top, so moving it up fails and leaves no undo step. Moving it down swaps it with element 2, and
// the page is renumbered 0, 1, 2, which closes the gap.
TEST(PictureBookStudioModel, LayersMoveWithinTheEndsAndRenumber) {
    auto spreads = threePages();
    (*(*spreads[0].pages)[0].elements)[2].sortOrder = 9;  // a gap
    PictureBookStudioModel model(book(), spreads);
    model.selectElement(uuid(3));
    EXPECT_FALSE(model.moveLayer(+1));  // already on top
    EXPECT_FALSE(model.canUndo());
    ASSERT_TRUE(model.moveLayer(-1));
    const auto& elements = *(*model.spreads()[0].pages)[0].elements;
    EXPECT_EQ(elements[0].id, uuid(1));
    EXPECT_EQ(elements[1].id, uuid(3));
    EXPECT_EQ(elements[2].id, uuid(2));
    for (std::int64_t i = 0; i < 3; ++i) EXPECT_EQ(elements[i].sortOrder, i);
    ASSERT_TRUE(model.deleteSelectedElement());
    EXPECT_FALSE(model.selectedElementId());
    // The list is fetched from the model again, because the reference taken before the deletion
    // may no longer show the current one.
    EXPECT_EQ((*(*model.spreads()[0].pages)[0].elements).size(), 2u);
}

TEST(PictureBookStudioModel, SelectionFallsBackAndRepairs) {
    PictureBookStudioModel model(book(), threePages());
    ASSERT_TRUE(model.selectPageById(uuid(21)));
    EXPECT_EQ(model.selectedSpreadId(), uuid(20));
    // An unknown id must leave the present selection as it was.
    EXPECT_FALSE(model.selectPageById(uuid(999)));
    EXPECT_EQ(model.selectedPageId(), uuid(21));
    // An undo that removes the selected page falls back to the spread's first page.
    model.addPage(now());
    model.undo();
    EXPECT_EQ(model.selectedPageId(), uuid(21));
    // Element 1 is on page 11 while page 21 is selected, so the lookup finds nothing;
    // repairSelection then clears the id as well.
    model.selectElement(uuid(1));  // not on the selected page
    EXPECT_EQ(model.selectedElement(), nullptr);
    model.repairSelection();
    EXPECT_FALSE(model.selectedElementId());
    // A spread that goes away falls back to the first spread.
    model.addSpread(1, now());
    model.undo();
    // Spread 20 was selected before the new one was added, yet undo lands on spread 10: the
    // earlier selection is not brought back with the layout.
    EXPECT_EQ(model.selectedSpreadId(), uuid(10));
    EXPECT_EQ(model.selectedPageId(), uuid(11));
}

TEST(PictureBookStudioModel, SaveStatesAndChangesMadeMeanwhile) {
    PictureBookStudioModel model(book(), threePages());
    // With nothing unsaved there is no request to send.
    EXPECT_FALSE(model.beginSave());
    model.addPage(now());
    auto request = model.beginSave();
    ASSERT_TRUE(request);
    EXPECT_EQ(model.statusLine(), "Saving\u2026");
    EXPECT_FALSE(model.beginSave());  // one at a time
    model.addPage(now());             // while it runs
    auto saved = book();
    saved.updatedAt = DateTime::utc(2026, 1, 2);
    // The request carries the spreads as they were sent. The page added since then is not among
    // them, so the book stays unsaved and the result true asks for another save.
    EXPECT_TRUE(model.saveSucceeded(*request, saved));  // another save to schedule
    EXPECT_EQ(model.statusLine(), "Unsaved changes");
    // The saved time is taken over even though changes remain, so the next save starts from the
    // version just stored.
    EXPECT_EQ(model.document().updatedAt, saved.updatedAt);
    request = model.beginSave();
    EXPECT_FALSE(model.saveSucceeded(*request, saved));
    EXPECT_EQ(model.statusLine(), "Saved");
}

// An ordinary failure keeps the changes and lets the next edit schedule a save again. A conflict
// instead stays until it is settled, and edits made meanwhile schedule nothing.
TEST(PictureBookStudioModel, FailuresAndConflicts) {
    PictureBookStudioModel model(book(), threePages());
    model.addPage(now());
    auto request = model.beginSave();
    EXPECT_FALSE(model.saveFailed("network down"));
    EXPECT_EQ(model.statusLine(), "Changes are still local. Save failed: network down");
    EXPECT_TRUE(model.dirty());
    EXPECT_TRUE(model.markDirty());  // the next change clears it and schedules
    EXPECT_EQ(model.statusLine(), "Unsaved changes");
    request = model.beginSave();
    // The message is the only thing saveFailed is given, so a conflict has to be recognised from
    // its text.
    model.saveFailed("409: This book was Changed Elsewhere.");
    EXPECT_TRUE(model.conflict());
    EXPECT_EQ(model.statusLine(), "This book changed elsewhere. Resolve before saving.");
    EXPECT_FALSE(model.markDirty());  // no autosave while in conflict
    EXPECT_EQ(model.statusLine(), "This book changed elsewhere. Resolve before saving.");

    auto latest = book();
    latest.updatedAt = DateTime::utc(2026, 4, 4);
    // Keeping one's own layout still takes the time of the latest copy, and the book stays unsaved
    // so that the kept layout gets sent.
    model.keepMine(latest);
    EXPECT_FALSE(model.conflict());
    EXPECT_EQ(model.document().updatedAt, latest.updatedAt);
    EXPECT_TRUE(model.dirty());

    // The opposite choice: local changes are replaced and both undo and redo are emptied, so no
    // step can lead back to the discarded layout.
    model.reloadLatest(latest, {spread(50, 0, {page(51, 0)})});
    EXPECT_FALSE(model.canUndo());
    EXPECT_FALSE(model.canRedo());
    EXPECT_EQ(model.statusLine(), "Saved");
    EXPECT_EQ(model.selectedPageId(), uuid(51));
}

TEST(PictureBookStudioModel, TheEchoOfAnOwnSaveKeepsTheHistory) {
    PictureBookStudioModel model(book(), threePages());
    model.addText(now());
    auto request = model.beginSave();
    auto saved = book();
    saved.updatedAt = DateTime::utc(2026, 1, 3);
    model.saveSucceeded(*request, saved);
    // The server answers what was sent, sorted its own way.
    EXPECT_FALSE(model.adoptLoaded(saved, request->spreads));
    EXPECT_TRUE(model.canUndo());
    EXPECT_TRUE(model.undo());
    // A copy changed elsewhere is taken over while nothing is unsaved.
    auto fresh = model.beginSave();
    model.saveSucceeded(*fresh, saved);
    auto elsewhere = threePages();
    (*elsewhere[1].pages)[0].backgroundColor = "#000000";
    // The time equals that of the last save, so the copy is not older, and its changed background
    // makes it differ. Taking it over clears the history, whose steps belong to the replaced
    // layout.
    EXPECT_TRUE(model.adoptLoaded(saved, elsewhere));
    EXPECT_FALSE(model.canUndo());
    // Not while something is unsaved.
    model.addPage(now());
    EXPECT_FALSE(model.adoptLoaded(saved, threePages()));
}

// Nothing is unsaved when the late copy arrives, so the time alone keeps it out: it is from the
// 2nd, the last save from the 3rd. Without that comparison the page just saved would vanish from
// the screen.
TEST(PictureBookStudioModel, ACopyOlderThanTheLastSaveIsNotTakenOver) {
    auto before = book();
    before.updatedAt = DateTime::utc(2026, 1, 2);
    PictureBookStudioModel model(before, threePages());
    model.addPage(now());
    const auto pages = model.spreads();
    auto request = model.beginSave();
    auto saved = before;
    saved.updatedAt = DateTime::utc(2026, 1, 3);
    model.saveSucceeded(*request, saved);
    // The book as it was read before the save, delivered late.
    EXPECT_FALSE(model.adoptLoaded(before, threePages()));
    EXPECT_TRUE(samePictureBookLayout(model.spreads(), pages));
    EXPECT_EQ(model.document().updatedAt, saved.updatedAt);
    EXPECT_TRUE(model.canUndo());
}

// Replacing the document marks it for saving but leaves updatedAt as loaded, so the edit does not
// pass for a newer stored version.
TEST(PictureBookStudioModel, SettingsTakeNoUndoStep) {
    PictureBookStudioModel model(book(), threePages());
    auto changed = model.document();
    changed.title = "Sun";
    model.replaceDocument(changed);
    EXPECT_FALSE(model.canUndo());
    EXPECT_TRUE(model.dirty());
    EXPECT_EQ(model.document().updatedAt, book().updatedAt);
}

// The loaded layout goes into the history before the kept one replaces it, so a single undo
// returns to what was loaded. The kept copy counts as unsaved.
TEST(PictureBookStudioModel, AKeptLayoutIsOneStepOverTheLoadedOne) {
    PictureBookStudioModel model(book(), threePages());
    auto kept = book();
    kept.title = "Kept";
    model.restoreKept(kept, {spread(50, 0, {page(51, 0)})});
    EXPECT_EQ(model.document().title, "Kept");
    EXPECT_EQ(model.selectedPageId(), uuid(51));
    EXPECT_TRUE(model.dirty());
    ASSERT_TRUE(model.undo());
    EXPECT_TRUE(samePictureBookLayout(model.spreads(), threePages()));
}

}  // namespace
}  // namespace tessarine_studio
