#pragma once

// The choices the export dialogs offer and how they turn into file names and formats: pure rules
// the dialogs and their tests share.

#include "format/book_format_settings.h"

#include "protocol/records_fwd.h"
#include "protocol/record_enums.h"

#include <QString>

#include <array>
#include <optional>

namespace tessarine_export::cover {
enum class ProsePrintTarget;
}

namespace tessarine_studio::export_screens {

enum class PublishingTarget { submission, print, selfPublishing };
inline constexpr std::array kPublishingTargets{PublishingTarget::submission, PublishingTarget::print,
                                               PublishingTarget::selfPublishing};
QString targetLabel(PublishingTarget target);
// The line height (a multiple of the font size) that replaces the theme's in every export.
double targetLineHeight(PublishingTarget target);

enum class PdfOutput { standard, interior, cover, package };
inline constexpr std::array kPdfOutputs{PdfOutput::standard, PdfOutput::interior, PdfOutput::cover, PdfOutput::package};
QString outputLabel(PdfOutput output);
// The outputs offered for a target: the manuscript only for submissions.
std::vector<PdfOutput> outputsFor(PublishingTarget target);
// "<stem>.pdf", "<stem>-interior.pdf", "<stem>-cover.pdf", "<stem>-print-package.zip".
QString outputFileName(PdfOutput output, const QString& stem);
QString outputExtension(PdfOutput output);
// What the print service renders for a print output; none for the manuscript.
std::optional<tessarine_export::cover::ProsePrintTarget> printTargetFor(PdfOutput output);

// The output after the target changed: leaving submissions turns the manuscript into the
// interior; coming back changes nothing.
PdfOutput outputAfterTargetChange(PdfOutput output, PublishingTarget newTarget);

// The book title without < > : " / \ | ? * and control characters, trimmed.
QString fileStem(const QString& title);
// The stem, or "book" when nothing is left (every prose export: an empty stem named no file).
QString safeTitle(const QString& title);
// The project name cleaned the same way, or "Project".
QString projectFileStem(const QString& name);

// "Save PDF", "Save ZIP" …
QString saveDialogTitle(const QString& extension);

// The print-book layout: mirrored gutter margins, running headers, outer page numbers and roman
// front matter numbers over the theme's other choices.
tessarine_export::BookFormatSettings withPrintBookLayout(const tessarine_export::BookFormatSettings& spec);

// The title a matter page is listed under: its own, or its type's.
QString matterPageTitle(const tessarine_client::FrontMatterPage& page);
QString matterPageDefaultTitle(tessarine_client::FrontMatterPageType type);
// The Material icon name of the page type.
QString matterPageIcon(tessarine_client::FrontMatterPageType type);

// A draft's name as the Draft box lists it: " (Active)" after the active one.
QString draftLabel(const tessarine_client::Draft& draft);
// The draft preselected for a book: the first active one, else the first, else none.
const tessarine_client::Draft* preselectedDraft(const tessarine_client::Book& book);

// "Loading scene content (3 / 12)…"
QString sceneProgress(int loaded, int total);

}  // namespace tessarine_studio::export_screens
