// Saved book formats: the conversion from a specification and back, and the list's writes.

#include "core/providers/tests/studio_test_support.h"

#include "features/export/book_format_conversion.h"

#include "core/providers/book_formats_provider.h"
#include "core/providers/current_author.h"

#include "format/format_presets.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/book_format.h"

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::BookFormat;
using tessarine_client::UuidValue;
using tessarine_export::BookFormatSettings;

// A fixed id keeps the comparisons repeatable. Some tests below also pass it where a format's id
// is expected.
const UuidValue kAuthor = UuidValue::parse("a0000000-0000-4000-8000-0000000000aa");

TEST(BookFormatFromSpec, FillsEveryFieldFromTheFormat) {
    BookFormatSettings spec;
    // The specification points at a font in the library, while the saved format holds only the
    // font's key, as the check on bodyFontKey shows.
    spec.bodyFont = &tessarine_export::FontLibrary::byKey("ebGaramond");
    spec.baseFontSizePt = 11.5;
    spec.lineHeight = 1.35;
    spec.textAlign = tessarine_export::FormatTextAlign::left;
    spec.chapterHeadingStyle = tessarine_export::ChapterHeadingStyle::smallCaps;
    spec.chapterNumberFormat = tessarine_export::ChapterNumberFormat::roman;
    spec.sceneBreakStyle = tessarine_export::SceneBreakStyle::ornament;
    spec.sceneBreakOrnamentKey = "fleuron";
    spec.trimSize = tessarine_export::TrimSize::s55x85;
    spec.pageNumberPosition = tessarine_export::PageNumberPosition::footerOuter;
    spec.marginInsidePt = 81.0;
    const BookFormat f = bookFormatFromSpec(spec, kAuthor, "Night", std::string("thriller"));
    EXPECT_EQ(f.authorId, kAuthor);
    EXPECT_EQ(f.name, "Night");
    EXPECT_FALSE(f.isPublic);
    EXPECT_EQ(f.genrePreset, std::optional<std::string>("thriller"));
    EXPECT_EQ(f.bodyFontKey, std::string(spec.bodyFont->key));
    EXPECT_EQ(f.textAlign, "left");
    EXPECT_EQ(f.chapterHeadingStyle, "smallCaps");
    EXPECT_EQ(f.chapterNumberFormat, "roman");
    EXPECT_EQ(f.sceneBreakStyle, "ornament");
    // The trim size is stored as its measurements, not under the enumerator's name as the
    // alignment and the styles are.
    EXPECT_EQ(f.trimSize, "5.5x8.5");
    EXPECT_EQ(f.pageNumberPosition, "footerOuter");
    EXPECT_EQ(f.usageCount, 0);
    // Stops the test here if either time is missing, because the next lines dereference both.
    ASSERT_TRUE(f.createdAt && f.updatedAt);
    EXPECT_EQ(*f.createdAt, *f.updatedAt);
    EXPECT_TRUE(f.createdAt->isUtc());
    // Fields without a value must be left out of the JSON altogether, not written as null.
    EXPECT_FALSE(f.toJson().contains("dropCapFontKey"));
    EXPECT_FALSE(f.toJson().contains("author"));
}

TEST(BookFormatFromSpec, TwoCallsDifferOnlyInIdAndTimes) {
    const BookFormat a = bookFormatFromSpec(BookFormatSettings{}, kAuthor, "");
    const BookFormat b = bookFormatFromSpec(BookFormatSettings{}, kAuthor, "");
    EXPECT_NE(a.id, b.id);
    // Takes the format by value and drops the three fields that may differ, so the comparison
    // covers whatever else toJson() writes.
    auto strip = [](BookFormat f) {
        auto json = f.toJson();
        json.erase("id");
        json.erase("createdAt");
        json.erase("updatedAt");
        return json;
    };
    EXPECT_EQ(strip(a), strip(b));
}

