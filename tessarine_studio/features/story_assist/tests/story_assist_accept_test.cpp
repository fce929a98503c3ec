// Accepted pages to new spreads: the records, their order and ids, one creation time, and the
// exact geometry, style and payload texts the studios read.

#include "features/story_assist/layout_suggestion_engine.h"
#include "features/story_assist/story_assist_accept.h"
#include "features/story_assist/story_beat_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace tessarine_studio {
namespace {

using tessarine_client::ComicBookDocument;
using tessarine_client::Json;
using tessarine_client::PictureBookDocument;
using tessarine_client::UuidValue;

// The third number over the first, 36 / 576 = 0.0625, is the x that the picture-book test expects
// of its first text. A change here moves the expected geometry with it.
const PageSizeMetrics kPage{576, 720, 36};

// regex_match has to cover the whole text, so braces, upper case or stray characters fail it. The
// third group must start with 4, the version, and the fourth with 8, 9, a or b, the variant. The
// pattern is static and is compiled once, as hundreds of ids pass through here.
bool isLowerV4(const UuidValue& id) {
    static const std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(id.toString(), v4);
}

// Runs the real parser and the real layout engine, so the exact texts expected below also depend
// on how those two split a script. Only the pages are kept; the warnings of the proposal are
// dropped.
std::vector<ProposalPage> comicPages(const char* script) {
    return LayoutSuggestionEngine::suggestForComic(StoryBeatParser::parseFreeformText(QString::fromUtf8(script)),
                                                   kPage, QStringLiteral("leftToRight"))
        .pages;
}

// The picture-book counterpart of comicPages. The engine takes no reading direction here, and the
// elements come to stand on the page itself, without panels.
std::vector<ProposalPage> pictureBookPages(const char* script) {
    return LayoutSuggestionEngine::suggestForPictureBook(
               StoryBeatParser::parseFreeformText(QString::fromUtf8(script)), kPage)
        .pages;
}

// The background is not plain white, so a page that carries it must have taken it from the
// document.
ComicBookDocument comicDocument() {
    ComicBookDocument d;
    d.title = "Storm";
    d.defaultBackground = "#FAFAF0";
    return d;
}

// An empty page list gives an empty result, not one blank spread.
TEST(StoryAssistAccept, NoPagesNoSpreads) {
    EXPECT_TRUE(StoryAssistAccept::comicSpreads(comicDocument(), {}).empty());
    EXPECT_TRUE(StoryAssistAccept::pictureBookSpreads(PictureBookDocument{}, {}).empty());
}

TEST(StoryAssistAccept, OneSingleSpreadPerPageNumberedAmongThemselves) {
    const auto document = comicDocument();
    // Each script page holds one narration line, which gives one panel with two elements, the
    // artwork and the caption.
    const auto spreads =
        StoryAssistAccept::comicSpreads(document, comicPages("[PAGE 1]\na\n[PAGE 2]\nb\n[PAGE 3]\nc"));
    ASSERT_EQ(spreads.size(), 3u);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& spread = spreads[i];
        // Spreads count from 0 within this call, while the script numbers its pages from 1: [PAGE
        // 1] becomes 0 and [PAGE 3] becomes 2.
        EXPECT_EQ(spread.sortOrder, static_cast<std::int64_t>(i));
        EXPECT_EQ(spread.layout, "single");
        EXPECT_EQ(spread.documentId, document.id);
        // A record made by accepting has a creation time but no update time.
        EXPECT_EQ(spread.updatedAt, std::nullopt);
        EXPECT_TRUE(spread.createdAt.isUtc());
        // Every record is compared with the first spread, so the clock has to be read once for the
        // whole call. A reading per record could differ by a tick and fail here.
        EXPECT_EQ(spread.createdAt, spreads[0].createdAt);
        // pages is dereferenced below, so a missing list must end the test here instead of
        // crashing it.
        ASSERT_TRUE(spread.pages);
        ASSERT_EQ(spread.pages->size(), 1u);
        const auto& page = spread.pages->front();
        // The page order starts again at 0 in each spread, because a single spread holds one page.
        EXPECT_EQ(page.sortOrder, 0);
        EXPECT_EQ(page.spreadId, spread.id);
        EXPECT_EQ(page.backgroundColor, "#FAFAF0");
        EXPECT_EQ(page.createdAt, spreads[0].createdAt);
        // Ids of all kinds go into one set, so a panel that shared its id with a spread would show
        // up in the count after the loop.
        ids.insert(spread.id.toString());
        ids.insert(page.id.toString());
        EXPECT_TRUE(isLowerV4(spread.id));
        for (const auto& panel : *page.panels) {
            EXPECT_EQ(panel.createdAt, spreads[0].createdAt);
            ids.insert(panel.id.toString());
        }
        for (const auto& element : *page.elements) {
            EXPECT_EQ(element.createdAt, spreads[0].createdAt);
            EXPECT_TRUE(isLowerV4(element.id));
            ids.insert(element.id.toString());
        }
    }
    // Per script page there are 2 ids for spread and page, 1 for the panel and 2 for its elements:
    // 3 * 5 = 15. Any repeated id makes the set smaller.
    EXPECT_EQ(ids.size(), 3u * (2 + 1 + 2));
}

