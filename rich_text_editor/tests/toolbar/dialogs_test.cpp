#include "toolbar_fixture.h"
#include "url_sink.h"

#include "test_wait.h"
#include "editor/rich_editor.h"
#include "toolbar/color_dialog.h"
#include "toolbar/link_dialogs.h"
#include "toolbar/search_dialog.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace toolbar_testing;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

namespace {

RichToolbarColorButton* colorButton(const Host& host, bool background) {
    return host.button<RichToolbarColorButton>(background ? QStringLiteral("Background color")
                                                          : QStringLiteral("Font color"));
}

}  // namespace

TEST(ColorDialog, OkClearPaletteAndHex) {
    struct Case {
        const char* name;
        std::function<void(ColorPickerDialog&)> act;
        const char* stored;  // the "color" value afterwards
    };
    const Case cases[] = {
        {"hex then OK",
         [](ColorPickerDialog& d) {
             d.hexField()->setText(QStringLiteral("ff00ff00"));
             d.pressOk();
         },
         "#FF00FF00"},
        {"invalid hex is black",
         [](ColorPickerDialog& d) {
             d.hexField()->setText(QStringLiteral("nope"));
             d.pressOk();
         },
         "#FF000000"},
        {"clear", [](ColorPickerDialog& d) { d.pressClear(); }, "<none>"},
        {"palette white", [](ColorPickerDialog& d) { d.pickPaletteColor(Qt::white); }, "#FFFFFFFF"},
    };
    for (const Case& c : cases) {
        Host host(R"([{"insert":"red","attributes":{"color":"#FFFF0000"}},{"insert":" text\n"}])");
        host.controller.updateSelection(TextSelection::range(0, 3));
        ColorPickerDialog* dialog = colorButton(host, false)->showColorPicker();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->hexField()->text(), QStringLiteral("FFFF0000")) << c.name;
        QPointer<ColorPickerDialog> alive(dialog);
        c.act(*dialog);
        EXPECT_EQ(host.attr("color"), QString::fromLatin1(c.stored)) << c.name;
        EXPECT_TRUE(waitUntil([&] { return alive.isNull(); })) << c.name << ": the dialog stays open";
    }
}

TEST(ColorDialog, HexAppliesOnlyOnOk) {
    Host host;
    host.controller.updateSelection(TextSelection::range(0, 5));
    ColorPickerDialog* dialog = colorButton(host, true)->showColorPicker();
    EXPECT_EQ(dialog->hexField()->text(), QStringLiteral("FF000000"));
    QTest::keyClicks(dialog->hexField(), QStringLiteral("x"));
    dialog->hexField()->setText(QStringLiteral("FF123456"));
    EXPECT_EQ(dialog->selectedColor(), QColor::fromRgba(0xFF123456));
    EXPECT_EQ(host.attr("background"), QStringLiteral("<none>"));
    dialog->pressOk();
    EXPECT_EQ(host.attr("background"), QStringLiteral("#FF123456"));
}

TEST(ColorDialog, HuePickerAppliesLive) {
    Host host;
    host.controller.updateSelection(TextSelection::range(0, 5));
    ColorPickerDialog* dialog = colorButton(host, false)->showColorPicker();
    dialog->setPickerType(ColorPickerDialog::PickerType::Color);
    EXPECT_EQ(host.attr("color"), QStringLiteral("<none>"));  // showing the picker applies nothing
    dialog->huePicker()->setCurrentColor(QColor::fromRgba(0x8000FF00));
    EXPECT_EQ(host.attr("color"), QStringLiteral("#8000FF00"));
    EXPECT_EQ(dialog->hexField()->text(), QStringLiteral("8000FF00"));
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
    EXPECT_EQ(host.attr("color"), QStringLiteral("#8000FF00"));
}

