// The screenplay export dialog (preflight lines, the Final Draft warnings gate, the content each
// format hands to the save, a failure offering "Try again"), the workspace's export save through
// the file dialogs, and the document's creative progress: the card's texts and targets dialog,
// the snapshot in the goals panel, new targets sent to the server and the snapshot read again
// after a save.

#include "core/providers/tests/studio_test_support.h"

#include "features/screenplay/screenplay_export_dialog.h"
#include "features/screenplay/screenplay_provider.h"
#include "features/screenplay/screenplay_rail.h"
#include "features/screenplay/screenplay_workspace.h"
#include "features/screenplay/script_editor.h"

#include "core/providers/connectivity_provider.h"
#include "core/providers/creative_progress.h"
#include "core/registry/registries.h"
#include "core/state/guarded.h"
#include "features/screenplay/register_screenplay.h"
#include "ui/components/creative_progress_card.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "fake_file_dialogs.h"
#include "test_wait.h"

#include "screenplay/script_validation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace screenplay_export_test {

using namespace Qt::Literals::StringLiterals;
using namespace tessarine_studio;
using tessarine_client::CreativeDocumentType;
using tessarine_client::CreativeProgressSnapshot;
using tessarine_client::CreativeUnitKind;
using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::ScreenplayBlock;
using tessarine_client::ScreenplayDocument;
using tessarine_client::UuidValue;
using tessarine_testing::waitUntil;

// Builds an in-memory script from (element type, text) pairs. The ids are random, so two calls
// give two unrelated documents, while the creation date is fixed. Title page JSON is passed
// through unparsed; leaving it out means the document has no title page at all, which is a
// different input from a page with blank fields.
ScreenplayDocument documentOf(std::vector<std::pair<std::string, std::string>> blocks,
                              std::optional<std::string> titlePage = {}, std::string profile = "screen") {
    ScreenplayDocument d;
    d.id = UuidValue::random();
    d.projectId = UuidValue::random();
    d.title = "Act One";
    d.profile = profile;
    d.createdAt = DateTime::utc(2026, 1, 1);
    d.titlePageJson = std::move(titlePage);
    // Set before the loop because the loop appends through it. With no pairs the document still
    // carries an empty list rather than no list.
    d.blocks = RecordList<ScreenplayBlock>{};
    std::int64_t order = 0;
    for (auto& [type, text] : blocks) {
        ScreenplayBlock b;
        b.documentId = d.id;
        // Sort order follows the order of the pairs: two pairs get 0 and 1.
        b.sortOrder = order++;
        b.elementType = type;
        b.text = text;
        b.createdAt = d.createdAt;
        d.blocks->push_back(b);
    }
    return d;
}

// Answers the server formats from a table; a text starting "fail:" fails with the rest.
class FakeExporter final : public ScreenplayExporter {
public:
    // A format with no entry in the table yields an empty string, not a failure. The co_return
    // makes this a coroutine, so the exception is kept in the task and reaches whoever awaits it
    // instead of leaving the call directly.
    QCoro::Task<QString> exportScript(UuidValue, QString format) override {
        // Recorded before the answer is looked up, so failed attempts count too. The retry test
        // relies on this when it expects "pdf" twice.
        asked << format;
        const QString answer = answers.value(format);
        // The prefix is five characters long, so "fail:HTTP 503" throws with the message "HTTP
        // 503".
        if (answer.startsWith(u"fail:"_s)) throw std::runtime_error(answer.mid(5).toStdString());
        co_return answer;
    }
    QStringList asked;
    QHash<QString, QString> answers;
};

// What the save function received. The call count goes up even when the save then fails; content
// and format are filled in only on success.
struct Saved {
    QString content;
    QString format;
    int calls = 0;
};

// Owns one shown dialog together with its fake server and fake save. The exporter and the save
// record are shared with the dialog's side, so a test can change the answers after construction
// and read the results after the dialog is gone.
struct DialogFixture {
    std::shared_ptr<FakeExporter> exporter = std::make_shared<FakeExporter>();
    std::shared_ptr<Saved> saved = std::make_shared<Saved>();
    // Becomes null by itself when the dialog is destroyed, which lets closed() and the destructor
    // run after an export has finished.
    QPointer<ScreenplayExportDialog> dialog;
    // The save function holds a pointer to this flag and reads it at each save, so it can be set
    // after construction. For the same reason a copied fixture would not control its dialog: the
    // pointer would still lead to the original's flag.
    bool failSave = false;

