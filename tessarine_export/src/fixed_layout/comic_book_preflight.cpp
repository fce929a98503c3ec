/*
 * Judges a comic before it is printed or published and returns its problems as a list of errors
 * and warnings. Artwork in use is first gathered and tested for readability in one batch; the page
 * checks then look up those results by asset id. The digital check runs the same page checks and
 * adds findings about the whole book, testing the cover in the same batch under a separate key.
 * The two steps must resolve duplicate asset ids alike, or a picture would be judged by another
 * one's bytes.
 */
#include "fixed_layout/comic_book_preflight.h"

#include "fixed_layout/check_runs.h"

#include "fixed_layout/comic_book_checks.h"
#include "fixed_layout/image_source.h"
#include "fixed_layout/layout_text.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tessarine_export::fixed_layout {

namespace {

using Severity = ComicBookIssueSeverity;

// Text of nothing but whitespace counts as missing.
bool blank(const std::optional<std::string>& s) { return !s || trimmedText(*s).empty(); }

// Characters, not bytes: UTF-8 continuation bytes are not counted.
std::size_t characterCount(const std::string& s) {
    std::size_t n = 0;
    // The two top bits of a continuation byte are 10. For é, stored as C3 A9, the second byte
    // masks to 80 and is skipped, which leaves one character.
    for (const unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

bool finite(double v) { return std::isfinite(v); }

}  // namespace

std::string toString(ComicBookIssueSeverity severity) {
    return severity == Severity::error ? "ComicBookIssueSeverity.error" : "ComicBookIssueSeverity.warning";
}

// Warnings alone do not block, and neither does an empty list.
bool hasBlockingIssue(const std::vector<ComicBookIssue>& issues) {
    return std::any_of(issues.begin(), issues.end(), [](const ComicBookIssue& i) { return i.isError(); });
}

bool ComicBookPreflight::_inside(double x, double y, double width, double height) {
    return finite(x) && finite(y) && finite(width) && finite(height) && x >= 0 && y >= 0 && width > 0 &&
           height > 0 && x + width <= 1 && y + height <= 1;
}

// Takes a copy, so sorting does not disturb the caller's order. Once sorted, each value must equal
// its index: 2, 0, 1 passes, 0, 0, 1 fails at index 1, and 1, 2 fails at index 0.
bool ComicBookPreflight::_contiguous(std::vector<std::int64_t> values) {
    std::sort(values.begin(), values.end());
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != std::int64_t(i)) return false;
    return true;
}

CheckRuns& checkRuns() {
    // One set of counters for the whole process, created on first use. C++ makes that creation
    // thread-safe, which matters because the checks can start on a worker thread.
    static CheckRuns runs;
    return runs;
}

std::vector<ComicBookIssue> ComicBookPreflight::run(const ComicBookExportDocument& document) {
    // Relaxed order is enough for a plain count, as no other data is published through it.
    checkRuns().comicPrint.fetch_add(1, std::memory_order_relaxed);
    // Print has no separate cover, so none is passed on.
    return detail::printIssues(document, detail::readableArtwork(document, {}));
}

namespace detail {

// Collects the bytes of artwork that elements refer to, so an unused asset is not tested. The
// collected pointers lead into the document, which has to stay alive until the test returns.
std::unordered_map<std::string, bool> readableArtwork(const ComicBookExportDocument& document,
                                                      const std::optional<std::string>& coverAssetId) {
    std::map<std::string, const ComicBookExportAsset*> assets;
    // The last asset with an id wins here. The page checks build their map the same way, so both
    // speak of the same picture.
    for (const auto& a : document.assets) assets[a.id] = &a;
    std::vector<std::pair<std::string, const QByteArray*>> wanted;
    const auto want = [&](const std::string& id, const ComicBookExportAsset* asset) {
        // Assets without bytes are left out and so have no entry in the result. The callers test
        // for missing bytes before they look an asset up.
        if (asset && asset->bytes && !asset->bytes->isEmpty()) wanted.emplace_back(id, &*asset->bytes);
    };
    for (const auto& page : document.pages)
        for (const auto& e : page.elements)
            if (e.type == ComicBookExportElementType::artwork && e.assetId)
                if (const auto it = assets.find(*e.assetId); it != assets.end()) want(it->first, it->second);
    if (coverAssetId) {
        // The EPUB takes the first asset of that id for its cover, the pages the last one.
        for (const auto& a : document.assets)
            if (a.id == *coverAssetId) {
                // The separate key keeps the cover's result apart from the artwork's, since the
                // same id may stand for two assets with different bytes.
                want(detail::coverKey(a.id), &a);
                break;
            }
    }
    return readableImages(wanted);
}

// Findings come out in page order: panels first, then elements in document order. The readable map
// must have been built from this same document.
std::vector<ComicBookIssue> printIssues(const ComicBookExportDocument& document,
                                        const std::unordered_map<std::string, bool>& readable) {
    std::vector<ComicBookIssue> out;
    std::map<std::string, const ComicBookExportAsset*> assets;
    for (const auto& a : document.assets) assets[a.id] = &a;
    const double trimW = document.pageWidthPt;
    const double trimH = document.pageHeightPt;
    for (const auto& page : document.pages) {
        // Created anew for each page, so every finding carries the id of the page being checked.
        const auto issue = [&](Severity s, const char* message) { out.push_back({s, message, page.id}); };
        std::map<std::string, const ComicBookExportPanel*> panels;
        std::vector<std::int64_t> panelOrders;
        for (const auto& p : page.panels) {
            panels[p.id] = &p;
            panelOrders.push_back(p.readingOrder);
        }
        // Reported once for the page, whichever panel is at fault.
        if (!ComicBookPreflight::_contiguous(panelOrders))
            issue(Severity::error, "Panel reading order must be contiguous.");
        for (const auto& p : page.panels) {
            // An error for a panel, while an element that leaves its owner gets just a warning
            // below.
            if (!ComicBookPreflight::_inside(p.x, p.y, p.width, p.height))
                issue(Severity::error, "Panel is outside the page.");
            // The negated test catches NaN as well as 0 and negative widths.
            if (!(p.borderWidth > 0) || p.borderWidth > 12) issue(Severity::warning, "Panel border width is unusual.");
            if (p.gutter < 0 || p.gutter > 36) issue(Severity::warning, "Panel gutter is invalid.");
        }
        // The reading order runs through the whole page and not through each panel: two panels
        // whose elements both start at 0 give a duplicate and fail.
        std::vector<std::int64_t> elementOrders;
        for (const auto& e : page.elements) elementOrders.push_back(e.readingOrder);
        if (!ComicBookPreflight::_contiguous(elementOrders))
            issue(Severity::error, "Element reading order must be contiguous.");
        for (const auto& e : page.elements) {
            const ComicBookExportPanel* panel = nullptr;
            if (e.panelId) {
                const auto it = panels.find(*e.panelId);
                if (it == panels.end()) {
                    issue(Severity::error, "Element panel is missing.");
                    // Without its panel the element has no owner to be measured against, so its
                    // other checks are skipped.
                    continue;
                }
                panel = it->second;
            }
            if (!ComicBookPreflight::_inside(e.x, e.y, e.width, e.height))
                issue(Severity::warning, "Element leaves its owner bounds.");
            const bool artwork = e.type == ComicBookExportElementType::artwork;
            if (!artwork && document.safeMarginPt > 0) {
                // A free element has the whole page as its owner, written as the frame 0, 0, 1, 1,
                // so one formula serves both cases.
                const double px = panel ? panel->x : 0, py = panel ? panel->y : 0;
                const double pw = panel ? panel->width : 1, ph = panel ? panel->height : 1;
                // Turns fractions of the panel into fractions of the page: in a panel at 0.5 with
                // width 0.4, an element at 0.25 starts at 0.5 + 0.4 × 0.25 = 0.6. Rotation is not
                // taken into account.
                const double x = px + pw * e.x, y = py + ph * e.y, w = e.width * pw, h = e.height * ph;
                // The margin becomes a fraction of the trim size: 18 points on a page 360 wide is
                // 0.05, so lettering must stay between 0.05 and 0.95.
                const double mx = document.safeMarginPt / trimW, my = document.safeMarginPt / trimH;
                if (x < mx || y < my || x + w > 1 - mx || y + h > 1 - my)
                    issue(Severity::warning, "Lettering extends outside the print-safe area.");
            }
            if (artwork) {
                // An element without an asset id and one whose id is unknown both end at the same
                // finding.
                const auto it = e.assetId ? assets.find(*e.assetId) : assets.end();
                if (it == assets.end()) {
                    issue(Severity::error, "Artwork asset is missing.");
                } else {
                    const ComicBookExportAsset& asset = *it->second;
                    if (asset.bytes && !asset.bytes->isEmpty()) {
                        const auto r = readable.find(asset.id);
                        // No entry counts as unreadable, so a picture passes on a positive result
                        // alone.
                        if (r == readable.end() || !r->second)
                            issue(Severity::error, "Artwork source is corrupt or unsupported.");
                    } else {
                        issue(Severity::error, "Artwork source bytes are unavailable.");
                    }
                    if (blank(asset.altText)) issue(Severity::warning, "Artwork needs alt text.");
                    // The cropped share of the picture is held between 0.01 and 1, and a value
                    // that is not finite means the full picture.
                    const double cw = finite(e.cropWidth) ? std::clamp(e.cropWidth, 0.01, 1.0) : 1;
                    const double ch = finite(e.cropHeight) ? std::clamp(e.cropHeight, 0.01, 1.0) : 1;
                    const double pw = panel ? panel->width : 1, ph = panel ? panel->height : 1;
                    // 72 points make an inch. A frame half the width of a 576 point page is 4
                    // inches wide; a picture 1200 pixels wide cropped to half gives 600 / 4 = 150
                    // DPI, which just passes.
                    const double inchesW = pw * e.width * trimW / 72, inchesH = ph * e.height * trimH / 72;
                    // Stays 0 for a frame without a positive size, which then draws the warning.
                    // Otherwise the weaker of the two directions decides.
                    double dpi = 0;
                    if (inchesW > 0 && inchesH > 0)
                        dpi = std::min(double(asset.pixelWidth) * cw / inchesW, double(asset.pixelHeight) * ch / inchesH);
                    // Not a number (a frame of NaN) is no resolution at all.
                    if (!(dpi >= 150)) issue(Severity::warning, "Artwork is below 150 DPI.");
                }
            }
            if (e.type == ComicBookExportElementType::balloon) {
                // A tail that is not set is taken to end at the middle of the bottom edge. Tail
                // values are fractions of the balloon: at y 0.8 with height 0.3 that end lies at
                // 1.1, outside the panel.
                const double tx = e.tailX.value_or(0.5), ty = e.tailY.value_or(1.0);
                const double x = e.x + tx * e.width, y = e.y + ty * e.height;
                if (x < 0 || x > 1 || y < 0 || y > 1) issue(Severity::warning, "Balloon tail leaves its panel.");
            }
            if (!artwork) {
                // A rough estimate of 300 characters for a frame that fills its owner. A frame of
                // 0.5 by 0.2 has room for about 30; the font size and the owner's real size play
                // no part.
                const double limit = e.width * e.height * 300;
                if (double(characterCount(e.text.value_or(""))) > limit)
                    issue(Severity::warning, "Text may overflow its frame.");
            }
        }
    }
    return out;
}

}  // namespace detail

// Leaves the page id empty, which marks the finding as one about the whole book.
ComicBookIssue ComicBookEpubPreflight::_documentIssue(std::string message, ComicBookIssueSeverity severity) {
    return {severity, std::move(message), std::nullopt};
}

bool ComicBookEpubPreflight::isLanguageTag(const std::string& language) {
    // ^[A-Za-z]{2,8}(?:-[A-Za-z0-9]{1,8})*$ on the trimmed text, by hand: no regex engine per call.
    const std::string s = trimmedText(language);
    // Spelled out as ASCII ranges, so the result does not depend on the locale.
    const auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto alnum = [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); };
    std::size_t i = 0;
    while (i < s.size() && alpha(s[i])) ++i;
    // The first part needs 2 to 8 letters: en passes, while e or an empty text fails.
    if (i < 2 || i > 8) return false;
    while (i < s.size()) {
        if (s[i] != '-') return false;
        // Steps over the hyphen first, so the length counts the subtag alone. In en-US it is 2;
        // en- has an empty subtag and fails, and en_US already fails at the underscore.
        const std::size_t start = ++i;
        while (i < s.size() && alnum(s[i])) ++i;
        if (i - start < 1 || i - start > 8) return false;
    }
    return true;
}

