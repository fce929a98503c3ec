/*
 * Drives the Word and Markdown import dialogs from reading real files in a temporary folder to the
 * finished import. A load is waited for as a task and ends in the configure phase with its
 * sections, or stays in the pick phase with an error. The tests then work the dialog's own
 * selectors and buttons, and wait for the frame to close after Import. Open ties each dialog to
 * its own FakeImport, whose log shows which books, drafts, chapters and scenes were asked for.
 */
#include "features/import/docx_import_dialog.h"
#include "features/import/markdown_import_dialog.h"
#include "features/import/readers/tests/docx_fixture.h"
#include "features/import/tests/fake_import_services.h"
#include "core/state/provider_container.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "test_task.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace Qt::StringLiterals;

using import_testing::FakeImport;
using namespace docx_fixture;

// The file is closed when the function returns, so the bytes are on disk before a dialog reads
// them. A failed ASSERT here leaves only this helper; the calling test goes on with the failure
// recorded.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The fixture's paragraphs refer to these style ids, and the heading styles are what turn a
// paragraph into a chapter or scene title.
const QByteArray kStyles = style("Heading1", "heading 1") + style("Heading2", "heading 2");

// Four sections: chapter One with 2 words of its own, scene Arrival with 2, chapter Two with none,
// scene Departure with 4. The chapter without text is there on purpose, since it shows no word
// count and gets no scene of its own.
QByteArray novelDocx() {
    return docx(para("One", "Heading1") + para("It began.") + para("Arrival", "Heading2") + para("They came.") +
                    para("Two", "Heading1") + para("Departure", "Heading2") + para("They left at once."),
                kStyles);
}

// A dialog over recording services; the frame is owned here.
template <typename D>
struct Open {
    // The order of the members matters: the scope's factory uses fake, the dialog is made from the
    // scope, and the frame is made from the dialog. Destruction runs the other way, so the frame
    // goes first and the fake last.
    FakeImport fake;
    // The factory captures this, so an Open must not be moved or copied once it is made.
    ProviderContainer scope{{importServicesProvider.overrideWithValue(
        ImportServicesFactory([this](ProviderContainer&) { return fake.services(); }))}};
    D* dialog = D::create(scope);
    std::unique_ptr<TessarineDialog> frame{dialog->frame()};
};

TEST(DocxImportDialog, AReadFileShowsItsSectionsAndNamesTheBookAfterTheFile) {
    QTemporaryDir dir;
    // The capital extension is part of the test: the file must still be read, and its name must
    // lose the extension.
    write(dir.filePath(u"Novel.DOCX"_s), novelDocx());
    Open<DocxImportDialog> open;
    tessarine_testing::waitForTask(open.dialog->loadFile(dir.filePath(u"Novel.DOCX"_s)));
    auto* d = open.dialog;
    ASSERT_EQ(d->phase(), ManuscriptImportDialog::Phase::configure);
    EXPECT_EQ(d->sectionsCaption(), QStringLiteral("SECTIONS  ·  2 chapters  2 scenes"));
    EXPECT_EQ(d->bookTitleField()->text(), QStringLiteral("Novel"));
    EXPECT_EQ(d->bookSelector()->itemText(0), QStringLiteral("New book…"));
    // A new book has no drafts to choose from.
    EXPECT_FALSE(d->draftSelector()->isEnabled());
    // Three counts for four sections, because chapter Two has no text.
    EXPECT_EQ(d->wordCountTexts(), (QStringList{u"2w"_s, u"2w"_s, u"4w"_s}));
    EXPECT_TRUE(d->importButton()->isEnabled());

    d->kindSelectors()[1]->setCurrentIndex(2);  // Arrival: Ignore
    EXPECT_EQ(d->sectionsCaption(), QStringLiteral("SECTIONS  ·  2 chapters  1 scene  1 ignored"));
    // With every section ignored there is nothing left to import, so the button goes off.
    for (auto* kind : d->kindSelectors()) kind->setCurrentIndex(2);
    EXPECT_EQ(d->sectionsCaption(), QStringLiteral("SECTIONS  ·  0 chapters  0 scenes  4 ignored"));
    EXPECT_FALSE(d->importButton()->isEnabled());
}