    explicit DialogFixture(const ScreenplayDocument& document) {
        auto seen = saved;
        const bool* fail = &failSave;
        // The outer lambda is an ordinary function that starts a capture-free coroutine and passes
        // everything as parameters. Parameters are moved or copied into the coroutine's own frame,
        // while captures live in the lambda object and could be gone by the time a suspended
        // coroutine resumes.
        ScreenplayExportDialog::SaveFunction save = [seen, fail](QString content, QString format) -> QCoro::Task<void> {
            return [](std::shared_ptr<Saved> seen, bool fail, QString content, QString format) -> QCoro::Task<void> {
                ++seen->calls;
                if (fail) throw std::runtime_error("disk full");
                seen->content = content;
                seen->format = format;
                // The one coroutine keyword in this body. It is what makes "disk full" arrive
                // through the awaited task, as a real asynchronous save failure would, instead of
                // being thrown out of the call itself.
                co_return;
            }(seen, *fail, std::move(content), std::move(format));
        };
        dialog = ScreenplayExportDialog::create(document.id, exporter, document, save);
        dialog->frame()->resize(520, 600);
        dialog->frame()->show();
    }
    // Deletes the frame that hosts the dialog, and only if the dialog still exists.
    ~DialogFixture() {
        if (dialog) delete dialog->frame();
    }
    // A dialog counts as closed in two states: already destroyed, or still alive with its frame
    // reporting closed. Tests that wait for an export to finish can meet either one.
    bool closed() const { return !dialog || dialog->frame()->isClosed(); }
};

// ---- the dialog -----------------------------------------------------------------------------------------

TEST(ScreenplayExportDialog, PreflightLinesFollowTheDocumentAndTheFormat) {
    // One script with the lines expected for it. An empty revisionLine means no revision is shown;
    // a null and an empty QString compare equal, so {} matches both.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> blocks;
        std::optional<std::string> titlePage;
        QString titleLine;
        QString revisionLine;
        QString checksLine;
    };
    // The title page cases pin the trimming: a title of two spaces counts as not configured, and "
    // Blue  " is shown as "Revision: Blue". The issue cases pin singular against plural, with one
    // check "to review" and then three.
    const std::vector<Case> cases{
        {"empty script, no title page",
         {},
         std::nullopt,
         u"Title page not configured"_s,
         {},
         u"Script checks passed"_s},
        {"blank title page",
         {{"sceneHeading", "INT. HALL - DAY"}},
         R"({"title":"  ","credit":""})",
         u"Title page not configured"_s,
         {},
         u"Script checks passed"_s},
        {"title page with revision",
         {{"sceneHeading", "INT. HALL - DAY"}},
         R"({"title":"Act One","revisionLabel":"  Blue  "})",
         u"Title page configured"_s,
         u"Revision: Blue"_s,
         u"Script checks passed"_s},
        {"one issue",
         {{"action", "Rain."}},
         std::nullopt,
         u"Title page not configured"_s,
         {},
         u"1 script check to review"_s},
        {"three issues",
         {{"dialogue", "One."}, {"dialogue", "Two."}, {"dialogue", "Three."}},
         std::nullopt,
         u"Title page not configured"_s,
         {},
         u"3 script checks to review"_s},
    };
    // Every case gets its own dialog, so each one also confirms that a new dialog starts on FDX.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenplayDocument document = documentOf(c.blocks, c.titlePage);
        DialogFixture f(document);
        EXPECT_EQ(f.dialog->format(), u"fdx"_s);
        EXPECT_EQ(f.dialog->formatBox()->currentText(), u"Final Draft (FDX)"_s);
        // An empty script still makes one (empty) page.
        EXPECT_EQ(f.dialog->preflightText(), u"Preflight · FDX · Estimated length: 1 page"_s);
        EXPECT_EQ(f.dialog->titlePageText(), c.titleLine);
        EXPECT_EQ(f.dialog->revisionText(), c.revisionLine);
        EXPECT_EQ(f.dialog->checksText(), c.checksLine);
        // Runs the validator on the same script and compares counts, so the listed issues must
        // match it one for one without this test fixing their wording.
        const auto issues = tessarine_export::validateScriptDocument(screenplayExportScript(document));
        EXPECT_EQ(f.dialog->issueTexts().size(), static_cast<qsizetype>(issues.size()));
        // The format name in the preflight line must follow the choice at once, while the page
        // estimate stays the same.
        f.dialog->chooseFormat(u"pdf"_s);
        EXPECT_EQ(f.dialog->preflightText(), u"Preflight · PDF · Estimated length: 1 page"_s);
    }
    // Many pages read in the plural.
    std::vector<std::pair<std::string, std::string>> long_;
    // Two hundred separate action blocks are enough to pass one page. The check below looks only
    // at the " pages" ending, so a change in the page estimate does not break it.
    for (int i = 0; i < 200; ++i) long_.push_back({"action", "A line of action that takes its own place on the page."});
    DialogFixture f(documentOf(long_));
    EXPECT_TRUE(f.dialog->preflightText().endsWith(u" pages"_s)) << f.dialog->preflightText().toStdString();
}