TEST(ColorDialog, BackgroundDialogStartsAtTheSelectionsBackground) {
    Host host(R"([{"insert":"abc","attributes":{"background":"#FF00FF00"}},{"insert":"\n"}])");
    host.controller.updateSelection(TextSelection::range(0, 3));
    ColorPickerDialog* bg = colorButton(host, true)->showColorPicker();
    EXPECT_EQ(bg->hexField()->text(), QStringLiteral("FF00FF00"));
    bg->reject();
    ColorPickerDialog* fg = colorButton(host, false)->showColorPicker();
    EXPECT_EQ(fg->hexField()->text(), QStringLiteral("FF000000"));
}

TEST(ColorButton, IconShowsTheColourButNeverPlainWhite) {
    struct Case {
        const char* value;
        std::optional<QRgb> shown;
    };
    const Case cases[] = {
        {"#FFFF0000", 0xFFFF0000},   {"#ff0000", 0xFFFF0000}, {"#ffffff", std::nullopt},
        {"#FFFFFFFF", std::nullopt}, {"white", std::nullopt}, {"not a colour", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string doc = R"([{"insert":"abc","attributes":{"color":")" + std::string(c.value) +
                                R"(","background":")" + std::string(c.value) + R"("}},{"insert":"\n"}])";
        Host host(doc);
        host.controller.updateSelection(TextSelection::range(0, 3));
        for (bool background : {false, true}) {
            const auto shown = colorButton(host, background)->iconColor();
            EXPECT_EQ(shown.has_value(), c.shown.has_value()) << c.value;
            if (shown && c.shown) {
                EXPECT_EQ(shown->rgba(), *c.shown) << c.value;
            }
        }
    }
}

