/*
 * Tests the review panels as widgets, over a live editor state and providers whose data the test
 * controls. ReviewEditor supplies the state with two stored scenes, and ReviewProviders supplies a
 * container with overridden comments and revisions. A test builds these first and the panel after
 * them, so that the panel goes away before what it reads from. It then acts through buttons, the
 * controller or provider invalidation, and waits for the panel to catch up, as most updates arrive
 * through the event loop.
 */
#include "features/manuscript/document_editor_state.h"
#include "features/manuscript/review/book_details_view.h"
#include "features/manuscript/review/comments_panel.h"
#include "features/manuscript/review/review_actions.h"
#include "features/manuscript/review/revision_diff_dialog.h"
#include "features/manuscript/review/revisions_panel.h"
#include "features/manuscript/review/track_changes_panel.h"
#include "features/manuscript/review/tracked_changes.h"

#include "controller/rich_controller.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "delta/json.h"
#include "document/document.h"

#include "test_wait.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;
namespace rte = rich_text_editor;
namespace tc = tessarine_client;

// An editor state over stored scenes; a chapter of two scenes so the panel's scene and the
// focused one can differ.
struct ReviewEditor {
    // The service callbacks and source() capture this, so a ReviewEditor must stay where it was
    // built and must not be moved.
    SceneId first = SceneId::random();
    SceneId second = SceneId::random();
    std::map<SceneId, QString> stored;
    // Declared last and therefore destroyed first, while the map that its save callback writes to
    // still exists.
    std::unique_ptr<DocumentEditorState> state;

    ReviewEditor(const char* firstContent, const char* secondContent, bool trackChanges = false,
                 bool readOnly = false) {
        stored[first] = QString::fromUtf8(firstContent);
        stored[second] = QString::fromUtf8(secondContent);
        ManuscriptServices s;
        s.loadSceneContent = [this](SceneId id, bool) -> QCoro::Task<std::optional<QString>> { co_return stored[id]; };
        s.saveSceneContent = [this](SceneId id, QString json, int, int, int) -> QCoro::Task<std::optional<QDateTime>> {
            stored[id] = json;
            co_return std::nullopt;
        };
        // Accepts queued content and drops it, so the stored text changes only through
        // saveSceneContent.
        s.queueSceneContent = [](SceneId, QString, int, int, int) {};
        s.autosaveDelaySeconds = [] { return 60; };
        s.spellCheck = [](QString) -> QCoro::Task<std::vector<SpellRange>> { co_return {}; };
        s.trackingAuthor = [] { return u"Pen"_s; };
        DocumentEditorConfig config;
        // No single scene id is set in the config. Both scenes of the chapter get loaded, and the
        // wait below needs both before a test may ask for a controller.
        config.chapter = ChapterOutline{SceneId::random(), 1, u"One"_s, {{first, u"A"_s}, {second, u"B"_s}}};
        config.trackChanges = trackChanges;
        config.readOnly = readOnly;
        state = std::make_unique<DocumentEditorState>(config, s);
        state->loadRenderedScenes();
        EXPECT_TRUE(waitUntil([&] { return state->isLoaded(first) && state->isLoaded(second); }));
        drainEvents();
    }
    // Looks the state up at each call and hands out a plain pointer without ownership, so the
    // editor has to outlive any panel that holds the source.
    EditorStateSource source() {
        return [this] { return state.get(); };
    }
    // The scene's text without its final line break.
    QString text(const SceneId& id) {
        // A scene without text to give reads as an empty string. Only one line break is cut, so
        // further blank lines at the end would still show.
        QString t = state->getPlainText(id).value_or(QString());
        if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
        return t;
    }
};

// Finds widgets by object name and keeps those that would be visible if root were shown. This
// works for panels on which show() was never called. Tests index into the result, so they rely on
// findChildren() returning the rows in the order the panel created them.
template <typename T>
std::vector<T*> visibleReviewWidgets(QWidget* root, const QString& name) {
    std::vector<T*> out;
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisibleTo(root)) out.push_back(w);
    return out;
}

// Plain text "abcdefgh": the deleted "ef" remains in the document until its deletion is accepted.
// The insertion covers offsets 2 and 3, the deletion 4 and 5.
constexpr const char* kReviewTwoChanges =
    R"([{"insert":"ab"},{"insert":"cd","attributes":{"tracked-insert":"Ann"}},{"insert":"ef","attributes":{"tracked-delete":"Bob"}},{"insert":"gh\n"}])";

