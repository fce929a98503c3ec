// The export dialogs' rules: publishing targets, outputs, file names and the print-book layout.

#include "features/export/export_events.h"
#include "features/export/export_rules.h"
#include "features/export/fixed_layout_output_tools.h"
#include "features/export/root_bundle_font_loader.h"
#include "cover/prose_print_export.h"

#include "ui/components/app_assets.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_studio::export_screens;
using tessarine_export::BookFormatSettings;

using tessarine_export::cover::ProsePrintTarget;

// The table is in the order in which the targets must be listed, so both a reordering and a
// changed label or line height show up here.
TEST(ExportRules, TargetsInOrderWithTheirLabelsAndLineHeights) {
    struct Case {
        PublishingTarget target;
        const char* label;
        double lineHeight;
    };
    const Case cases[] = {{PublishingTarget::submission, "Submission", 2.0},
                          {PublishingTarget::print, "Print", 1.25},
                          {PublishingTarget::selfPublishing, "Self-Publishing", 1.15}};
    // Has to be an ASSERT: the loop indexes kPublishingTargets by the table's size and would read
    // past the end of a shorter list.
    ASSERT_EQ(kPublishingTargets.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(kPublishingTargets[i], cases[i].target);
        EXPECT_EQ(targetLabel(cases[i].target), QString::fromUtf8(cases[i].label));
        EXPECT_DOUBLE_EQ(targetLineHeight(cases[i].target), cases[i].lineHeight);
    }
}

TEST(ExportRules, OutputsNamesAndExtensions) {
    struct Case {
        PdfOutput output;
        const char* label;
        const char* file;
        const char* extension;
        // Empty for the manuscript, which has no print target. The other three outputs map to one
        // each.
        std::optional<ProsePrintTarget> target;
    };
    const Case cases[] = {
        {PdfOutput::standard, "Manuscript PDF", "Dune.pdf", "pdf", std::nullopt},
        {PdfOutput::interior, "Interior PDF", "Dune-interior.pdf", "pdf", ProsePrintTarget::interiorPdf},
        {PdfOutput::cover, "Print cover PDF", "Dune-cover.pdf", "pdf", ProsePrintTarget::coverPdf},
        {PdfOutput::package, "Complete print package", "Dune-print-package.zip", "zip",
         ProsePrintTarget::completePackage}};
    for (const auto& c : cases) {
        EXPECT_EQ(printTargetFor(c.output), c.target);
        EXPECT_EQ(outputLabel(c.output), QString::fromUtf8(c.label));
        // The manuscript gets the bare title, while the print outputs add their own ending before
        // the extension, so the four files of one book can lie in one folder without overwriting
        // each other.
        EXPECT_EQ(outputFileName(c.output, QStringLiteral("Dune")), QString::fromUtf8(c.file));
        EXPECT_EQ(outputExtension(c.output), QString::fromUtf8(c.extension));
    }
    // The title is built from the extension in capitals, so "zip" gives "Save ZIP".
    EXPECT_EQ(saveDialogTitle(QStringLiteral("zip")), QStringLiteral("Save ZIP"));
    EXPECT_EQ(saveDialogTitle(QStringLiteral("epub")), QStringLiteral("Save EPUB"));
}

TEST(ExportRules, TheManuscriptIsOfferedOnlyForSubmissions) {
    EXPECT_EQ(outputsFor(PublishingTarget::submission).size(), 4u);
    for (auto target : {PublishingTarget::print, PublishingTarget::selfPublishing}) {
        const auto offered = outputsFor(target);
        EXPECT_EQ(offered.size(), 3u);
        // The first offered output matters as well as the count: the interior takes the place the
        // manuscript has to give up.
        EXPECT_EQ(offered.front(), PdfOutput::interior);
    }
    // Leaving submissions turns the manuscript into the interior; coming back keeps it.
    struct Case {
        PdfOutput from;
        PublishingTarget to;
        PdfOutput expected;
    };
    // The choice changes just where the new target does not offer it. A cover stays a cover under
    // print, and an interior chosen earlier stays an interior on the way back to submission
    // instead of reverting to the manuscript.
    const Case cases[] = {{PdfOutput::standard, PublishingTarget::print, PdfOutput::interior},
                          {PdfOutput::standard, PublishingTarget::selfPublishing, PdfOutput::interior},
                          {PdfOutput::cover, PublishingTarget::print, PdfOutput::cover},
                          {PdfOutput::interior, PublishingTarget::submission, PdfOutput::interior},
                          {PdfOutput::standard, PublishingTarget::submission, PdfOutput::standard}};
    for (const auto& c : cases) EXPECT_EQ(outputAfterTargetChange(c.from, c.to), c.expected);
}

