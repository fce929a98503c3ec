// The format builder, the book format dialog and the shared gallery against a canned server:
// what they show, what they store and send, and how they fail.

#include "core/providers/tests/studio_test_support.h"

#include "features/export/book_format_conversion.h"
#include "features/export/book_format_dialog.h"
#include "features/export/format_builder_rules.h"
#include "features/export/format_builder_screen.h"
#include "features/export/shared_formats_gallery.h"

#include "core/providers/book_formats_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "format/format_presets.h"
#include "format/book_format_settings.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_studio::export_screens;
using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::Book;
using tessarine_client::BookFormat;
using tessarine_client::UuidValue;
using tessarine_export::BookFormatSettings;

// A fixed id lets the tests compare authorId with a known value. signIn gives the same id to the
// current author, so formats made by saved() belong to that author.
const UuidValue kAuthor = UuidValue::parse("a0000000-0000-4000-8000-0000000000bb");

// Each row follows one dragged value through storing and showing, because the two round
// differently.
TEST(FormatBuilderRules, SliderValuesAndLabels) {
    struct Case {
        const char* label;
        double dragged;
        double stored;
        const char* shown;
    };
    // Line height is rounded to two decimals when stored, so 1.4567 becomes 1.46. Base size is
    // stored as dragged, and just its label is shortened: 11.3712 shows as 11.37. The counts are
    // stored whole, with a half going up, so 2.5 becomes 3. Labels of whole values carry no
    // decimals, while 1.5 shows as 1.50.
    const Case cases[] = {
        {"Line height", 1.4567, 1.46, "Line height (1.46)"},
        {"Line height", 1.5, 1.5, "Line height (1.50)"},
        {"Line height", 2.0, 2.0, "Line height (2)"},
        {"Base size", 11.3712, 11.3712, "Base size (11.37)"},
        {"Base size", 12.0, 12.0, "Base size (12)"},
        {"Lines", 3.4, 3, "Lines (3)"},
        {"Small-caps run-in words", 5.6, 6, "Small-caps run-in words (6)"},
        {"Small-caps run-in words", 2.5, 3, "Small-caps run-in words (3)"},
    };
    for (const auto& c : cases) {
        const QString label = QString::fromLatin1(c.label);
        // The label picks the storing rule. The whole number is widened to double so that all
        // three branches have one type.
        const double stored = label == QLatin1String("Line height") ? lineHeightFromSlider(c.dragged)
                              : label == QLatin1String("Base size") ? c.dragged
                                                                    : double(wholeFromSlider(c.dragged));
        EXPECT_DOUBLE_EQ(stored, c.stored) << c.label << " " << c.dragged;
        EXPECT_EQ(sliderLabel(label, stored), QString::fromLatin1(c.shown));
    }
    // A value outside the range is shown as it is; the handle stops at the end.
    EXPECT_EQ(sliderLabel(QStringLiteral("Lines"), 7), QStringLiteral("Lines (7)"));
    // The arguments are value, lowest and highest. 7 in the range 2 to 4 puts the handle at 4,
    // although the label above still says 7, so an odd stored value stays visible to the user.
    EXPECT_DOUBLE_EQ(sliderHandle(7, 2, 4), 4);
    EXPECT_DOUBLE_EQ(sliderHandle(0.5, 1, 2), 1);
    EXPECT_DOUBLE_EQ(sliderHandle(1.3, 1, 2), 1.3);
    // A dropdown shows the first option for a value it does not offer.
    EXPECT_EQ(shownOption({QStringLiteral("glyph"), QStringLiteral("ornament")}, QStringLiteral("custom")),
              QStringLiteral("glyph"));
    EXPECT_EQ(shownOption({QStringLiteral("glyph"), QStringLiteral("ornament")}, QStringLiteral("ornament")),
              QStringLiteral("ornament"));
}

