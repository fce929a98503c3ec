// Hostile stored texts: the comic readers, the asset replacement and the export adapter over
// seeded random mutations of real texts and over the extremes (1e400, -0.0, 20-digit integers,
// 600-deep nesting, a 1 MB text). Each either reads or fails with a protocol error; nothing
// crashes, hangs or fails any other way.

#include "features/comics/comic_book_editing.h"
#include "features/comics/comic_book_export_adapter.h"
#include "features/comics/comic_layout.h"

#include "comic_test_records.h"

#include "protocol/errors.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tessarine_studio {
namespace {

using namespace comic_test;
using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::RecordList;

// The order matters. Entry 0 is a plain geometry and entry 1 a balloon's payload, and bookOf() and
// readEverything() use these two by index as the good half beside a hostile text. The mutation
// test walks through all of them.
const std::vector<std::string> kSeeds = {
    R"({"x":0.1,"y":0.2,"width":0.3,"height":0.4,"rotationDegrees":0})",
    R"({"scriptLineId":"l1","shape":"speech","text":"Hi","tail":{"x":0.7,"y":1.15},"style":{"fontSize":14}})",
    R"({"sourceRef":{"b":1},"assetId":"0000000a-0000-4000-8000-000000000001","crop":{"x":0,"y":0,"width":1,"height":1}})",
    R"({"delta":"[{\"insert\":\"The end\\n\"}]","style":{},"color":"#000000","alignment":"center"})",
    R"({"shadow":{"blur":4},"borderColor":"#000000","borderWidth":2,"cornerRadius":0,"gutter":8,"clipContent":true})",
    R"({"kind":"shout","text":"RUN!","tail":{"x":0.5,"y":1},"style":{"bold":true,"outlineWidth":2}})"};

// Pieces that break JSON where they land: lone brackets and quotes, numbers past the range of a
// double or a 64-bit integer, an escaped NUL, two bytes that cannot occur in UTF-8, and openings
// of keys the readers look for.
const std::vector<std::string> kTokens = {"[", "]", "{", "}", ",", ":", "\"", "null", "true", "1e400", "-1e400", "-0.0",
                                          "12345678901234567890", "-99999999999999999999", "\"x\"", "\\u0000",
                                          "\xff\xfe", "0.5", "{\"x\":", "\"style\":", "\"tail\":", "\"crop\":"};

// Makes one to four edits on its own copy of the text. The generator is shared by reference, so
// what one call yields depends on the draws of all calls before it.
std::string mutate(std::string text, std::mt19937& random) {
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < steps; ++i) {
        // The position may equal the length, so the insertions below can also append. The cut
        // leaves that position out, as nothing stands there.
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 4) {
            case 0:  // cut a run
                // One to six bytes go. erase() stops at the end of the text, so a run that starts
                // near the end is just shorter.
                if (!text.empty() && at < text.size()) text.erase(at, 1 + random() % 6);
                break;
            case 1:  // a token in
                text.insert(at, kTokens[random() % kTokens.size()]);
                break;
            case 2:  // a random byte
                text.insert(at, 1, static_cast<char>(random() % 256));
                break;
            case 3:  // a slice repeated
                if (!text.empty()) {
                    const std::size_t from = random() % text.size();
                    // substr() makes a copy first, up to 12 bytes and fewer near the end, so the
                    // text can be inserted into itself.
                    text.insert(at, text.substr(from, 1 + random() % 12));
                }
                break;
        }
    }
    return text;
}

// Both nested texts are balanced: 600 openings and 600 closings, the object with a 1 in its
// middle. They try the depth a reader can take and not its handling of broken syntax.
std::vector<std::string> extremes() {
    std::string deepList(600, '[');
    deepList += std::string(600, ']');
    std::string deepObject;
    for (int i = 0; i < 600; ++i) deepObject += "{\"tail\":";
    deepObject += "1" + std::string(600, '}');
    std::string big = R"({"text":")" + std::string(1024 * 1024, 'w') + R"(","style":{}})";
    // In the text with "delta" the outer JSON is valid. It is the string inside that opens lists
    // and does not close them, so a failure can come only where that string is parsed in its turn.
    return {deepList,
            deepObject,
            big,
            R"({"x":1e400,"y":-0.0,"width":12345678901234567890,"height":-99999999999999999999,"rotationDegrees":1e400})",
            R"({"tail":{"x":1e400,"y":-0.0},"style":{"fontSize":1e400,"outlineWidth":-0.0},"crop":{"x":12345678901234567890}})",
            R"({"delta":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[","text":"x"})",
            "", "\"\"", "null", "{}", "[]"};
}

// Runs `read`; a protocol error is an accepted answer, anything else fails the test.
template <typename F>
void survives(F&& read, const std::string& input) {
    // Handlers are tried in order. The protocol error comes first so that the general handler
    // below it cannot take an accepted answer for a failure.
    try {
        read();
    } catch (const tessarine_client::ProtocolError&) {
    } catch (const std::exception& e) {
        // The input is cut to 200 bytes because one of the extremes is a megabyte long.
        ADD_FAILURE() << "failed with " << e.what() << " on " << input.substr(0, 200);
    }
}

