/*
 * Checks the publication rules, the stored print cover, the picture lists to fetch, and the places
 * and labels of export findings. The tests build small records in memory and compare whole
 * results. Helpers turn small integers into ids, so a record can be recognised by its number, and
 * turn a thrown exception into its message, so wording is tested along with refusal.
 */
#include "features/fixed_layout/fixed_layout_outputs.h"
#include "features/fixed_layout/print_cover.h"
#include "features/fixed_layout/publication_metadata.h"

#include "protocol/errors.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessarine_studio;
using tessarine_client::UuidValue;

namespace {

// Pads the number to twelve digits as the last group of a UUID: id(41) ends in 000000000041. Equal
// numbers give equal ids, which is how the tests tie an element to its asset.
UuidValue id(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return UuidValue::parse(text);
}

// The message a rule fails with; "" when it does not fail.
std::string failure(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Each pair is a page's id number and its sort order. The page list is created even when no pairs
// are given, so spread(12, 2, {}) has an empty list, not a missing one.
tessarine_client::PictureBookSpread spread(int n, int sortOrder, std::vector<std::pair<int, int>> pages) {
    tessarine_client::PictureBookSpread s;
    s.id = id(n);
    s.sortOrder = sortOrder;
    s.pages.emplace();
    for (const auto& [pageId, order] : pages) {
        tessarine_client::PictureBookPage p;
        p.id = id(pageId);
        p.sortOrder = order;
        s.pages->push_back(p);
    }
    return s;
}

}  // namespace

TEST(PublicationMetadataTest, Isbn) {
    // Covers none, blank, both lengths, hyphens, spaces and a lower-case check character, which
    // must come back as X: 080442957x sums to 209 = 19 × 11.
    const std::pair<std::optional<std::string>, std::optional<std::string>> valid[] = {
        {std::nullopt, std::nullopt},
        {"   ", std::nullopt},
        {"0-306-40615-2", "0306406152"},
        {" 978 0 306 40615 7 ", "9780306406157"},
        {"080442957x", "080442957X"},
        {"979-10-90636-07-1", "9791090636071"},
    };
    for (const auto& [in, out] : valid) EXPECT_EQ(normalizeFixedLayoutIsbn(in), out) << in.value_or("(none)");
    // In order: a wrong check digit, an X in first place, an X in a 13-character number, nine
    // digits, fourteen digits, an underscore, which is not stripped as a hyphen is, and a 13-digit
    // number whose sum is 101.
    for (const char* bad : {"0306406153", "X306406152", "978030640615X", "030640615", "97803064061577", "0_306406152",
                            "9780306406158"})
        EXPECT_EQ(failure([&] { normalizeFixedLayoutIsbn(std::string(bad)); }), "Enter a valid ISBN-10 or ISBN-13.")
            << bad;
}

TEST(PublicationMetadataTest, Dates) {
    EXPECT_EQ(parseFixedLayoutPublicationDate("  "), std::nullopt);
    // A leap day with spaces around it: trimming comes before the shape test, and 29 February must
    // survive the read-back.
    const auto date = parseFixedLayoutPublicationDate(" 2024-02-29 ");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->toIso8601Utc(), "2024-02-29T00:00:00.000Z");
    EXPECT_EQ(fixedLayoutDateText(*date), "2024-02-29");
    // Each of these fails on shape before any number is read, so the message is about the format,
    // not the calendar.
    for (const char* shape : {"2024-2-01", "2024/02/01", "2024-02-01 noon", "24-02-01", "2024-02-01T00:00"})
        EXPECT_EQ(failure([&] { parseFixedLayoutPublicationDate(shape); }), "Use YYYY-MM-DD.") << shape;
    // These have the right shape but roll over to another day, as 2024-02-30 does to 2024-03-01.
    // Month 00 and day 00 are caught in the same way.
    for (const char* unreal : {"2023-02-29", "2024-02-30", "2024-13-01", "2024-00-10", "2024-01-00"})
        EXPECT_EQ(failure([&] { parseFixedLayoutPublicationDate(unreal); }), "Enter a real calendar date.") << unreal;
    // A stored date shows as its UTC day.
    EXPECT_EQ(fixedLayoutDateText(tessarine_client::DateTime::parse("2024-03-01T23:30:00-05:00")), "2024-03-02");
}

