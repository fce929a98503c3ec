/*
 * Checks which findings the comic book preflights report, down to their wording and order. Apart
 * from two tests that call the helpers _contiguous and _inside directly, the tests build a small
 * document from emptyBook, put panels, lettering, artwork or assets on it, and pass it to
 * ComicBookPreflight::run or ComicBookEpubPreflight::run. The messages that come back are compared
 * as a whole list or searched for a single text. Several tests edit one document step by step, so
 * each later assertion depends on the edits before it.
 */
#include "fixed_layout/comic_book_preflight.h"

#include "fixed_layout_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fixed_layout_test;
using T = ComicBookExportElementType;

namespace {

// Keeps the order of the issues, so comparing the result with a full list also fails on an extra,
// missing or reordered finding.
std::vector<std::string> messages(const std::vector<ComicBookIssue>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues) out.push_back(i.message);
    return out;
}

// For documents that may raise other findings too: it looks for one exact message and ignores the
// rest.
bool has(const std::vector<ComicBookIssue>& issues, const std::string& message) {
    for (const auto& i : issues)
        if (i.message == message) return true;
    return false;
}

// One page of the given size with nothing on it.
ComicBookExportDocument emptyBook(double w = 477, double h = 738) {
    // This must stay free of findings by itself, since tests compare whole lists and would
    // otherwise see extra messages. DocumentChecks asserts this for the default size.
    ComicBookExportDocument d;
    d.id = "book";
    d.title = "Book";
    d.language = "en";
    d.pageWidthPt = w;
    d.pageHeightPt = h;
    ComicBookExportPage page;
    page.id = "pg";
    d.pages.push_back(page);
    return d;
}

// Every ordered comparison with NaN is false, so a check has to reject what is not provably in
// range rather than look for values that are out of range.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Orders must be exactly 0 to n-1 in whatever sequence they are stored: {2, 0, 1} passes, while
// {1, 2, 3} fails for not starting at 0, {0, 2} for its gap and {0, 0, 1} for its duplicate. An
// empty list passes, so a page without panels or elements is not reported.
TEST(ComicBookPreflightTest, ContiguousOrders) {
    struct Case {
        std::vector<std::int64_t> values;
        bool contiguous;
    };
    const Case cases[] = {{{0, 1, 2}, true}, {{2, 0, 1}, true}, {{1, 2, 3}, false}, {{0, 2}, false},
                          {{0, 0, 1}, false}, {{}, true},       {{-1, 0}, false}};
    for (const auto& c : cases) EXPECT_EQ(ComicBookPreflight::_contiguous(c.values), c.contiguous) << c.values.size();
}

