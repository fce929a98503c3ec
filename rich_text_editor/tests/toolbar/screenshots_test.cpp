// The toolbar over the editor as an author sees it, written to the build's screenshots folder.

#include "toolbar_fixture.h"

#include "editor/rich_editor.h"
#include "test_wait.h"
#include "toolbar/color_dialog.h"
#include "toolbar/link_dialogs.h"
#include "toolbar/search_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QScrollBar>

#include <vector>

using namespace toolbar_testing;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

namespace {

// The tests count on this wording. "sea" occurs seven times: twice in the second line, one of them
// a styled run of its own, three times in the third, and once in each list item. "home" occurs
// once and carries the link. Rewording the text changes what the search and link tests find.
const char* kDoc = R"([{"insert":"The Lighthouse"},{"insert":"\n","attributes":{"header":1}},)"
                   R"({"insert":"She walked the "},{"insert":"long","attributes":{"bold":true}},)"
                   R"({"insert":" road to the "},{"insert":"sea","attributes":{"color":"#FF1E88E5","italic":true}},)"
                   R"({"insert":", where the sea met the sky.\nThe sea was grey; the sea was calm; the sea was "},)"
                   R"({"insert":"home","attributes":{"link":"https://example.com/home"}},{"insert":".\n"},)"
                   R"({"insert":"Pack the sea glass"},{"insert":"\n","attributes":{"list":"unchecked"}},)"
                   R"({"insert":"Walk to the sea"},{"insert":"\n","attributes":{"list":"checked"}}])";

// A window: toolbar over editor, with the en_US texts.
struct Studio {
    explicit Studio(int width, bool wrap) : controller(docOf(kDoc)) {
        // The texts go onto the window before the toolbar is built, because building a toolbar
        // under a window without them throws MissingRichLocalizationException.
        installRichLocalizations(&window, RichLocale(QStringLiteral("en"), QStringLiteral("US")));
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        RichSimpleToolbarConfig config;
        config.wrapButtons = wrap;
        toolbar = new RichSimpleToolbar(controller, config, &window);
        RichEditorConfig editorConfig;
        editorConfig.padding = EdgeInsets::all(16);
        editor = new RichEditor(controller, editorConfig, &window);
        column->addWidget(toolbar);
        column->addWidget(editor, 1);
        window.resize(width, 420);
        window.show();
        // EXPECT rather than ASSERT, since a fatal gtest assertion returns from the enclosing
        // function and cannot be used in a constructor. A timeout is therefore reported while the
        // test carries on.
        EXPECT_TRUE(waitUntil([&] { return window.isVisible() && toolbar->isVisible(); }));
        editor->layoutAll();
        drainEvents();
    }