TEST(PublicationMetadataTest, Languages) {
    // The last entry has eight characters in both parts, the upper limit, and the padded one shows
    // that surrounding spaces are tolerated.
    for (const char* ok : {"en", " en-US ", "zh-Hant-TW", "sgn-BE-FR", "abcdefgh-12345678"})
        EXPECT_TRUE(isValidFixedLayoutLanguage(ok)) << ok;
    // Includes one character too many on each side of the hyphen, empty subtags, a one-letter
    // primary tag and one starting with a digit.
    for (const char* bad : {"", "e", "en_US", "en--US", "en-", "en-123456789", "abcdefghi", "1en"})
        EXPECT_FALSE(isValidFixedLayoutLanguage(bad)) << bad;
    EXPECT_EQ(normalizeFixedLayoutOptionalText(std::string("  Ada  ")), "Ada");
    EXPECT_EQ(normalizeFixedLayoutOptionalText(std::string(" \t")), std::nullopt);
}

TEST(FixedLayoutPrintCoverTest, StoredText) {
    EXPECT_FALSE(FixedLayoutPrintCoverValue::fromJsonString(std::nullopt));
    // Blank text means no cover, unlike the malformed texts below, which throw.
    EXPECT_FALSE(FixedLayoutPrintCoverValue::fromJsonString(std::string(" \n ")));
    EXPECT_EQ(failure([] { FixedLayoutPrintCoverValue::fromJsonString(std::string("[]")); }),
              "Print-cover settings must be an object.");
    EXPECT_EQ(failure([] { FixedLayoutPrintCoverValue::fromJsonString(std::string("{oops")); }),
              "The stored print cover is not valid JSON.");
    // A first-version text comes back as a design, written again as version 2.
    const auto old = FixedLayoutPrintCoverValue::fromJsonString(
        std::string(R"({"spineText": "The Long Road", "frontBackground": "#000000", "bleedPt": 9})"));
    // The text has no version number and is still accepted; its spine text becomes the single
    // element of the design.
    ASSERT_TRUE(old);
    ASSERT_EQ(old->composition.elements.size(), 1u);
    EXPECT_EQ(old->composition.elements[0].text, "The Long Road");
    const std::string stored = old->toJsonString();
    EXPECT_NE(stored.find("\"version\":2"), std::string::npos) << stored;
    // Writing and reading again must give an equal design, so saving an old cover loses nothing
    // the design holds.
    EXPECT_EQ(FixedLayoutPrintCoverValue::fromJsonString(stored)->composition, old->composition);
}

TEST(FixedLayoutPrintCoverTest, RenderDocuments) {
    tessarine_client::ComicBookDocument comic;
    comic.id = id(1);
    comic.title = "Comic";
    comic.trimWidthPt = 477;
    comic.trimHeightPt = 738;
    comic.readingDirection = "rightToLeft";
    tessarine_client::RecordList<tessarine_client::ComicBookSpread> comicSpreads;
    for (int pages : {2, 1}) {
        tessarine_client::ComicBookSpread s;
        s.pages.emplace();
        for (int p = 0; p < pages; ++p) s.pages->push_back(tessarine_client::ComicBookPage{});
        comicSpreads.push_back(s);
    }
    // Without a page list this spread must add nothing, so the total stays 2 + 1 = 3.
    comicSpreads.push_back(tessarine_client::ComicBookSpread{});  // no page list
    EXPECT_EQ(comicBookPageCount(comicSpreads), 3);
    // The record has no cover text yet, so no document is built, although the book has pages.
    EXPECT_FALSE(comicBookCoverRenderDocument({}, {}, comic, comicSpreads));

    // The design uses one picture of three; only it is listed, with its bytes.
    tessarine_export::cover::CoverComposition design;
    // The design refers to the picture by the text form of its id, the same form that keys the
    // byte map below.
    design.front.assetId = id(41).toString();
    comic.printCoverJson = FixedLayoutPrintCoverValue{design}.toJsonString();
    FixedLayoutAssets assets;
    for (int n : {40, 41, 42}) {
        tessarine_client::IllustrationAsset a;
        a.id = id(n);
        a.altText = "Art " + std::to_string(n);
        assets.push_back(a);
    }
    // Bytes are also given for picture 40, which the design does not use; they must not bring it
    // into the result. The map's order does not matter, since pictures are looked up by id.
    const FixedLayoutAssetBytes bytes{{id(41).toString(), "png"}, {id(40).toString(), "jpg"}};
    const auto render = comicBookCoverRenderDocument(bytes, assets, comic, comicSpreads);
    ASSERT_TRUE(render);
    EXPECT_EQ(render->pageCount, 3);
    EXPECT_EQ(render->readingDirection, tessarine_export::cover::PrintCoverReadingDirection::rightToLeft);
    // Of 40, 41 and 42 only 41 remains, with its own description and bytes.
    ASSERT_EQ(render->assets.size(), 1u);
    EXPECT_EQ(render->assets[0].assetId, id(41).toString());
    EXPECT_EQ(render->assets[0].altText, "Art 41");
    EXPECT_EQ(render->assets[0].bytes, QByteArray("png"));

    tessarine_client::PictureBookDocument book;
    book.id = id(2);
    book.title = "Book";
    book.trimWidthPt = book.trimHeightPt = 612;
    book.printCoverJson = comic.printCoverJson;
    // Two spreads of 2 and 1 pages, so the count is again 3.
    tessarine_client::RecordList<tessarine_client::PictureBookSpread> spreads{spread(10, 0, {{20, 0}, {21, 1}}),
                                                                             spread(11, 1, {{22, 0}})};
    const auto pictureCover = pictureBookCoverRenderDocument({}, assets, book, spreads);
    ASSERT_TRUE(pictureCover);
    EXPECT_EQ(pictureCover->pageCount, 3);
    EXPECT_EQ(pictureCover->readingDirection, tessarine_export::cover::PrintCoverReadingDirection::leftToRight);
    // No bytes were supplied, yet the used picture is still listed, with its bytes empty as an
    // optional.
    EXPECT_FALSE(pictureCover->assets.at(0).bytes);
    // Blank cover text must act like no cover, not like invalid JSON.
    book.printCoverJson = "  ";
    EXPECT_FALSE(pictureBookCoverRenderDocument({}, assets, book, spreads));
}

TEST(FixedLayoutOutputsTest, OnlyPlacedPicturesAndTheCoverAreFetched) {
    tessarine_client::PictureBookDocument book;
    // The cover picture is placed on no page, so it can enter the result only through this field.
    book.coverAssetId = id(50);
    auto spreads = tessarine_client::RecordList<tessarine_client::PictureBookSpread>{spread(10, 0, {{20, 0}})};
    const auto element = [](const char* type, std::string payload) {
        tessarine_client::PictureBookPageElement e;
        e.type = type;
        e.payloadJson = std::move(payload);
        return e;
    };
    auto& page = spreads[0].pages->at(0);
    page.elements.emplace();
    page.elements->push_back(element("image", "{\"assetId\": \"" + id(41).toString() + "\"}"));
    // An asset id that is a number, and below it a payload that is not JSON, must be passed over
    // without an exception.
    page.elements->push_back(element("image", "{\"assetId\": 7}"));
    page.elements->push_back(element("image", "not json"));
    // A well-formed id in a text element must not count: the element's type decides, not just its
    // payload.
    page.elements->push_back(element("text", "{\"assetId\": \"" + id(42).toString() + "\"}"));
    // What remains is 41 from the image element and 50 from the cover.
    EXPECT_EQ(pictureBookPlacedAssetIds(book, spreads), (std::set<std::string>{id(41).toString(), id(50).toString()}));

    tessarine_client::ComicBookDocument comic;
    tessarine_client::RecordList<tessarine_client::ComicBookSpread> comicSpreads;
    comicSpreads.push_back(tessarine_client::ComicBookSpread{});
    comicSpreads[0].pages.emplace();
    comicSpreads[0].pages->push_back(tessarine_client::ComicBookPage{});
    comicSpreads[0].pages->at(0).elements.emplace();
    for (const char* type : {"artwork", "balloon"}) {
        tessarine_client::ComicElement e;
        e.type = type;
        // The element type doubles as the asset id, so the result shows directly which types were
        // counted.
        e.payloadJson = std::string("{\"assetId\": \"") + type + "\"}";
        comicSpreads[0].pages->at(0).elements->push_back(e);
    }
    // Artwork counts as a placed picture and a balloon does not, even though both payloads name an
    // asset.
    EXPECT_EQ(comicBookPlacedAssetIds(comic, comicSpreads), (std::set<std::string>{"artwork"}));
}

TEST(FixedLayoutOutputsTest, AChosenFindingSelectsItsPlace) {
    // Given out of order: the spread of sort order 0 is the second in the list.
    const tessarine_client::RecordList<tessarine_client::PictureBookSpread> spreads{
        spread(11, 1, {{23, 0}}), spread(10, 0, {{21, 1}, {20, 0}}), spread(12, 2, {})};
    // The first two numbers are zero-based positions from a finding; the optional ones are the id
    // numbers expected back. No expected spread id means that no place may be found.
    struct Case {
        int spread, page;
        std::optional<std::string> element;
        std::optional<int> spreadId, pageId;
        std::optional<UuidValue> elementId;
    };
    // Spread positions follow sort order, so 0 means spread 10, though it is second in the list.
    // Page positions run through the whole book: pages 20 and 21 take 0 and 1, so page 23 of
    // spread 11 is position 2.
    const Case cases[] = {
        {0, 1, id(99).toString(), 10, 21, id(99)},  // the book's second page
        {1, 2, std::nullopt, 11, 23, std::nullopt},
        {1, 7, std::nullopt, 11, 23, std::nullopt},  // past the pages: the spread's first
        {2, 9, std::nullopt, 12, std::nullopt, std::nullopt},
        {-1, -1, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {3, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        tessarine_export::fixed_layout::PictureBookPreflightIssue issue{"x", "m", c.spread, c.page, false, c.element};
        const auto place = pictureBookIssuePlace(spreads, issue);
        // Compared before the place is read; a case that expects none has nothing more to check.
        ASSERT_EQ(place.has_value(), c.spreadId.has_value()) << c.spread;
        if (!place) continue;
        EXPECT_EQ(place->spreadId, id(*c.spreadId)) << c.spread << "/" << c.page;
        // Spread 12 has no pages, so its case must give a place with a spread but no page.
        EXPECT_EQ(place->pageId, c.pageId ? std::optional(id(*c.pageId)) : std::nullopt) << c.spread << "/" << c.page;
        EXPECT_EQ(place->elementId, c.elementId) << c.spread << "/" << c.page;
    }
}

TEST(FixedLayoutOutputsTest, RowTexts) {
    using tessarine_export::fixed_layout::ComicBookIssue;
    using tessarine_export::fixed_layout::PictureBookPreflightIssue;
    // Positions are zero-based in the finding and shown from one: 1 and 2 become Spread 2 and Page
    // 3.
    EXPECT_EQ(pictureBookIssueWhere(PictureBookPreflightIssue{"c", "m", 1, 2, true, {}}, QStringLiteral("Document")),
              QStringLiteral("Spread 2 \u00B7 Page 3"));
    // With no spread or page to name, the label passed by the caller is shown instead.
    EXPECT_EQ(pictureBookIssueWhere(PictureBookPreflightIssue{"c", "m", -1, -1, true, {}}, QStringLiteral("Cover")),
              QStringLiteral("Cover"));
    // A comic finding carries a page id as text and shows it unchanged. Without one, the last
    // argument chooses between an unknown page and the whole document.
    EXPECT_EQ(comicIssueWhere(ComicBookIssue{{}, "m", std::string("p1")}, false), QStringLiteral("Page p1"));
    EXPECT_EQ(comicIssueWhere(ComicBookIssue{{}, "m", std::nullopt}, false), QStringLiteral("Page unknown"));
    EXPECT_EQ(comicIssueWhere(ComicBookIssue{{}, "m", std::nullopt}, true), QStringLiteral("Document"));
    tessarine_export::cover::CoverCompositionIssue cover;
    // A new cover issue has no surface set, so it is attributed to the document until one is
    // given.
    EXPECT_EQ(coverIssueWhere(cover), QStringLiteral("Document"));
    cover.surface = tessarine_export::cover::CoverSurface::spine;
    EXPECT_EQ(coverIssueWhere(cover), QStringLiteral("Spine"));
    // One takes the singular wording and three the plural.
    EXPECT_EQ(missingDescriptionsText(1), QStringLiteral("1 description missing."));
    EXPECT_EQ(missingDescriptionsText(3), QStringLiteral("3 descriptions missing."));
}
