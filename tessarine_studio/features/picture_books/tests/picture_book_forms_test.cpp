/*
 * Checks the logic behind the picture book dialogs and zoom controls without any widgets. Form
 * fields arrive as text in inches and are trimmed, parsed and checked, then stored in points at 72
 * to the inch. New books and changed settings take separate paths: checkNewPictureBook tells a
 * blank title from bad numbers, while applyPictureBookSettings returns either a document or
 * nothing. The zoom functions work on plain values and clamp their results.
 */
#include "features/picture_books/picture_book_forms.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::DateTime;
using tessarine_client::PictureBookDocument;
using tessarine_client::UuidValue;

TEST(PictureBookPresets, InMenuOrderWithTheirSizes) {
    // The order is part of the contract, since the tests here read presets by index.
    const auto& presets = pictureBookPresets();
    ASSERT_EQ(presets.size(), 5u);
    EXPECT_STREQ(presets[0].label, "Square \u00B7 8 \u00D7 8 in");
    EXPECT_STREQ(presets[1].label, "Portrait \u00B7 8 \u00D7 10 in");
    EXPECT_STREQ(presets[2].label, "Landscape \u00B7 10 \u00D7 8 in");
    EXPECT_STREQ(presets[3].label, "US Letter \u00B7 8.5 \u00D7 11 in");
    EXPECT_STREQ(presets[4].label, "Custom size");
    EXPECT_EQ(presets[3].widthInches, 8.5);
    EXPECT_EQ(presets[3].heightInches, 11.0);
    EXPECT_EQ(presets[1].heightInches, 10.0);
    // The custom entry has no size of its own, so code that reads a preset must allow for an
    // absent width.
    EXPECT_FALSE(presets[4].widthInches);
    EXPECT_EQ(pictureBookPresetInfo(PictureBookPreset::landscape).widthInches, 10.0);
}

TEST(PictureBookInches, FormatsShortestAndFixed) {
    EXPECT_EQ(formatInches(8), "8");
    EXPECT_EQ(formatInches(10), "10");
    EXPECT_EQ(formatInches(8.5), "8.5");
    EXPECT_EQ(formatInches(0.125), "0.125");
    // This one takes points where formatInches takes inches: 576 / 72 = 8, always shown with three
    // decimals.
    EXPECT_EQ(formatInchesFixed(576), "8.000");
    EXPECT_EQ(formatInchesFixed(612), "8.500");
    EXPECT_EQ(formatInchesFixed(792), "11.000");
    EXPECT_EQ(formatInchesFixed(9), "0.125");
}

TEST(PictureBookInches, ParsesDecimalsWithSurroundingSpace) {
    EXPECT_EQ(parseDecimal(" 8.5 "), 8.5);
    EXPECT_EQ(parseDecimal("-1"), -1);
    EXPECT_EQ(parseDecimal(".5"), 0.5);
    EXPECT_FALSE(parseDecimal(""));
    // The whole text must be a number; a valid beginning is not enough.
    EXPECT_FALSE(parseDecimal("8in"));
    // Only finite values pass. The next case overflows a double and is refused as well, so neither
    // can slip through a later range check.
    EXPECT_FALSE(parseDecimal("nan"));
    EXPECT_FALSE(parseDecimal("1e999"));
}

// Uses a fixed update time, so a test can tell whether the settings path keeps or replaces it.
PictureBookDocument loadedBook() {
    PictureBookDocument d;
    d.title = "Moon";
    d.trimWidthPt = 576;
    d.trimHeightPt = 576;
    d.updatedAt = DateTime::utc(2026, 3, 4, 5, 6, 7);
    return d;
}

// The name appears in the failure message, as the inputs alone would not say which rule was meant.
struct SettingsCase {
    const char* name;
    PictureBookSettingsInput input;
    bool valid;
};

class SettingsValidation : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsValidation, AcceptsOnlyWhatTheRulesAllow) {
    const auto& c = GetParam();
    EXPECT_EQ(applyPictureBookSettings(loadedBook(), c.input).has_value(), c.valid) << c.name;
}

// Takes the fields in the order of PictureBookSettingsInput. All are text, so swapped arguments
// would still compile.
PictureBookSettingsInput settings(const char* title, const char* w, const char* h, const char* bleed,
                                  const char* margin, const char* background) {
    return {title, w, h, bleed, margin, background};
}