// Puts the hostile text in one place of an otherwise good book. Variant 0 sets it as the panel's
// geometry, 1 as the panel's style, 2 in place of the elements' kSeeds[1] and 3 in place of their
// kSeeds[0].
RecordList<ComicBookSpread> bookOf(const std::string& text, int variant) {
    ComicBookPage page;
    page.id = uuidValue(1, 0xd);
    auto p = panel(1, variant == 0 ? text : kSeeds[0]);
    if (variant == 1) p.styleJson = text;
    page.panels.emplace();
    page.panels->push_back(p);
    page.elements.emplace();
    const char* types[] = {"artwork", "balloon", "caption", "sfx", "text", "other"};
    // Elements 1, 3 and 5 belong to the panel, and 0, 2 and 4 to the page itself. The fourth
    // argument falls from 5 to 0 while the third rises, so the two numbers never agree.
    for (int t = 0; t < 6; ++t)
        page.elements->push_back(element(uuid(t), types[t], t, 5 - t, variant == 2 ? text : kSeeds[1],
                                         t % 2 ? std::optional(p.id) : std::nullopt, variant == 3 ? text : kSeeds[0]));
    ComicBookSpread spread;
    spread.pages.emplace();
    spread.pages->push_back(std::move(page));
    return {spread};
}

// Sends one text through the readers one at a time, each in its own survives(), so a rejection by
// one does not keep the text from the next. An element gets the text once as geometry and once as
// payload, with a good seed for the other half.
void readEverything(const std::string& text) {
    const char* types[] = {"artwork", "balloon", "caption", "sfx", "text", "sound"};
    for (const char* type : types) {
        survives([&] { ComicElementData::fromStorage({.geometryJson = text, .id = "e", .payloadJson = kSeeds[1], .type = type}); }, text);
        survives([&] {
            const auto e = ComicElementData::fromStorage({.geometryJson = kSeeds[0], .id = "e", .payloadJson = text, .type = type});
            // What was read can always be written.
            tessarine_client::dumpJson(e.payloadJson());
            tessarine_client::dumpJson(e.geometryJson());
        }, text);
    }
    // Parsing happens inside the lambda, so malformed JSON too has to end in a protocol error.
    survives([&] { ComicPanelStyle::fromJson(tessarine_client::parseJson(text)).toJson(); }, text);
    survives([&] { NormalizedRect::fromJson(tessarine_client::parseJson(text)); }, text);
    survives([&] { tessarine_export::fixed_layout::decodeElementPayload(text); }, text);
    for (int variant = 0; variant < 4; ++variant) {
        // Built outside survives(), so an exception from building the book itself would not pass
        // as an accepted answer.
        const auto book = bookOf(text, variant);
        // bookOf() fills the optional pages, panels and elements in each variant, which is what
        // lets these calls dereference them without a check.
        survives([&] { ComicPageData::fromStorage((*book[0].pages)[0]); }, text);
        survives([&] { ComicBookEditing::replaceAssetReferences(book, uuidValue(1, 0xa), uuidValue(2, 0xa)); }, text);
        survives([&] { ComicBookEditing::countAssetReferences(book, uuidValue(1, 0xa)); }, text);
        survives([&] { buildComicBookExportDocument({}, {}, {}, book); }, text);
        survives([&] {
            ComicBookEditing::detachPanelElements(*(*book[0].pages)[0].elements, {0.1, 0.1, 0.5, 0.5}, (*(*book[0].pages)[0].panels)[0].id);
        }, text);
    }
}

TEST(ComicReadersMutation, SeededMutationsReadOrFailCleanly) {
    // A fixed seed gives the same sequence of texts on each run, so a failure can be repeated. The
    // 1500 rounds start 250 times from each of the six seeds.
    std::mt19937 random(6301);
    for (int round = 0; round < 1500; ++round) readEverything(mutate(kSeeds[round % kSeeds.size()], random));
}

TEST(ComicReadersMutation, ExtremesReadOrFailCleanly) {
    for (const auto& text : extremes()) readEverything(text);
    // The extremes that are valid JSON read as their defaults.
    const auto far = ComicElementData::fromStorage(
        {.geometryJson = R"({"x":-0.0,"y":-0.0,"width":12345678901234567890,"height":-99999999999999999999,"rotationDegrees":-0.0})",
         .id = "e", .payloadJson = "{}", .type = "caption"});
    // The -0.0 corner compares equal to 0. The 20-digit width comes back as 1 and the huge
    // negative height as 0.01, the smallest size, and not as 0.
    EXPECT_EQ(far.frame, (NormalizedRect{0, 0, 1, 0.01}));
    EXPECT_EQ(far.rotationDegrees, 0);
}

}  // namespace
}  // namespace tessarine_studio