TEST(TrackChangesPanelTest, ListsChangesAndAcceptsOrRejectsThem) {
    ReviewEditor editor(kReviewTwoChanges, R"([{"insert":"x\n"}])");
    TrackChangesPanel panel(editor.source(), editor.first);
    panel.show();
    EXPECT_EQ(panel.countLabel()->text(), u"2 pending changes"_s);
    auto labels = visibleReviewWidgets<QLabel>(&panel, u"changeLabel"_s);
    // Must stop the test on failure, since the lines below index into the list.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text(), u"Inserted by Ann"_s);
    EXPECT_EQ(labels[1]->text(), u"Deleted by Bob"_s);
    EXPECT_EQ(visibleReviewWidgets<QLabel>(&panel, u"changeText"_s)[0]->text(), u"\"cd\""_s);
    EXPECT_TRUE(panel.acceptAllButton()->isVisibleTo(&panel));

    // Rejecting the deletion keeps "ef" and drops its mark; the list follows.
    visibleReviewWidgets<QPushButton>(&panel, u"rejectChange"_s)[1]->click();
    // The list is refreshed through the event loop, so the count is waited for rather than read
    // right after the click.
    EXPECT_TRUE(waitUntil([&] { return panel.countLabel()->text() == u"1 pending change"_s; }));
    EXPECT_EQ(editor.text(editor.first), u"abcdefgh"_s);

    // Only Ann's insertion is left. Rejecting it removes "cd" and turns "abcdefgh" into "abefgh".
    panel.rejectAllButton()->click();
    EXPECT_TRUE(waitUntil([&] { return panel.countLabel()->text() == u"0 pending changes"_s; }));
    EXPECT_EQ(editor.text(editor.first), u"abefgh"_s);
    EXPECT_FALSE(panel.acceptAllButton()->isVisibleTo(&panel));
    EXPECT_EQ(panel.findChild<QLabel*>(u"trackChangesMessage"_s)->text(), u"No pending changes in this scene."_s);
    // The other scene was never touched.
    EXPECT_EQ(editor.text(editor.second), u"x"_s);
}

TEST(TrackChangesPanelTest, ATrackingOrReadOnlyEditorCannotReview) {
    for (const bool tracking : {true, false}) {
        // The first pass tracks and is writable; the second is read-only without tracking. Either
        // one alone must block a review, while the changes are still counted and listed.
        ReviewEditor editor(kReviewTwoChanges, R"([{"insert":"x\n"}])", tracking, !tracking);
        TrackChangesPanel panel(editor.source(), editor.first);
        EXPECT_EQ(panel.countLabel()->text(), u"2 pending changes"_s);
        EXPECT_FALSE(panel.acceptAllButton()->isEnabled());
        for (QPushButton* b : visibleReviewWidgets<QPushButton>(&panel, u"acceptChange"_s))
            EXPECT_FALSE(b->isEnabled());
        // Even when asked directly, the text stays as it is.
        editor.state->acceptAllChanges(editor.first);
        EXPECT_EQ(editor.text(editor.first), u"abcdefgh"_s);
        EXPECT_EQ(editor.state->getTrackedChanges(editor.first).size(), 2u);
    }
}

TEST(TrackChangesPanelTest, TypingInATrackingEditorRefreshesTheList) {
    ReviewEditor editor(R"([{"insert":"abc\n"}])", R"([{"insert":"x\n"}])", true);
    TrackChangesPanel panel(editor.source(), editor.first);
    EXPECT_EQ(panel.countLabel()->text(), u"0 pending changes"_s);
    // Goes through the controller as typing does, not through the panel. The mark gets its author
    // from the trackingAuthor service, hence "Pen" in the label.
    editor.state->existingController(editor.first)->replaceText(3, 0, u"de"_s, rte::TextSelection::collapsed(5));
    EXPECT_TRUE(waitUntil([&] { return panel.countLabel()->text() == u"1 pending change"_s; }));
    EXPECT_EQ(visibleReviewWidgets<QLabel>(&panel, u"changeLabel"_s)[0]->text(), u"Inserted by Pen"_s);
}

