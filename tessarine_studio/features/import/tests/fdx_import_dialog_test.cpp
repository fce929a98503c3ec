/*
 * Opens the FDX import dialog on small scripts and checks when Import may be pressed, what it
 * hands to the import function and how the dialog ends. The script text is built by fdx, parsed as
 * the dialog is created, and sent on together with a map of the types chosen for unknown
 * paragraphs. Importer stands in for the server call: it records its arguments and can be made to
 * fail. Importing runs as a coroutine, so tests wait for the frame to close or an error to appear
 * before they look at the result.
 */
#include "features/import/fdx_import_dialog.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "test_wait.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessarine_studio {
namespace {

using tessarine_client::ScreenplayDocument;

// The paragraphs go in as they are, without escaping, so they must already be well-formed XML.
QString fdx(const QString& paragraphs) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FinalDraft DocumentType=\"Script\"><Content>") +
           paragraphs + QStringLiteral("</Content></FinalDraft>");
}

// Two blocks of types the dialog knows, so nothing is left to resolve.
const QString kClean =
    fdx(QStringLiteral("<Paragraph Type=\"Scene Heading\"><Text>INT. HALL - NIGHT</Text></Paragraph>"
                       "<Paragraph Type=\"Action\"><Text>Rain.</Text></Paragraph>"));

// Records the calls; fails while `fail` is set.
struct Importer {
    int calls = 0;
    bool fail = false;
    QString xml;
    std::map<std::string, std::string> resolutions;

    // The returned function points back at this Importer, which must outlive the dialog; the tests
    // declare it first for that reason.
    FdxImportDialog::ImportFunction function() {
        return [this](QString text, std::map<std::string, std::string> chosen) -> QCoro::Task<ScreenplayDocument> {
            // Counted and recorded before the failure, so a refused import leaves its arguments
            // behind as well.
            ++calls;
            xml = text;
            resolutions = chosen;
            if (fail) throw std::runtime_error("server said no");
            ScreenplayDocument document;
            document.title = "Imported";
            co_return document;
        };
    }
};

// Owns the frame only; the dialog is a plain pointer that is not deleted here.
struct Shown {
    FdxImportDialog* dialog;
    std::unique_ptr<TessarineDialog> frame;
};

Shown open(Importer& importer, const QString& xml) {
    auto* dialog = FdxImportDialog::create(importer.function(), xml);
    return Shown{dialog, std::unique_ptr<TessarineDialog>(dialog->frame())};
}

TEST(FdxImportDialog, ACleanFileEnablesImportAtOnceAndSendsNoResolutions) {
    Importer importer;
    auto shown = open(importer, kClean);
    EXPECT_EQ(shown.dialog->summaryText(), QStringLiteral("2 script blocks / 0 unresolved import styles"));
    EXPECT_TRUE(shown.dialog->importButton()->isEnabled());
    shown.dialog->importButton()->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return shown.frame->isClosed(); }));
    EXPECT_EQ(importer.calls, 1);
    EXPECT_TRUE(importer.resolutions.empty());
    EXPECT_EQ(importer.xml, kClean);
    // An import ends with 1, a cancelled dialog with no result at all.
    EXPECT_EQ(shown.frame->result(), std::optional<int>(1));
    ASSERT_TRUE(shown.dialog->imported());
    EXPECT_EQ(shown.dialog->imported()->title, "Imported");
}