    // Members are destroyed in reverse order, so the window takes its child toolbar and editor
    // down before the controller they refer to. The two raw pointers below own nothing.
    RichController controller;
    QWidget window;
    RichSimpleToolbar* toolbar = nullptr;
    RichEditor* editor = nullptr;
};

void save(const QImage& image, const char* name) {
    // mkpath also succeeds when the folder exists. Its result is not looked at, because a folder
    // that could not be made shows up as a failed save with the path in the message.
    QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
    const QString path = QStringLiteral(TESSARINE_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

// The window with a dialog drawn where it stands over it.
QImage withDialog(QWidget& window, QWidget& dialog) {
    QImage image = window.grab().toImage();
    const QImage top = dialog.grab().toImage();
    // Grabbing the window leaves out a dialog that is a window of its own, so the dialog is
    // grabbed separately and placed by the difference of the two screen positions.
    QPoint at = dialog.geometry().topLeft() - window.geometry().topLeft();
    // Keeps the dialog inside the picture. In a 720 wide image a 300 wide dialog at x 500 moves to
    // 420. The inner max stops the upper bound from falling below 0, which std::clamp does not
    // allow, so a dialog wider than the window starts at 0 and is cut off.
    at.setX(std::clamp(at.x(), 0, std::max(0, image.width() - top.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, image.height() - top.height())));
    QPainter painter(&image);
    painter.drawImage(at, top);
    painter.setPen(QPen(Qt::darkGray));
    // A one pixel pen draws a rectangle one pixel wider and taller than its size, so the outline
    // is shrunk to stay on the dialog's own edge.
    painter.drawRect(QRect(at, top.size()).adjusted(0, 0, -1, -1));
    return image;
}

}  // namespace

TEST(ToolbarScreens, WrapModeOverTheEditor) {
    Studio studio(720, true);
    studio.controller.updateSelection(TextSelection::range(32, 36));  // the bold "long"
    drainEvents();
    EXPECT_TRUE(studio.toolbar->findChildren<RichToolbarIconButton*>().size() > 20);
    EXPECT_GT(studio.toolbar->height(), 42);  // wrapped onto more than one row at 720
    // Each row stands centred: as much room left of its first item as right of its last.
    QLayout* flow = studio.toolbar->layout();
    ASSERT_TRUE(flow);
    // Rows as the items' vertical spans: an item below the current row's bottom starts the next.
    std::vector<QRect> items;
    // Empty items, such as those of hidden widgets, are skipped because they hold no place in a
    // row.
    for (int i = 0; i < flow->count(); ++i)
        if (!flow->itemAt(i)->isEmpty()) items.push_back(flow->itemAt(i)->geometry());
    std::vector<QRect> rows;
    // Items of unequal height in one row overlap vertically and are merged. After an item spanning
    // 4 to 37, one starting at 8 joins the row, while one starting at 46 opens the next.
    for (const QRect& r : items) {
        if (rows.empty() || r.top() > rows.back().bottom()) rows.push_back(r);
        else rows.back() = rows.back().united(r);
    }
    ASSERT_GE(rows.size(), 2u);
    for (const QRect& row : rows) {
        EXPECT_GT(row.left(), 0) << "row at " << row.top();
        // QRect::right() is the last pixel inside, hence the extra 1. With a width of 720, a row
        // from 10 to 710 leaves 10 on the left and 9 on the right, and the tolerance of 1 accepts
        // that odd pixel.
        EXPECT_NEAR(row.left(), studio.toolbar->width() - 1 - row.right(), 1) << "row at " << row.top();
    }
    save(studio.window.grab().toImage(), "wrap_mode");
}

TEST(ToolbarScreens, StripArrowsInANarrowWindow) {
    Studio studio(420, false);
    RichToolbarArrowIndicatedButtonList* strip = studio.toolbar->strip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(studio.toolbar->height(), 42);
    EXPECT_TRUE(waitUntil([&] { return strip->showForwardArrow(); }));
    EXPECT_FALSE(strip->showBackwardArrow());
    save(studio.window.grab().toImage(), "strip_start");

    QScrollBar* bar = strip->scrollArea()->horizontalScrollBar();
    bar->setValue(bar->maximum() / 2);
    // Halfway along there is something hidden on both sides, so both arrows are due. The wait
    // allows for arrows that change after the scroll bar does.
    EXPECT_TRUE(waitUntil([&] { return strip->showBackwardArrow() && strip->showForwardArrow(); }));
    save(studio.window.grab().toImage(), "strip_middle");

    bar->setValue(bar->maximum());
    EXPECT_TRUE(waitUntil([&] { return strip->showBackwardArrow() && !strip->showForwardArrow(); }));
    save(studio.window.grab().toImage(), "strip_end");

    // Wide enough for every button: no arrow, without any scrolling.
    bar->setValue(0);
    studio.window.resize(2400, 420);
    EXPECT_TRUE(waitUntil([&] { return !strip->showBackwardArrow() && !strip->showForwardArrow(); }));
}

TEST(ToolbarScreens, ColourDialog) {
    Studio studio(720, true);
    studio.controller.updateSelection(TextSelection::range(51, 54));
    auto* button = studio.toolbar->findChildren<RichToolbarColorButton*>().first();
    // The call returns while the dialog is still open, which lets the test grab it from outside
    // and switch its picker before closing it.
    ColorPickerDialog* dialog = button->showColorPicker();
    EXPECT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    save(dialog->grab().toImage(), "colour_dialog_palette");
    dialog->setPickerType(ColorPickerDialog::PickerType::Color);
    drainEvents();
    save(dialog->grab().toImage(), "colour_dialog_hue");
    dialog->reject();
}

TEST(ToolbarScreens, LinkDialogs) {
    Studio studio(720, true);
    const int home = static_cast<int>(studio.controller.document().toPlainText().indexOf(QStringLiteral("home")));
    // One past the start puts the caret between "h" and "o", inside the link, so the menu opens on
    // an existing link and reports edit mode.
    studio.controller.updateSelection(TextSelection::collapsed(home + 1));
    LinkStyleDialog* menu = studio.toolbar->openLinkDialog();
    EXPECT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    EXPECT_TRUE(menu->isEditMode());
    save(withDialog(studio.window, *menu), "link_menu_link_view");
    menu->editButton()->click();
    drainEvents();
    save(withDialog(studio.window, *menu), "link_menu_field_view");
    menu->reject();

    auto* button = studio.toolbar->findChildren<RichToolbarLinkStyleButton*>().first();
    LinkDialog* dialog = button->openLinkDialog();
    EXPECT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    save(withDialog(studio.window, *dialog), "link_dialog");
    dialog->reject();
}

TEST(ToolbarScreens, SearchBarAtTwoOfSeven) {
    Studio studio(720, true);
    RichToolbarSearchDialog* bar = studio.toolbar->openSearch();
    EXPECT_TRUE(waitUntil([&] { return bar->isVisible(); }));
    bar->searchField()->setText(QStringLiteral("sea"));
    // searchCount() counts searches run, not matches: it is 1 here while seven offsets are found.
    EXPECT_TRUE(waitUntil([&] { return bar->searchCount() == 1; }));
    ASSERT_EQ(bar->matchOffsets().size(), 7u);
    bar->moveToNext();
    // The search leaves the first match current, so a single step forward reads 2 of 7.
    EXPECT_EQ(bar->counterText(), QStringLiteral("2/7"));
    bar->setSettingsShown(true);
    drainEvents();
    save(withDialog(studio.window, *bar), "search_bar");
    bar->reject();
}
