/*
 * Checks the toolbar's buttons and dropdowns against the controller they serve, in both
 * directions. Most tests build a Host, move the selection or edit through its controller, and read
 * the state the buttons then show; others click a button or choose a menu entry and read the
 * attributes back from the selection. Between the two sits the controller's toolbarToggles map,
 * whose pending values override the document for one update. Selection changes show on the buttons
 * at once, whereas undo and redo are waited for. The remaining tests cover layout, shared icons,
 * and what is left behind when a toolbar is deleted, moved to another controller or fails to
 * build.
 */
#include "toolbar_fixture.h"

#include "test_wait.h"
#include "material_icons.h"
#include "toolbar/dropdowns.h"
#include "toolbar/search_dialog.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace toolbar_testing;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

namespace {

// A baseline for tests that switch on one feature at a time. Flags not named here keep their
// defaults, which leaves six buttons in two groups, "BBBB|BB". A new flag that defaults to on
// would have to be cleared here too, or the expected shapes change.
RichSimpleToolbarConfig allOff() {
    RichSimpleToolbarConfig c;
    c.showFontFamily = c.showFontSize = c.showInlineCode = c.showTextColor = c.showBackgroundColor = false;
    c.showClearFormat = c.showAlignment = c.showHeaderStyle = c.showChecklist = c.showCodeBlock = false;
    c.showQuote = c.showIndent = c.showLink = c.showUndo = c.showRedo = c.showSearch = false;
    c.showSubscript = c.showSuperscript = false;
    return c;
}

// The toolbar's items as "B" (button or dropdown), "A" (the alignment row) and "|" (divider).
QString shape(const RichSimpleToolbar& toolbar) {
    QString out;
    for (QWidget* item : toolbar.items()) {
        // The special kinds are tested first and whatever remains counts as "B", so a new kind of
        // item would pass for a button. The alignment row is one letter although it holds four
        // buttons.
        if (qobject_cast<RichToolbarDivider*>(item)) out += QLatin1Char('|');
        else if (qobject_cast<RichToolbarSelectAlignmentButtons*>(item)) out += QLatin1Char('A');
        else out += QLatin1Char('B');
    }
    return out;
}

}  // namespace

// Each case changes the all-off configuration and states the resulting order. A group with nothing
// in it adds no divider: quote and link give "BBBB|BB|B|B", with no gap for the groups between
// them. Undo and redo join the first group, turning "BBBB" into "BBBBBB".
TEST(SimpleToolbar, GroupsAndDividers) {
    struct Case {
        const char* name;
        std::function<void(RichSimpleToolbarConfig&)> change;
        const char* shape;
    };
    const Case cases[] = {
        {"all off: groups 1 and 4", [](RichSimpleToolbarConfig&) {}, "BBBB|BB"},
        {"alignment only", [](RichSimpleToolbarConfig& c) { c.showAlignment = true; }, "BBBB|A|BB"},
        {"header without alignment: one divider", [](RichSimpleToolbarConfig& c) { c.showHeaderStyle = true; },
         "BBBB|B|BB"},
        {"indent shows both", [](RichSimpleToolbarConfig& c) { c.showIndent = true; }, "BBBB|BB|BB"},
        {"quote and link", [](RichSimpleToolbarConfig& c) { c.showQuote = c.showLink = true; }, "BBBB|BB|B|B"},
        {"custom buttons last", [](RichSimpleToolbarConfig& c) { c.customButtons.resize(2); }, "BBBB|BB|BB"},
        {"history first", [](RichSimpleToolbarConfig& c) { c.showUndo = c.showRedo = true; }, "BBBBBB|BB"},
        {"everything",
         [](RichSimpleToolbarConfig& c) {
             // Replaces the all-off configuration with the defaults, so this case shows the full
             // toolbar plus one custom button.
             c = RichSimpleToolbarConfig{};
             c.customButtons.resize(1);
         },
         "BBBBBBBBBBBBBB|A|B|BBBB|BBB|BB|B"},
    };
    for (const Case& c : cases) {
        RichSimpleToolbarConfig config = allOff();
        c.change(config);
        Host host(R"([{"insert":"x\n"}])", config);
        EXPECT_EQ(shape(*host.toolbar), QString::fromLatin1(c.shape)) << c.name;
    }
}