// Frames are fractions of their owner, and touching the far edge is allowed: 0.5 + 0.5 = 1 passes.
// Any rounding tolerance has to be smaller than 0.0000001, because 0.5 + 0.5000001 must fail.
// Zero, negative, infinite and NaN values are refused as well.
TEST(ComicBookPreflightTest, InsideFrames) {
    struct Case {
        double x, y, w, h;
        bool inside;
    };
    const Case cases[] = {{0.5, 0, 0.5, 1, true},        {0.5, 0, 0.5000001, 1, false}, {0.5, 0, 0, 1, false},
                          {0, 0, 1, 1, true},            {-0.0001, 0, 0.5, 0.5, false}, {kNaN, 0, 0.5, 0.5, false},
                          {0, 0, INFINITY, 0.5, false}, {0.2, 0.2, 0.1, -0.1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ComicBookPreflight::_inside(c.x, c.y, c.w, c.h), c.inside) << c.x << " " << c.w;
}

TEST(ComicBookPreflightTest, PanelChecks) {
    struct Case {
        double border, gutter;
        std::vector<std::string> expected;
    };
    // Both ranges include their ends: a border of 0.1 or 12 and a gutter of 0 or 36 pass, while 0,
    // 12.5, -1 and 37 are reported.
    const Case cases[] = {
        {0, 8, {"Panel border width is unusual."}},
        {12.5, 8, {"Panel border width is unusual."}},
        {0.1, 0, {}},
        {12, 36, {}},
        {2, -1, {"Panel gutter is invalid."}},
        {2, 37, {"Panel gutter is invalid."}},
        {kNaN, 8, {"Panel border width is unusual."}},
    };
    for (const auto& c : cases) {
        ComicBookExportDocument d = emptyBook();
        ComicBookExportPanel p = panel("p", 0, 0.1, 0.1, 0.5, 0.5);
        p.borderWidth = c.border;
        p.gutter = c.gutter;
        d.pages[0].panels.push_back(p);
        EXPECT_EQ(messages(ComicBookPreflight::run(d)), c.expected) << c.border << " " << c.gutter;
    }
}

TEST(ComicBookPreflightTest, ReadingOrdersCoverTheWholePage) {
    ComicBookExportDocument d = emptyBook();
    // The two panels sit side by side, each half the page wide, and end exactly at x = 1, so only
    // the reading orders can raise a finding.
    d.pages[0].panels = {panel("a", 0, 0, 0, 0.5, 0.5), panel("b", 1, 0.5, 0, 0.5, 0.5)};
    // Orders restart in each panel, giving 0, 1, 0, 1 over the page. Elements are numbered per
    // page and not per panel, so the duplicates are an error until the next edits make them 0, 1,
    // 2, 3.
    d.pages[0].elements = {lettering("1", T::caption, 0, "a", "x"), lettering("2", T::caption, 1, "a", "x"),
                           lettering("3", T::caption, 0, "b", "x"), lettering("4", T::caption, 1, "b", "x")};
    EXPECT_EQ(messages(ComicBookPreflight::run(d)),
              std::vector<std::string>{"Element reading order must be contiguous."});
    d.pages[0].elements[2].readingOrder = 2;
    d.pages[0].elements[3].readingOrder = 3;
    EXPECT_TRUE(ComicBookPreflight::run(d).empty());
    // Panel orders become 0 and 2. The elements stay valid, so the single issue left must come
    // from the panels, and it carries the id of its page.
    d.pages[0].panels[1].readingOrder = 2;
    const auto issues = ComicBookPreflight::run(d);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].message, "Panel reading order must be contiguous.");
    EXPECT_EQ(issues[0].severity, ComicBookIssueSeverity::error);
    EXPECT_EQ(issues[0].pageId, "pg");
}

TEST(ComicBookPreflightTest, MissingPanelSkipsTheElementsOtherChecks) {
    ComicBookExportDocument d = emptyBook();
    // The 500 characters, and the position 2, 2 far off the page, would also break the text and
    // bounds rules. With an unknown panel there is no frame to measure against, so only the
    // missing panel may be reported.
    ComicBookExportElement e = lettering("b", T::balloon, 0, "nowhere", std::string(500, 'x'), 2, 2, 0.1, 0.1);
    d.pages[0].elements.push_back(e);
    EXPECT_EQ(messages(ComicBookPreflight::run(d)), std::vector<std::string>{"Element panel is missing."});
}

TEST(ComicBookPreflightTest, SafeAreaAppliesToLetteringOnly) {
    ComicBookExportDocument d = emptyBook();
    d.safeMarginPt = 18;
    // On a page 477 pt wide, x = 0.03 is 14.31 pt from the edge, which is inside the 18 pt margin.
    // The artwork has the same frame but must not be counted.
    d.pages[0].elements = {lettering("c", T::caption, 0, std::nullopt, "x", 0.03, 0.5, 0.2, 0.1),
                           artwork("a", 1, std::nullopt, "none", 0.03, 0.5, 0.2, 0.1)};
    auto issues = messages(ComicBookPreflight::run(d));
    // Counts one message instead of comparing the list, because the artwork names an asset that
    // the document does not hold and so raises a finding of its own.
    EXPECT_EQ(std::count(issues.begin(), issues.end(), "Lettering extends outside the print-safe area."), 1);
    // Inside a panel the frame is taken to the page first: panel at 0.5 puts the caption at 0.515.
    d.pages[0].panels.push_back(panel("p", 0, 0.5, 0.1, 0.4, 0.4));
    d.pages[0].elements[0].panelId = "p";
    EXPECT_FALSE(has(ComicBookPreflight::run(d), "Lettering extends outside the print-safe area."));
    d.safeMarginPt = 0;
    // Back on the page itself the caption is again 14.31 pt from the edge, so only the zero margin
    // can explain why no finding appears.
    d.pages[0].elements[0].panelId.reset();
    EXPECT_FALSE(has(ComicBookPreflight::run(d), "Lettering extends outside the print-safe area."));
}