// Follows the gate through refusal, acceptance, a format change that resets the acceptance, and a
// second acceptance that finally exports.
TEST(ScreenplayExportDialog, FinalDraftWarningsGateTheExportUntilAccepted) {
    DialogFixture f(documentOf({{"sceneHeading", "INT. CHAPEL - NIGHT"}, {"songLyric", "La la la"}}));
    f.exporter->answers[u"fdx"_s] = u"<FinalDraft/>"_s;
    // A precondition for the rest: without at least one warning for these two blocks there would
    // be no gate to test.
    ASSERT_FALSE(f.dialog->warningTexts().isEmpty());
    EXPECT_FALSE(f.dialog->overrideButton()->isHidden());
    EXPECT_FALSE(f.dialog->exportButton()->isEnabled());
    // Called directly because click() on a disabled button does nothing. This way the check inside
    // startExport itself is exercised, not just the state of the button.
    f.dialog->startExport();  // refused while the warnings stand
    EXPECT_TRUE(f.exporter->asked.isEmpty());

    f.dialog->overrideButton()->click();
    EXPECT_TRUE(f.dialog->exportButton()->isEnabled());
    // Another format and back: the warnings must be accepted again.
    f.dialog->chooseFormat(u"fountain"_s);
    EXPECT_TRUE(f.dialog->warningTexts().isEmpty());
    EXPECT_TRUE(f.dialog->exportButton()->isEnabled());
    // Coming back to FDX finds the export disabled again, so acceptance belongs to the current
    // choice and is not remembered per format.
    f.dialog->chooseFormat(u"fdx"_s);
    EXPECT_FALSE(f.dialog->exportButton()->isEnabled());

    f.dialog->overrideButton()->click();
    f.dialog->exportButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f.closed(); }));
    // Exactly one request, although startExport was also called earlier: the refused call left no
    // trace.
    EXPECT_EQ(f.exporter->asked, QStringList{u"fdx"_s});
    EXPECT_EQ(f.saved->format, u"fdx"_s);
    EXPECT_EQ(f.saved->content, u"<FinalDraft/>"_s);
}