TEST(SimpleToolbar, ButtonsTakeTabFocusOnlyAndNameThemselves) {
    Host host;
    int buttons = 0;
    for (QToolButton* b : host.window.findChildren<QToolButton*>()) {
        // Buttons that sit directly in a menu are not part of the toolbar's face and are left out
        // of the focus and naming rules.
        if (b->parentWidget() && qobject_cast<QMenu*>(b->parentWidget())) continue;
        // With TabFocus a button can be reached by keyboard but does not take the focus on a
        // click, so pressing it leaves the focus where it was.
        EXPECT_EQ(b->focusPolicy(), Qt::TabFocus) << b->toolTip().toStdString();
        EXPECT_EQ(b->accessibleName(), b->toolTip());
        ++buttons;
    }
    // Guards the loop above, which would pass without checking anything if no buttons were found.
    EXPECT_GT(buttons, 25);
    EXPECT_NE(host.icon("Justify text"), nullptr);
    EXPECT_NE(host.icon("Bold"), nullptr);
}

TEST(SimpleToolbar, EveryGlyphIsInTheIconFont) {
    Host host;
    for (RichToolbarIconButton* b : host.window.findChildren<RichToolbarIconButton*>()) {
        EXPECT_FALSE(b->glyph().empty()) << b->toolTip().toStdString();
        // toolbarIcon() gives a null icon for a glyph name it does not know, so a misspelt name
        // shows up here.
        EXPECT_FALSE(b->icon().isNull()) << b->glyph();
    }
}

TEST(SimpleToolbar, GlyphsOfTheStripAndTheSearchBarAreInTheIconFont) {
    for (const char* name : {"arrow_left", "arrow_right", "arrow_drop_down", "close", "more_vert", "keyboard_arrow_up",
                             "keyboard_arrow_down"}) {
        EXPECT_TRUE(tessarine_icons::hasIcon(name)) << name;
    }
    Host host;
    RichToolbarSearchDialog* bar = host.toolbar->openSearch();
    const auto buttons = bar->findChildren<RichToolbarIconButton*>();
    EXPECT_EQ(buttons.size(), 4);
    for (const RichToolbarIconButton* b : buttons) EXPECT_FALSE(b->icon().isNull()) << b->glyph();
    bar->reject();
}

TEST(SimpleToolbar, OneStyleReadPerNotificationForAllButtons) {
    Host host;
    // The count is taken after the toolbar is built, so reads made during construction do not
    // matter. The edit below changes both text and selection yet adds one read, which shows that
    // the buttons share a single style.
    const int before = host.toolbar->styleSource().reads();
    host.controller.updateSelection(TextSelection::collapsed(3));
    EXPECT_EQ(host.toolbar->styleSource().reads(), before + 1);
    host.controller.replaceText(0, 0, QStringLiteral("a"), TextSelection::collapsed(1));
    EXPECT_EQ(host.toolbar->styleSource().reads(), before + 2);
}

// The table pairs a button that must light up with a related one that must not. Inline styles sit
// on the text, while list, align and blockquote sit on the line's "\n", which a caret at 1 inside
// "ab" still has to pick up. Equal base and extent make a caret.
TEST(ToggleButtons, FollowSelectionAndPendingStyle) {
    struct Case {
        const char* doc;
        int base;
        int extent;
        const char* on;
        const char* off;
    };
    const Case cases[] = {
        {R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"cd\n"}])", 1, 1, "Bold", "Italic"},
        {R"([{"insert":"ab","attributes":{"script":"sub"}},{"insert":"\n"}])", 0, 2, "Subscript", "Superscript"},
        {R"([{"insert":"ab","attributes":{"script":"super"}},{"insert":"\n"}])", 0, 2, "Superscript", "Subscript"},
        {R"([{"insert":"ab"},{"insert":"\n","attributes":{"list":"bullet"}}])", 1, 1, "Bullet list", "Numbered list"},
        {R"([{"insert":"ab"},{"insert":"\n","attributes":{"list":"ordered"}}])", 1, 1, "Numbered list", "Bullet list"},
        {R"([{"insert":"ab"},{"insert":"\n","attributes":{"list":"checked"}}])", 1, 1, "Checked list", "Bullet list"},
        {R"([{"insert":"ab"},{"insert":"\n","attributes":{"align":"right"}}])", 1, 1, "Align right", "Align left"},
        {R"([{"insert":"ab"},{"insert":"\n","attributes":{"blockquote":true}}])", 1, 1, "Quote", "Code block"},
    };
    for (const Case& c : cases) {
        Host host(c.doc);
        host.controller.updateSelection(TextSelection::range(c.base, c.extent));
        ASSERT_NE(host.icon(c.on), nullptr) << c.on;
        EXPECT_TRUE(host.icon(c.on)->isSelected()) << c.doc << " " << c.on;
        EXPECT_FALSE(host.icon(c.off)->isSelected()) << c.doc << " " << c.off;
    }
    // No alignment selects none of the four, not "left".
    Host plain;
    for (const char* a : {"Align left", "Align center", "Align right", "Justify text"})
        EXPECT_FALSE(plain.icon(a)->isSelected());
}