// Both cases begin with two unknown paragraphs, so the same steps fit them. The Action block in
// the second counts as a block but needs no choice: 3 blocks, 2 unresolved.
TEST(FdxImportDialog, EachUnknownParagraphNeedsItsOwnChoiceEvenWithTheSameNumber) {
    const struct {
        const char* name;
        QString xml;
        QString summary;
    } cases[] = {
        {"two unknown paragraphs",
         fdx(QStringLiteral("<Paragraph Type=\"Cast List\" Number=\"1\"><Text>A</Text></Paragraph>"
                            "<Paragraph Type=\"Cast List\" Number=\"2\"><Text>B</Text></Paragraph>")),
         QStringLiteral("2 script blocks / 2 unresolved import styles")},
        {"two unknown paragraphs sharing a Number",
         fdx(QStringLiteral("<Paragraph Type=\"General\" Number=\"4\"><Text>A</Text></Paragraph>"
                            "<Paragraph Type=\"General\" Number=\"4\"><Text>B</Text></Paragraph>"
                            "<Paragraph Type=\"Action\"><Text>C</Text></Paragraph>")),
         QStringLiteral("3 script blocks / 2 unresolved import styles")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Importer importer;
        auto shown = open(importer, c.xml);
        EXPECT_EQ(shown.dialog->summaryText(), c.summary);
        // Asserted, not expected, because the lines below call through the pointer.
        ASSERT_NE(shown.dialog->resolver(1), nullptr);
        EXPECT_EQ(shown.dialog->resolver(0)->objectName(), QStringLiteral("fdx-resolve-0"));
        EXPECT_EQ(shown.dialog->resolver(0)->placeholderText(), QStringLiteral("Resolve…"));
        EXPECT_EQ(shown.dialog->resolver(0)->count(), 12);
        EXPECT_EQ(shown.dialog->resolver(0)->itemText(11), QStringLiteral("Song / Lyric"));
        EXPECT_FALSE(shown.dialog->importButton()->isEnabled());
        // Index 0 is already a real type, sceneHeading; the unresolved state is shown by the
        // placeholder and is not an entry of the list. One paragraph is still open, so Import
        // stays off.
        shown.dialog->resolver(0)->setCurrentIndex(0);
        EXPECT_FALSE(shown.dialog->importButton()->isEnabled());
        shown.dialog->resolver(1)->setCurrentIndex(11);
        EXPECT_TRUE(shown.dialog->importButton()->isEnabled());
        shown.dialog->importButton()->click();
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return shown.frame->isClosed(); }));
        // Two entries even where both paragraphs carry Number 4: keys made from the number alone
        // would leave a single entry in the map.
        ASSERT_EQ(importer.resolutions.size(), 2u);
        // The ids are left out of the check; it is enough that each choice arrives once.
        std::vector<std::string> types;
        for (const auto& [id, type] : importer.resolutions) types.push_back(type);
        EXPECT_TRUE(std::count(types.begin(), types.end(), "sceneHeading") == 1);
        EXPECT_TRUE(std::count(types.begin(), types.end(), "songLyric") == 1);
    }
}

TEST(FdxImportDialog, OneUnknownParagraphSaysStyleInTheSingular) {
    Importer importer;
    auto shown = open(importer, fdx(QStringLiteral("<Paragraph Type=\"General\"><Text>A</Text></Paragraph>")));
    EXPECT_EQ(shown.dialog->summaryText(), QStringLiteral("1 script blocks / 1 unresolved import style"));
    EXPECT_FALSE(shown.dialog->importButton()->isEnabled());
}

TEST(FdxImportDialog, AFailingImportKeepsTheChoicesAndEnablesImportAgain) {
    Importer importer;
    importer.fail = true;
    auto shown = open(importer, fdx(QStringLiteral("<Paragraph Type=\"General\"><Text>A</Text></Paragraph>")));
    shown.dialog->resolver(0)->setCurrentIndex(1);
    shown.dialog->importButton()->click();
    // Waits for the error, since a failed import leaves the frame open.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !shown.dialog->importError().isEmpty(); }));
    EXPECT_EQ(shown.dialog->importError(), QStringLiteral("Import failed: server said no"));
    EXPECT_FALSE(shown.frame->isClosed());
    EXPECT_TRUE(shown.dialog->importButton()->isEnabled());
    EXPECT_TRUE(shown.dialog->cancelButton()->isEnabled());
    EXPECT_EQ(shown.dialog->resolver(0)->currentText(), QStringLiteral("Action"));
    // The same dialog is tried again without choosing anew, so the second call must still carry
    // the type picked before the failure.
    importer.fail = false;
    shown.dialog->importButton()->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return shown.frame->isClosed(); }));
    // One refused call and one that went through.
    EXPECT_EQ(importer.calls, 2);
    EXPECT_EQ(importer.resolutions.begin()->second, "action");
}

TEST(FdxImportDialog, TextThatIsNotFdxShowsOnlyTheFailureAndCannotImport) {
    Importer importer;
    auto shown = open(importer, QStringLiteral("this is not xml"));
    // Only the start is fixed here; the reason after it comes from reading the text.
    EXPECT_TRUE(shown.dialog->parseError().startsWith(QStringLiteral("Could not read this FDX file: ")));
    EXPECT_TRUE(shown.dialog->summaryText().isEmpty());
    EXPECT_FALSE(shown.dialog->importButton()->isEnabled());
    shown.dialog->cancelButton()->click();
    EXPECT_TRUE(shown.frame->isClosed());
    EXPECT_EQ(shown.frame->result(), std::nullopt);
    EXPECT_EQ(importer.calls, 0);
}

}  // namespace
}  // namespace tessarine_studio
