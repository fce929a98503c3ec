// Story assist's picture-book records read back as picture-book elements, their story notes and
// source links kept in the payload.

#include "features/picture_books/picture_book_layout.h"
#include "features/story_assist/layout_suggestion_engine.h"
#include "features/story_assist/story_assist_accept.h"
#include "features/story_assist/story_beat_parser.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::Json;

// Three input lines become three elements on one page: narration gives a text, the "//" line an
// image whose note is that line, and "Fox: Hi" a text without the speaker's name.
TEST(PictureBookStoryAssist, AcceptedElementsReadBack) {
    const auto proposal = LayoutSuggestionEngine::suggestForPictureBook(
        StoryBeatParser::parseFreeformText(QStringLiteral("Once there was a fox.\n// fox with a lantern\nFox: Hi")),
        PageSizeMetrics{576, 576, 36});
    tessarine_client::PictureBookDocument document;
    const auto spreads = StoryAssistAccept::pictureBookSpreads(document, proposal.pages);
    ASSERT_EQ(spreads.size(), 1u);
    const auto& elements = *spreads[0].pages->front().elements;
    ASSERT_EQ(elements.size(), 3u);
    const auto text = PictureBookElementData::fromRecord(elements[0]);
    EXPECT_EQ(text.type, "text");
    EXPECT_EQ(text.delta, std::optional<std::string>(R"([{"insert":"Once there was a fox.\n"}])"));
    EXPECT_EQ(text.style, Json::parse(R"({"fontSize":22})"));
    // This is 36 / 576, the third page metric as a fraction of the width; the tolerance covers
    // rounding.
    EXPECT_NEAR(text.frame.x, 0.0625, 1e-12);
    EXPECT_EQ(pictureBookStoryText(elements[0]), "Once there was a fox.");
    const auto image = PictureBookElementData::fromRecord(elements[1]);
    EXPECT_EQ(image.type, "image");
    // The suggested image has no picture yet, which is stored as an empty id, so it reads like an
    // image with no asset.
    EXPECT_EQ(image.assetId, std::optional<std::string>(""));
    EXPECT_EQ(image.crop, NormalizedCrop{});
    EXPECT_EQ(Json::parse(elements[1].payloadJson)["note"], "fox with a lantern");
    EXPECT_EQ(pictureBookStoryText(elements[2]), "Hi");
    // The typed element has no field for the source link, so it is looked up in the raw payload.
    EXPECT_EQ(Json::parse(elements[2].payloadJson)["sourceRef"],
              Json::parse(R"({"beatKind":"dialogue","body":"Hi"})"));
}

}  // namespace
}  // namespace tessarine_studio