TEST(ToggleButtons, PressingAtACaretPendsTheStyle) {
    Host host;
    host.controller.updateSelection(TextSelection::collapsed(5));
    RichToolbarIconButton* bold = host.icon("Bold");
    EXPECT_FALSE(bold->isSelected());
    // At a caret there is no text to format, so the click only sets a style for what is typed
    // next. The "X" inserted at 5 takes it, and selecting 5 to 6 proves that it reached the
    // document.
    bold->click();
    EXPECT_TRUE(bold->isSelected());
    host.controller.replaceText(5, 0, QStringLiteral("X"), TextSelection::collapsed(6));
    host.controller.updateSelection(TextSelection::range(5, 6));
    EXPECT_EQ(host.attr("bold"), QStringLiteral("true"));
    EXPECT_TRUE(bold->isSelected());
}

TEST(ToggleButtons, PressingSwitchesValuesAndRemoves) {
    Host host(R"([{"insert":"ab","attributes":{"script":"sub"}},{"insert":"\n"}])");
    host.controller.updateSelection(TextSelection::range(0, 2));
    // Subscript and superscript are two values of the one "script" key, so pressing the other
    // button replaces the value instead of adding a second.
    host.icon("Superscript")->click();
    EXPECT_EQ(host.attr("script"), QStringLiteral("super"));
    host.icon("Numbered list")->click();
    EXPECT_EQ(host.attr("list"), QStringLiteral("ordered"));
    host.icon("Bullet list")->click();
    EXPECT_EQ(host.attr("list"), QStringLiteral("bullet"));
    // Pressing a button whose value is already set removes the attribute; with another value of
    // the same key set, as with ordered before, it switches.
    host.icon("Bullet list")->click();
    EXPECT_EQ(host.attr("list"), QStringLiteral("<none>"));
    host.icon("Checked list")->click();
    // The checklist button writes "unchecked" but counts as selected for "checked" as well, so
    // pressing it on either kind of item should take the list away.
    EXPECT_EQ(host.attr("list"), QStringLiteral("unchecked"));
    EXPECT_TRUE(host.icon("Checked list")->isSelected());
    host.icon("Checked list")->click();
    EXPECT_EQ(host.attr("list"), QStringLiteral("<none>"));
}

TEST(ToggleButtons, KeyboardSkipFlagFollowsTheScope) {
    struct Case {
        const char* tooltip;
        bool skip;
    };
    const Case cases[] = {{"Quote", true},        {"Code block", true},   {"Numbered list", true},
                          {"Justify text", true}, {"Checked list", true}, {"Bold", false},
                          {"Italic", false},      {"Underline", false},   {"Strike through", false},
                          {"Inline code", false}, {"Subscript", false},   {"Superscript", false}};
    for (const Case& c : cases) {
        Host host;
        host.controller.updateSelection(TextSelection::range(0, 3));
        // The flag starts as the opposite of what is expected, so a click that left it alone would
        // fail. Line-level attributes such as Quote set it and inline ones such as Bold clear it.
        host.controller.skipKeyboardRequest = !c.skip;
        host.icon(c.tooltip)->click();
        EXPECT_EQ(host.controller.skipKeyboardRequest, c.skip) << c.tooltip;
    }
}