TEST(StoryAssistAccept, ComicPanelsAndElementsWithTheirExactTexts) {
    // Panel 1 has one line of dialogue; panel 2 has an art note, a narration line and a line of
    // dialogue.
    const auto spreads = StoryAssistAccept::comicSpreads(
        comicDocument(), comicPages("[PAGE 1]\n[PANEL 1]\nHero: Hi\n[PANEL 2]\n// rain\nThe storm breaks.\nA: b"));
    const auto& page = spreads[0].pages->front();
    ASSERT_EQ(page.panels->size(), 2u);
    // Each panel starts with its artwork, followed by the lettering in script order: 2 elements in
    // the first panel and 3 in the second. The note "rain" makes no element of its own; it goes
    // into the payload of the artwork.
    ASSERT_EQ(page.elements->size(), 5u);
    const auto& first = (*page.panels)[0];
    EXPECT_EQ(first.pageId, page.id);
    EXPECT_EQ(first.sortOrder, 0);
    EXPECT_EQ(first.readingOrder, 0);
    // Compared as text, so the order of the members and the form of the numbers count: 0.0 must
    // not become 0. The sizes follow from the 0.03 offset: 0.94 is 1 - 2 * 0.03, and 0.455 is (1 -
    // 3 * 0.03) / 2.
    EXPECT_EQ(first.geometryJson, R"({"x":0.03,"y":0.03,"width":0.455,"height":0.94,"rotationDegrees":0.0})");
    // The style numbers are integers and are written without a decimal point, unlike the geometry.
    EXPECT_EQ(first.styleJson, R"({"borderColor":"#000000","borderWidth":2,"cornerRadius":0,"gutter":8,)"
                               R"("clipContent":true,"backgroundColor":"#FFFFFF"})");
    EXPECT_EQ((*page.panels)[1].sortOrder, 1);
    EXPECT_EQ((*page.panels)[1].readingOrder, 1);

    // panel is an index into the panels of the page, since the ids are new in every run and cannot
    // be written into a table.
    struct Expected {
        const char* type;
        std::size_t panel;
        const char* payload;
    };
    // The position in this table is also the expected sort and reading order. The panel column
    // counts from 0, while sourceRef keeps the numbers of the script, so index 1 goes with
    // "panel":2.
    const std::vector<Expected> expected{
        {"artwork", 0, R"({"assetId":"","crop":{"x":0.0,"y":0.0,"width":1.0,"height":1.0}})"},
        {"balloon", 0,
         R"({"shape":"speech","text":"Hi","tail":{"x":0.5,"y":1.0},"style":{"fontSize":13},"speaker":"Hero",)"
         R"("sourceRef":{"beatKind":"dialogue","body":"Hi","page":1,"panel":1}})"},
        {"artwork", 1, R"({"assetId":"","crop":{"x":0.0,"y":0.0,"width":1.0,"height":1.0},"note":"rain"})"},
        {"caption", 1,
         R"({"text":"The storm breaks.","style":{"fontWeight":"bold"},)"
         R"("sourceRef":{"beatKind":"narration","body":"The storm breaks.","page":1,"panel":2}})"},
        {"balloon", 1,
         R"({"shape":"speech","text":"b","tail":{"x":0.5,"y":1.0},"style":{"fontSize":13},"speaker":"A",)"
         R"("sourceRef":{"beatKind":"dialogue","body":"b","page":1,"panel":2}})"},
    };
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const auto& element = (*page.elements)[k];
        EXPECT_EQ(element.type, expected[k].type) << k;
        EXPECT_EQ(element.pageId, page.id);
        EXPECT_EQ(element.panelId, (*page.panels)[expected[k].panel].id) << k;
        // Element orders run through the whole page and do not start again per panel: the artwork
        // of the second panel has 2, not 0.
        EXPECT_EQ(element.sortOrder, static_cast<std::int64_t>(k));
        EXPECT_EQ(element.readingOrder, static_cast<std::int64_t>(k));
        EXPECT_EQ(element.payloadJson, expected[k].payload) << k;
    }
    // Element frames are relative to their panel. The artwork fills it from 0.0 to 1.0 although
    // the panel itself starts at 0.03 on the page.
    EXPECT_EQ((*page.elements)[0].geometryJson, R"({"x":0.0,"y":0.0,"width":1.0,"height":1.0,"rotationDegrees":0.0})");
    // Lettering frames are kept inside their panel: the 6 % inset, rows of 0.88 / 3.
    const Json caption = Json::parse((*page.elements)[3].geometryJson);
    // These frames are parsed and compared with a tolerance, because 0.88 / 3 has no short decimal
    // form that could stand in an exact text.
    EXPECT_NEAR(caption["x"].get<double>(), 0.06, 1e-9);
    EXPECT_NEAR(caption["y"].get<double>(), 0.06, 1e-9);
    EXPECT_NEAR(caption["width"].get<double>(), 0.88, 1e-9);
    // The width 0.88 is 1 - 2 * 0.06. The height of a row is a third of that, about 0.293,
    // although this panel has only two pieces of lettering.
    EXPECT_NEAR(caption["height"].get<double>(), 0.88 / 3, 1e-9);
    const Json second = Json::parse((*page.elements)[4].geometryJson);
    // The balloon takes the row below the caption: 0.06 + 0.293 is about 0.353.
    EXPECT_NEAR(second["y"].get<double>(), 0.06 + 0.88 / 3, 1e-9);
}