TEST(FormatBuilderRules, GallerySummaryAndAuthor) {
    struct Case {
        const char* font;
        const char* trim;
        bool dropCap;
        bool mirror;
        const char* summary;
    };
    // Font and trim always appear, and each switch adds its part in a fixed order. The font key is
    // turned into a display name, while the trim key is shown as stored.
    const Case cases[] = {
        {"lora", "6x9", true, true, "Lora · 6x9 · drop cap · gutter margins"},
        {"lora", "6x9", false, false, "Lora · 6x9"},
        {"liberationSerif", "a4", false, true, "Serif (Times-like) · a4 · gutter margins"},
        // An unknown font reads as the library's first.
        {"noSuchFont", "letter", true, false, "Serif (Times-like) · letter · drop cap"},
    };
    for (const auto& c : cases) {
        // A fresh format for each row, so no switch set by an earlier row carries over.
        BookFormat f;
        f.bodyFontKey = c.font;
        f.trimSize = c.trim;
        f.dropCapEnabled = c.dropCap;
        f.mirrorMargins = c.mirror;
        EXPECT_EQ(gallerySummary(f), QString::fromUtf8(c.summary)) << c.font;
    }
    BookFormat anonymous;
    EXPECT_EQ(galleryAuthorLine(anonymous), QStringLiteral("by Anonymous"));
    // An author record without a pen name reads the same as no author at all.
    AuthorProfile noName;
    anonymous.author = noName;
    EXPECT_EQ(galleryAuthorLine(anonymous), QStringLiteral("by Anonymous"));
    AuthorProfile named;
    named.penName = "Ada Quill";
    BookFormat shared;
    shared.author = named;
    EXPECT_EQ(galleryAuthorLine(shared), QStringLiteral("by Ada Quill"));
}