TEST(ComicBookPreflightTest, ArtworkChecks) {
    const QByteArray png = imageBytes(600, 600, "PNG");
    // Half of the file still begins with a valid PNG signature, so looking at the leading bytes is
    // not enough to catch it.
    QByteArray truncated = png.left(png.size() / 2);
    struct Case {
        const char* name;
        std::optional<std::string> assetId;
        std::optional<QByteArray> bytes;
        std::int64_t pixels;
        std::optional<std::string> alt;
        std::vector<std::string> expected;
    };
    // The frame is half of a 432 x 648 pt page, or 3 x 4.5 inches. 1000 pixels therefore give 333
    // DPI across and 222 down, which keeps resolution out of every case but the last two. The last
    // case shows that corrupt bytes do not stop the alt text and resolution checks, and fixes the
    // order of the three messages.
    const Case cases[] = {
        {"fine", "a", png, 1000, "Alt", {}},
        {"no asset id", std::nullopt, png, 1000, "Alt", {"Artwork asset is missing."}},
        {"unknown id", "zzz", png, 1000, "Alt", {"Artwork asset is missing."}},
        {"no bytes", "a", std::nullopt, 1000, "Alt", {"Artwork source bytes are unavailable."}},
        {"empty bytes", "a", QByteArray(), 1000, "Alt", {"Artwork source bytes are unavailable."}},
        {"garbage", "a", QByteArray("not an image at all"), 1000, "Alt", {"Artwork source is corrupt or unsupported."}},
        {"truncated png", "a", truncated, 1000, "Alt", {"Artwork source is corrupt or unsupported."}},
        {"blank alt", "a", png, 1000, "  ", {"Artwork needs alt text."}},
        {"no alt", "a", png, 1000, std::nullopt, {"Artwork needs alt text."}},
        {"0 x 0", "a", png, 0, "Alt", {"Artwork is below 150 DPI."}},
        {"corrupt and low", "a", QByteArray("xx"), 10, "", {"Artwork source is corrupt or unsupported.",
                                                          "Artwork needs alt text.", "Artwork is below 150 DPI."}},
    };
    for (const auto& c : cases) {
        ComicBookExportDocument d = emptyBook(432, 648);
        // The pixel counts are stored on the asset apart from its bytes, so the "0 x 0" case can
        // pair a readable picture with a size of zero.
        ComicBookExportAsset a = asset("a", {}, int(c.pixels), int(c.pixels), c.alt);
        // Assigned separately because the case may hold no value at all, which is a different
        // input from an empty byte array even though both give the same message.
        a.bytes = c.bytes;
        d.assets.push_back(a);
        ComicBookExportElement e = artwork("e", 0, std::nullopt, "a", 0.25, 0.25, 0.5, 0.5);
        e.assetId = c.assetId;
        d.pages[0].elements.push_back(e);
        EXPECT_EQ(messages(ComicBookPreflight::run(d)), c.expected) << c.name;
    }
}