// The margin must stay below half of the smaller side: on 8 by 10 inches 4 fails and 3.999 passes.
// Zero is allowed for bleed and margin but not for width. A colour needs # and exactly six hex
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsValidation,
    ::testing::Values(SettingsCase{"valid", settings("Moon", "8", "10", "0.125", "0.5", "#FFFFFF"), true},
                      SettingsCase{"margin half of the smaller side", settings("Moon", "8", "10", "0", "4", "#FFFFFF"), false},
                      SettingsCase{"margin just under half", settings("Moon", "8", "10", "0", "3.999", "#FFFFFF"), true},
                      SettingsCase{"three-digit colour", settings("Moon", "8", "8", "0", "0", "#FFF"), false},
                      SettingsCase{"colour without #", settings("Moon", "8", "8", "0", "0", "FFFFFF"), false},
                      SettingsCase{"letters past F", settings("Moon", "8", "8", "0", "0", "#FFFFFG"), false},
                      SettingsCase{"zero width", settings("Moon", "0", "8", "0", "0", "#FFFFFF"), false},
                      SettingsCase{"zero bleed", settings("Moon", "8", "8", "0", "0", "#FFFFFF"), true},
                      SettingsCase{"negative margin", settings("Moon", "8", "8", "0", "-1", "#FFFFFF"), false},
                      SettingsCase{"blank title", settings("   ", "8", "8", "0", "0", "#FFFFFF"), false},
                      SettingsCase{"unreadable height", settings("Moon", "8", "eight", "0", "0", "#FFFFFF"), false}));

TEST(SettingsValidation, AppliesTrimmedValuesInPointsAndKeepsTheLoadedTime) {
    // Spaces around the title and the colour go away, but the case of the hex digits is kept. 8.5
    // * 72 = 612 and 0.125 * 72 = 9.
    const auto out = applyPictureBookSettings(loadedBook(), settings("  Sun ", "8.5", "11", "0.125", "0.5", " #aaBBcc "));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->title, "Sun");
    EXPECT_DOUBLE_EQ(out->trimWidthPt, 612);
    EXPECT_DOUBLE_EQ(out->trimHeightPt, 792);
    EXPECT_DOUBLE_EQ(out->bleedPt, 9);
    EXPECT_DOUBLE_EQ(out->safeMarginPt, 36);
    EXPECT_EQ(out->defaultBackground, "#aaBBcc");
    // The loaded server time stays: a local clock here would make the next save conflict
    // falsely or overwrite a newer copy.
    EXPECT_EQ(out->updatedAt, loadedBook().updatedAt);
}

TEST(NewPictureBookCheck, DefaultsGiveAnEightInchSquare) {
    const auto project = UuidValue::random();
    const auto now = DateTime::utc(2026, 5, 6);
    const auto check = checkNewPictureBook(project, {"  Moon  ", "8", "8", "0.125", "0.5"}, now);
    ASSERT_TRUE(check.document);
    EXPECT_TRUE(check.error.empty());
    EXPECT_EQ(check.document->title, "Moon");
    EXPECT_EQ(check.document->projectId, project);
    EXPECT_DOUBLE_EQ(check.document->trimWidthPt, 576);
    EXPECT_DOUBLE_EQ(check.document->trimHeightPt, 576);
    EXPECT_DOUBLE_EQ(check.document->bleedPt, 9);
    EXPECT_DOUBLE_EQ(check.document->safeMarginPt, 36);
    EXPECT_EQ(check.document->defaultBackground, "#FFFFFF");
    EXPECT_EQ(check.document->language, "en");
    EXPECT_EQ(check.document->createdAt, now);
    // A new book has no update time yet, and its spread list is absent, not empty.
    EXPECT_FALSE(check.document->updatedAt);
    EXPECT_FALSE(check.document->spreads);
}