TEST(ExportRules, StemsDropForbiddenCharactersAndFallBack) {
    struct Case {
        // One title runs through three functions that clean it alike but differ when nothing is
        // left: fileStem stays empty, safeTitle gives "book" and projectFileStem gives "Project".
        QString title;
        QString stem;
        QString safe;
        QString project;
    };
    // Forbidden characters are removed, not replaced, so "My: Novel?" keeps its single space and
    // becomes "My Novel". Tab and newline go the same way, which joins "Tab\there\nnow" into
    // "Tabherenow". Outer spaces are trimmed, inner ones stay, and letters outside ASCII and the
    // long dash pass unchanged.
    const Case cases[] = {
        {QStringLiteral("Dune"), QStringLiteral("Dune"), QStringLiteral("Dune"), QStringLiteral("Dune")},
        {QStringLiteral("My: Novel?"), QStringLiteral("My Novel"), QStringLiteral("My Novel"),
         QStringLiteral("My Novel")},
        {QStringLiteral("  a<b>c\"d/e\\f|g?h*i  "), QStringLiteral("abcdefghi"), QStringLiteral("abcdefghi"),
         QStringLiteral("abcdefghi")},
        {QStringLiteral("Tab\there\nnow"), QStringLiteral("Tabherenow"), QStringLiteral("Tabherenow"),
         QStringLiteral("Tabherenow")},
        {QStringLiteral("<>:\"/\\|?*"), QString(), QStringLiteral("book"), QStringLiteral("Project")},
        {QStringLiteral("   "), QString(), QStringLiteral("book"), QStringLiteral("Project")},
        {QStringLiteral("Ünïcödé — ok"), QStringLiteral("Ünïcödé — ok"), QStringLiteral("Ünïcödé — ok"),
         QStringLiteral("Ünïcödé — ok")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileStem(c.title), c.stem) << c.title.toStdString();
        EXPECT_EQ(safeTitle(c.title), c.safe) << c.title.toStdString();
        EXPECT_EQ(projectFileStem(c.title), c.project) << c.title.toStdString();
    }
}

TEST(ExportRules, FixedLayoutFileNames) {
    // The suffix brings its own dot or dash and is appended as it is: "?" cleans to nothing, so
    // the fallback "comic-book" plus ".pdf" gives "comic-book.pdf". In the last title the space
    // after \x01 also ends the escape; a hex digit directly behind it would be read as part of the
    // number.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"Lantern: Night/Shift", "comic-book", ".epub", "Lantern NightShift.epub"},
        {"?", "comic-book", ".pdf", "comic-book.pdf"},
        {" <>:\"/\\|?* ", "picture-book", "-print-cover.pdf", "picture-book-print-cover.pdf"},
        {"Moon\x01 Song\t", "picture-book", ".pdf", "Moon Song.pdf"},
    };
    for (const auto& [title, fallback, suffix, name] : cases)
        EXPECT_EQ(fixedLayoutFileName(title, QString::fromLatin1(fallback), QString::fromLatin1(suffix)), QString::fromUtf8(name))
            << title;
}

TEST(ExportRules, PrintBookLayoutChangesOnlyItsFields) {
    // Two of the values set here must survive and one must be overwritten: the base size of 11 and
    // the 6x9 trim are kept, while the top margin of 50 becomes 72.
    BookFormatSettings theme;
    theme.baseFontSizePt = 11.0;
    theme.marginTopPt = 50.0;
    theme.trimSize = tessarine_export::TrimSize::s6x9;
    const BookFormatSettings out = withPrintBookLayout(theme);
    EXPECT_TRUE(out.mirrorMargins);
    // At 72 points to the inch, the inside margin is 1.25 inches and the outside one 0.75. The
    // wider side lies at the binding, and mirrorMargins lets it change sides from page to page.
    EXPECT_DOUBLE_EQ(out.marginInsidePt, 90.0);
    EXPECT_DOUBLE_EQ(out.marginOutsidePt, 54.0);
    EXPECT_DOUBLE_EQ(out.marginTopPt, 72.0);
    EXPECT_DOUBLE_EQ(out.marginBottomPt, 72.0);
    EXPECT_TRUE(out.runningHeaderEnabled);
    EXPECT_EQ(out.runningHeaderContent, tessarine_export::RunningHeaderContent::authorTitle);
    EXPECT_EQ(out.pageNumberPosition, tessarine_export::PageNumberPosition::footerOuter);
    EXPECT_TRUE(out.frontMatterRomanNumerals);
    EXPECT_DOUBLE_EQ(out.baseFontSizePt, 11.0);
    EXPECT_EQ(out.trimSize, tessarine_export::TrimSize::s6x9);
}