TEST(ScreenplayExportDialog, EachFormatHandsItsContentToTheSave) {
    const ScreenplayDocument document = documentOf({{"sceneHeading", "INT. HALL - DAY"}, {"action", "Rain."}});
    // The check receives the content as the save got it. fromServer says whether the exporter
    // should have been asked; Fountain, Markdown and DOCX are built without it, while PDF goes
    // through it.
    struct Case {
        QString format;
        std::function<void(const QString& content)> check;
        bool fromServer;
    };
    const std::vector<Case> cases{
        {u"fountain"_s, [](const QString& c) { EXPECT_TRUE(c.contains(u"INT. HALL - DAY"_s)); }, false},
        {u"markdown"_s, [](const QString& c) { EXPECT_TRUE(c.contains(u"Rain."_s)); }, false},
        {u"docx"_s,
         [](const QString& c) {
             // The save takes text, so the binary DOCX travels as Base64. With the abort option a
             // stray character makes the result false instead of being skipped. A DOCX is a ZIP
             // archive, and those begin with "PK".
             const auto bytes = QByteArray::fromBase64Encoding(c.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
             // A fatal assertion inside a lambda leaves only that lambda, here before the decoded
             // bytes are used; the loop over the formats goes on.
             ASSERT_TRUE(bytes);
             EXPECT_TRUE(bytes.decoded.startsWith("PK"));
         },
         false},
        {u"pdf"_s, [](const QString& c) { EXPECT_EQ(c, u"JVBERi0="_s); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        DialogFixture f(document);
        // Set for every format, so a format that wrongly went to the server would still finish and
        // then be caught by the request count below.
        f.exporter->answers[u"pdf"_s] = u"JVBERi0="_s;
        f.dialog->chooseFormat(c.format);
        // The box shows a readable label but keeps the format key as item data. It is the key that
        // reaches the exporter and the save.
        EXPECT_EQ(f.dialog->formatBox()->currentData().toString(), c.format);
        f.dialog->exportButton()->click();
        ASSERT_TRUE(waitUntil([&] { return f.closed(); }));
        EXPECT_EQ(f.saved->format, c.format);
        c.check(f.saved->content);
        EXPECT_EQ(f.exporter->asked.size(), c.fromServer ? 1 : 0);
    }
}

TEST(ScreenplayExportDialog, AFailureOffersTryAgainAndAnotherFormatClearsIt) {
    DialogFixture f(documentOf({{"sceneHeading", "INT. HALL - DAY"}}));
    f.exporter->answers[u"pdf"_s] = u"fail:HTTP 503"_s;
    f.dialog->chooseFormat(u"pdf"_s);
    f.dialog->exportButton()->click();
    // Waits for both conditions, because the button states checked next are meaningful only once
    // the export has ended and its error is shown.
    ASSERT_TRUE(waitUntil([&] { return !f.dialog->isExporting() && !f.dialog->errorText().isEmpty(); }));
    EXPECT_FALSE(f.closed());
    EXPECT_EQ(f.dialog->errorText(), u"Export failed: HTTP 503"_s);
    // Export and retry trade places: one is hidden while the other is shown. isHidden() reports
    // the widget's own flag and does not depend on whether its parents are visible.
    EXPECT_TRUE(f.dialog->exportButton()->isHidden());
    EXPECT_FALSE(f.dialog->retryButton()->isHidden());
    EXPECT_TRUE(f.dialog->retryButton()->isEnabled());
    // The export failed before there was any content, so the save must not have been called.
    EXPECT_EQ(f.saved->calls, 0);

    // Try again runs the same format; this time the server answers.
    f.exporter->answers[u"pdf"_s] = u"JVBERi0="_s;
    f.dialog->retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f.closed(); }));
    EXPECT_EQ(f.exporter->asked, (QStringList{u"pdf"_s, u"pdf"_s}));

    // A failing save shows its error too; choosing a format brings back "Export".
    DialogFixture g(documentOf({{"sceneHeading", "INT. HALL - DAY"}}));
    // Takes effect although the dialog already exists, since the save reads the flag through a
    // pointer.
    g.failSave = true;
    g.dialog->chooseFormat(u"markdown"_s);
    g.dialog->exportButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !g.dialog->errorText().isEmpty(); }));
    EXPECT_EQ(g.dialog->errorText(), u"Export failed: disk full"_s);
    // Markdown needs no server, so the failure above can only come from the save. Picking another
    // format drops the error and swaps the two buttons back.
    g.dialog->chooseFormat(u"fountain"_s);
    EXPECT_TRUE(g.dialog->errorText().isEmpty());
    EXPECT_FALSE(g.dialog->exportButton()->isHidden());
    EXPECT_TRUE(g.dialog->retryButton()->isHidden());
}

// ---- the progress card ------------------------------------------------------------------------------------

CreativeProgressSnapshot snapshotOf(std::int64_t words, std::optional<std::int64_t> wordTarget, std::int64_t units,
                                    std::optional<std::int64_t> unitTarget,
                                    CreativeUnitKind kind = CreativeUnitKind::pages,
                                    CreativeDocumentType type = CreativeDocumentType::screenplay) {
    CreativeProgressSnapshot s;
    s.documentType = type;
    // A random id, so a test that ties the snapshot to a document has to overwrite it, as SetUp
    // below does.
    s.documentId = UuidValue::random();
    s.wordCount = words;
    s.wordTarget = wordTarget;
    s.unitCount = units;
    s.unitTarget = unitTarget;
    s.unitKind = kind;
    return s;
}