TEST(LinkDialog, OkEnablesOnTextAndAValidAddress) {
    struct Case {
        const char* text;
        const char* link;
        bool enabled;
    };
    const Case cases[] = {
        {"", "", false},
        {"Docs", "", false},
        {"", "https://example.com", false},
        {"Docs", "example.com", false},
        {"Docs", "https://example.com", true},
        {"   ", "https://example.com", true},
        {"Docs", "   ", false},
        {"Docs", "mailto:a@example.com", true},
        {"Docs", "ftp://example.com", false},
        {"Docs", "HTTPS://example.com", false},
    };
    QWidget window;
    installRichLocalizations(&window, RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    for (const Case& c : cases) {
        LinkDialog dialog(std::nullopt, QString(), &window);
        dialog.textField()->setText(QString::fromUtf8(c.text));
        dialog.linkField()->setText(QString::fromUtf8(c.link));
        EXPECT_EQ(dialog.okButton()->isEnabled(), c.enabled) << c.text << " | " << c.link;
    }
}

TEST(LinkDialog, ButtonInsertsTrimmedAndReplacesTheWholeLink) {
    Host host(
        R"([{"insert":"see "},{"insert":"the docs","attributes":{"link":"https://old.example.com"}},{"insert":" now\n"}])");
    host.controller.updateSelection(TextSelection::collapsed(6));
    RichToolbarIconButton* button = host.icon("Insert URL");
    EXPECT_TRUE(button->isSelected());
    auto* linkButton = static_cast<RichToolbarLinkStyleButton*>(button);
    LinkDialog* dialog = linkButton->openLinkDialog();
    EXPECT_EQ(dialog->textField()->text(), QStringLiteral("the docs"));
    EXPECT_EQ(dialog->linkField()->text(), QStringLiteral("https://old.example.com"));
    dialog->textField()->setText(QStringLiteral("  our docs "));
    dialog->linkField()->setText(QStringLiteral("https://new.example.com  "));
    dialog->okButton()->click();
    EXPECT_EQ(
        host.controller.document().toDelta().toJson(),
        Json::parse(
            R"([{"insert":"see "},{"insert":"our docs","attributes":{"link":"https://new.example.com"}},{"insert":" now\n"}])"));

    // Outside any link: empty fields, OK disabled, nothing changes on dismissal.
    host.controller.updateSelection(TextSelection::collapsed(1));
    EXPECT_FALSE(button->isSelected());
    LinkDialog* empty = linkButton->openLinkDialog();
    EXPECT_TRUE(empty->textField()->text().isEmpty());
    EXPECT_TRUE(empty->linkField()->text().isEmpty());
    EXPECT_FALSE(empty->okButton()->isEnabled());
    const Json before = host.controller.document().toDelta().toJson();
    empty->reject();
    EXPECT_EQ(host.controller.document().toDelta().toJson(), before);
}

TEST(LinkStyleDialog, LinkViewEditAndRemove) {
    Host host(R"([{"insert":"go "},{"insert":"here","attributes":{"link":"https://example.com/a"}},{"insert":"\n"}])");
    host.controller.updateSelection(TextSelection::collapsed(4));
    LinkStyleDialog* dialog = host.toolbar->openLinkDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isEditMode());
    EXPECT_TRUE(dialog->visitButton()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->linkField()->isVisibleTo(dialog));
    dialog->editButton()->click();
    EXPECT_FALSE(dialog->isEditMode());
    EXPECT_EQ(dialog->linkField()->selectedText(), QStringLiteral("https://example.com/a"));
    EXPECT_TRUE(dialog->applyButton()->isEnabled());
    dialog->linkField()->setText(QStringLiteral("example.com"));
    EXPECT_FALSE(dialog->applyButton()->isEnabled());
    EXPECT_EQ(LinkStyleDialog::validateLink(QStringLiteral("example.com")), QStringLiteral("That is not a valid URL"));
    dialog->reject();

    LinkStyleDialog* again = host.toolbar->openLinkDialog();
    again->removeButton()->click();
    EXPECT_EQ(host.controller.document().toDelta().toJson(), Json::parse(R"([{"insert":"go here\n"}])"));

    // Without a link: the address field, empty, Apply disabled; a valid address applies.
    host.controller.updateSelection(TextSelection::range(0, 2));
    LinkStyleDialog* fresh = host.toolbar->openLinkDialog();
    EXPECT_FALSE(fresh->isEditMode());
    EXPECT_TRUE(fresh->linkField()->text().isEmpty());
    EXPECT_FALSE(fresh->applyButton()->isEnabled());
    fresh->linkField()->setText(QStringLiteral(" https://example.com/b"));
    EXPECT_FALSE(fresh->applyButton()->isEnabled());  // the prefix must lead
    fresh->linkField()->setText(QStringLiteral("https://example.com/b  "));
    fresh->applyButton()->click();
    EXPECT_EQ(host.controller.document().toDelta().toJson(),
              Json::parse(R"([{"insert":"go","attributes":{"link":"https://example.com/b"}},{"insert":" here\n"}])"));
}

TEST(LinkStyleDialog, VisitGoesThroughTheLinkRule) {
    struct Case {
        const char* stored;
        const char* opened;  // as the system is asked to open it
    };
    const Case cases[] = {
        {"https://example.com/a", "https://example.com/a"},
        {"example.com/a", "https://example.com/a"},
        {"mailto:a@example.com", "mailto:a@example.com"},
        {"file:///etc/passwd", nullptr},
        {"tessarine://open?x=1", nullptr},
    };
    UrlSink sink;
    for (const Case& c : cases) {
        Host host(R"([{"insert":"here","attributes":{"link":")" + std::string(c.stored) + R"("}},{"insert":"\n"}])");
        host.controller.updateSelection(TextSelection::collapsed(2));
        LinkStyleDialog* dialog = host.toolbar->openLinkDialog();
        sink.opened.clear();
        dialog->visitButton()->click();
        for (const QUrl& url : sink.opened) {
            EXPECT_TRUE(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("mailto"))
                << url.toString().toStdString();
        }
        if (c.opened) {
            ASSERT_EQ(sink.opened.size(), 1) << c.stored;
            EXPECT_EQ(sink.opened.first().toString(), QString::fromLatin1(c.opened));
        } else {
            // Sent as https (or refused as no address at all), never as its own scheme.
            ASSERT_TRUE(dialog->visited().has_value());
            EXPECT_NE(dialog->visited()->scheme(), QStringLiteral("file"));
            EXPECT_NE(dialog->visited()->scheme(), QStringLiteral("tessarine"));
        }
    }
}

namespace {

struct SearchHost : Host {
    explicit SearchHost(const std::string& json) : Host(json) { dialog = toolbar->openSearch(); }
    void search(const QString& text) {
        dialog->searchField()->setText(text);
        const int before = dialog->searchCount();
        EXPECT_TRUE(waitUntil([&] { return dialog->searchCount() > before; }));
    }
    RichToolbarSearchDialog* dialog = nullptr;
};

}  // namespace

TEST(SearchDialog, OverlappingMatchesAndWrapAround) {
    SearchHost host(R"([{"insert":"aaaa\nbaa\n"}])");
    host.search(QStringLiteral("aa"));
    EXPECT_EQ(host.dialog->matchOffsets(), (std::vector<int>{0, 1, 2, 6}));
    EXPECT_EQ(host.dialog->counterText(), QStringLiteral("1/4"));
    host.dialog->moveToPrevious();
    EXPECT_EQ(host.dialog->counterText(), QStringLiteral("4/4"));
    EXPECT_EQ(host.controller.selection(), TextSelection::range(6, 8));
    host.dialog->moveToNext();
    EXPECT_EQ(host.dialog->counterText(), QStringLiteral("1/4"));
    EXPECT_EQ(host.controller.selection(), TextSelection::range(0, 2));
}

TEST(SearchDialog, OptionChangeKeepsThePosition) {
    SearchHost host(R"([{"insert":"word Word word WORD\n"}])");
    host.search(QStringLiteral("word"));
    EXPECT_EQ(host.dialog->matchOffsets(), (std::vector<int>{0, 5, 10, 15}));
    host.dialog->moveToNext();
    EXPECT_EQ(host.controller.selection(), TextSelection::range(5, 9));  // the document's own "Word"
    host.dialog->setCaseSensitive(true);
    EXPECT_EQ(host.dialog->matchOffsets(), (std::vector<int>{0, 10}));
    EXPECT_EQ(host.dialog->counterText(), QStringLiteral("2/2"));
    host.dialog->moveToNext();
    host.dialog->moveToNext();  // back at 10: all new matches after it lie before → wraps to the first
    host.dialog->setCaseSensitive(false);
    host.dialog->setWholeWord(true);
    EXPECT_EQ(host.dialog->counterText(), QStringLiteral("3/4"));
}

TEST(SearchDialog, WholeWord) {
    SearchHost host(R"([{"insert":"concat the cat.\n"}])");
    host.search(QStringLiteral("cat"));
    EXPECT_EQ(host.dialog->matchOffsets(), (std::vector<int>{3, 11}));
    host.dialog->setWholeWord(true);
    EXPECT_EQ(host.dialog->matchOffsets(), (std::vector<int>{11}));
}

TEST(SearchDialog, ABurstOfKeysRunsOneSearch) {
    SearchHost host(R"([{"insert":"one two three two\n"}])");
    QTest::keyClicks(host.dialog->searchField(), QStringLiteral("two"));
    EXPECT_EQ(host.dialog->searchCount(), 0);
    EXPECT_TRUE(host.dialog->counterText().isEmpty() || host.dialog->matchOffsets().empty());
    EXPECT_TRUE(waitUntil([&] { return host.dialog->searchCount() == 1; }));
    drainEvents();
    EXPECT_EQ(host.dialog->searchCount(), 1);
    EXPECT_EQ(host.dialog->counterText(), QStringLiteral("1/2"));
}

TEST(SearchDialog, NoMatchAndEmptyField) {
    SearchHost host(R"([{"insert":"alpha beta\n"}])");
    host.search(QStringLiteral("beta"));
    EXPECT_EQ(host.controller.selection(), TextSelection::range(6, 10));
    host.search(QStringLiteral("gamma"));
    EXPECT_EQ(host.dialog->counterText(), QStringLiteral("0/0"));
    EXPECT_EQ(host.controller.selection(), TextSelection::collapsed(6));
    host.controller.updateSelection(TextSelection::range(2, 4));
    host.search(QString());
    EXPECT_EQ(host.dialog->counterText(), QString());
    EXPECT_TRUE(host.dialog->matchOffsets().empty());
    EXPECT_EQ(host.controller.selection(), TextSelection::collapsed(2));
}

// The editor's Ctrl+K asks through the toolbar's link menu and Ctrl+F opens its search bar; once
// the toolbar is gone, the editor no longer calls into it.
TEST(EditorShortcuts, LinkMenuAndSearchBarOfTheToolbar) {
    Host host(R"([{"insert":"go here\n"}])");
    auto* editor = new RichEditor(host.controller, {}, &host.window);
    host.window.layout()->addWidget(editor);
    host.toolbar->attachShortcuts(*editor);
    host.window.show();
    editor->setFocus();
    host.controller.updateSelection(TextSelection::range(3, 7));

    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<LinkStyleDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        asked = true;
        dialog->linkField()->setText(QStringLiteral("https://example.com/k"));
        dialog->applyButton()->click();
    });
    QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(asked);
    EXPECT_EQ(
        host.controller.document().toDelta().toJson(),
        Json::parse(
            R"([{"insert":"go "},{"insert":"here","attributes":{"link":"https://example.com/k"}},{"insert":"\n"}])"));

    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        auto* bar = host.toolbar->findChild<RichToolbarSearchDialog*>();
        return bar && bar->isVisible();
    }));
    host.toolbar->findChild<RichToolbarSearchDialog*>()->reject();

    delete host.toolbar;
    host.toolbar = nullptr;
    EXPECT_FALSE(editor->linkDialog);
    EXPECT_FALSE(editor->searchDialog);
}