std::vector<ComicBookIssue> ComicBookEpubPreflight::run(const ComicBookExportDocument& document) {
    checkRuns().comicEpub.fetch_add(1, std::memory_order_relaxed);
    // Passing the cover along tests it together with the artwork, and the result serves both the
    // page checks and the cover check below.
    const auto readable = detail::readableArtwork(document, document.coverAssetId);
    std::vector<ComicBookIssue> out = detail::printIssues(document, readable);
    if (trimmedText(document.title).empty()) out.push_back(_documentIssue("Title is required."));
    if (!isLanguageTag(document.language)) out.push_back(_documentIssue("Language must be a valid BCP 47 tag."));
    if (document.pages.empty()) out.push_back(_documentIssue("At least one comic page is required."));
    // A cover is optional: without an id the remaining checks do not apply.
    if (!document.coverAssetId) return out;
    const ComicBookExportAsset* cover = nullptr;
    // Takes the first asset with the id, matching the one queued under the cover key.
    for (const auto& a : document.assets)
        if (a.id == *document.coverAssetId) {
            cover = &a;
            break;
        }
    if (!cover || !cover->bytes || cover->bytes->isEmpty()) {
        out.push_back(_documentIssue("Digital cover source bytes are unavailable."));
        // With no bytes there is nothing to judge, so neither readability nor alt text is
        // reported.
        return out;
    }
    const auto r = readable.find(detail::coverKey(cover->id));
    if (r == readable.end() || !r->second)
        out.push_back(_documentIssue("Digital cover source is corrupt or unsupported."));
    // Checked even when the picture is unreadable, so both findings can appear together.
    if (blank(cover->altText))
        out.push_back(_documentIssue("Digital cover needs alt text.", ComicBookIssueSeverity::warning));
    return out;
}

}  // namespace tessarine_export::fixed_layout