TEST(StoryAssistAccept, SourceRefCarriesPageAndPanelOnlyWhenTheScriptHadThem) {
    // Without [PAGE] and [PANEL] markers the beats have no numbers, and both members are left out
    // of sourceRef instead of being written as null or 0.
    const auto spreads = StoryAssistAccept::comicSpreads(comicDocument(), comicPages("Just words\n: x"));
    const auto& elements = *spreads[0].pages->front().elements;
    // Index 1 is the caption; the artwork of the panel comes before it.
    EXPECT_EQ(elements[1].payloadJson,
              R"({"text":"Just words","style":{"fontWeight":"bold"},"sourceRef":{"beatKind":"narration","body":"Just words"}})");
    // Page and panel are left out independently of each other, so a reference may hold a panel
    // without a page.
    ProposalSourceRef onlyPanel{QStringLiteral("dialogue"), QStringLiteral("x"), std::nullopt, 4};
    EXPECT_EQ(tessarine_client::dumpJson(StoryAssistAccept::sourceRefJson(onlyPanel)),
              R"({"beatKind":"dialogue","body":"x","panel":4})");
}

TEST(StoryAssistAccept, BalloonWithoutSpeakerHasNoSpeakerMember) {
    ProposalPage page;
    page.kind = QStringLiteral("comic");
    // Neither speaker metadata nor a source is set, and the payload drops both members. The text
    // is empty too, but it is still written, as "text":"".
    ProposalElement balloon;
    balloon.id = QStringLiteral("b");
    balloon.kind = QStringLiteral("balloon");
    balloon.frame = {0.1, 0.1, 0.5, 0.2};
    page.panels.push_back(ProposalPanel{QStringLiteral("p"), 0, {0, 0, 1, 1}, {balloon}});
    const auto spreads = StoryAssistAccept::comicSpreads(comicDocument(), {page});
    EXPECT_EQ(spreads[0].pages->front().elements->front().payloadJson,
              R"({"shape":"speech","text":"","tail":{"x":0.5,"y":1.0},"style":{"fontSize":13}})");
}