TEST(ToggleButtons, ChecklistTakesTheTapsPendingValueOnce) {
    Host host(R"([{"insert":"ab"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    // The pending value has to be in the map before the selection moves, because the buttons read
    // it on that notification. It wins over the bullet list in the document and is then erased, so
    // the next move shows the document's value again.
    host.controller.toolbarToggles.insert_or_assign("list", Attribute::list("checked"));
    host.controller.updateSelection(TextSelection::collapsed(1));
    EXPECT_TRUE(host.icon("Checked list")->isSelected());
    EXPECT_EQ(host.controller.toolbarToggles.count("list"), 0u);
    host.controller.updateSelection(TextSelection::collapsed(0));
    EXPECT_FALSE(host.icon("Checked list")->isSelected());
}

TEST(ToggleButtons, UnknownAttributeIsAProgrammingError) {
    try {
        // A try block is used because the message is checked as well as the type. FAIL() is
        // reached if nothing was thrown. A link has no toggle defaults at all, while align is a
        // known key with an unknown value in the second check.
        toggleDefaults(Attribute::link("https://example.com"));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Could not find the default tooltip for ")) << e.what();
    }
    EXPECT_THROW(toggleDefaults(Attribute::align("middle")), std::invalid_argument);
}

TEST(ClearFormat, RemovesInlineAndBlockAttributes) {
    Host host(
        R"([{"insert":"abc","attributes":{"bold":true,"color":"#FFFF0000"}},{"insert":"\n","attributes":{"header":2}}])");
    // The selection stops before the "\n" at offset 3 that holds the header. Clearing must still
    // remove it, since a line attribute applies to the whole line that the selection touches.
    host.controller.updateSelection(TextSelection::range(0, 3));
    ASSERT_EQ(host.attr("header"), QStringLiteral("2"));
    host.icon("Clear format")->click();
    EXPECT_EQ(host.attr("bold"), QStringLiteral("<none>"));
    EXPECT_EQ(host.attr("color"), QStringLiteral("<none>"));
    EXPECT_EQ(host.attr("header"), QStringLiteral("<none>"));
    // Comparing the whole delta also shows that the two runs, once without attributes, have merged
    // into a single insert.
    EXPECT_EQ(host.controller.document().toDelta().toJson(), Json::parse(R"([{"insert":"abc\n"}])"));
}

TEST(HistoryButtons, FollowTheChangeStreamAndStopWithTheButton) {
    Host host;
    RichToolbarIconButton* undo = host.icon("Undo");
    RichToolbarIconButton* redo = host.icon("Redo");
    EXPECT_FALSE(undo->isEnabled());
    host.controller.replaceText(0, 0, QStringLiteral("a"), TextSelection::collapsed(1));
    // Undo and redo learn of edits through the controller's change stream, so their state is
    // waited for instead of being read straight after the edit.
    EXPECT_TRUE(waitUntil([&] { return undo->isEnabled(); }));
    undo->click();
    EXPECT_TRUE(waitUntil([&] { return redo->isEnabled(); }));
    EXPECT_EQ(host.controller.document().toPlainText(), QStringLiteral("hello world\n"));
    // Deleting a child widget takes it out of its window, so the Host does not delete it again.
    // The undo and redo pointers dangle from here on, and what follows asks the controller alone.
    delete host.toolbar;
    EXPECT_FALSE(host.controller.changes().hasListeners());
}

TEST(SimpleToolbar, EditsAfterTheToolbarIsDestroyedReachNoButton) {
    Host host;
    delete host.toolbar;
    host.toolbar = nullptr;
    EXPECT_FALSE(host.controller.changes().hasListeners());
    host.controller.replaceText(0, 0, QStringLiteral("abc"), TextSelection::collapsed(3));
    host.controller.updateSelection(TextSelection::range(0, 3));
    host.controller.formatSelection(Attribute::bold());
    // Lets queued work run, so that a late callback into a deleted button would surface within
    // this test.
    drainEvents();
    EXPECT_EQ(host.attr("bold"), QStringLiteral("true"));
}

TEST(SimpleToolbar, AControllerSwapFollowsTheNewController) {
    // Declared first: it outlives the toolbar that ends up following it.
    RichController other(docOf(R"([{"insert":"ab","attributes":{"italic":true}},{"insert":"\n"}])"));
    Host host;
    other.updateSelection(TextSelection::collapsed(1));
    host.toolbar->setController(other);
    // The swap itself refreshes the buttons: the other controller's selection was set beforehand
    // and sends nothing after the switch.
    EXPECT_TRUE(host.icon("Italic")->isSelected());
    // The old controller no longer moves the buttons.
    host.controller.formatText(0, 5, Attribute::bold());
    host.controller.updateSelection(TextSelection::range(0, 5));
    EXPECT_FALSE(host.icon("Bold")->isSelected());
    // Pressing acts on the new one.
    other.updateSelection(TextSelection::range(0, 2));
    host.icon("Underline")->click();
    EXPECT_TRUE(other.getSelectionStyle().containsKey("underline"));
    other.replaceText(0, 0, QStringLiteral("z"), TextSelection::collapsed(1));
    // Typing into the new controller enables undo, so the history buttons have moved to its change
    // stream too.
    EXPECT_TRUE(waitUntil([&] { return host.icon("Undo")->isEnabled(); }));
}

// A button's own tooltip comes before the base one, and the base one before the built-in default.
// "Mine" therefore stays, while the other buttons all read "Base tip" and a lookup for "Bold"
// finds nothing.
TEST(IconButtons, OptionsAndThemesResolve) {
    RichSimpleToolbarConfig config = allOff();
    config.buttonOptions.baseOptions.tooltip = QStringLiteral("Base tip");
    RichToolbarCustomButtonOptions own;
    own.tooltip = QStringLiteral("Mine");
    own.icon = "star";
    int pressed = 0;
    // The action holds a reference to the counter, which is declared before the Host and so
    // outlives the button.
    own.onPressed = [&] { ++pressed; };
    RichToolbarCustomButtonOptions bare;  // no icon, no action
    config.customButtons = {own, bare};
    Host host(R"([{"insert":"x\n"}])", config);
    EXPECT_NE(host.icon("Mine"), nullptr);
    // Every other button takes the base tooltip over its default.
    EXPECT_EQ(host.window.findChildren<RichToolbarIconButton*>().size(), 8);
    EXPECT_EQ(host.icon("Bold"), nullptr);
    host.icon("Mine")->click();
    EXPECT_EQ(pressed, 1);
    auto customs = host.window.findChildren<RichToolbarCustomButton*>();
    ASSERT_EQ(customs.size(), 2);
    // A custom button without an action stays enabled and ignores the press, unlike the plain icon
    // button further down, which is disabled until it has one.
    EXPECT_TRUE(customs[1]->isEnabled());
    customs[1]->click();  // does nothing, throws nothing
    EXPECT_EQ(pressed, 1);

    RichToolbarIconButton button;
    EXPECT_FALSE(button.isEnabled());
    button.setTooltipText({});
    EXPECT_TRUE(button.toolTip().isEmpty());
}

TEST(Dropdowns, LabelsFollowTheSelection) {
    struct Case {
        const char* doc;
        const char* family;
        const char* size;
        const char* header;
    };
    // Values the dropdown has no name for fall back to its resting label: the font "comic" shows
    // "Font", the size 14 shows "Font size" whether stored as a number or a string, and header 9
    // shows "Normal". A header of 5 is still named.
    const Case cases[] = {
        {R"([{"insert":"ab","attributes":{"font":"serif","size":"large"}},{"insert":"\n"}])", "Serif", "Large",
         "Normal"},
        {R"([{"insert":"ab","attributes":{"font":"comic","size":14}},{"insert":"\n","attributes":{"header":5}}])",
         "Font", "Font size", "Heading 5"},
        {R"([{"insert":"ab","attributes":{"size":"14"}},{"insert":"\n","attributes":{"header":9}}])", "Font",
         "Font size", "Normal"},
        {R"([{"insert":"ab","attributes":{"size":14.0}},{"insert":"\n","attributes":{"header":1}}])", "Font",
         "Font size", "Heading 1"},
        {R"([{"insert":"ab","attributes":{"size":"big"}},{"insert":"\n"}])", "Font", "Font size", "Normal"},
    };
    for (const Case& c : cases) {
        Host host(c.doc);
        host.controller.updateSelection(TextSelection::collapsed(1));
        EXPECT_EQ(host.button(QStringLiteral("Font family"))->text(), QString::fromLatin1(c.family)) << c.doc;
        EXPECT_EQ(host.button(QStringLiteral("Font size"))->text(), QString::fromLatin1(c.size)) << c.doc;
        EXPECT_EQ(host.button(QStringLiteral("Header style"))->text(), QString::fromLatin1(c.header)) << c.doc;
    }
}

TEST(Dropdowns, ChoosingWritesTheValuesDocumentsStore) {
    Host host;
    host.controller.updateSelection(TextSelection::range(0, 5));
    auto* family = host.button<RichToolbarDropdownButton>(QStringLiteral("Font family"));
    auto* size = host.button<RichToolbarDropdownButton>(QStringLiteral("Font size"));
    auto* header = host.button<RichToolbarDropdownButton>(QStringLiteral("Header style"));
    // Entries are chosen by position below, so the count is checked first. Of the nine families,
    // index 8 is "Clear", which removes the attribute, as index 3 does for both size and header.
    ASSERT_EQ(family->dropdownMenu()->actions().size(), 9);
    EXPECT_EQ(family->dropdownMenu()->actions().last()->text(), QStringLiteral("Clear"));
    family->choose(1);
    EXPECT_EQ(host.attr("font"), QStringLiteral("serif"));
    EXPECT_EQ(family->label(), QStringLiteral("Serif"));
    family->choose(8);
    EXPECT_EQ(host.attr("font"), QStringLiteral("<none>"));
    EXPECT_EQ(family->label(), QStringLiteral("Font"));
    size->choose(2);
    EXPECT_EQ(host.attr("size"), QStringLiteral("huge"));
    EXPECT_EQ(size->label(), QStringLiteral("Huge"));
    size->choose(3);
    EXPECT_EQ(host.attr("size"), QStringLiteral("<none>"));
    EXPECT_EQ(size->label(), QStringLiteral("Font size"));
    header->choose(1);
    // Positions count from 0 and header levels from 1, so choosing entry 1 stores level 2.
    EXPECT_EQ(host.attr("header"), QStringLiteral("2"));
    EXPECT_EQ(header->label(), QStringLiteral("Heading 2"));
    header->choose(3);
    EXPECT_EQ(host.attr("header"), QStringLiteral("<none>"));
    EXPECT_EQ(header->label(), QStringLiteral("Normal"));
}

TEST(Dropdowns, FontFamilyMenuIsBuiltWhenFirstOpened) {
    Host host(R"([{"insert":"ab","attributes":{"font":"serif"}},{"insert":"\n"}])");
    host.controller.updateSelection(TextSelection::collapsed(1));
    auto* family = host.button<RichToolbarDropdownButton>(QStringLiteral("Font family"));
    ASSERT_NE(family, nullptr);
    // The face names the current family before any entry exists.
    EXPECT_EQ(family->label(), QStringLiteral("Serif"));
    // menu() hands back the menu as it stands, still empty, whereas dropdownMenu() in the test
    // above returns it with its entries without any opening.
    QMenu* menu = family->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().isEmpty());

    host.window.show();
    // Opening it, as the button's press does, fills it before it is measured; a second opening
    // adds nothing.
    for (int opening = 0; opening < 2; ++opening) {
        menu->popup(family->mapToGlobal(QPoint(0, family->height())));
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        // Hiding the menu makes the next popup a true second opening. Were the entries added each
        // time, the count below would be 18 instead of 9.
        menu->hide();
    }
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 9);
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Serif"));
    EXPECT_EQ(actions[1]->font().styleHint(), QFont::Serif);
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Ibarra Real Nova"));
    EXPECT_EQ(actions[3]->font().families().value(0), QStringLiteral("Ibarra Real Nova"));
    EXPECT_EQ(actions.last()->text(), QStringLiteral("Clear"));
    EXPECT_GT(menu->actionGeometry(actions[1]).height(), 0);

    actions[2]->trigger();
    EXPECT_EQ(host.attr("font"), QStringLiteral("monospace"));
    EXPECT_EQ(family->label(), QStringLiteral("Monospace"));
}