// A long manuscript shows its first rows at once and the rest a slice at a time; every row works.
TEST(DocxImportDialog, ALongReadAddsItsRowsInSlicesAndEachRowSetsItsSection) {
    QByteArray body;
    // Each round adds a chapter and a scene, 80 sections in all. Only the scenes have text, which
    // is why 40 word counts are expected further down.
    for (int c = 1; c <= 40; ++c) {
        body += para("Chapter " + QByteArray::number(c), "Heading1");
        body += para("Scene " + QByteArray::number(c), "Heading2") + para("Words of the scene.");
    }
    QTemporaryDir dir;
    write(dir.filePath(u"Long.docx"_s), docx(body, kStyles));
    Open<DocxImportDialog> open;
    open.frame->show();
    auto* d = open.dialog;
    tessarine_testing::waitForTask(d->loadFile(dir.filePath(u"Long.docx"_s)));
    ASSERT_EQ(d->phase(), ManuscriptImportDialog::Phase::configure);
    ASSERT_EQ(d->sections().size(), 80);
    // A lower bound, since later slices may already have been added by the time the load is done.
    EXPECT_GE(d->kindSelectors().size(), 12);
    EXPECT_EQ(d->sectionsCaption(), QStringLiteral("SECTIONS  ·  40 chapters  40 scenes"));
    EXPECT_TRUE(d->importButton()->isEnabled());  // the import needs no row

    // Only from here on is it right to count the rows or to use the last one.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d->sectionRowsComplete(); }));
    const QList<QComboBox*> kinds = d->kindSelectors();
    ASSERT_EQ(kinds.size(), 80);
    EXPECT_EQ(d->wordCountTexts().size(), 40);
    // The last row is Scene 40, so the caption drops from 40 scenes to 39.
    kinds.last()->setCurrentIndex(2);
    EXPECT_EQ(d->sections().last().kind, SectionKind::ignore);
    EXPECT_EQ(d->sectionsCaption(), QStringLiteral("SECTIONS  ·  40 chapters  39 scenes  1 ignored"));

    // A second read replaces every row, none of the first read's slices left over.
    write(dir.filePath(u"Novel.docx"_s), novelDocx());
    tessarine_testing::waitForTask(d->loadFile(dir.filePath(u"Novel.docx"_s)));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d->sectionRowsComplete(); }));
    // Gives a slice still waiting from the 80-section read the chance to run; its rows would show
    // as more than four.
    tessarine_testing::drainEvents();
    EXPECT_EQ(d->kindSelectors().size(), 4);
}

// The extension is cut whatever its case and the spaces around the name are trimmed. A file called
// only ".docx" leaves an empty name. Counts stay whole below 1000 and then turn into thousands
// with one decimal, so 1234 becomes 1.2k.
TEST(DocxImportDialog, NamesAndCountsFollowTheirRules) {
    EXPECT_EQ(DocxImportDialog::nameFromPath(QStringLiteral("/a/b/Novel.DOCX")), QStringLiteral("Novel"));
    EXPECT_EQ(DocxImportDialog::nameFromPath(QStringLiteral("/a/.docx")), QString());
    EXPECT_EQ(DocxImportDialog::nameFromPath(QStringLiteral("/a/ Spaced .docx")), QStringLiteral("Spaced"));
    EXPECT_EQ(ManuscriptImportDialog::formatCount(999), QStringLiteral("999"));
    EXPECT_EQ(ManuscriptImportDialog::formatCount(1000), QStringLiteral("1.0k"));
    EXPECT_EQ(ManuscriptImportDialog::formatCount(1234), QStringLiteral("1.2k"));
}