// Covers the card's two text lines and the parsing of a typed target, both without opening a
// dialog.
TEST(CreativeProgressCard, TextsAndTargetFields) {
    struct Case {
        CreativeProgressSnapshot snapshot;
        QString units;
        QString words;
    };
    // A count above its target is printed as it is, "1500 / 1000 words", not capped. With no
    // target the slash part disappears. A target of zero is still a target, so 80 words read "80 /
    // 0 words" and not "80 words".
    const std::vector<Case> cases{
        {snapshotOf(1500, 1000, 12, 120), u"12 / 120 pages"_s, u"1500 / 1000 words"_s},
        {snapshotOf(15000, std::nullopt, 3, std::nullopt), u"3 pages"_s, u"15000 words"_s},
        {snapshotOf(80, 0, 4, 40, CreativeUnitKind::panels), u"4 / 40 panels"_s, u"80 / 0 words"_s},
    };
    for (const auto& c : cases) {
        CreativeProgressCard card(c.snapshot, {});
        EXPECT_EQ(card.unitText(), c.units);
        EXPECT_EQ(card.wordText(), c.words);
        EXPECT_EQ(card.editButton()->toolTip(), u"Edit progress targets"_s);
    }
    // Spaces around the number are ignored, so " 800 " gives 800, but a space inside it, as in "8
    // 00", makes the text no number. Empty or unreadable text gives no target rather than zero.
    const std::vector<std::pair<QString, std::optional<std::int64_t>>> fields{
        {u" 800 "_s, 800}, {u""_s, std::nullopt}, {u"8 00"_s, std::nullopt}, {u"many"_s, std::nullopt}, {u"-5"_s, -5}};
    for (const auto& [text, value] : fields) EXPECT_EQ(creativeProgressTargetOf(text), value) << text.toStdString();
}

// Two nested optionals keep three states apart: outer empty while the dialog is open, outer set
// with inner empty after a cancel, both set after a save. The shared pointer lets the running
// coroutine and the test see the same cell, which is why the saved targets are read as
// ***run.result.
struct TargetsRun {
    std::shared_ptr<std::optional<std::optional<CreativeProgressTargets>>> result =
        std::make_shared<std::optional<std::optional<CreativeProgressTargets>>>();
};

// Starts the dialog's coroutine and returns without waiting for it. The result is filled in later,
// when the test presses one of the dialog's buttons, so tests wait on has_value() before reading
// it.
TargetsRun openTargets(QWidget* host, CreativeProgressSnapshot snapshot) {
    TargetsRun run;
    launch(u"test"_s, [](QWidget* host, CreativeProgressSnapshot s, TargetsRun run) -> QCoro::Task<void> {
        auto editing = editCreativeProgressTargets(host, s);
        *run.result = co_await std::move(editing);
    }(host, std::move(snapshot), run));
    return run;
}

// Waits for an open dialog with this title and returns null if none appears in time, so callers
// assert on the pointer first. The search starts at the host's top-level window, because the
// dialog need not be a child of the host itself.
TessarineDialog* openDialog(QWidget* host, const QString& title) {
    TessarineDialog* found = nullptr;
    waitUntil([&] {
        // Closed dialogs are skipped because an earlier one with the same title may still exist;
        // the targets test opens three in a row titled "Progress targets".
        for (auto* d : host->window()->findChildren<TessarineDialog*>())
            if (d->title() == title && !d->isClosed()) found = d;
        return found != nullptr;
    });
    return found;
}

// Finds a button in the dialog's action row by its exact text, or returns null when none matches.
QAbstractButton* actionLabelled(TessarineDialog* d, const QString& label) {
    for (auto* b : d->actionRow()->findChildren<QAbstractButton*>())
        if (b->text() == label) return b;
    return nullptr;
}