TEST(BookFormatFromSpec, RoundTripsEveryPresetAndEveryTrimSize) {
    for (const auto& preset : tessarine_export::FormatPresets::all()) {
        // Presets are compared as whole settings, so a field lost in either direction fails here.
        // The preset's key in the message tells which one it was.
        EXPECT_EQ(BookFormatSettings::fromBookFormat(bookFormatFromSpec(preset.format, kAuthor, "x")), preset.format)
            << std::string(preset.key);
    }
    for (auto size : tessarine_export::kAllTrimSizes) {
        BookFormatSettings spec;
        spec.trimSize = size;
        // Only the trim size is compared here; the other fields keep their defaults.
        EXPECT_EQ(BookFormatSettings::fromBookFormat(bookFormatFromSpec(spec, kAuthor, "x")).trimSize, size);
    }
    // What comes back changed: drop-cap lines limited to 2..4, an empty glyph as "* * *".
    BookFormatSettings odd;
    odd.dropCapLines = 7;
    odd.sceneBreakGlyph = "";
    // The checks see just the result of both conversions together, so they do not settle which of
    // the two limits the lines or fills in the glyph.
    const BookFormatSettings back = BookFormatSettings::fromBookFormat(bookFormatFromSpec(odd, kAuthor, "x"));
    EXPECT_EQ(back.dropCapLines, 4);
    EXPECT_EQ(back.sceneBreakGlyph, "* * *");
}

class BookFormatsTest : public StudioFixture {
protected:
    BookFormatsNotifier& notifier() { return container().read(bookFormatsProvider.notifier()); }
    // Tests that need an author call this after start(); a test that leaves it out runs signed
    // out.
    void signIn() {
        tessarine_client::AuthorProfile profile;
        profile.id = kAuthor;
        setCurrentAuthor(profile);
    }
};

TEST_F(BookFormatsTest, WritesWithoutAnAuthorFailAndSendNothing) {
    start();
    EXPECT_EQ(finish(notifier().save(bookFormatFromSpec(BookFormatSettings{}, kAuthor, "x"))).message(),
              "Not signed in.");
    // Which id is passed does not matter, since the call is expected to fail before anything is
    // sent.
    EXPECT_EQ(finish(notifier().saveCopy(kAuthor)).message(), "Not signed in.");
    EXPECT_EQ(finishVoid(notifier().remove(kAuthor)).message(), "Not signed in.");
    // The error text alone would not show that the server was left alone; the empty request list
    // does.
    EXPECT_TRUE(server.peer.requests().empty());
}

TEST_F(BookFormatsTest, ASaveReloadsTheListAndAFailedOneKeepsIt) {
    start();
    signIn();
    const BookFormat mine = bookFormatFromSpec(BookFormatSettings{}, kAuthor, "Mine");
    // The list answer is prepared before the save because a successful save fetches the list
    // again.
    server.onJson("bookFormat.listMyFormats", jsonList(std::vector<BookFormat>{mine}));
    server.onJson("bookFormat.saveFormat", mine.toJson());
    const auto saved = finish(notifier().save(mine));
    // An assertion rather than an expectation, because the next line reads the saved value.
    ASSERT_FALSE(saved.error) << saved.message();
    EXPECT_EQ(saved.value->name, "Mine");
    ASSERT_EQ(container().read(bookFormatsProvider).size(), 1u);

    server.on("bookFormat.saveFormat", R"({"message":"boom"})", 500);
    // The server would now answer with an empty list. A reload after the failed save would
    // therefore drop the size from 1 to 0, and the check below would notice.
    server.onJson("bookFormat.listMyFormats", Json::array());
    const auto failed = finish(notifier().save(mine));
    EXPECT_TRUE(failed.error);
    EXPECT_EQ(container().read(bookFormatsProvider).size(), 1u);
    // The count covers the whole test: one fetch in all, although save() ran twice.
    EXPECT_EQ(server.calls("bookFormat.listMyFormats").size(), 1u);
}

}  // namespace