TEST(IconButtons, EachLookIsDrawnOnceAndShared) {
    const QColor ink(0x20, 0x40, 0xC0);
    const QColor grey(0x90, 0x90, 0x90);
    const QIcon first = toolbarIcon("format_bold", 24, ink, grey);
    // Copies of one QIcon share a cacheKey, so equal keys mean that the same drawing came back.
    // The checks below vary glyph, size and either colour in turn, and each must lead to a
    // different drawing.
    EXPECT_EQ(toolbarIcon("format_bold", 24, ink, grey).cacheKey(), first.cacheKey());
    EXPECT_NE(toolbarIcon("format_bold", 24, QColor(Qt::red), grey).cacheKey(), first.cacheKey());
    EXPECT_NE(toolbarIcon("format_bold", 24, ink, QColor(Qt::black)).cacheKey(), first.cacheKey());
    EXPECT_NE(toolbarIcon("format_italic", 24, ink, grey).cacheKey(), first.cacheKey());
    EXPECT_NE(toolbarIcon("format_bold", 18, ink, grey).cacheKey(), first.cacheKey());
    EXPECT_TRUE(toolbarIcon("no_such_glyph_here", 24, ink, grey).isNull());

    // The shared drawing is the glyph in its colour, and its greyed form when disabled.
    const auto strongest = [](const QPixmap& pixmap) {
        // ARGB32 holds colours that are not multiplied by alpha, so a half-covered edge pixel is
        // not darkened. Taking the most opaque pixel then gives the glyph's own ink. A blank
        // drawing yields alpha 0 and fails the check for more than 200.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        QColor best(0, 0, 0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor c = image.pixelColor(x, y); c.alpha() > best.alpha()) best = c;
        return best;
    };
    const QColor normal = strongest(first.pixmap(QSize(24, 24), QIcon::Normal));
    const QColor disabled = strongest(first.pixmap(QSize(24, 24), QIcon::Disabled));
    EXPECT_GT(normal.alpha(), 200);
    EXPECT_NEAR(normal.blue(), ink.blue(), 8);
    EXPECT_NEAR(normal.red(), ink.red(), 8);
    // The red channel tells the two apart: 0x90 is 144 for the grey against 32 for the ink, far
    // outside the tolerance of 8.
    EXPECT_NEAR(disabled.red(), grey.red(), 8);

    // Two editors' toolbars show one drawing of the same button.
    Host one;
    Host two;
    ASSERT_NE(one.icon("Bold"), nullptr);
    EXPECT_EQ(one.icon("Bold")->icon().cacheKey(), two.icon("Bold")->icon().cacheKey());
    EXPECT_NE(one.icon("Bold")->icon().cacheKey(), one.icon("Italic")->icon().cacheKey());
}