TEST(CreativeProgressCard, TargetsDialogClearsRemovesAndKeepsTheUnitKind) {
    QWidget host;
    host.resize(900, 700);
    host.show();
    // A screenplay: no unit choice, "pages target"; a cleared word field removes that target.
    auto run = openTargets(&host, snapshotOf(10, 1000, 2, 90));
    TessarineDialog* d = openDialog(&host, u"Progress targets"_s);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLineEdit*>(u"creative-progress-word-target"_s)->text(), u"1000"_s);
    auto* units = d->findChild<QLineEdit*>(u"creative-progress-unit-target"_s);
    EXPECT_EQ(units->accessibleName(), u"pages target"_s);
    // A screenplay is counted in pages only, so the unit chooser is absent, not merely disabled.
    EXPECT_FALSE(d->findChild<QComboBox*>(u"creative-progress-unit-kind"_s));
    d->findChild<QLineEdit*>(u"creative-progress-word-target"_s)->clear();
    units->setText(u" 110 "_s);
    actionLabelled(d, u"Save"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return run.result->has_value(); }));
    // The inner optional being set shows that the dialog was saved and not cancelled.
    ASSERT_TRUE(**run.result);
    // The emptied word field arrives as no target, " 110 " arrives trimmed as 110, and the unit
    // kind is carried over from the snapshot.
    EXPECT_EQ(***run.result, (CreativeProgressTargets{std::nullopt, 110, CreativeUnitKind::pages}));

    // A comic book: "Panels" relabels the unit field before saving.
    run = openTargets(
        &host, snapshotOf(10, std::nullopt, 2, std::nullopt, CreativeUnitKind::pages, CreativeDocumentType::comicBook));
    d = openDialog(&host, u"Progress targets"_s);
    ASSERT_TRUE(d);
    auto* kind = d->findChild<QComboBox*>(u"creative-progress-unit-kind"_s);
    ASSERT_TRUE(kind);
    // Index 1 is the "Panels" entry. The accessible name is checked before Save to show that the
    // label follows the choice immediately.
    kind->setCurrentIndex(1);
    EXPECT_EQ(d->findChild<QLineEdit*>(u"creative-progress-unit-target"_s)->accessibleName(), u"panels target"_s);
    actionLabelled(d, u"Save"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return run.result->has_value(); }));
    ASSERT_TRUE(**run.result);
    EXPECT_EQ((**run.result)->unitKind, CreativeUnitKind::panels);

    // Cancel saves nothing.
    run = openTargets(&host, snapshotOf(10, 5, 2, 3));
    d = openDialog(&host, u"Progress targets"_s);
    ASSERT_TRUE(d);
    actionLabelled(d, u"Cancel"_s)->click();
    // A cancel also completes the run: the outer optional is set and only the inner one stays
    // empty.
    ASSERT_TRUE(waitUntil([&] { return run.result->has_value(); }));
    EXPECT_FALSE(**run.result);
}

// ---- the workspace: export save, progress card, refresh after a save ----------------------------------

class ScreenplayExportWorkspaceTest : public tessarine_studio::testing::StudioFixture {
protected:
    // The server's answers are registered before the workspace is built, because it loads its
    // document on its own once constructed. The file dialogs are replaced before that point too.
    void SetUp() override {
        StudioFixture::SetUp();
        document = documentOf({{"sceneHeading", "INT. HALL - DAY"}, {"action", "Rain."}});
        document.updatedAt = DateTime::utc(2026, 1, 2);
        server.onJson("screenplay.getDocument", document.toJson());
        server.onJson("screenplay.listSeasons", Json::array());
        server.onJson("screenplay.listBibleEntries", Json::array());
        server.onJson("screenplay.saveBlocks", document.toJson());
        snapshot = snapshotOf(3, std::nullopt, 1, std::nullopt);
        // Ties the progress to the document under test, replacing the random id from snapshotOf.
        snapshot.documentId = document.id;
        server.onJson("creativeProgress.getCreativeProgress", snapshot.toJson());
        // Connectivity is replaced by a stream that reports online once, so the tests do not
        // depend on the machine's network.
        start(true, true, {connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); })});
        container().read(connectivityProvider);
        files = std::make_shared<tessarine_testing::FakeFileDialogs>();
        scoped = std::make_unique<ScopedFileDialogs>(files);
        workspace = std::make_unique<ScreenplayWorkspace>(container(), document.id);
        workspace->resize(1100, 760);
        workspace->show();
        // The controller appears only after the document has loaded. If this fails, GoogleTest
        // skips the test body, so the tests can use the controller without checking it.
        ASSERT_TRUE(waitUntil([&] { return workspace->controller() != nullptr; }));
    }
    // Takes things down in reverse order of creation. The resets are explicit because members are
    // destroyed only after TearDown returns, when the base fixture has already been torn down and
    // the workspace would outlive the container it was built with.
    void TearDown() override {
        workspace.reset();
        scoped.reset();
        StudioFixture::TearDown();
    }
    // Counts the progress reads so far. Tests compare two readings instead of expecting a fixed
    // total, since opening the goals panel causes reads as well.
    std::size_t progressReads() { return server.calls("creativeProgress.getCreativeProgress").size(); }
    // Runs the save step alone, without the export dialog, so a test can hand it any content,
    // damaged content included.
    QCoro::Task<void> saveExport(QString content, QString format) { return workspace->saveExport(content, format); }

    ScreenplayDocument document;
    CreativeProgressSnapshot snapshot;
    QTemporaryDir out;
    std::shared_ptr<tessarine_testing::FakeFileDialogs> files;
    std::unique_ptr<ScopedFileDialogs> scoped;
    std::unique_ptr<ScreenplayWorkspace> workspace;
};

