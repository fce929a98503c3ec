/*
 * Reads and writes the stored form of a book's cover, and produces its print files. generate()
 * sets the interior first, takes the cover's page count from it or from the manual setting, and
 * fills one CoverRenderDocument that serves both the checks and the drawing of the wrap. A finding
 * of error severity ends the run before the wrap is drawn; other findings travel on into the
 * manifest of the package. The two PDF generators are passed in as functions, and standard()
 * supplies the usual pair.
 */
#include "cover/prose_print_export.h"

#include "format/export_stamp.h"
#include "pdf/font_bytes_loader.h"
#include "protocol/json.h"
#include "prose_pdf/prose_print_package_generator.h"

namespace tessarine_export::cover {

namespace {

std::string joinedMessages(const std::vector<CoverCompositionIssue>& issues) {
    std::string text;
    for (std::size_t i = 0; i < issues.size(); ++i) text += (i ? "\n" : "") + issues[i].message;
    return text;
}

}  // namespace

// The base class is initialised before issues_, so the messages are joined while the vector is
// still full; the move empties the parameter only after that.
ProsePrintPreflightException::ProsePrintPreflightException(std::vector<CoverCompositionIssue> issues)
    : std::runtime_error(joinedMessages(issues)), issues_(std::move(issues)) {}

std::optional<CoverComposition> ProseCoverService::decodeComposition(const std::optional<std::string>& text) {
    return decodeComposition(text, "The stored print cover is not a JSON object.");
}

std::optional<CoverComposition> ProseCoverService::decodeComposition(const std::optional<std::string>& text,
                                                                     const char* notAnObject) {
    // An empty text has no non-blank character either, so it counts as missing just like one of
    // spaces and line breaks.
    if (!text || text->find_first_not_of(" \t\r\n\f\v") == std::string::npos) return std::nullopt;
    Json value;
    try {
        value = Json::parse(*text);
    } catch (const Json::exception&) {
        // Bad syntax, and numbers past a double (1e999), which the parser reports apart.
        throw std::invalid_argument("The stored print cover is not valid JSON.");
    }
    // Valid JSON such as [] or 3 gets past the parser and is turned away here, in the caller's
    // wording.
    if (!value.is_object()) throw std::invalid_argument(notAnObject);
    return CoverComposition::fromJson(value);
}

std::string ProseCoverService::encodeComposition(const CoverComposition& composition) {
    return tessarine_client::dumpJson(composition.validated().toJson());
}

ProsePrintExportService::ProsePrintExportService(InteriorGenerator interior, CoverGenerator cover,
                                                 const FontBytesLoader* fonts)
    : interior_(std::move(interior)), cover_(std::move(cover)), fonts_(fonts) {}

ProsePrintExportService ProsePrintExportService::standard(const FontBytesLoader& fonts) {
    // Both lambdas copy this pointer, so they go on working after standard() has returned, for as
    // long as the loader itself lives.
    const FontBytesLoader* loader = &fonts;
    return ProsePrintExportService(
        [loader](const ProseInteriorInput& in) {
            PdfGenerator::Options options;
            options.fonts = loader;
            return PdfGenerator::generateResult(
                in.author ? std::optional<QString>(QString::fromStdString(*in.author)) : std::nullopt, in.book,
                in.chapters, in.format, in.frontMatterPages, false, in.parts, in.sceneBreakImage, in.sceneContents,
                std::nullopt, options);
        },
        [loader](const CoverRenderDocument& document) {
            return CoverCompositionPdfGenerator::generateWrap(document, *loader);
        },
        loader);
}

ProsePrintOutput ProsePrintExportService::generate(const std::vector<PrintCoverAsset>& assets,
                                                   const CoverComposition& composition, const ProseInteriorInput& input,
                                                   ProsePrintTarget target) const {
    // Validation comes first, so a cover that breaks its rules fails before any PDF is set.
    const CoverComposition validated = composition.validated();
    ProsePrintOutput out;
    // The spine's width comes from the interior's page count, so the interior is always set.
    out.interior = interior_(input);
    const auto& pagination = validated.prosePagination;
    const bool manual = pagination && pagination->mode == CoverPageCountMode::manual;
    // With an interior of 212 pages and a manual count of 220, the wrap is sized for 220 pages and
    // the manifest gives both numbers with manualMismatch true. In automatic mode the two are the
    // same number.
    const int coverPages = manual ? *pagination->manualPageCount : out.interior.pageCount;

    CoverRenderDocument document;
    document.id = input.book.id.toString();
    document.title = input.book.title;
    document.creator = input.author;
    document.isbn = input.book.isbn;
    document.trimWidthPt = widthPt(input.format.trimSize);
    document.trimHeightPt = heightPt(input.format.trimSize);
    document.pageCount = coverPages;
    document.readingDirection = PrintCoverReadingDirection::leftToRight;
    document.composition = validated;
    document.assets = assets;
    document.created = exportStamp(input.book);

    // The loader given to the service is used for the checks too, so with standard() text is
    // measured with the same fonts it is drawn with.
    const auto issues =
        fonts_ ? CoverCompositionPreflight::run(document, *fonts_) : CoverCompositionPreflight::run(document);
    // One error is enough to stop, for an interior-only target as well, but the exception carries
    // the whole list so that the user sees the other findings along with it.
    for (const auto& issue : issues)
        if (issue.severity == PrintCoverIssueSeverity::error) throw ProsePrintPreflightException(issues);
    out.coverPdf = cover_(document);

    if (target == ProsePrintTarget::completePackage) {
        Json manifest = Json::object();
        manifest["version"] = 1;
        manifest["bookId"] = input.book.id.toString();
        manifest["draftId"] = input.draft.id.toString();
        manifest["pageCountMode"] = manual ? "manual" : "automatic";
        manifest["automaticPageCount"] = out.interior.pageCount;
        manifest["coverPageCount"] = coverPages;
        manifest["manualMismatch"] = manual && coverPages != out.interior.pageCount;
        Json list = Json::array();
        for (const auto& issue : issues) list.push_back(issue.toJson());
        // No finding of error severity can get this far, so the list holds the milder ones or is
        // empty.
        manifest["issues"] = std::move(list);
        out.package = ProsePrintPackageGenerator::generate(out.interior.bytes, out.coverPdf,
                                                           QString::fromStdString(manifest.dump(2)),
                                                           QString::fromStdString(input.book.title));
    }
    return out;
}

}  // namespace tessarine_export::cover