TEST(TrackChangesPanelTest, WithoutASceneOrEditorItAsksForOne) {
    ReviewEditor editor(kReviewTwoChanges, R"([{"insert":"x\n"}])");
    TrackChangesPanel noScene(editor.source(), std::nullopt);
    // The source may return null, for instance when no editor is open. The panel must treat this
    // like a missing scene, even though a scene id is given.
    TrackChangesPanel noEditor([] { return nullptr; }, editor.first);
    for (TrackChangesPanel* p : {&noScene, &noEditor})
        EXPECT_EQ(p->findChild<QLabel*>(u"trackChangesMessage"_s)->text(),
                  u"Select a scene to view tracked changes."_s);
}

// Builds a comment that is minutesAgo old. With an anchor it also gets a length of 3 and the quote
// "q" plus the body; without one all three anchor fields stay unset. The id isn't set here, but
// tests pass it on as a parent, so they rely on each new record bringing an id of its own.
tc::SceneComment reviewComment(const char* body, std::optional<int> anchor, int minutesAgo, bool resolved = false,
                               std::optional<tc::UuidValue> parent = std::nullopt) {
    tc::SceneComment c;
    c.body = body;
    if (anchor) {
        c.anchorIndex = *anchor;
        c.anchorLength = 3;
        c.anchorQuote = std::string("q") + body;
    }
    c.parentId = parent;
    c.createdAt = tc::DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo));
    if (resolved) c.resolvedAt = tc::DateTime::now();
    return c;
}

// The input is deliberately out of order: "second" stands before "first" although it is newer, and
// the anchors run 40, none, 2, 1. Replies must appear only inside their parent's thread, never as
// threads of their own.
TEST(CommentThreadsTest, OpenThreadsByAnchorWithTheirRepliesOldestFirst) {
    const auto late = reviewComment("late", 40, 5);
    const auto loose = reviewComment("loose", std::nullopt, 4);
    const auto early = reviewComment("early", 2, 3);
    const auto done = reviewComment("done", 1, 2, true);
    const auto second = reviewComment("second", std::nullopt, 1, false, late.id);
    const auto first = reviewComment("first", std::nullopt, 9, false, late.id);
    const auto resolvedReply = reviewComment("r", std::nullopt, 8, true, done.id);
    const std::vector<tc::SceneComment> all{late, loose, early, done, second, first, resolvedReply};
    auto bodies = [](const std::vector<CommentThread>& threads) {
        std::vector<std::string> out;
        for (const auto& t : threads) out.push_back(t.comment.body);
        return out;
    };
    // Threads without an anchor come first, then the others by anchor index. Age plays no part:
    // "late" is the oldest of the three and still comes last, because its anchor is 40.
    EXPECT_EQ(bodies(commentThreads(all, false)), (std::vector<std::string>{"loose", "early", "late"}));
    // Including resolved threads puts "done" in by its anchor 1, ahead of "early" at 2.
    EXPECT_EQ(bodies(commentThreads(all, true)), (std::vector<std::string>{"loose", "done", "early", "late"}));
    const auto threads = commentThreads(all, false);
    // "late" stands at index 2 here. Its replies are sorted by creation time, the nine-minute-old
    // one before the one-minute-old one.
    ASSERT_EQ(threads[2].replies.size(), 2u);
    EXPECT_EQ(threads[2].replies[0].body, "first");
    EXPECT_EQ(threads[2].replies[1].body, "second");
    // With resolved threads shown, index 1 is "done", and its reply, itself marked resolved, is
    // kept.
    EXPECT_EQ(commentThreads(all, true)[1].replies.size(), 1u);
}

// Provides a container whose comments come from a list the test can change at any time. The
// overrides share the list and the failure flag through shared pointers, so a change is seen at
// the next load. The panel learns of it only after the provider is invalidated.
struct ReviewProviders {
    std::shared_ptr<std::vector<tc::SceneComment>> comments = std::make_shared<std::vector<tc::SceneComment>>();
    std::shared_ptr<bool> failing = std::make_shared<bool>(false);
    std::unique_ptr<ProviderContainer> container;
    ReviewProviders() {
        auto list = comments;
        auto fail = failing;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sceneCommentsProvider.overrideWith(
                [list, fail](Ref, OptionalId) -> QCoro::Task<std::vector<tc::SceneComment>> {
                    // Thrown inside the coroutine, so it reaches the provider as a failed task and
                    // the panel as an error state.
                    if (*fail) throw std::runtime_error("offline");
                    co_return std::vector<tc::SceneComment>(*list);  // a copy: the task takes what it returns
                }),
            sceneRevisionsProvider.overrideWith(
                [](Ref, OptionalId) -> QCoro::Task<std::vector<tc::SceneRevision>> { co_return {}; }),
        });
    }
};