TEST_F(ScreenplayExportWorkspaceTest, TheSaveSuggestsTitleAndFormatAndWritesDecodedBytes) {
    const QString pdf = out.filePath(u"one.pdf"_s);
    files->answer(pdf);
    // The content goes in as Base64 and the file must hold the decoded bytes. finishVoid gives
    // back the task's failure, if there was one, as a value to check.
    auto done = tessarine_studio::testing::finishVoid(
        saveExport(QString::fromLatin1(QByteArray("%PDF-1.4 x").toBase64()), u"pdf"_s));
    ASSERT_FALSE(done.error);
    ASSERT_EQ(files->requests.size(), 1);
    EXPECT_EQ(files->requests[0].title, u"Save screenplay export"_s);
    // The suggested name is the document's title, a dot and the format key.
    EXPECT_EQ(files->requests[0].suggestedName, u"Act One.pdf"_s);
    EXPECT_EQ(files->requests[0].extensions, QStringList{u"pdf"_s});
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.4 x"));

    // Markdown is suggested with its format key as extension and written as UTF-8.
    const QString md = out.filePath(u"one.markdown"_s);
    files->answer(md);
    done = tessarine_studio::testing::finishVoid(saveExport(u"# Café"_s, u"markdown"_s));
    ASSERT_FALSE(done.error);
    // The second save adds a second request, so this reads index 1. The accented letter in the
    // content is what makes the UTF-8 check below meaningful.
    EXPECT_EQ(files->requests[1].suggestedName, u"Act One.markdown"_s);
    QFile text(md);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(text.readAll()), u"# Café"_s);

    // Cancelled: nothing written and no failure. Damaged Base64 fails.
    files->cancelNext();
    // Cancelling the file dialog ends the task normally; an error here would reach the user as a
    // failed export.
    EXPECT_FALSE(tessarine_studio::testing::finishVoid(saveExport(u"x"_s, u"fountain"_s)).error);
    files->answer(out.filePath(u"bad.docx"_s));
    EXPECT_TRUE(tessarine_studio::testing::finishVoid(saveExport(u"***"_s, u"docx"_s)).error);
    // The path was chosen but no file may be left there, so content that cannot be decoded must
    // not produce an empty or partial document.
    EXPECT_FALSE(QFile::exists(out.filePath(u"bad.docx"_s)));
}

TEST_F(ScreenplayExportWorkspaceTest, TheDocumentPanelOpensTheExportDialogOnTheServer) {
    // A server failure is used on purpose: the dialog stays open, so its error and its retry
    // button can be examined after the request has been sent.
    server.on("screenplay.exportScript", R"({"message":"Bad state: no printer"})", 500);
    workspace->openExport();
    TessarineDialog* d = openDialog(workspace.get(), u"Export screenplay"_s);
    ASSERT_TRUE(d);
    auto* dialog = d->findChild<ScreenplayExportDialog*>();
    ASSERT_TRUE(dialog);
    dialog->chooseFormat(u"pdf"_s);
    dialog->exportButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isExporting() && !dialog->errorText().isEmpty(); }));
    // Only the prefix is compared, because the rest of the message depends on how the client words
    // a server error.
    EXPECT_TRUE(dialog->errorText().startsWith(u"Export failed: "_s));
    // Reads the body of the latest request, showing that the workspace passed its own document id
    // and the chosen format key to the server.
    const Json body = tessarine_client::parseJson(server.calls("screenplay.exportScript").back().body);
    EXPECT_EQ(body["documentId"], document.id.toString());
    EXPECT_EQ(body["format"], "pdf");
    EXPECT_FALSE(dialog->retryButton()->isHidden());
    dialog->cancelButton()->click();
}