TEST(StoryAssistAccept, PictureBookElementsWithTheirExactTexts) {
    PictureBookDocument document;
    document.defaultBackground = "#FFF8E7";
    // The three lines become three elements in script order: narration as text, the note as an
    // image, and dialogue as text again.
    const auto spreads = StoryAssistAccept::pictureBookSpreads(
        document, pictureBookPages("[PAGE 2]\nOnce there was a fox.\n// fox, lantern\nFox: \"Hi\""));
    ASSERT_EQ(spreads.size(), 1u);
    EXPECT_EQ(spreads[0].layout, "single");
    const auto& page = spreads[0].pages->front();
    EXPECT_EQ(page.backgroundColor, "#FFF8E7");
    ASSERT_EQ(page.elements->size(), 3u);
    const auto& elements = *page.elements;
    EXPECT_EQ(elements[0].type, "text");
    EXPECT_EQ(elements[0].sortOrder, 0);
    EXPECT_EQ(elements[0].pageId, page.id);
    // delta is a string that itself holds JSON, so its quotes are escaped and its line end has two
    // backslashes. Parsing the payload leaves \n inside the delta, and parsing the delta turns
    // that into a real line break.
    EXPECT_EQ(elements[0].payloadJson,
              R"({"delta":"[{\"insert\":\"Once there was a fox.\\n\"}]","style":{"fontSize":22},"color":"#000000",)"
              R"("alignment":"left","sourceRef":{"beatKind":"narration","body":"Once there was a fox.","page":2}})");
    EXPECT_EQ(elements[1].type, "image");
    EXPECT_EQ(elements[1].sortOrder, 1);
    // Unlike comic artwork, whose note stands alone in the payload, a picture-book image also
    // carries a sourceRef to the note it came from.
    EXPECT_EQ(elements[1].payloadJson,
              R"({"assetId":"","crop":{"x":0.0,"y":0.0,"width":1.0,"height":1.0},"note":"fox, lantern",)"
              R"("sourceRef":{"beatKind":"illustration_note","body":"fox, lantern","page":2}})");
    // The speaker stays inside the delta; the payload has none of its own.
    const Json dialogue = Json::parse(elements[2].payloadJson);
    EXPECT_FALSE(dialogue.contains("speaker"));
    // The delta has to be parsed a second time, because in the payload it is only a string.
    EXPECT_EQ(Json::parse(dialogue["delta"].get<std::string>())[0]["attributes"]["speaker"], "Fox");
    const Json geometry = Json::parse(elements[0].geometryJson);
    EXPECT_NEAR(geometry["x"].get<double>(), 0.0625, 1e-12);
    EXPECT_NEAR(geometry["height"].get<double>(), 0.3, 1e-12);
    EXPECT_EQ(geometry["rotationDegrees"], 0.0);
}

TEST(StoryAssistAccept, TextWithoutDeltaGetsAnEmptyInsert) {
    ProposalPage page;
    page.kind = QStringLiteral("picture-book");
    ProposalElement text;
    // delta is left unset here, which is not the same as setting it to an empty text; the next
    // test does that and expects "delta":"".
    text.kind = QStringLiteral("text");
    page.elements.push_back(text);
    const auto spreads = StoryAssistAccept::pictureBookSpreads(PictureBookDocument{}, {page});
    EXPECT_EQ(spreads[0].pages->front().elements->front().payloadJson,
              R"({"delta":"[{\"insert\":\"\"}]","style":{"fontSize":22},"color":"#000000","alignment":"left"})");
}

// The payload and geometry texts are written directly; they must be what the JSON writer makes of
// the same members, for every kind of character a script can hold.
TEST(StoryAssistAccept, WrittenTextsMatchTheJsonWriter) {
    // Covers the empty text, quotes and backslashes, the short escapes, other control characters,
    // NUL, text beyond ASCII with a surrogate pair, and single halves at the start and the end.
    // NUL is added as a QChar because fromUtf16 without a length stops at the first zero.
    const std::vector<QString> texts{
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("\"quoted\" and \\back\\slashed/"),
        QStringLiteral("\b\f\n\r\t"),
        QString::fromUtf16(u"\u0001\u001f\u007f end"),
        QString(QChar(0)) + QStringLiteral("after nul"),
        QString::fromUtf16(u"Se\u00f1or: \u00a0\u2028\u4e16\u754c \U0001F30A"),
        QString(QChar(0xD800)) + QStringLiteral(" lone half"),
        QStringLiteral("low half last ") + QChar(0xDC00),
        QStringLiteral("high half last ") + QChar(0xD83C),
        QStringLiteral("</script><!--"),
    };
    for (const QString& text : texts) {
        ProposalPage page;
        page.kind = QStringLiteral("comic");
        ProposalElement balloon;
        balloon.kind = QStringLiteral("balloon");
        balloon.text = text;
        balloon.frame = {-0.0, 0.0, 0.5, 0.2};
        balloon.metadata["speaker"] = text.toStdString();
        // A negative page checks the sign in the written number, and the missing panel checks that
        // the member is left out.
        balloon.source = ProposalSourceRef{QStringLiteral("dialogue"), text, -3, std::nullopt};
        ProposalElement art;
        art.kind = QStringLiteral("artwork");
        art.assetId = text;
        art.frame = {0.0, 0.0, 0.5, 0.2};
        art.metadata["note"] = text.toStdString();
        // The artwork is put first, so it is elements[0] and the balloon is elements[1] below.
        page.panels.push_back(ProposalPanel{QStringLiteral("p"), 0, {0, 0, 1, 1}, {art, balloon}});
        const auto spreads = StoryAssistAccept::comicSpreads(comicDocument(), {page});
        const auto& elements = *spreads[0].pages->front().elements;

        // The members are inserted in the order in which the payload has them, since the
        // comparison is between texts and another order would fail.
        Json expectedBalloon = Json::object();
        expectedBalloon["shape"] = "speech";
        // The expected side goes through toStdString, so the direct writer has to treat a single
        // surrogate half as Qt's conversion to UTF-8 does.
        expectedBalloon["text"] = text.toStdString();
        expectedBalloon["tail"] = Json{{"x", 0.5}, {"y", 1.0}};
        expectedBalloon["style"] = Json{{"fontSize", 13}};
        expectedBalloon["speaker"] = text.toStdString();
        expectedBalloon["sourceRef"] = StoryAssistAccept::sourceRefJson(*balloon.source);
        EXPECT_EQ(elements[1].payloadJson, tessarine_client::dumpJson(expectedBalloon)) << text.toStdString();
        // Reading the payload back shows that it is valid JSON holding the original text, which
        // the comparison of two texts alone would not prove.
        EXPECT_EQ(Json::parse(elements[1].payloadJson)["text"].get<std::string>(), text.toStdString());

        Json expectedArt = Json::object();
        expectedArt["assetId"] = text.toStdString();
        expectedArt["crop"] = Json{{"x", 0.0}, {"y", 0.0}, {"width", 1.0}, {"height", 1.0}};
        expectedArt["note"] = text.toStdString();
        EXPECT_EQ(elements[0].payloadJson, tessarine_client::dumpJson(expectedArt)) << text.toStdString();

        // -0.0 and 0.0 are told apart, as the writer does.
        Json geometry = NormalizedRect{-0.0, 0.0, 0.5, 0.2}.toJson();
        // The frame has no rotation of its own; it is added last, where the written text has it.
        geometry["rotationDegrees"] = 0.0;
        // The balloon has x = -0.0 and the artwork x = 0.0, so the two expectations differ in the
        // sign of x.
        EXPECT_EQ(elements[1].geometryJson, tessarine_client::dumpJson(geometry));
        EXPECT_EQ(elements[0].geometryJson, R"({"x":0.0,"y":0.0,"width":0.5,"height":0.2,"rotationDegrees":0.0})");

        ProposalPage picture;
        picture.kind = QStringLiteral("picture-book");
        ProposalElement words;
        words.kind = QStringLiteral("text");
        // Set even when the text is empty, so the first round expects an empty delta and not the
        // one empty insert of an element without a delta.
        words.delta = text;
        picture.elements.push_back(words);
        Json expectedText = Json::object();
        expectedText["delta"] = text.toStdString();
        expectedText["style"] = Json{{"fontSize", 22}};
        expectedText["color"] = "#000000";
        expectedText["alignment"] = "left";
        EXPECT_EQ(StoryAssistAccept::pictureBookSpreads(PictureBookDocument{}, {picture})[0]
                      .pages->front()
                      .elements->front()
                      .payloadJson,
                  tessarine_client::dumpJson(expectedText))
            << text.toStdString();
    }
}

// Many records in one call: every id new, distinct and version 4.
TEST(StoryAssistAccept, HundredsOfRecordsGetDistinctNewIds) {
    QString script;
    for (int n = 1; n <= 150; ++n) script += QStringLiteral("[PAGE %1]\nHero: hi\n").arg(n);
    // The buffer of toUtf8 lives until the end of this statement, which covers the whole call. A
    // pointer from constData kept in a variable of its own would be left dangling.
    const auto spreads = StoryAssistAccept::comicSpreads(comicDocument(), comicPages(script.toUtf8().constData()));
    ASSERT_EQ(spreads.size(), 150u);
    std::set<std::string> ids;
    std::size_t records = 0;
    // Counts every record and collects its id, so the two totals can be compared after the loop.
    auto take = [&](const UuidValue& id) {
        EXPECT_TRUE(isLowerV4(id)) << id.toString();
        ids.insert(id.toString());
        ++records;
    };
    for (const auto& spread : spreads) {
        take(spread.id);
        for (const auto& page : *spread.pages) {
            take(page.id);
            for (const auto& panel : *page.panels) take(panel.id);
            for (const auto& element : *page.elements) take(element.id);
        }
    }
    // One line of dialogue per page gives a spread, a page, a panel, an artwork and a balloon: 150
    // * 5 = 750 records.
    EXPECT_EQ(records, 150u * 5);
    EXPECT_EQ(ids.size(), records);
}

}  // namespace
}  // namespace tessarine_studio