TEST(FormatBuilderRules, TheSampleIsOneChapterOfTwoScenes) {
    const auto& s = formatSample();
    EXPECT_EQ(s.book.title, "The Sample");
    ASSERT_EQ(s.chapters.size(), 1u);
    // The scenes are optional, so their presence is asserted before the next line looks inside.
    ASSERT_TRUE(s.chapters[0].scenes);
    EXPECT_EQ(s.chapters[0].scenes->size(), 2u);
    // Goes the way of the real preview, from settings to a format record to HTML, with an empty
    // name. The texts looked for cover the book's title, the chapter and the scenes.
    const QString html =
        QString::fromStdString(formatPreviewHtml(bookFormatFromSpec(BookFormatSettings{}, kAuthor, "")));
    for (const char* text :
         {"The Sample", "A Formatting Preview", "Chapter One", "Morning came slowly", "Later, when the rain"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
}

// Base for the tests that need real widgets: a canned server and provider container from
// StudioFixture, plus one shown window that serves as parent for the screens and dialogs.
class FormatScreensTest : public StudioFixture {
protected:
    void SetUp() override {
        StudioFixture::SetUp();
        start();
        window = std::make_unique<QWidget>();
        window->resize(1280, 860);
        window->show();
    }
    void TearDown() override {
        // The window goes first, because the screens inside it were built with the container that
        // the base class provides and must not outlive it.
        window.reset();
        StudioFixture::TearDown();
    }
    // Sets the current author locally, without a request. The profile has an id and no pen name.
    void signIn() {
        AuthorProfile profile;
        profile.id = kAuthor;
        setCurrentAuthor(profile);
    }
    // The returned screen belongs to the window, so tests do not delete it. Without an argument it
    // opens for a new format, otherwise for editing the given one.
    FormatBuilderScreen* builder(std::optional<BookFormat> existing = std::nullopt) {
        auto* screen = new FormatBuilderScreen(container(), std::move(existing), window.get());
        // The window has no layout, so the screen's size has to be set by hand.
        screen->setGeometry(window->rect());
        // The qualified call picks QWidget's show, whatever the screen's own class declares under
        // that name.
        screen->QWidget::show();
        return screen;
    }
    // Makes a complete format from the fantasy preset under the given name. Nothing is sent: a
    // test that wants it on the server has to put it into a canned answer.
    BookFormat saved(const char* name) {
        BookFormat f = bookFormatFromSpec(tessarine_export::FormatPresets::fantasy().format, kAuthor, name);
        return f;
    }
    // Parsed bodies of the calls recorded for one route, in the recorded order. Failed calls count
    // too, since the request was still made.
    std::vector<Json> sent(const std::string& route) {
        std::vector<Json> out;
        for (const auto& call : server.calls(route)) out.push_back(tessarine_client::parseJson(call.body));
        return out;
    }
    QString message() { return currentShellMessage(window.get()); }

    std::unique_ptr<QWidget> window;
};

TEST_F(FormatScreensTest, ANewFormatStartsFromTheDefaultsAndAPresetReplacesAllButTheName) {
    signIn();
    auto* screen = builder();
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("New Format"));
    EXPECT_EQ(BookFormatSettings::fromBookFormat(screen->working()),
              tessarine_export::FormatPresets::classicFiction().format);
    // The dropdown shows classicFiction, whose values the new format starts with, but no preset is
    // recorded until the user picks one.
    EXPECT_FALSE(screen->working().genrePreset);
    EXPECT_FALSE(screen->working().isPublic);
    EXPECT_EQ(screen->working().authorId, kAuthor);
    EXPECT_TRUE(screen->nameField()->text().isEmpty());
    EXPECT_EQ(screen->dropdown("genrePreset")->currentData().toString(), QStringLiteral("classicFiction"));
    EXPECT_EQ(screen->previewLoads(), 1);
    EXPECT_TRUE(screen->html().contains(QStringLiteral("The Sample")));

    // Kept for comparison: applying a preset builds a new format, so the id has to differ
    // afterwards.
    const UuidValue firstId = screen->working().id;
    screen->nameField()->setText(QStringLiteral("Night Train"));
    screen->findChild<QCheckBox*>(QStringLiteral("isPublic"))->setChecked(true);
    EXPECT_TRUE(screen->working().isPublic);
    auto* presets = screen->dropdown("genrePreset");
    const int thriller = presets->findData(QStringLiteral("thriller"));
    presets->setCurrentIndex(thriller);
    // Setting the index from code does not emit activated, which Qt reserves for a choice by the
    // user, so the test sends it itself.
    Q_EMIT presets->activated(thriller);
    EXPECT_EQ(screen->working().genrePreset, std::optional<std::string>("thriller"));
    EXPECT_EQ(screen->working().name, "Night Train");
    // Sharing is switched off again by the preset, in the record and in the checkbox. The typed
    // name is the one thing carried over.
    EXPECT_FALSE(screen->working().isPublic);
    EXPECT_FALSE(screen->findChild<QCheckBox*>(QStringLiteral("isPublic"))->isChecked());
    EXPECT_NE(screen->working().id, firstId);
    EXPECT_EQ(BookFormatSettings::fromBookFormat(screen->working()),
              tessarine_export::FormatPresets::thriller().format);
    // The controls follow the preset.
    EXPECT_EQ(screen->dropdown("bodyFontKey")->currentData().toString(),
              QString::fromStdString(screen->working().bodyFontKey));
}

TEST_F(FormatScreensTest, ManySliderStepsInOneTurnReloadThePreviewOnceWithTheLastValue) {
    auto* screen = builder();
    ASSERT_EQ(screen->previewLoads(), 1);
    RealSlider* slider = screen->slider("lineHeight");
    ASSERT_TRUE(slider);
    // A slider holds whole ticks, so a value is turned into its distance from the range's start,
    // here 1.0, times the ticks per unit. Adding 0.5 rounds to the nearest tick instead of cutting
    // off.
    for (double v : {1.1, 1.2345, 1.3, 1.4567}) slider->setValue(int((v - 1.0) * RealSlider::kTicksPerUnit + 0.5));
    EXPECT_DOUBLE_EQ(screen->working().lineHeight, 1.46);
    auto* caption = screen->row("lineHeight")->findChild<QLabel*>(QStringLiteral("rowLabel"));
    EXPECT_EQ(caption->text(), QStringLiteral("Line height (1.46)"));
    // The record and the caption follow each step at once, but the reload waits for the event
    // loop. The count is therefore still 1 here and rises by one, not four, after the events are
    // drained.
    EXPECT_EQ(screen->previewLoads(), 1);
    tessarine_testing::drainEvents();
    EXPECT_EQ(screen->previewLoads(), 2);
    EXPECT_TRUE(screen->html().contains(QStringLiteral("1.46"))) << screen->html().left(2000).toStdString();

    auto* lines = screen->slider("dropCapLines");
    // This range starts at 2, so 3.4 is set as a distance of 1.4 and stored as 3. The next slider
    // starts at 0, where 5.6 becomes 6.
    lines->setValue(int((3.4 - 2.0) * RealSlider::kTicksPerUnit));
    EXPECT_EQ(screen->working().dropCapLines, 3);
    auto* words = screen->slider("firstLineSmallCapsWords");
    words->setValue(int(5.6 * RealSlider::kTicksPerUnit));
    EXPECT_EQ(screen->working().firstLineSmallCapsWords, 6);
}

TEST_F(FormatScreensTest, TheSceneBreakStyleSwapsTheGlyphAndOrnamentRows) {
    BookFormat custom = saved("Custom breaks");
    // A style the dropdown does not offer, with its own glyph and no ornament, shows whether
    // merely opening the screen changes the record.
    custom.sceneBreakStyle = "custom";
    custom.sceneBreakGlyph = "~ ~";
    custom.sceneBreakOrnamentKey.reset();
    auto* screen = builder(custom);
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Edit Format"));
    // An existing format has no preset row at all, so the lookup gives null rather than a hidden
    // widget.
    EXPECT_FALSE(screen->row("genrePreset"));
    EXPECT_EQ(screen->nameField()->text(), QStringLiteral("Custom breaks"));
    auto* style = screen->dropdown("sceneBreakStyle");
    // The dropdown falls back to its first option, but the record keeps "custom" until the user
    // chooses something.
    EXPECT_EQ(style->currentData().toString(), QStringLiteral("glyph"));
    EXPECT_EQ(screen->working().sceneBreakStyle, "custom");
    // isHidden tells whether the row itself was hidden. isVisible would depend on the parents as
    // well.
    EXPECT_FALSE(screen->row("sceneBreakGlyph")->isHidden());
    EXPECT_TRUE(screen->row("sceneBreakOrnamentKey")->isHidden());

    style->setCurrentIndex(1);
    Q_EMIT style->activated(1);
    EXPECT_EQ(screen->working().sceneBreakStyle, "ornament");
    EXPECT_TRUE(screen->row("sceneBreakGlyph")->isHidden());
    EXPECT_FALSE(screen->row("sceneBreakOrnamentKey")->isHidden());
    EXPECT_EQ(screen->dropdown("sceneBreakOrnamentKey")->currentData().toString(), QStringLiteral("asterism"));
    // The dropdown shows asterism as its first option, yet the key stays unset: switching the
    // style does not write an ornament the user never picked.
    EXPECT_FALSE(screen->working().sceneBreakOrnamentKey);

    style->setCurrentIndex(0);
    Q_EMIT style->activated(0);
    // The glyph survives the way to ornament and back, because its row was hidden and not cleared.
    EXPECT_EQ(screen->findChild<QLineEdit*>(QStringLiteral("sceneBreakGlyph"))->text(), QStringLiteral("~ ~"));
}

TEST_F(FormatScreensTest, SavingNeedsANameTrimsItAndAFailureKeepsThePageOpen) {
    signIn();
    server.onJson("bookFormat.listMyFormats", Json::array());
    BookFormat existing = saved("Fantasy Mine");
    // The screen deletes itself after a successful save. QPointer turns null then, which lets the
    // test watch for it without touching a dead object.
    QPointer<FormatBuilderScreen> screen = builder(existing);
    screen->nameField()->setText(QStringLiteral("   "));
    finishVoid(screen->save());
    EXPECT_EQ(message(), QStringLiteral("Give the theme a name first."));
    // A name of spaces counts as empty after trimming, and the check comes before any request.
    EXPECT_TRUE(server.calls("bookFormat.saveFormat").empty());

    server.on("bookFormat.saveFormat", R"({"message":"disk full"})", 500);
    screen->nameField()->setText(QStringLiteral("  Fantasy Mine 2  "));
    finishVoid(screen->save());
    // An ASSERT, since the lines below use the screen: a failed save must leave it alive and ready
    // for another try.
    ASSERT_TRUE(screen);
    EXPECT_TRUE(message().startsWith(QStringLiteral("Save failed: "))) << message().toStdString();
    EXPECT_FALSE(screen->isSaving());
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    EXPECT_EQ(screen->saveButton()->text(), QStringLiteral("Save"));

    BookFormat answer = existing;
    answer.name = "Fantasy Mine 2";
    server.onJson("bookFormat.saveFormat", answer.toJson());
    finishVoid(screen->save());
    // Waits rather than checks at once, because the screen may go away later than the save task
    // ends.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return screen.isNull(); }));
    const auto saves = sent("bookFormat.saveFormat");
    // Two calls, the refused one and the accepted one. The blank name made none.
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves.back()["format"]["name"], "Fantasy Mine 2");
    // The id is the one the screen was opened with, so the save changes the existing format
    // instead of adding another.
    EXPECT_EQ(saves.back()["format"]["id"], existing.id.toString());
}