TEST(ComicBookPreflightTest, EffectiveResolution) {
    // 0.5 x 0.5 of a 432 x 648 pt page prints 3 x 4.5 inches: 600 px gives 200 across, 133.3 down.
    ComicBookExportDocument d = emptyBook(432, 648);
    // The picture really is 60 x 60 but declares 600 x 600. The results below follow the declared
    // size, and the lower of the two directions decides.
    d.assets.push_back(asset("a", imageBytes(60, 60, "PNG"), 600, 600));
    d.pages[0].elements.push_back(artwork("e", 0, std::nullopt, "a", 0, 0, 0.5, 0.5));
    EXPECT_TRUE(has(ComicBookPreflight::run(d), "Artwork is below 150 DPI."));
    d.assets[0].pixelHeight = 700;  // 155.6 down
    EXPECT_FALSE(has(ComicBookPreflight::run(d), "Artwork is below 150 DPI."));
    // A crop of half the height halves it again; a crop of 0 counts as 1 %.
    d.pages[0].elements[0].cropHeight = 0.5;
    // Half of 700 pixels over 4.5 inches is 77.8 DPI, well below the limit.
    EXPECT_TRUE(has(ComicBookPreflight::run(d), "Artwork is below 150 DPI."));
    d.pages[0].elements[0].cropHeight = kNaN;  // not a number: the whole height
    EXPECT_FALSE(has(ComicBookPreflight::run(d), "Artwork is below 150 DPI."));
}

TEST(ComicBookPreflightTest, BalloonTailAndTextLength) {
    ComicBookExportDocument d = emptyBook();
    ComicBookExportElement b = lettering("b", T::balloon, 0, std::nullopt, "Hi", 0.1, 0.8, 0.3, 0.3);
    d.pages[0].elements.push_back(b);
    // No tail: (0.5, 1) of the box, 0.8 + 0.3 = 1.1 is below the page.
    EXPECT_EQ(messages(ComicBookPreflight::run(d)),
              (std::vector<std::string>{"Element leaves its owner bounds.", "Balloon tail leaves its panel."}));
    // The tail is measured in box heights: 0.8 + 0.5 * 0.3 = 0.95 is on the page, so only the box
    // itself, which ends at 1.1, is still reported.
    d.pages[0].elements[0].tailY = 0.5;
    EXPECT_EQ(messages(ComicBookPreflight::run(d)), std::vector<std::string>{"Element leaves its owner bounds."});
    // Inside its box the frame may stand: a tail of -0.5 points above the page.
    d.pages[0].elements[0].y = 0.1;
    // 0.1 - 0.5 * 0.3 = -0.05 lies above the page, while the box from 0.1 to 0.4 is fine.
    d.pages[0].elements[0].tailY = -0.5;
    EXPECT_EQ(messages(ComicBookPreflight::run(d)), std::vector<std::string>{"Balloon tail leaves its panel."});

    // 0.3 x 0.2 holds 18 characters; the 19th may overflow. Characters, not bytes: "é" is one.
    ComicBookExportDocument c = emptyBook();
    c.pages[0].elements.push_back(lettering("c", T::caption, 0, std::nullopt, std::string(18, 'x'), 0.1, 0.1, 0.3, 0.2));
    EXPECT_TRUE(ComicBookPreflight::run(c).empty());
    // 18 characters but 19 bytes in UTF-8, so counting bytes would wrongly raise the warning.
    c.pages[0].elements[0].text = std::string(17, 'x') + "\xC3\xA9";
    EXPECT_TRUE(ComicBookPreflight::run(c).empty());
    c.pages[0].elements[0].text = std::string(19, 'x');
    EXPECT_EQ(messages(ComicBookPreflight::run(c)), std::vector<std::string>{"Text may overflow its frame."});
    // Artwork never gets the text warning.
    c.assets.push_back(asset("a", imageBytes(30, 30, "PNG"), 3000, 3000));
    // The frame is tiny and the 19 characters would overflow it if this were lettering. The large
    // declared pixel size keeps the resolution finding away.
    c.pages[0].elements[0] = artwork("c", 0, std::nullopt, "a", 0.1, 0.1, 0.01, 0.01);
    c.pages[0].elements[0].text = std::string(19, 'x');
    EXPECT_TRUE(ComicBookPreflight::run(c).empty());
}