TEST(CommentsPanelTest, ShowsThreadsQuotesAndTheResolvedToggle) {
    ReviewProviders f;
    // Ninety minutes is rounded down to "1h ago", which the author label must end with.
    const auto open = reviewComment("Tighten this", 4, 90);
    const auto done = reviewComment("Fixed", std::nullopt, 5, true);
    *f.comments = {open, done, reviewComment("Agreed", std::nullopt, 1, false, open.id)};
    ReviewEditor editor(R"([{"insert":"x\n"}])", R"([{"insert":"y\n"}])");
    CommentsPanel panel(*f.container, editor.source(), editor.first, [](QWidget*, const QString&) {});
    panel.show();
    // Comments are loaded by a task, so the panel has no threads yet when it is constructed. The
    // resolved one stays hidden and the reply is no thread of its own, which leaves one.
    ASSERT_TRUE(waitUntil([&] { return panel.threadViews().size() == 1; }));
    CommentThreadView* thread = panel.threadViews()[0];
    EXPECT_EQ(visibleReviewWidgets<QLabel>(thread, u"commentBody"_s)[0]->text(), u"Tighten this"_s);
    EXPECT_EQ(visibleReviewWidgets<QLabel>(thread, u"commentQuoteText"_s)[0]->text(), u"\"qTighten this\""_s);
    EXPECT_EQ(visibleReviewWidgets<QLabel>(thread, u"replyBody"_s)[0]->text(), u"Agreed"_s);
    EXPECT_TRUE(visibleReviewWidgets<QLabel>(thread, u"commentAuthor"_s)[0]->text().endsWith(u"1h ago"_s));
    // An anchored comment can be jumped to; this one has index 4.
    EXPECT_TRUE(thread->canJump());

    // A half-typed reply survives a refresh of the list.
    thread->toggleReply();
    thread->replyField()->setPlainText(u"draft"_s);
    f.container->invalidate(sceneCommentsProvider);
    drainEvents();
    ASSERT_TRUE(waitUntil([&] { return panel.threadViews().size() == 1; }));
    // The same widget and not merely an equal one: rebuilding the views would lose the text in the
    // reply field.
    EXPECT_EQ(panel.threadViews()[0], thread);
    EXPECT_EQ(thread->replyField()->toPlainText(), u"draft"_s);

    EXPECT_EQ(panel.resolvedToggle()->text(), u"Show Resolved"_s);
    // The toggle is a label, so there is no click() to call. It reacts to the release of the left
    // button, which is sent to it directly without a press before it.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(2, 2), panel.resolvedToggle()->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.resolvedToggle(), &press);
    ASSERT_TRUE(waitUntil([&] { return panel.threadViews().size() == 2; }));
    EXPECT_EQ(panel.resolvedToggle()->text(), u"Hide Resolved"_s);
    // The unanchored resolved thread comes first, without a reply button.
    EXPECT_TRUE(visibleReviewWidgets<QToolButton>(panel.threadViews()[0], u"replyButton"_s).empty());
    EXPECT_EQ(visibleReviewWidgets<QToolButton>(panel.threadViews()[0], u"resolveButton"_s)[0]->toolTip(),
              u"Unresolve"_s);
}

TEST(CommentsPanelTest, EmptyAndFailedListsSayWhy) {
    ReviewProviders f;
    ReviewEditor editor(R"([{"insert":"x\n"}])", R"([{"insert":"y\n"}])");
    CommentsPanel panel(*f.container, editor.source(), editor.first, [](QWidget*, const QString&) {});
    // Looked up once and used for both states: the panel changes this label's text instead of
    // replacing the label.
    auto* message = panel.findChild<QLabel*>(u"commentsMessage"_s);
    EXPECT_TRUE(waitUntil([&] { return message->text() == u"No open comments."_s; }));
    *f.failing = true;
    // Setting the flag alone changes nothing on screen. Invalidating makes the provider run its
    // loader again, which now throws, and the exception's text ends up after "Error: ".
    f.container->invalidate(sceneCommentsProvider);
    EXPECT_TRUE(waitUntil([&] { return message->text() == u"Error: offline"_s; }));
    CommentsPanel none(*f.container, editor.source(), std::nullopt);
    bool asked = false;
    // Searches by text among the visible labels, so the test doesn't depend on the label's object
    // name.
    for (QLabel* l : none.findChildren<QLabel*>())
        if (l->text() == u"Select a scene to view comments"_s && l->isVisibleTo(&none)) asked = true;
    EXPECT_TRUE(asked);
}