TEST_F(FormatScreensTest, TheDialogChoosesAssignsAndDeletes) {
    signIn();
    const BookFormat a = saved("Alpha");
    const BookFormat b = saved("Beta");
    server.onJson("bookFormat.listMyFormats", jsonList(std::vector<BookFormat>{a, b}));
    // The formats are loaded before the dialog is created, so its choices can be checked right
    // away, without waiting.
    finishVoid(container().read(bookFormatsProvider.notifier()).load());
    Book book;
    book.title = "Dune";
    book.formatId = b.id;
    auto* frame = BookFormatDialog::create(container(), book, window.get());
    // Puts the frame under the test window, which frees it at the end of the test.
    frame->setParent(window.get());
    frame->show();
    auto* dialog = frame->findChild<BookFormatDialog*>();
    EXPECT_EQ(frame->title(), QStringLiteral("Formatting Theme — Dune"));
    auto choices = dialog->choices();
    // The default comes first and the saved themes follow in list order, so Alpha is at 1 and
    // Beta, the book's own theme, at 2.
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices[0]->text(), QStringLiteral("Default (built-in preset at export)"));
    EXPECT_TRUE(choices[2]->isChecked());
    EXPECT_FALSE(dialog->emptyNote());

    // Deleting the chosen theme moves the choice to the default once confirmed.
    server.onJson("bookFormat.deleteFormat", nullptr);
    // Swapped before the deletion starts, so a reload after it finds Alpha alone.
    server.onJson("bookFormat.listMyFormats", jsonList(std::vector<BookFormat>{a}));
    // The task is kept and not waited for yet: it stops at the confirmation, which the test itself
    // has to answer further down.
    auto deleting = dialog->deleteFormat(b);
    TessarineDialog* confirm = nullptr;
    // The theme dialog is a TessarineDialog too, so the confirmation is found by its title, and
    // one already closed is passed over.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        for (auto* d : window->findChildren<TessarineDialog*>())
            if (d->title() == QStringLiteral("Delete formatting theme?") && !d->isClosed()) confirm = d;
        return confirm != nullptr;
    }));
    bool named = false;
    for (auto* label : confirm->findChildren<QLabel*>())
        named = named || label->text() == QStringLiteral("\"Beta\" will be permanently removed.");
    EXPECT_TRUE(named);
    // 1 is the result that confirms the deletion. The task can finish after this, so this is the
    // place to wait for it.
    confirm->closeWith(1);
    finishVoid(std::move(deleting));
    EXPECT_EQ(sent("bookFormat.deleteFormat").size(), 1u);
    EXPECT_FALSE(dialog->selected());
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return dialog->choices().size() == 2; }));
    // The list was rebuilt, so the choices are fetched again; the pointers read before the
    // deletion may no longer be valid.
    choices = dialog->choices();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_TRUE(choices[0]->isChecked());

    // Assigning the default sends no format id and closes.
    server.onJson("bookFormat.assignFormatToBook", nullptr);
    finishVoid(dialog->assign());
    EXPECT_TRUE(frame->isClosed());
    const auto assigns = sent("bookFormat.assignFormatToBook");
    ASSERT_EQ(assigns.size(), 1u);
    // A missing key and a null both mean that the book has no theme of its own, so either form is
    // accepted.
    EXPECT_TRUE(!assigns[0].contains("formatId") || assigns[0]["formatId"].is_null()) << assigns[0].dump();
}