TEST(ComicBookEpubPreflightTest, LanguageTags) {
    struct Case {
        const char* tag;
        bool valid;
    };
    // Surrounding spaces are ignored, but a space or underscore inside the tag is not accepted.
    // The first part needs at least two characters and may not start with a digit, while a later
    // part may be all digits, as in de-CH-1996. Nine characters are too many in either place, and
    // empty parts fail.
    const Case cases[] = {{"en", true},      {"en-GB", true},     {"zh-Hant-TW", true}, {"de-CH-1996", true},
                          {"  en-GB  ", true}, {"", false},        {"e", false},         {"en GB", false},
                          {"en_GB", false},  {"en-", false},      {"-en", false},       {"abcdefghi", false},
                          {"en-abcdefghi", false}, {"1en", false}, {"en--GB", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ComicBookEpubPreflight::isLanguageTag(c.tag), c.valid) << c.tag;
        ComicBookExportDocument d = emptyBook();
        d.language = c.tag;
        // Ties the full run to the helper: the message must appear exactly when isLanguageTag
        // refuses the tag.
        EXPECT_EQ(has(ComicBookEpubPreflight::run(d), "Language must be a valid BCP 47 tag."), !c.valid) << c.tag;
    }
}

TEST(ComicBookEpubPreflightTest, DocumentChecks) {
    ComicBookExportDocument d = emptyBook();
    EXPECT_TRUE(ComicBookEpubPreflight::run(d).empty());
    d.title = "  ";
    // Removing the only page leaves nothing for the page checks to report, so the list holds just
    // the two document findings. Those belong to no page, hence the empty pageId.
    d.pages.clear();
    const auto issues = ComicBookEpubPreflight::run(d);
    EXPECT_EQ(messages(issues), (std::vector<std::string>{"Title is required.", "At least one comic page is required."}));
    for (const auto& i : issues) {
        EXPECT_FALSE(i.pageId);
        EXPECT_TRUE(i.isError());
    }
    EXPECT_EQ(toString(ComicBookIssueSeverity::warning), "ComicBookIssueSeverity.warning");
}

TEST(ComicBookEpubPreflightTest, CoverChecks) {
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes;
        std::string assetId;
        std::optional<std::string> alt;
        std::vector<std::string> expected;
    };
    const QByteArray png = imageBytes(40, 60, "PNG");
    // When the source cannot be found or has no bytes, the missing alt text is not reported as
    // well. A source that is present but unreadable still gets both findings, the source problem
    // first.
    const Case cases[] = {
        {"readable, described", png, "cover", "Cover art", {}},
        {"readable, blank alt", png, "cover", " ", {"Digital cover needs alt text."}},
        {"names no asset", png, "other", std::nullopt, {"Digital cover source bytes are unavailable."}},
        {"no bytes", std::nullopt, "cover", std::nullopt, {"Digital cover source bytes are unavailable."}},
        {"not an image", QByteArray("GIF89a nonsense"), "cover", "",
         {"Digital cover source is corrupt or unsupported.", "Digital cover needs alt text."}},
        {"webp", imageBytes(40, 60, "WEBP"), "cover", "Cover", {}},
    };
    for (const auto& c : cases) {
        ComicBookExportDocument d = emptyBook();
        ComicBookExportAsset a = asset(c.assetId, {}, 40, 60, c.alt);
        a.bytes = c.bytes;
        d.assets.push_back(a);
        d.coverAssetId = "cover";
        const auto issues = ComicBookEpubPreflight::run(d);
        EXPECT_EQ(messages(issues), c.expected) << c.name;
        // Missing alt text alone does not block the export, but a source problem does. rfind with
        // position 0 tests only for a prefix, and looking at the first message is enough because
        // source problems come before the alt text one.
        EXPECT_EQ(hasBlockingIssue(issues), !c.expected.empty() && c.expected[0].rfind("Digital cover needs", 0) != 0)
            << c.name;
    }
}

TEST(ComicBookEpubPreflightTest, PrintIssuesComeFirst) {
    ComicBookExportDocument d = emptyBook();
    d.title = "";
    // The panel ends at 0.6 + 0.5 = 1.1, past the right edge. The EPUB run includes the print
    // findings and lists them ahead of its own.
    d.pages[0].panels.push_back(panel("p", 0, 0.6, 0, 0.5, 0.5));
    EXPECT_EQ(messages(ComicBookEpubPreflight::run(d)),
              (std::vector<std::string>{"Panel is outside the page.", "Title is required."}));
}