TEST(Dropdowns, HeaderShowsTheSelectionsHeaderFromTheStart) {
    Host host(R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])");
    host.controller.updateSelection(TextSelection::collapsed(2));
    // A toolbar built now, with no change to come.
    RichSimpleToolbar late(host.controller, {}, &host.window);
    int found = 0;
    // Searches the late toolbar rather than the window, which holds the Host's own toolbar with a
    // second "Header style" button.
    for (QToolButton* b : late.findChildren<QToolButton*>()) {
        if (b->toolTip() != QStringLiteral("Header style")) continue;
        EXPECT_EQ(b->text(), QStringLiteral("Heading 1"));
        ++found;
    }
    // Exactly one match is required, since a loop that found no such button would otherwise pass.
    EXPECT_EQ(found, 1);
}

TEST(Dropdowns, HeaderTakesTheTapsPendingHeaderOnce) {
    Host host(R"([{"insert":"ab"},{"insert":"\n","attributes":{"header":2}}])");
    host.controller.updateSelection(TextSelection::collapsed(1));
    auto* header = host.button(QStringLiteral("Header style"));
    EXPECT_EQ(header->text(), QStringLiteral("Heading 2"));
    // A header without a level stands for "no header", so the pending value shows "Normal" over
    // the document's level 2. It is used up by one selection change, and the next brings "Heading
    // 2" back.
    host.controller.toolbarToggles.insert_or_assign("header", Attribute::header(nullptr));
    host.controller.updateSelection(TextSelection::collapsed(0));
    EXPECT_EQ(header->text(), QStringLiteral("Normal"));
    EXPECT_EQ(host.controller.toolbarToggles.count("header"), 0u);
    host.controller.updateSelection(TextSelection::collapsed(1));
    EXPECT_EQ(header->text(), QStringLiteral("Heading 2"));
}

TEST(SimpleToolbar, BuiltWithoutLocalisationRaisesToTheBuilderAndLeavesNoCallback) {
    RichController controller(docOf(R"([{"insert":"x\n"}])"));
    QWidget bare;
    // When the constructor throws, its half-built widgets must be gone from the parent and nothing
    // may still listen to the controller. The edit afterwards would reach any callback left
    // behind, and draining the events runs one that was queued.
    EXPECT_THROW(RichSimpleToolbar(controller, {}, &bare), MissingRichLocalizationException);
    EXPECT_TRUE(bare.findChildren<QWidget*>().isEmpty());
    EXPECT_FALSE(controller.changes().hasListeners());
    controller.replaceText(0, 0, QStringLiteral("a"), TextSelection::collapsed(1));
    drainEvents();
}