TEST(DocxImportDialog, BrokenEmptyOrHostileFilesStayOnThePickViewWithTheReason) {
    QTemporaryDir dir;
    // A readable document whose one paragraph is empty, so the complaint is about the content and
    // not the file.
    write(dir.filePath(u"empty.docx"_s), docx(para(""), kStyles));
    write(dir.filePath(u"notzip.docx"_s), QByteArray("plain text, not a document"));
    write(dir.filePath(u".docx"_s), docx(para("Hello")));
    const struct {
        const char* file;
        const char* startsWith;
    } cases[] = {
        {"empty.docx", "No content found in the selected file."},
        {"notzip.docx", "Failed to read file: "},
        {"missing.docx", "Failed to read file: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new dialog for each case, so no error is carried over from the one before.
        Open<DocxImportDialog> open;
        tessarine_testing::waitForTask(open.dialog->loadFile(dir.filePath(QString::fromUtf8(c.file))));
        EXPECT_EQ(open.dialog->phase(), ManuscriptImportDialog::Phase::pick);
        EXPECT_TRUE(open.dialog->errorMessage().startsWith(QString::fromUtf8(c.startsWith)))
            << open.dialog->errorMessage().toStdString();
        // Reading a file asks nothing of the services that leaves a line in the log.
        EXPECT_TRUE(open.fake.log.isEmpty());
    }
    Open<DocxImportDialog> unnamed;
    tessarine_testing::waitForTask(unnamed.dialog->loadFile(dir.filePath(u".docx"_s)));
    // The empty name from ".docx" is replaced by a default title.
    EXPECT_EQ(unnamed.dialog->bookTitleField()->text(), QStringLiteral("My Book"));
}

TEST(DocxImportDialog, ImportRunsAndClosesOrAfterAFailureChoosesTheBookItMade) {
    QTemporaryDir dir;
    write(dir.filePath(u"Novel.docx"_s), novelDocx());
    Open<DocxImportDialog> open;
    tessarine_testing::waitForTask(open.dialog->loadFile(dir.filePath(u"Novel.docx"_s)));
    // The run makes the book first and the draft second, so this failure leaves a book behind.
    open.fake.failDraft = true;
    open.dialog->importButton()->click();
    ASSERT_TRUE(
        tessarine_testing::waitUntil([&] { return open.dialog->phase() == ManuscriptImportDialog::Phase::configure; }));
    // The new book is now the chosen one and its title field is hidden, so a second try goes into
    // that book instead of making another.
    EXPECT_EQ(open.dialog->bookSelector()->currentText(), QStringLiteral("Novel"));
    EXPECT_TRUE(open.dialog->bookTitleField()->isHidden());
    EXPECT_TRUE(open.dialog->draftSelector()->isEnabled());

    open.fake.failDraft = false;
    open.dialog->importButton()->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return open.frame->isClosed(); }));
    EXPECT_EQ(open.fake.calls(QStringLiteral("book")), QStringList{u"Novel"_s});  // no second book
    // The refused draft is logged as well, hence the name twice.
    EXPECT_EQ(open.fake.calls(QStringLiteral("draft")), (QStringList{u"Draft 1"_s, u"Draft 1"_s}));
    EXPECT_EQ(open.fake.calls(QStringLiteral("chapter")), (QStringList{u"One"_s, u"Two"_s}));
    // A chapter's own text becomes a scene named after the chapter: "One in One". Two has no text,
    // so Departure is its only scene.
    EXPECT_EQ(open.fake.calls(QStringLiteral("scene")),
              (QStringList{u"One in One"_s, u"Arrival in One"_s, u"Departure in Two"_s}));
}

TEST(DocxImportDialog, ChoosingAnExistingBookOffersItsDrafts) {
    QTemporaryDir dir;
    write(dir.filePath(u"Novel.docx"_s), novelDocx());
    Open<DocxImportDialog> open;
    tessarine_client::Book book;
    book.title = "Shelf Book";
    tessarine_client::Draft draft;
    draft.name = "Second pass";
    book.drafts = tessarine_client::RecordList<tessarine_client::Draft>{draft};
    // The dialog already exists here, so it can learn of this book only by asking for the project
    // after this point.
    open.fake.project->books = tessarine_client::RecordList<tessarine_client::Book>{book};
    tessarine_testing::waitForTask(open.dialog->loadFile(dir.filePath(u"Novel.docx"_s)));
    auto* d = open.dialog;
    // "New book…" and Shelf Book.
    ASSERT_EQ(d->bookSelector()->count(), 2);
    d->bookSelector()->setCurrentIndex(1);
    EXPECT_TRUE(d->bookTitleField()->isHidden());
    EXPECT_TRUE(d->draftSelector()->isEnabled());
    EXPECT_EQ(d->draftSelector()->currentText(), QStringLiteral("New draft…"));
    d->draftSelector()->setCurrentIndex(1);
    EXPECT_TRUE(d->draftNameField()->isHidden());
    // Going back to a new book must switch the draft choice off again; after that the book and the
    // draft are both picked anew.
    d->bookSelector()->setCurrentIndex(0);
    EXPECT_FALSE(d->draftSelector()->isEnabled());
    d->bookSelector()->setCurrentIndex(1);
    d->draftSelector()->setCurrentIndex(1);
    d->importButton()->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return open.frame->isClosed(); }));
    // Both were chosen, so the run may make neither.
    EXPECT_TRUE(open.fake.calls(QStringLiteral("book")).isEmpty());
    EXPECT_TRUE(open.fake.calls(QStringLiteral("draft")).isEmpty());
}

