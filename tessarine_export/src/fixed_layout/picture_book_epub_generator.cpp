/*
 * Turns a picture book into the comic export model and lets the comic EPUB writer produce the book
 * or its preview. Both routes go through the same steps: preflight findings are gathered,
 * refuseBlocking throws if one of them blocks, _toExportDocument converts, and writeConverted runs
 * the writer and enriches its refusal. Conversion comes after the checks, so a payload entry of
 * the wrong kind surfaces there as a TypeError and not as a finding. No state is kept between
 * calls.
 */
#include "fixed_layout/picture_book_epub_generator.h"

#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/layout_text.h"
#include "fixed_layout/picture_book_reading.h"
#include "pdf/font_bytes_loader.h"

#include "protocol/errors.h"

#include <algorithm>

namespace tessarine_export::fixed_layout {

using tessarine_client::PictureBookDocument;
using tessarine_client::PictureBookPageElement;
using detail::Json;

namespace {

// For findings about the book as a whole: both number fields are -1 and the last one is empty,
// since no single page or element is to blame.
PictureBookPreflightIssue documentIssue(const char* code, const char* message, bool blocking) {
    return {code, message, -1, -1, blocking, std::nullopt};
}

// Only names kinds for payloadText's error, which has already dealt with null and text; that is
// why what remains at the end can be called an object.
const char* kindOf(const Json& v) {
    if (v.is_number()) return "a number";
    if (v.is_boolean()) return "a boolean";
    if (v.is_array()) return "a list";
    return "an object";
}

// A text entry of an element's payload: none when absent or null, a TypeError naming the element
// for any other kind of value.
std::optional<std::string> payloadText(const Json& payload, const char* key, const PictureBookPageElement& element) {
    const Json& v = detail::memberOf(payload, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string())
        throw tessarine_client::TypeError("Element " + element.id.toString() + ": \"" + key + "\" must be a text, not " +
                                          kindOf(v) + ".");
    return v.get<std::string>();
}

// Expects an element of type "image" or "text", because everything that is not an image becomes
// text here; _toExportDocument filters before calling. Missing geometry, style and crop numbers
// take the defaults given on their lines, for example font size 18 and a crop of 0, 0, 1, 1.
ComicBookExportElement exportElement(const PictureBookPageElement& e, std::int64_t readingOrder) {
    using detail::numberOr;
    const Json geometry = detail::objectOf(e.geometryJson);
    const Json payload = decodeElementPayload(e.payloadJson);
    const Json style = detail::nestedObject(payload, "style");
    const Json crop = detail::nestedObject(payload, "crop");
    ComicBookExportElement out;
    out.id = e.id.toString();
    out.type = e.type == "image" ? ComicBookExportElementType::artwork : ComicBookExportElementType::text;
    out.sortOrder = e.sortOrder;
    out.readingOrder = readingOrder;
    out.x = numberOr(geometry, "x", 0);
    out.y = numberOr(geometry, "y", 0);
    out.width = numberOr(geometry, "width", 0);
    out.height = numberOr(geometry, "height", 0);
    out.rotationDegrees = numberOr(geometry, "rotationDegrees", 0);
    out.assetId = payloadText(payload, "assetId", e);
    // Runs for pictures too: without a "delta" they pass an empty list.
    out.text = PictureBookEpubGenerator::_plainDelta(payloadText(payload, "delta", e).value_or("[]"));
    out.fontSize = numberOr(style, "fontSize", 18);
    // Only a JSON true counts; a 1 or the text "true" compares unequal and leaves the lettering
    // upright and regular.
    out.bold = detail::memberOf(style, "bold") == true;
    out.italic = detail::memberOf(style, "italic") == true;
    out.alignment = payloadText(payload, "alignment", e).value_or("left");
    out.color = payloadText(payload, "color", e).value_or("#000000");
    out.cropX = numberOr(crop, "x", 0);
    out.cropY = numberOr(crop, "y", 0);
    out.cropWidth = numberOr(crop, "width", 1);
    out.cropHeight = numberOr(crop, "height", 1);
    return out;
}

// Runs the comic writer on the converted book; its refusal names what refused it.
template <typename Write>
auto writeConverted(Write write) {
    try {
        return write();
    } catch (const FixedLayoutStateError& e) {
        // Without reasons there is nothing to add, so the original exception goes on unchanged.
        // Otherwise "Refused" with reasons A and B becomes three lines, "Refused", "A" and "B",
        // while the reasons also stay available as a list.
        if (e.reasons().empty()) throw;
        std::string message = e.what();
        for (const auto& reason : e.reasons()) message += "\n" + reason;
        throw FixedLayoutStateError(message, e.reasons());
    }
}

// Collects every blocking message before throwing, so the user sees all of them at once. Findings
// that do not block pass without a trace here; generate hands them out through `findings`.
void refuseBlocking(const std::vector<PictureBookPreflightIssue>& issues, const char* message) {
    std::vector<std::string> reasons;
    for (const auto& issue : issues)
        if (issue.blocking) reasons.push_back(issue.message);
    if (!reasons.empty()) throw FixedLayoutStateError(message, std::move(reasons));
}

}  // namespace

std::vector<PictureBookPreflightIssue> PictureBookEpubGenerator::preflight(const PictureBookAssetBytes& assetBytes,
                                                                           const PictureBookAssets& assets,
                                                                           const PictureBookDocument& document,
                                                                           const PictureBookSpreadList& spreads) {
    // The cover is looked up in two places, the asset list and the byte map, and both lookups stay
    // at their end when the book names no cover.
    const std::optional<std::string> coverId =
        document.coverAssetId ? std::optional(document.coverAssetId->toString()) : std::nullopt;
    const auto index = detail::assetIndex(assets);
    const auto asset = coverId ? index.find(*coverId) : index.end();
    const auto bytes = coverId ? assetBytes.find(*coverId) : assetBytes.end();
    // Empty bytes count as absent, so they are reported as a missing cover and not as a corrupt
    // one. The iterators may be dereferenced only once this is true.
    const bool coverPresent = asset != index.end() && bytes != assetBytes.end() && !bytes->second.isEmpty();
    bool coverReadable = false;
    // The print checks also judge the cover and write the answer to coverReadable, so this call
    // has to come before that flag is tested. A null pointer tells them there is no cover to read.
    std::vector<PictureBookPreflightIssue> out = detail::printChecks(
        assetBytes, assets, document, spreads, coverPresent ? &bytes->second : nullptr, &coverReadable);
    if (trimmedText(document.title).empty()) out.push_back(documentIssue("missing_title", "Title is required.", true));
    if (detail::pictureBookPages(spreads).empty())
        out.push_back(documentIssue("empty_document", "At least one picture-book page is required.", true));
    // A book without a cover gets no cover findings at all; having one is optional.
    if (!coverId) return out;
    if (!coverPresent) {
        out.push_back(documentIssue("missing_cover_asset", "Digital cover source bytes are unavailable.", true));
        // Stops here because the remaining checks need the cover's asset entry, which may not
        // exist.
        return out;
    }
    if (!coverReadable)
        out.push_back(documentIssue("corrupt_cover_asset", "Digital cover source is corrupt or unsupported.", true));
    // Asked even when the cover is corrupt, so one cover can yield both findings. Alt text of
    // nothing but white space counts as missing, and the finding does not block.
    if (trimmedText(asset->second->altText.value_or("")).empty())
        out.push_back(documentIssue("missing_cover_alt_text", "Digital cover needs alt text.", false));
    return out;
}

QByteArray PictureBookEpubGenerator::generate(const PictureBookAssetBytes& assetBytes, const PictureBookAssets& assets,
                                              const PictureBookDocument& document, const PictureBookSpreadList& spreads,
                                              const FontBytesLoader* fonts,
                                              std::vector<PictureBookPreflightIssue>* findings,
                                              const std::vector<PictureBookPreflightIssue>* checked) {
    std::vector<PictureBookPreflightIssue> issues =
        checked ? *checked : preflight(assetBytes, assets, document, spreads);
    // Copied out before the refusal, since the caller needs the findings most when the next line
    // throws.
    if (findings) *findings = issues;
    refuseBlocking(issues, "Picture-book EPUB export has blocking preflight issues.");
    const ComicBookExportDocument converted = _toExportDocument(assetBytes, assets, document, spreads);
    const RootBundleFontLoader bundled;
    // The bundled loader must live until the writer returns; writeConverted calls the lambda at
    // once, so a local one is enough.
    return writeConverted([&] { return ComicBookEpubGenerator::generate(converted, fonts ? *fonts : bundled); });
}

std::string PictureBookEpubGenerator::previewHtml(const PictureBookAssetBytes& assetBytes,
                                                  const PictureBookAssets& assets,
                                                  const PictureBookDocument& document,
                                                  const PictureBookSpreadList& spreads) {
    // Always runs its own preflight, as the preview takes no earlier findings.
    refuseBlocking(preflight(assetBytes, assets, document, spreads),
                   "Picture-book EPUB preview has blocking preflight issues.");
    const ComicBookExportDocument converted = _toExportDocument(assetBytes, assets, document, spreads);
    return writeConverted([&] { return ComicBookEpubGenerator::previewHtml(converted); });
}

ComicBookExportDocument PictureBookEpubGenerator::_toExportDocument(const PictureBookAssetBytes& assetBytes,
                                                                    const PictureBookAssets& assets,
                                                                    const PictureBookDocument& d,
                                                                    const PictureBookSpreadList& spreads) {
    ComicBookExportDocument out;
    out.id = d.id.toString();
    out.title = d.title;
    out.language = d.language;
    out.creator = d.creator;
    out.publisher = d.publisher;
    out.isbn = d.isbn;
    out.publicationDate = d.publicationDate;
    if (d.coverAssetId) out.coverAssetId = d.coverAssetId->toString();
    out.accessibilitySummary =
        "Fixed-layout picture book with ordered text and alternative text for meaningful illustrations.";
    out.pageWidthPt = d.trimWidthPt;
    out.pageHeightPt = d.trimHeightPt;
    out.bleedPt = d.bleedPt;
    out.safeMarginPt = d.safeMarginPt;
    out.readingDirection = "leftToRight";
    for (const auto& ref : detail::pictureBookPages(spreads)) {
        ComicBookExportPage page;
        page.id = ref.page->id.toString();
        page.backgroundColor = ref.page->backgroundColor;
        // The studio's delete leaves gaps in the layers: the reading order counts the kept ones.
        std::int64_t order = 0;
        // Skipped elements do not use up a number: layers holding an image, some other type and a
        // text give reading orders 0 and 1. Each page starts again at 0.
        for (const auto* e : detail::elementsByLayer(*ref.page))
            if (e->type == "image" || e->type == "text") page.elements.push_back(exportElement(*e, order++));
        out.pages.push_back(std::move(page));
    }
    for (const auto& a : assets) {
        ComicBookExportAsset asset;
        asset.id = a.id.toString();
        asset.pixelWidth = a.pixelWidth;
        asset.pixelHeight = a.pixelHeight;
        asset.altText = a.altText;
        // An asset without bytes is still passed on, with its size and alt text but its bytes left
        // at their default.
        if (const auto it = assetBytes.find(asset.id); it != assetBytes.end()) asset.bytes = it->second;
        out.assets.push_back(std::move(asset));
    }
    return out;
}

std::string PictureBookEpubGenerator::_plainDelta(const std::string& text) {
    // Parsing with exceptions off yields a discarded value for broken JSON, which is no array, so
    // plain text such as Hello comes back unchanged, trailing spaces included.
    const Json delta = Json::parse(text, nullptr, false);
    if (!delta.is_array()) return text;
    std::string out = PictureBookPdfGenerator::_plainDelta(text);
    // "Hi \n" has its last visible character at 1, so erasing starts at 2 and leaves "Hi". When
    // there is none, npos + 1 wraps to 0 and the whole string is cleared.
    out.erase(out.find_last_not_of(" \t\n\r\f\v") + 1);
    return out;
}

}  // namespace tessarine_export::fixed_layout