TEST_F(FormatScreensTest, AnUnknownThemeIsSentAgainAndAFailedAssignKeepsTheDialog) {
    signIn();
    server.onJson("bookFormat.listMyFormats", Json::array());
    Book book;
    book.title = "Dune";
    // This id is in no list the dialog can load, as with a theme that is not among the author's
    // own.
    book.formatId = UuidValue::parse("c0000000-0000-4000-8000-0000000000cc");
    auto* frame = BookFormatDialog::create(container(), book, window.get());
    frame->setParent(window.get());
    frame->show();
    auto* dialog = frame->findChild<BookFormatDialog*>();
    ASSERT_EQ(dialog->choices().size(), 1);
    // The default stays unchecked, as the book does have a theme. Checking it would suggest that
    // assigning clears the theme.
    EXPECT_FALSE(dialog->choices()[0]->isChecked());
    ASSERT_TRUE(dialog->emptyNote());
    EXPECT_EQ(
        dialog->emptyNote()->text(),
        QStringLiteral("No saved themes yet. Create one with \"New theme…\" or save a copy from the shared gallery."));
    server.on("bookFormat.assignFormatToBook", R"({"message":"nope"})", 500);
    finishVoid(dialog->assign());
    EXPECT_FALSE(frame->isClosed());
    EXPECT_TRUE(message().startsWith(QStringLiteral("Failed to assign: "))) << message().toStdString();
    // After the failure the dialog is usable again: not busy, and with its button enabled for a
    // second try.
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(dialog->assignButton()->isEnabled());
    const auto assigns = sent("bookFormat.assignFormatToBook");
    ASSERT_EQ(assigns.size(), 1u);
    // With no choice made, the unknown id goes back to the server unchanged, so assigning does not
    // silently drop the book's theme.
    EXPECT_EQ(assigns[0]["formatId"], "c0000000-0000-4000-8000-0000000000cc");
}