TEST(MarkdownImportDialog, AFolderIsReadInPathOrderAndFilesAreDecodedStrictly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"book"_s);
    // A folder with an .md name, which must not be listed as a file. The call also makes the
    // parent folder the files below are written to.
    QDir().mkpath(folder + u"/sub.md"_s);
    write(folder + u"/Beta.md"_s, "# Beta\n\nB text.\n");
    write(folder + u"/Gamma.MD"_s, "# Gamma\n\nG text.\n");
    write(folder + u"/alpha.md"_s, "# alpha\n\nA text.\n");
    write(folder + u"/notes.txt"_s, "not markdown");
    // The order is by character code, capitals first, so alpha comes last. The .MD extension
    // counts, while notes.txt and the folder sub.md are left out.
    EXPECT_EQ(MarkdownImportDialog::markdownFilesOf(folder),
              (QStringList{folder + u"/Beta.md"_s, folder + u"/Gamma.MD"_s, folder + u"/alpha.md"_s}));

    Open<MarkdownImportDialog> open;
    tessarine_testing::waitForTask(open.dialog->loadFolder(folder));
    ASSERT_EQ(open.dialog->phase(), ManuscriptImportDialog::Phase::configure);
    QStringList titles;
    for (const auto& s : open.dialog->sections()) titles.append(s.title);
    EXPECT_EQ(titles, (QStringList{u"Beta"_s, u"Gamma"_s, u"alpha"_s}));
    // The title does not come from the folder, which is called "book".
    EXPECT_EQ(open.dialog->bookTitleField()->text(), QStringLiteral("My Book"));

    QTemporaryDir other;
    // The byte after \xC3 cannot continue a UTF-8 sequence, so a strict decoder refuses the file
    // instead of putting in a replacement character.
    write(other.filePath(u"bad.md"_s), QByteArray("# Title\n\nBroken \xC3\x28 byte.\n"));
    QDir().mkpath(other.filePath(u"empty"_s));
    write(other.filePath(u"empty/readme.txt"_s), "x");
    const struct {
        const char* name;
        // Kept as a function so that the three ways to load share the same checks; the lambdas
        // refer to folder and other, which outlive the loop.
        std::function<QCoro::Task<void>(MarkdownImportDialog*)> load;
        QString error;
    } cases[] = {
        {"invalid UTF-8 in one file",
         [&](MarkdownImportDialog* d) { return d->loadSingleFile(other.filePath(u"bad.md"_s)); },
         QStringLiteral("Failed to read file: bad.md is not valid UTF-8 text")},
        {"invalid UTF-8 among several",
         [&](MarkdownImportDialog* d) {
             // Beta.md is fine on its own: one bad file refuses the whole selection.
             return d->loadMultipleFiles({folder + u"/Beta.md"_s, other.filePath(u"bad.md"_s)});
         },
         QStringLiteral("Failed to read files: bad.md is not valid UTF-8 text")},
        {"invalid UTF-8 in a folder", [&](MarkdownImportDialog* d) { return d->loadFolder(other.path()); },
         QStringLiteral("Failed to read folder: bad.md is not valid UTF-8 text")},
        {"no Markdown in a folder", [&](MarkdownImportDialog* d) { return d->loadFolder(other.filePath(u"empty"_s)); },
         QStringLiteral("No .md files found in the selected folder.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open<MarkdownImportDialog> failing;
        tessarine_testing::waitForTask(c.load(failing.dialog));
        EXPECT_EQ(failing.dialog->phase(), ManuscriptImportDialog::Phase::pick);
        EXPECT_EQ(failing.dialog->errorMessage(), c.error);
    }
}

TEST(MarkdownImportDialog, ImportSplitsAChapterFileAtItsRules) {
    QTemporaryDir dir;
    // Two rules make three pieces. There is no heading, so the titles come from the file names.
    write(dir.filePath(u"Chapter 1.md"_s), "First.\n\n---\n\nSecond.\n\n---\n\nThird.\n");
    write(dir.filePath(u"Aside.md"_s), "One piece.\n");
    Open<MarkdownImportDialog> open;
    tessarine_testing::waitForTask(
        open.dialog->loadMultipleFiles({dir.filePath(u"Chapter 1.md"_s), dir.filePath(u"Aside.md"_s)}));
    ASSERT_EQ(open.dialog->phase(), ManuscriptImportDialog::Phase::configure);
    // The caption counts sections as read, one chapter and one scene. The split happens only
    // during the import, which then makes three scenes from the chapter and one from Aside.
    EXPECT_EQ(open.dialog->sectionsCaption(), u"SECTIONS  ·  1 chapter  1 scene"_s);
    open.dialog->importButton()->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return open.frame->isClosed(); }));
    EXPECT_EQ(open.fake.calls(u"scene"_s), (QStringList{u"Scene 1 in Chapter 1"_s, u"Scene 2 in Chapter 1"_s,
                                                        u"Scene 3 in Chapter 1"_s, u"Aside in Chapter 1"_s}));
}

}  // namespace
}  // namespace tessarine_studio