TEST(ExportRules, MatterPagesAreListedUnderTheirOwnTitleOrTheirType) {
    tessarine_client::FrontMatterPage page;
    page.pageType = tessarine_client::FrontMatterPageType::aboutAuthor;
    EXPECT_EQ(matterPageTitle(page), QStringLiteral("About the Author"));
    // An empty title counts as no title, so a page whose title was cleared falls back to the name
    // of its type instead of showing a blank row.
    page.title = "";
    EXPECT_EQ(matterPageTitle(page), QStringLiteral("About the Author"));
    page.title = "Who wrote this";
    EXPECT_EQ(matterPageTitle(page), QStringLiteral("Who wrote this"));
    EXPECT_EQ(matterPageDefaultTitle(tessarine_client::FrontMatterPageType::blank), QStringLiteral("Blank Page"));
    EXPECT_EQ(matterPageDefaultTitle(tessarine_client::FrontMatterPageType::tableOfContents),
              QStringLiteral("Table of Contents"));
}

TEST(ExportRules, DraftPreselectionAndLabels) {
    tessarine_client::Book book;
    // A book whose drafts were never set has nothing to preselect, and the answer is a null
    // pointer that callers have to check.
    EXPECT_EQ(preselectedDraft(book), nullptr);
    tessarine_client::Draft first;
    first.name = "First";
    tessarine_client::Draft second;
    second.name = "Second";
    book.drafts = tessarine_client::RecordList<tessarine_client::Draft>{first, second};
    ASSERT_NE(preselectedDraft(book), nullptr);
    // With no active draft the first one is chosen. An active one wins over the order, as the
    // second half shows.
    EXPECT_EQ(preselectedDraft(book)->name, "First");
    second.isActive = true;
    // The list is built again because the braces copied the drafts: setting isActive on the local
    // variable does not reach the copies already in the book.
    book.drafts = tessarine_client::RecordList<tessarine_client::Draft>{first, second};
    EXPECT_EQ(preselectedDraft(book)->name, "Second");
    EXPECT_EQ(draftLabel(second), QStringLiteral("Second (Active)"));
    EXPECT_EQ(draftLabel(first), QStringLiteral("First"));
    // Zero of zero is a legal state and still has to give a readable text.
    EXPECT_EQ(sceneProgress(0, 0), QStringLiteral("Loading scene content (0 / 0)…"));
}

TEST(ExportRules, EventTexts) {
    EXPECT_EQ(PdfExportedEvent(QStringLiteral("Dune"), QStringLiteral("First")).toString(),
              QStringLiteral("Exported \"Dune\" (First) as PDF"));
    EXPECT_EQ(EpubExportedEvent(QStringLiteral("Dune"), QStringLiteral("First")).toString(),
              QStringLiteral("Exported \"Dune\" (First) as EPUB"));
    EXPECT_EQ(DocxExportedEvent(QStringLiteral("Dune"), QStringLiteral("First")).toString(),
              QStringLiteral("Exported \"Dune\" (First) as DOCX"));
    EXPECT_EQ(ProjectFolderExportedEvent(QStringLiteral("Arrakis")).toString(),
              QStringLiteral("Exported \"Arrakis\" as a Markdown/Mermaid folder"));
}

TEST(RootBundleFontLoader, ReadsExactlyThePackagedBytesOrNamesTheMissingFile) {
    QTemporaryDir assets;
    ASSERT_TRUE(assets.isValid());
    // The assets directory is shared by the whole process, so the earlier value is kept and put
    // back at the end for the tests that run after this one.
    const QString previous = appAssetsDirectory();
    setAppAssetsDirectory(assets.path());
    ASSERT_TRUE(QDir(assets.path()).mkpath(QStringLiteral("fonts")));
    // The length is given because the data contains zero bytes. Built from the pointer alone, the
    // array would stop at the first of them and be empty.
    const QByteArray bytes("\x00\x01\x00\x00font bytes\xff", 15);
    {
        // The inner block closes the file before the loader opens it. Without that, the bytes
        // could still sit in the write buffer.
        QFile f(assets.filePath(QStringLiteral("fonts/LiberationSerif-Regular.ttf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const RootBundleFontLoader loader;
    EXPECT_EQ(loader.load(QStringLiteral("LiberationSerif-Regular.ttf")), bytes);
    // A missing file, a path that climbs out of the fonts folder and an empty name must each throw
    // rather than return empty bytes, which a caller could take for a font.
    for (const QString& name : {QStringLiteral("Missing-Regular.ttf"), QStringLiteral("../config.json"), QString()}) {
        try {
            (void)loader.load(name);
            ADD_FAILURE() << "loaded " << name.toStdString();
        } catch (const std::runtime_error& e) {
            // The message repeats the requested name unresolved behind "assets/fonts/", for
            // example "assets/fonts/../config.json". It does not depend on the temporary
            // directory's real path.
            EXPECT_NE(std::string(e.what()).find("assets/fonts/" + name.toStdString()), std::string::npos) << e.what();
        }
    }
    setAppAssetsDirectory(previous);
}

}  // namespace