TEST_F(ScreenplayExportWorkspaceTest, TheGoalsPanelShowsProgressSendsTargetsAndReadsItAgainAfterASave) {
    workspace->toolbar()->railButton(ScreenplayToolbarPanel::goals)->click();
    // The card does not exist until the first snapshot has arrived, so the wait is on the pointer
    // and not on a text.
    ASSERT_TRUE(waitUntil([&] { return workspace->goalsPanel()->progressCard() != nullptr; }));
    EXPECT_EQ(workspace->goalsPanel()->findChild<QWidget*>(u"screenplay-creative-progress"_s)->isHidden(), false);
    // The card does not switch to a singular, so one unit reads "1 pages", unlike the preflight
    // line of the export dialog.
    EXPECT_EQ(workspace->goalsPanel()->progressCard()->unitText(), u"1 pages"_s);
    EXPECT_EQ(workspace->goalsPanel()->progressCard()->wordText(), u"3 words"_s);

    // New targets go to the server, and the answer's snapshot is read again.
    CreativeProgressSnapshot changed = snapshot;
    changed.wordTarget = 20000;
    changed.unitTarget = 110;
    server.onJson("creativeProgress.updateCreativeProgressTargets", changed.toJson());
    // Both answers must change before the button is pressed. The later read would otherwise return
    // the old snapshot, without targets.
    server.onJson("creativeProgress.getCreativeProgress", changed.toJson());
    workspace->goalsPanel()->progressCard()->editButton()->click();
    TessarineDialog* d = openDialog(workspace.get(), u"Progress targets"_s);
    ASSERT_TRUE(d);
    d->findChild<QLineEdit*>(u"creative-progress-word-target"_s)->setText(u"20000"_s);
    d->findChild<QLineEdit*>(u"creative-progress-unit-target"_s)->setText(u"110"_s);
    actionLabelled(d, u"Save"_s)->click();
    // Waiting for the new text covers the whole round trip of update, second read and redraw. The
    // card is fetched from the panel each time, so the check still holds if the panel builds a new
    // one.
    ASSERT_TRUE(waitUntil([&] { return workspace->goalsPanel()->progressCard()->wordText() == u"3 / 20000 words"_s; }));
    EXPECT_EQ(workspace->goalsPanel()->progressCard()->unitText(), u"1 / 110 pages"_s);
    const Json sent =
        tessarine_client::parseJson(server.calls("creativeProgress.updateCreativeProgressTargets").back().body);
    EXPECT_EQ(sent["documentType"], "screenplay");
    EXPECT_EQ(sent["documentId"], document.id.toString());
    // Targets are sent as JSON numbers, although they were typed as text, and the unit kind goes
    // along even though nobody changed it.
    EXPECT_EQ(sent["wordTarget"], 20000);
    EXPECT_EQ(sent["unitTarget"], 110);
    EXPECT_EQ(sent["unitKind"], "pages");

    // A save of the script makes the progress be read again.
    const std::size_t before = progressReads();
    auto* c = workspace->controller();
    // Changes the text in the controller rather than by typing, so the editor has to be told
    // through onChanged() before the save is asked for.
    c->replaceText(c->document().blocks().back().id(), u"Rain falls on the roof."_s);
    workspace->editor()->onChanged();
    workspace->saveNow();
    ASSERT_TRUE(waitUntil([&] { return progressReads() > before; }));
}

TEST(ScreenplayRegistration, ThePaletteCanCreateAScreenplay) {
    Registries registries;
    registerScreenplay(registries);
    const KindSpec* kind = registries.kind(u"screenplayDocument");
    // Stops the test here if the kind is missing, before the pointer is used on the next line.
    ASSERT_NE(kind, nullptr);
    EXPECT_TRUE(kind->create);
}

// The element labels switch keeps the settings key authors' files hold, starts on and is stored
// as a flag.
TEST(ScreenplayRegistration, TheElementLabelsSwitchKeepsItsStoredKey) {
    Registries registries;
    registerScreenplay(registries);
    // The option is looked up by its registry id, which differs from the name checked below; both
    // strings are pinned.
    const DisplayOption* option = registries.displayOption(u"show_screenplay_element_labels"_s);
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(option->isSwitch());
    EXPECT_EQ(option->name, u"elementLabels"_s);
    EXPECT_EQ(option->title, u"Screenplay Element Labels"_s);
    // The fallback is compared as text, so "on" is held in the same string form as the constant.
    // This is what makes the labels visible until somebody switches them off.
    EXPECT_EQ(option->fallback, QString::fromLatin1(kDisplayOptionOn));
    EXPECT_EQ(option->onText, u"Element labels are shown"_s);
    EXPECT_EQ(option->offText, u"Element labels are hidden"_s);
}

}  // namespace screenplay_export_test
