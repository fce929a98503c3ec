/*
 * Holds the fixed rules of the export dialogs: which PDF outputs a publishing target offers, and
 * the labels, file names, layout values and preselected draft that go with them. The functions
 * keep no state and work from their arguments alone. Several of them switch over the same enums,
 * so a new enumerator needs a case in each, and the choices of outputsFor and
 * outputAfterTargetChange have to agree.
 */
#include "features/export/export_rules.h"

#include "cover/prose_print_export.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

namespace tessarine_studio::export_screens {

using namespace tessarine_client;
using tessarine_export::BookFormatSettings;

QString targetLabel(PublishingTarget target) {
    switch (target) {
        case PublishingTarget::submission:
            return QStringLiteral("Submission");
        case PublishingTarget::print:
            return QStringLiteral("Print");
        case PublishingTarget::selfPublishing:
            return QStringLiteral("Self-Publishing");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // about an enumerator without a case.
    return {};
}

double targetLineHeight(PublishingTarget target) {
    switch (target) {
        case PublishingTarget::submission:
            return 2.0;
        case PublishingTarget::print:
            return 1.25;
        case PublishingTarget::selfPublishing:
            return 1.15;
    }
    // An unknown value gets the same double spacing as a submission.
    return 2.0;
}

QString outputLabel(PdfOutput output) {
    switch (output) {
        case PdfOutput::standard:
            return QStringLiteral("Manuscript PDF");
        case PdfOutput::interior:
            return QStringLiteral("Interior PDF");
        case PdfOutput::cover:
            return QStringLiteral("Print cover PDF");
        case PdfOutput::package:
            return QStringLiteral("Complete print package");
    }
    return {};
}

// Keeps the order of kPdfOutputs. Only the submission target offers standard; for the others it is
// left out and the rest remain.
std::vector<PdfOutput> outputsFor(PublishingTarget target) {
    std::vector<PdfOutput> out;
    for (PdfOutput o : kPdfOutputs)
        if (o != PdfOutput::standard || target == PublishingTarget::submission) out.push_back(o);
    return out;
}

// The suffixes keep the outputs of one book apart in the same folder: the stem Emberfall gives
// Emberfall.pdf, Emberfall-interior.pdf, Emberfall-cover.pdf and Emberfall-print-package.zip. The
// endings must match outputExtension, which names the type separately.
QString outputFileName(PdfOutput output, const QString& stem) {
    switch (output) {
        case PdfOutput::standard:
            return stem + QStringLiteral(".pdf");
        case PdfOutput::interior:
            return stem + QStringLiteral("-interior.pdf");
        case PdfOutput::cover:
            return stem + QStringLiteral("-cover.pdf");
        case PdfOutput::package:
            return stem + QStringLiteral("-print-package.zip");
    }
    return stem;
}

QString outputExtension(PdfOutput output) {
    return output == PdfOutput::package ? QStringLiteral("zip") : QStringLiteral("pdf");
}

// The manuscript output has no counterpart among the print targets, so callers must handle the
// empty result before using it.
std::optional<tessarine_export::cover::ProsePrintTarget> printTargetFor(PdfOutput output) {
    using tessarine_export::cover::ProsePrintTarget;
    switch (output) {
        case PdfOutput::standard:
            return std::nullopt;
        case PdfOutput::interior:
            return ProsePrintTarget::interiorPdf;
        case PdfOutput::cover:
            return ProsePrintTarget::coverPdf;
        case PdfOutput::package:
            return ProsePrintTarget::completePackage;
    }
    return std::nullopt;
}

// Keeps the selection among those outputsFor lists for the new target. Going from submission to
// print turns standard into interior; going back leaves interior selected, since submission offers
// it too.
PdfOutput outputAfterTargetChange(PdfOutput output, PublishingTarget newTarget) {
    if (newTarget != PublishingTarget::submission && output == PdfOutput::standard) return PdfOutput::interior;
    return output;
}

namespace {

// Drops control characters and those that Windows forbids in file names, without putting anything
// in their place. Trimming comes last, so spaces laid bare at the ends by a dropped character go
// as well, while inner ones stay: "What / Why ?" becomes "What  Why" with two spaces.
QString cleaned(const QString& text) {
    static const QString kForbidden = QStringLiteral("<>:\"/\\|?*");
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 && !kForbidden.contains(c)) out.append(c);
    return out.trimmed();
}

}  // namespace

QString fileStem(const QString& title) { return cleaned(title); }

QString safeTitle(const QString& title) {
    const QString stem = cleaned(title);
    return stem.isEmpty() ? QStringLiteral("book") : stem;
}

// Falls back to "Project" when nothing is left of the name, so the file name never starts with a
// bare suffix.
QString projectFileStem(const QString& name) {
    const QString stem = cleaned(name);
    return stem.isEmpty() ? QStringLiteral("Project") : stem;
}

QString saveDialogTitle(const QString& extension) { return QStringLiteral("Save ") + extension.toUpper(); }

// Returns a changed copy and leaves spec as it was. At 72 points to the inch the inside margin is
// 1.25 inches and the outside one 0.75, the extra going to the edge that disappears into the
// binding. Mirroring is switched on with them, because inside and outside swap sides between left
// and right pages.
BookFormatSettings withPrintBookLayout(const BookFormatSettings& spec) {
    BookFormatSettings::Changes c;
    c.mirrorMargins = true;
    c.marginInsidePt = 90.0;
    c.marginOutsidePt = 54.0;
    c.marginTopPt = 72.0;
    c.marginBottomPt = 72.0;
    c.runningHeaderEnabled = true;
    c.runningHeaderContent = tessarine_export::RunningHeaderContent::authorTitle;
    c.pageNumberPosition = tessarine_export::PageNumberPosition::footerOuter;
    c.frontMatterRomanNumerals = true;
    return spec.copyWith(c);
}

// Stands in for a missing page title, as matterPageTitle uses it; a value outside the enum is
// treated like custom.
QString matterPageDefaultTitle(FrontMatterPageType type) {
    switch (type) {
        case FrontMatterPageType::titlePage:
            return QStringLiteral("Title Page");
        case FrontMatterPageType::copyright:
            return QStringLiteral("Copyright");
        case FrontMatterPageType::dedication:
            return QStringLiteral("Dedication");
        case FrontMatterPageType::epigraph:
            return QStringLiteral("Epigraph");
        case FrontMatterPageType::tableOfContents:
            return QStringLiteral("Table of Contents");
        case FrontMatterPageType::foreword:
            return QStringLiteral("Foreword");
        case FrontMatterPageType::preface:
            return QStringLiteral("Preface");
        case FrontMatterPageType::acknowledgements:
            return QStringLiteral("Acknowledgements");
        case FrontMatterPageType::introduction:
            return QStringLiteral("Introduction");
        case FrontMatterPageType::prologue:
            return QStringLiteral("Prologue");
        case FrontMatterPageType::epilogue:
            return QStringLiteral("Epilogue");
        case FrontMatterPageType::afterword:
            return QStringLiteral("Afterword");
        case FrontMatterPageType::aboutAuthor:
            return QStringLiteral("About the Author");
        case FrontMatterPageType::blank:
            return QStringLiteral("Blank Page");
        case FrontMatterPageType::custom:
            return QStringLiteral("Custom");
    }
    return QStringLiteral("Custom");
}

// Returns an icon's name, not an image. As with the titles, an unknown type falls back to the
// custom entry.
QString matterPageIcon(FrontMatterPageType type) {
    switch (type) {
        case FrontMatterPageType::titlePage:
            return QStringLiteral("title");
        case FrontMatterPageType::copyright:
            return QStringLiteral("copyright");
        case FrontMatterPageType::dedication:
            return QStringLiteral("favorite_border");
        case FrontMatterPageType::epigraph:
            return QStringLiteral("format_quote");
        case FrontMatterPageType::tableOfContents:
            return QStringLiteral("list");
        case FrontMatterPageType::foreword:
            return QStringLiteral("text_snippet");
        case FrontMatterPageType::preface:
            return QStringLiteral("notes");
        case FrontMatterPageType::acknowledgements:
            return QStringLiteral("people_outline");
        case FrontMatterPageType::introduction:
            return QStringLiteral("menu_book");
        case FrontMatterPageType::prologue:
            return QStringLiteral("start");
        case FrontMatterPageType::epilogue:
            return QStringLiteral("last_page");
        case FrontMatterPageType::afterword:
            return QStringLiteral("chat_bubble_outline");
        case FrontMatterPageType::aboutAuthor:
            return QStringLiteral("person_outline");
        case FrontMatterPageType::blank:
            return QStringLiteral("crop_portrait");
        case FrontMatterPageType::custom:
            return QStringLiteral("edit_note");
    }
    return QStringLiteral("edit_note");
}

// An empty title counts as missing, so a page never appears without a name.
QString matterPageTitle(const FrontMatterPage& page) {
    if (page.title && !page.title->empty()) return QString::fromStdString(*page.title);
    return matterPageDefaultTitle(page.pageType);
}

QString draftLabel(const Draft& draft) {
    QString label = QString::fromStdString(draft.name);
    if (draft.isActive) label += QStringLiteral(" (Active)");
    return label;
}

// The first active draft wins, then simply the first one; null means the book has none. The
// pointer leads into the book's own list, so it is valid only while that book lives and its drafts
// are unchanged.
const Draft* preselectedDraft(const Book& book) {
    if (!book.drafts || book.drafts->empty()) return nullptr;
    for (const Draft& d : *book.drafts)
        if (d.isActive) return &d;
    return &*book.drafts->begin();
}

// Three of twelve scenes read as "Loading scene content (3 / 12)…".
QString sceneProgress(int loaded, int total) {
    return QStringLiteral("Loading scene content (%1 / %2)…").arg(loaded).arg(total);
}

}  // namespace tessarine_studio::export_screens