// Focus and panel point at different scenes, so a restore that followed the focus would overwrite
// "first" and fail. In a tracking editor the same call must change neither scene.
TEST(RevisionsPanelTest, RestoreActsOnThePanelsSceneAndNotInATrackingEditor) {
    ReviewProviders f;
    tc::SceneRevision revision;
    revision.title = "Before";
    revision.content = R"([{"insert":"old words\n"}])";
    for (const bool tracking : {false, true}) {
        ReviewEditor editor(R"([{"insert":"first\n"}])", R"([{"insert":"second\n"}])", tracking);
        // The focus is on the first scene; the panel shows the second.
        editor.state->onSceneFocused(editor.first);
        RevisionPrompts prompts;
        // Answers the confirmation at once, so that restore() runs on without a dialog waiting for
        // a click.
        prompts.confirmRestore = [](QWidget*, QString) -> QCoro::Task<bool> { co_return true; };
        RevisionsPanel panel(
            *f.container, editor.source(), editor.second, [](QWidget*, const QString&) {}, prompts);
        EXPECT_EQ(panel.canRestore(), !tracking);
        bool done = false;
        // Panel, revision and flag are passed as arguments rather than captured. Arguments are
        // copied into the coroutine's frame, while the lambda itself is a temporary that is gone
        // after this statement; captures would dangle if the coroutine resumed later.
        launch(u"test"_s, [](RevisionsPanel* p, tc::SceneRevision r, bool* done) -> QCoro::Task<void> {
            // Called directly, past the panel's button, so the tracking pass checks restore()
            // itself and not just canRestore().
            co_await p->restore(r);
            *done = true;
        }(&panel, revision, &done));
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(editor.text(editor.first), u"first"_s);
        EXPECT_EQ(editor.text(editor.second), tracking ? u"second"_s : u"old words"_s);
        // A restore counts as an edit: right after it the state has unsaved changes. The refused
        // one leaves the state clean.
        EXPECT_EQ(editor.state->hasUnsavedChanges(), !tracking);
    }
}

TEST(RevisionsPanelTest, CountsSnapshotsAndSaysWhenThereAreNone) {
    ReviewProviders f;
    ReviewEditor editor(R"([{"insert":"x\n"}])", R"([{"insert":"y\n"}])");
    RevisionsPanel panel(*f.container, editor.source(), editor.first, [](QWidget*, const QString&) {});
    // The overridden provider returns an empty list, and the count appears only once that load is
    // done.
    EXPECT_TRUE(waitUntil([&] { return panel.countLabel()->text() == u"0 snapshots"_s; }));
    EXPECT_NE(panel.findChild<QLabel*>(u"snapshotsEmpty"_s), nullptr);
    RevisionsPanel none(*f.container, editor.source(), std::nullopt);
    // Without a scene there is nothing to take a snapshot of, so the button is hidden and not
    // merely disabled.
    EXPECT_FALSE(none.takeButton()->isVisibleTo(&none));
}