TEST(NewPictureBookCheck, BlankTitleDoesNothingAndBadNumbersSayWhy) {
    const auto project = UuidValue::random();
    // The width is invalid too, yet no error is set: the title is checked first and ends the
    // check.
    const auto blank = checkNewPictureBook(project, {"   ", "0", "8", "0", "0"}, DateTime::now());
    EXPECT_TRUE(blank.blankTitle);
    EXPECT_TRUE(blank.error.empty());
    EXPECT_FALSE(blank.document);
    // Each case breaks one field: zero width, negative width, negative bleed, unreadable height.
    // All share one message.
    for (const NewPictureBookInput& bad : {NewPictureBookInput{"A", "0", "8", "0", "0"}, NewPictureBookInput{"A", "-8", "8", "0", "0"},
                                           NewPictureBookInput{"A", "8", "8", "-0.1", "0"}, NewPictureBookInput{"A", "8", "x", "0", "0"}}) {
        const auto check = checkNewPictureBook(project, bad, DateTime::now());
        EXPECT_EQ(check.error, "Enter valid positive page dimensions.") << bad.width << " " << bad.height;
        EXPECT_FALSE(check.document);
    }
    // Zero bleed and margin are valid, so only the page dimensions must be positive.
    EXPECT_TRUE(checkNewPictureBook(project, {"A", "8", "8", "0", "0"}, DateTime::now()).document);
}

TEST(CanvasZoom, StepsClampAtTheLimits) {
    CanvasView view;
    // Five steps give 1.25^5, about 3.05, still under the limit. The seventh would give about 4.77
    // and stops at 4.
    for (int i = 0; i < 5; ++i) view = zoomCanvasView(view, 1.25);
    EXPECT_NEAR(view.scale, 3.0517578125, 1e-9);
    view = zoomCanvasView(view, 1.25);
    EXPECT_NEAR(view.scale, 3.814697265625, 1e-9);
    view = zoomCanvasView(view, 1.25);
    EXPECT_DOUBLE_EQ(view.scale, 4);
    view = zoomCanvasView(view, 1.25);
    EXPECT_DOUBLE_EQ(view.scale, 4);
    CanvasView out;
    // 0.8^6 is about 0.26, so the seventh step reaches the lower limit of 0.25 and the rest stay
    // there.
    for (int i = 0; i < 10; ++i) out = zoomCanvasView(out, 0.8);
    EXPECT_DOUBLE_EQ(out.scale, 0.25);
}

TEST(CanvasZoom, ThePanScalesWithTheZoom) {
    // The pan is multiplied by the same factor as the scale: 10 * 1.25 = 12.5 and -20 * 1.25 =
    // -25.
    const auto view = zoomCanvasView({2, 10, -20}, 1.25);
    EXPECT_DOUBLE_EQ(view.scale, 2.5);
    EXPECT_DOUBLE_EQ(view.panX, 12.5);
    EXPECT_DOUBLE_EQ(view.panY, -25);
}

TEST(CropZoom, KeepsTheCentreAndClamps) {
    // Zoom 2 shows half of each side. The centre stays at 0.5, so the crop starts at 0.5 - 0.25.
    const auto half = cropAtZoom({0, 0, 1, 1}, 2);
    EXPECT_DOUBLE_EQ(half.x, 0.25);
    EXPECT_DOUBLE_EQ(half.y, 0.25);
    EXPECT_DOUBLE_EQ(half.width, 0.5);
    EXPECT_DOUBLE_EQ(half.height, 0.5);
    // The centre is (0.95, 0.05) and the new side 1 / 4. Keeping the centre would give x = 0.825
    // and y = -0.075, so the crop is pushed back inside to 0.75 and 0.
    const auto corner = cropAtZoom({0.9, 0, 0.1, 0.1}, 4);
    EXPECT_DOUBLE_EQ(corner.width, 0.25);
    EXPECT_DOUBLE_EQ(corner.height, 0.25);
    EXPECT_DOUBLE_EQ(corner.x, 0.75);
    EXPECT_DOUBLE_EQ(corner.y, 0);
    EXPECT_DOUBLE_EQ(cropZoomOf({0, 0, 1, 1}), 1);
    EXPECT_DOUBLE_EQ(cropZoomOf({0, 0, 0.5, 0.5}), 2);
    // A side of 0.1 would mean zoom 10; the answer is capped at 4, the zoom limit.
    EXPECT_DOUBLE_EQ(cropZoomOf({0, 0, 0.1, 0.1}), 4);
}

}  // namespace
}  // namespace tessarine_studio