TEST_F(FormatScreensTest, TheGallerySearchesShowsCardsAndSavesCopies) {
    signIn();
    AuthorProfile other;
    other.penName = "Bea Lark";
    BookFormat shared = saved("Lora Six");
    shared.bodyFontKey = "lora";
    shared.trimSize = "6x9";
    shared.dropCapEnabled = true;
    shared.mirrorMargins = true;
    shared.author = other;
    // Has no author record, which the second card must show as anonymous.
    BookFormat nameless = saved("Plain");
    server.onJson("bookFormat.getPublicFormats", jsonList(std::vector<BookFormat>{shared, nameless}));
    auto* frame = SharedFormatsGallery::create(container(), window.get());
    frame->setParent(window.get());
    frame->show();
    auto* gallery = frame->findChild<SharedFormatsGallery*>();
    EXPECT_EQ(frame->title(), QStringLiteral("Shared Formatting Themes"));
    // The gallery starts a search by itself when it opens, so results come without a press. That
    // request counts as the first of the three checked below.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return gallery->view() == SharedFormatsGallery::View::results; }));
    auto first = sent("bookFormat.getPublicFormats");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(!first[0].contains("query") || first[0]["query"].is_null());
    auto cards = gallery->cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->authorLabel()->text(), QStringLiteral("by Bea Lark"));
    EXPECT_EQ(cards[0]->summaryLabel()->text(), QString::fromUtf8("Lora · 6x9 · drop cap · gutter margins"));
    EXPECT_EQ(cards[1]->authorLabel()->text(), QStringLiteral("by Anonymous"));

    // A blank search asks for all; a named one sends the trimmed name.
    gallery->searchField()->setText(QStringLiteral("   "));
    gallery->search();
    // The view changes to loading within the call, before any answer can be handled.
    EXPECT_EQ(gallery->view(), SharedFormatsGallery::View::loading);
    server.onJson("bookFormat.getPublicFormats", Json::array());
    gallery->searchField()->setText(QStringLiteral("  zzz "));
    // Starts while the blank search may still be under way, so the gallery has to cope with two
    // open requests.
    gallery->search();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return gallery->view() == SharedFormatsGallery::View::empty; }));
    // The two searches may reach the server in either order.
    const auto all = sent("bookFormat.getPublicFormats");
    ASSERT_EQ(all.size(), 3u);
    int absent = 0, named = 0;
    for (const auto& call : all) {
        if (!call.contains("query") || call["query"].is_null()) ++absent;
        else if (call["query"] == "zzz") ++named;
    }
    // The opening search and the blank one both leave the query out or null. Only the last one
    // carries a name, trimmed from "  zzz " to "zzz".
    EXPECT_EQ(absent, 2);
    EXPECT_EQ(named, 1);
    EXPECT_EQ(gallery->statusText(), QStringLiteral("No shared formats found."));

    server.on("bookFormat.getPublicFormats", R"({"message":"down"})", 500);
    gallery->search();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return gallery->view() == SharedFormatsGallery::View::failed; }));
    EXPECT_TRUE(gallery->statusText().startsWith(QStringLiteral("Failed to load: ")));

    // Two quick presses make one copy request.
    server.onJson("bookFormat.getPublicFormats", jsonList(std::vector<BookFormat>{shared}));
    gallery->search();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return gallery->view() == SharedFormatsGallery::View::results; }));
    BookFormat copy = shared;
    // The copy gets its own id, so it can be told apart from the shared format that isCopying is
    // asked about.
    copy.id = UuidValue::random();
    server.onJson("bookFormat.saveCopy", copy.toJson());
    server.onJson("bookFormat.listMyFormats", jsonList(std::vector<BookFormat>{copy}));
    auto* button = gallery->cards()[0]->copyButton();
    button->click();
    // The mark is set within the click, before the request is answered, which is what lets the
    // second press be ignored.
    EXPECT_TRUE(gallery->isCopying(shared.id));
    button->click();
    // The mark is cleared once the copy is done, so this wait also covers the message and the
    // reloaded list checked below.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !gallery->isCopying(shared.id); }));
    EXPECT_EQ(sent("bookFormat.saveCopy").size(), 1u);
    EXPECT_EQ(message(), QStringLiteral("Saved \"Lora Six\" to your formats."));
    EXPECT_EQ(container().read(bookFormatsProvider).size(), 1u);
}

}  // namespace