TEST(RevisionDiffViewTest, ComparesOffTheUiThreadAndColoursBothSides) {
    tc::SceneRevision revision;
    revision.title = "Before";
    revision.createdAt = tc::DateTime::now();
    revision.content = R"([{"insert":"the cat sat\n"}])";
    // The current text has two more line breaks at its end than the snapshot. The expected
    // operations contain none, so line breaks at the end don't count as a difference.
    RevisionDiffView view(revision, QStringLiteral(R"([{"insert":"the dog sat\n\n\n"}])"));
    // Has to be checked before events are processed, since the result is handed over through the
    // event loop and the flag would then be false.
    EXPECT_TRUE(view.isComparing());
    EXPECT_TRUE(view.findChild<QLabel*>(u"comparingLabel"_s)->isVisibleTo(&view));
    ASSERT_TRUE(waitUntil([&] { return !view.isComparing(); }));
    // Words and the spaces between them are separate pieces, and a replaced word gives its
    // deletion first and its insertion second.
    const std::vector<DiffOp> expected{{DiffOpType::Equal, u"the"_s},  {DiffOpType::Equal, u" "_s},
                                       {DiffOpType::Delete, u"cat"_s}, {DiffOpType::Insert, u"dog"_s},
                                       {DiffOpType::Equal, u" "_s},    {DiffOpType::Equal, u"sat"_s}};
    EXPECT_EQ(view.ops(), expected);
    // The left side shows the snapshot and the right side the current text. Each holds the shared
    // pieces and its own changed word, coloured, but never the other side's word.
    const std::string left = rte::dumpJson(view.leftController()->document().toDelta().toJson());
    const std::string right = rte::dumpJson(view.rightController()->document().toDelta().toJson());
    EXPECT_NE(left.find(R"({"insert":"cat","attributes":{"background":"#33EF5350","color":"#EF5350"}})"),
              std::string::npos)
        << left;
    EXPECT_NE(right.find(R"({"insert":"dog","attributes":{"background":"#334CAF50","color":"#4CAF50"}})"),
              std::string::npos)
        << right;
    EXPECT_EQ(left.find("dog"), std::string::npos);
    EXPECT_EQ(right.find("cat"), std::string::npos);
}

TEST(BookDetailsViewTest, CountsChipsAndButtonsFollowTheBook) {
    tc::Book book;
    book.title = "Tides";
    book.status = "Draft";
    book.genre = "   ";
    book.targetWordCount = 80000;
    tc::RecordList<tc::Draft> drafts;
    // Two drafts of 10 and 12 chapters with one scene each, which gives the figures 2, 22 and 22
    // below.
    for (int chapters : {10, 12}) {
        tc::Draft d;
        tc::RecordList<tc::Chapter> list;
        for (int i = 0; i < chapters; ++i) {
            tc::Chapter ch;
            tc::RecordList<tc::Scene> scenes;
            scenes.push_back(tc::Scene{});
            ch.scenes = scenes;
            list.push_back(ch);
        }
        d.chapters = list;
        drafts.push_back(d);
    }
    book.drafts = drafts;
    BookDetailsActions actions;
    int previews = 0;
    // An empty function is enough to enable the design button, since the view looks at whether an
    // action is set. No edit action is assigned, so that button has to be disabled.
    actions.designCover = [](QWidget*, const tc::Book&) {};
    actions.previewCover = [&previews](QWidget*, const tc::Book&) { ++previews; };
    // The order matters: the cover data is added to the same book and stays there, so the pass
    // without it must come first.
    for (const bool printed : {false, true}) {
        if (printed) book.printCoverJson = "{}";
        BookDetailsView view(nullptr, book, actions);
        QStringList figures;
        for (QLabel* l : view.findChildren<QLabel*>(u"bookStatValue"_s)) figures << l->text();
        EXPECT_EQ(figures, (QStringList{u"2"_s, u"22"_s, u"22"_s}));
        QStringList chips;
        for (QLabel* l : view.findChildren<QLabel*>(u"bookChip"_s)) chips << l->text();
        // The blank genre gives no chip, and the target is shown with a thousands separator.
        EXPECT_EQ(chips, (QStringList{u"Draft"_s, u"Target 80,000 words"_s}));
        EXPECT_TRUE(view.findChild<QPushButton*>(u"designCover"_s)->isEnabled());
        EXPECT_EQ(view.findChild<QPushButton*>(u"previewCover"_s)->isEnabled(), printed);
        // Without an edit flow the button is off rather than silent.
        EXPECT_FALSE(view.findChild<QPushButton*>(u"editBook"_s)->isEnabled());
        view.findChild<QPushButton*>(u"previewCover"_s)->click();
    }
    // The button is clicked in both passes, but click() does nothing on a disabled button, so only
    // the pass with cover data counts.
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(bookCollaboratorRoleColor(tc::BookCollaboratorRole::editor), QColor::fromRgba(0xFF5C8A64));
}

}  // namespace
}  // namespace tessarine_studio
