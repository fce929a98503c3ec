/*
 * Drives the dialogs as a user would, with synthetic clicks and keys sent straight to the widgets,
 * and checks sizes, colours and the results of the awaiting coroutines. Some tests build a dialog
 * on its own and call layoutFor with a window size; others show it over the fixture's window,
 * where openDialog finds it again by type. A shown dialog yields a task that finishes once the
 * dialog closes, so these tests start the task, act on the dialog and then wait for the task.
 * Closed dialogs are deleted later through the event loop, so that deletion is run before a test
 * looks for the next one.
 */
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "core/state/tests/test_async.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include "test_task.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>
#include <string>

namespace tessarine_studio {
namespace {

// Delivers press and release directly to the given widget, before returning. No hit testing takes
// place, so the point only has to make sense to that widget, even if a child covers it. The
// release carries NoButton as its held buttons, because by then the left button is up.
void sendClick(QWidget* widget, QPoint at) {
    const QPointF local(at);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void sendClick(QWidget* widget) { sendClick(widget, widget->rect().center()); }

// Sends only the press, with no release, and needs no keyboard focus because the event goes
// straight to the widget.
void sendKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

QLabel* tallText(int lines) {
    QStringList text;
    for (int i = 0; i < lines; ++i) text << QStringLiteral("Line %1 of a long explanation").arg(i);
    auto* label = new QLabel(text.join(u'\n'));
    return label;
}

// The studio's widgets carry no meta-object of their own, so look them up by C++ type.
template <typename T>
QList<T*> childrenOfType(QObject* root) {
    // findChildren walks the whole tree below root, so deeply nested widgets are found too, but
    // root itself is not considered.
    QList<T*> found;
    for (QObject* o : root->findChildren<QObject*>())
        if (auto* t = dynamic_cast<T*>(o)) found.append(t);
    return found;
}

// The text must match exactly and the first match wins. Returns null when no button carries it.
DialogActionButton* buttonLabelled(QWidget* root, const QString& text) {
    for (auto* b : childrenOfType<DialogActionButton>(root))
        if (b->text() == text) return b;
    return nullptr;
}

// Runs the deferred deletions of closed dialogs.
void drainEventsForDeletion() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Leaves out DrawWindowBackground and starts from a transparent image, so areas the widget doesn't
// paint itself, such as outside rounded corners, keep alpha 0 and can be tested.
QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Gives each test a fresh, visible 800 by 600 window. The members are public because the lambdas
// in the closing table reach them through a DialogTest reference, which protected access would not
// allow from a test's derived class.
class DialogTest : public ::testing::Test {
public:
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 600);
        window_->show();
    }
    // Searches the window's children on every call, so the answer follows what is open now, and is
    // null when nothing is. window_ must exist: after a reset there is no tree to search.
    TessarineDialog* openDialog() { return childrenOfType<TessarineDialog>(window_.get()).value(0); }
    // The dialog's parent is the layer that covers the whole window. Escape and clicks beside the
    // card are sent to it.
    QWidget* host() { return openDialog() ? openDialog()->parentWidget() : nullptr; }

    std::unique_ptr<QWidget> window_;
};

TEST_F(DialogTest, CardWidthIsTheSmallerOfItsWidthAndTheWindowLessMargins) {
    // The window gives up 32 pixels in margins: 800 - 32 = 768 is less than 1024, while 1200
    // leaves ample room for 450. At 482 both limits meet at 450.
    struct Case {
        int dialogWidth;
        int windowWidth;
        int expected;
    } cases[] = {{1024, 800, 768}, {450, 1200, 450}, {640, 500, 468}, {450, 482, 450}};
    for (const auto& c : cases) {
        TessarineDialog dialog(QStringLiteral("Title"), new QLabel(QStringLiteral("Body")), std::nullopt,
                               c.dialogWidth);
        dialog.layoutFor(QSize(c.windowWidth, 900));
        EXPECT_EQ(dialog.width(), c.expected) << c.dialogWidth << " in " << c.windowWidth;
    }
}

TEST_F(DialogTest, ContentAreaHeightLimits) {
    // The limit is the window height less 300, but never under 200: 1000 gives 700, while 400
    // would give 100 and is raised to 200. 500 and 501 sit on either side of the switch.
    struct Case {
        int windowHeight;
        int contentMax;
    } cases[] = {{400, 200}, {1000, 700}, {200, 200}, {500, 200}, {501, 201}};
    for (const auto& c : cases) EXPECT_EQ(TessarineDialog::contentMaxHeight(c.windowHeight), c.contentMax);

    // 120 lines need far more than 700 pixels, so the limit decides the height and not the text.
    TessarineDialog tall(QStringLiteral("Tall"), tallText(120),
                         QList<QWidget*>{TessarineDialog::actionButton(QStringLiteral("Save"), {})}, 640);
    tall.layoutFor(QSize(1200, 1000));
    EXPECT_EQ(tall.contentArea()->height(), 700);
    EXPECT_LE(tall.height(), 1000 - 80);

    // A low window: the content area stays within 200 and gives way so the card fits.
    tall.layoutFor(QSize(1200, 400));
    // The card as a whole may take 400 - 80 = 320 pixels, and the title and buttons need part of
    // that. The content may therefore end up below its own limit of 200, hence an upper bound and
    // no exact value.
    EXPECT_LE(tall.contentArea()->height(), 200);
    EXPECT_LE(tall.height(), 400 - 80);

    // Short content takes only the height it needs.
    TessarineDialog shortOne(QStringLiteral("Short"), new QLabel(QStringLiteral("One line")), std::nullopt, 450);
    shortOne.layoutFor(QSize(1200, 1000));
    EXPECT_LT(shortOne.contentArea()->height(), 60);
    EXPECT_GE(shortOne.contentArea()->height(), 16);  // 8 above and below the text
}

// A message shown under a field after the card was sized: the card grows, and the field below
// the message keeps its whole height instead of being squeezed out of sight.
TEST_F(DialogTest, ContentThatGrowsAfterwardsSizesTheCardAgain) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* error = new QLabel(QStringLiteral("Please enter a name"));
    // A box layout gives hidden widgets no room, so the first height is measured without the
    // message.
    error->hide();
    auto* below = new QLineEdit;
    column->addWidget(new QLineEdit);
    column->addWidget(error);
    column->addWidget(below);
    TessarineDialog dialog(QStringLiteral("New Scene"), body,
                           QList<QWidget*>{TessarineDialog::actionButton(QStringLiteral("Create"), {})}, 450);
    dialog.layoutFor(QSize(1000, 860));
    dialog.show();
    const int before = dialog.contentArea()->height();

    error->show();
    // The new size comes through the event loop and not inside show(), so the height has to be
    // polled.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return dialog.contentArea()->height() > before; }));
    // Lets any remaining layout events run before positions are read, since the wait ends at the
    // first growth.
    tessarine_testing::drainEvents();
    EXPECT_GE(dialog.contentArea()->height(), before + error->sizeHint().height());
    EXPECT_GE(below->height(), below->sizeHint().height());
    // Maps the field's lower edge into the content area, to show that it isn't merely tall enough
    // but also lies within the visible part.
    EXPECT_LE(below->mapTo(dialog.contentArea(), QPoint(0, below->height())).y(), dialog.contentArea()->height());

    // And back: the card shrinks again.
    error->hide();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return dialog.contentArea()->height() == before; }));
}

TEST_F(DialogTest, WithoutActionsThereIsOnlyTheGapUnderTheContent) {
    TessarineDialog bare(QStringLiteral("Bare"), new QLabel(QStringLiteral("Text")), std::nullopt, 450);
    bare.layoutFor(QSize(800, 600));
    EXPECT_EQ(bare.actionRow(), nullptr);
    bare.show();
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge below
    // it.
    const int contentBottom = bare.contentArea()->geometry().bottom() + 1;
    EXPECT_EQ(bare.height() - contentBottom, TessarineDialog::kGapBelowContent);

    auto* save = TessarineDialog::actionButton(QStringLiteral("Save"), {});
    TessarineDialog withActions(QStringLiteral("With"), new QLabel(QStringLiteral("Text")), QList<QWidget*>{save}, 450);
    withActions.layoutFor(QSize(800, 600));
    withActions.show();
    ASSERT_NE(withActions.actionRow(), nullptr);
    // Right-aligned, 24 from the right edge and 24 above the bottom.
    const QRect button = QRect(save->mapTo(&withActions, QPoint(0, 0)), save->size());
    // right() is the last column inside the button, hence the extra 1: on a card 450 wide it must
    // be 425, as 450 - 425 - 1 = 24. The same holds for bottom() below.
    EXPECT_EQ(withActions.width() - button.right() - 1, 24);
    EXPECT_EQ(withActions.height() - button.bottom() - 1, 24);
}

TEST_F(DialogTest, TitleAndContentTakeTheThemeLook) {
    TessarineDialog dialog(QStringLiteral("Rename chapter"), new QLabel(QStringLiteral("Plain")), std::nullopt, 450);
    dialog.layoutFor(QSize(800, 600));
    dialog.show();
    const QFont title = dialog.titleLabel()->font();
    EXPECT_EQ(title.pixelSize(), 22);
    EXPECT_EQ(title.weight(), QFont::Bold);
    EXPECT_EQ(title.families().value(0), displayFontFamily());
    EXPECT_EQ(dialog.titleLabel()->palette().color(QPalette::WindowText), TessarineColors::ink);
    EXPECT_EQ(dialog.titleLabel()->mapTo(&dialog, QPoint(0, 0)), QPoint(24, 24));

    // findChild looks only beneath the widget it is called on, so finding the label here means
    // that the dialog wraps the given content in a widget of its own.
    auto* plain = dialog.contentArea()->widget()->findChild<QLabel*>();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->font().pixelSize(), 15);
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), withOpacity(currentTheme().colorScheme.onSurface, 0.75));
    EXPECT_EQ(plain->mapTo(&dialog, QPoint(0, 0)).x(), 24);

    // The card: dialog background inside, a faint border at the edge, clear outside the corners.
    const QImage image = render(dialog);
    // Five pixels above the lower edge, halfway across, is inside the border and below the text,
    // so only the card's background shows there.
    EXPECT_EQ(image.pixelColor(dialog.width() / 2, dialog.height() - 5), QColor::fromRgba(0xFFEDEEF8));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST_F(DialogTest, ContentKeepsItsTextStyleUnderTheApplicationStyleSheet) {
    // An application style sheet can override fonts and palettes set on widgets, so the dialog's
    // text style has to hold while one is active.
    qApp->setStyleSheet(currentTheme().styleSheet(1.0));
    auto* nested = new QWidget();
    auto* layout = new QVBoxLayout(nested);
    auto* plain = new QLabel(QStringLiteral("Plain"));
    auto* own = new QLabel(QStringLiteral("Own"));
    QFont big = own->font();
    big.setPixelSize(30);
    // A font set by the caller must survive: the dialog styles the plain label beside it but
    // leaves this one at 30 pixels.
    own->setFont(big);
    layout->addWidget(plain);
    layout->addWidget(own);
    auto task =
        showTessarineDialog(window_.get(), new TessarineDialog(QStringLiteral("Styled"), nested, std::nullopt, 450));
    EXPECT_EQ(plain->font().pixelSize(), 15);
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), withOpacity(currentTheme().colorScheme.onSurface, 0.75));
    EXPECT_EQ(own->font().pixelSize(), 30);
    sendClick(openDialog()->closeButton());
    EXPECT_EQ(tessarine_testing::waitForTask(task), std::nullopt);
    // The application object is shared by the tests in this program, so a sheet left in place
    // would change later ones. The checks above are EXPECTs, which don't leave the test, so this
    // line is reached even when one fails.
    qApp->setStyleSheet(QString());
}

TEST_F(DialogTest, ActionButtonsLookAndLoading) {
    int pressed = 0;
    auto* primary = TessarineDialog::actionButton(QStringLiteral("Create"), [&] { ++pressed; });
    auto* secondary = TessarineDialog::actionButton(
        QStringLiteral("Cancel"), [&] { ++pressed; }, false);
    // actionButton returns buttons without a parent. This widget adopts both and deletes them at
    // the end of the test.
    std::unique_ptr<QWidget> owner(new QWidget());
    primary->setParent(owner.get());
    secondary->setParent(owner.get());
    owner->show();

    EXPECT_EQ(primary->backgroundColor(), currentTheme().colorScheme.primary);
    EXPECT_EQ(primary->labelColor(), QColor(Qt::white));
    EXPECT_EQ(primary->labelWeight(), 700);
    EXPECT_EQ(secondary->backgroundColor().alpha(), 0);
    EXPECT_EQ(secondary->labelColor(), withOpacity(currentTheme().colorScheme.onSurface, 0.68));
    EXPECT_EQ(secondary->labelWeight(), 600);
    const QFontMetrics fm(primary->font());
    EXPECT_EQ(primary->sizeHint().width(), fm.horizontalAdvance(QStringLiteral("Create")) + 48);
    // The content is at least 18 high, the side of the spinner, so a small font doesn't make the
    // button too low for it: a line height of 15 gives 18 + 28 = 46, one of 22 gives 50.
    EXPECT_EQ(primary->sizeHint().height(), std::max(fm.height(), 18) + 28);

    for (auto* b : {primary, secondary}) {
        b->resize(b->sizeHint());
        sendClick(b);
    }
    EXPECT_EQ(pressed, 2);

    primary->setLoading(true);
    secondary->setLoading(true);
    for (auto* b : {primary, secondary}) sendClick(b);
    EXPECT_EQ(pressed, 2);  // loading buttons ignore presses
    EXPECT_TRUE(primary->showsSpinner());
    // Only the primary button swaps its label for the spinner. The secondary one ignores presses
    // as well but keeps its text.
    EXPECT_FALSE(secondary->showsSpinner());
    EXPECT_EQ(secondary->text(), QStringLiteral("Cancel"));

    // The loading primary paints the spinner in place of the label: white only near the centre.
    // The spinner is centred to the half pixel when a side is odd, so its anti-aliased edge may
    // reach one pixel past the 18 by 18 square.
    const QImage image = render(*primary);
    // With an odd width such as 101 the left side falls at (101 - 18) / 2 = 41.5, so the edge
    // pixels are only partly covered.
    const QRectF spinner((primary->width() - 18) / 2.0, (primary->height() - 18) / 2.0, 18, 18);
    const QRectF spinnerPixels = spinner.adjusted(-1, -1, 1, 1);
    int whiteInside = 0, whiteOutside = 0;
    // The label is white too, so a label still painted under the spinner would leave bright pixels
    // outside the square. The conditional picks which counter is raised.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() > 200)
                (spinnerPixels.contains(QRectF(x, y, 1, 1)) ? whiteInside : whiteOutside)++;
    EXPECT_GT(whiteInside, 10);
    EXPECT_EQ(whiteOutside, 0) << "button " << primary->width() << " by " << primary->height();
    // Four pixels from the left edge is clear of the spinner, and at half height it is clear of
    // the corners, so the plain fill must show.
    EXPECT_EQ(image.pixelColor(4, primary->height() / 2), currentTheme().colorScheme.primary);
}

TEST_F(DialogTest, InputDecorationStylesAField) {
    QLineEdit field;
    TessarineDialog::inputDecoration(QStringLiteral("Title"), QStringLiteral("e.g. The Long Night")).applyTo(&field);
    EXPECT_EQ(field.placeholderText(), QStringLiteral("e.g. The Long Night"));
    EXPECT_EQ(field.accessibleName(), QStringLiteral("Title"));
    EXPECT_EQ(field.palette().color(QPalette::PlaceholderText), currentTheme().inputDecoration.hintColor);
    EXPECT_TRUE(field.styleSheet().contains(QStringLiteral("border-radius: 8px")));

    QLineEdit bare;
    // Without a hint the label itself becomes the placeholder, and takes the label colour in place
    // of the hint colour.
    TessarineDialog::inputDecoration(QStringLiteral("Name")).applyTo(&bare);
    EXPECT_EQ(bare.placeholderText(), QStringLiteral("Name"));
    EXPECT_EQ(bare.palette().color(QPalette::PlaceholderText), currentTheme().inputDecoration.labelColor);
}

// The label stays in sight as the author types: in the placeholder while the field is empty and
// has no hint, floated small above the text otherwise; the field keeps its height.
TEST_F(DialogTest, InputDecorationKeepsTheLabelInSight) {
    struct Case {
        const char* name;
        QString hint;
        QString text;
        bool floated;
    };
    const Case cases[] = {
        {"hint, empty", QStringLiteral("e.g. 1000"), QString(), true},
        {"hint, typed", QStringLiteral("e.g. 1000"), QStringLiteral("750"), true},
        {"no hint, empty", QString(), QString(), false},
        {"no hint, typed", QString(), QStringLiteral("750"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* field = new QLineEdit(&window);
        TessarineDialog::inputDecoration(QStringLiteral("Word Goal"), c.hint).applyTo(field);
        // isVisible() is true only when the parents are shown as well, so the window has to be up
        // before the label is checked.
        window.show();
        // Taken before any text is set, as the height that typing must not change.
        const int height = field->sizeHint().height();
        field->setText(c.text);
        auto* label = field->findChild<QLabel*>(QStringLiteral("floatingLabel"));
        // The label is expected in all four cases, also where it doesn't float: it exists but is
        // hidden.
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QStringLiteral("Word Goal"));
        EXPECT_EQ(label->isVisible(), c.floated);
        EXPECT_EQ(field->sizeHint().height(), height);
        if (c.floated) {
            // The floated label must end in the upper half of the field, leaving the lower part to
            // the text.
            EXPECT_LT(label->geometry().bottom(), field->height() / 2);
        }
        // Emptied again: with no hint the placeholder holds the label once more.
        field->clear();
        EXPECT_EQ(label->isVisible(), !c.hint.isEmpty());
    }
}

// A form that shows the label above its field keeps it from floating inside as well.
TEST_F(DialogTest, InputDecorationFloatsNoLabelWhereTheFormShowsItAbove) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    InputDecoration decoration = TessarineDialog::inputDecoration(QStringLiteral("Book title"), QStringLiteral("e.g., The Awakening"));
    // Has to be cleared before applyTo, which is what sets up the field.
    decoration.floatsLabel = false;
    decoration.applyTo(field);
    window.show();
    field->setText(QStringLiteral("Harbour"));
    const auto* label = field->findChild<QLabel*>(QStringLiteral("floatingLabel"));
    // Either way of not floating is accepted: no label at all, or one that stays hidden.
    EXPECT_TRUE(!label || !label->isVisible()) << "the label floats inside the field too";
    EXPECT_EQ(field->placeholderText(), QStringLiteral("e.g., The Awakening"));
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Book title"));
}

// A dialog whose choice changes the field's icon applies the decoration again: one icon shows,
// the newest, while the field's own actions stay.
TEST_F(DialogTest, InputDecorationAppliedAgainReplacesItsIcon) {
    QLineEdit field;
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    QAction* own = field.addAction(QIcon(red), QLineEdit::TrailingPosition);
    // Red to blue checks that a new icon replaces the old one, and the second blue that applying
    // the same icon again adds nothing.
    for (const QPixmap& icon : {red, blue, blue})
        TessarineDialog::inputDecoration(QStringLiteral("Name"), QString(), QIcon(icon)).applyTo(&field);
    // The field's own action plus a single decoration icon. If each call added one, there would be
    // 4.
    ASSERT_EQ(field.actions().size(), 2);
    EXPECT_EQ(field.actions().first(), own);
    EXPECT_EQ(field.actions().last()->icon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::blue));
}

TEST_F(DialogTest, ShownDialogIsCentredOverTheWindow) {
    auto* dialog =
        new TessarineDialog(QStringLiteral("Centred"), new QLabel(QStringLiteral("Body")), std::nullopt, 450);
    auto task = showTessarineDialog(window_.get(), dialog);
    // The dialog is already in the window before the task is waited on: showing it happens within
    // the call.
    ASSERT_EQ(openDialog(), dialog);
    EXPECT_EQ(host()->geometry(), window_->rect());
    EXPECT_EQ(dialog->geometry().center().x(), window_->rect().center().x());
    window_->resize(400, 500);
    // 400 - 32 = 368, less than the 450 asked for. The size is read straight after resize(), so
    // the layout has to follow without a further wait.
    EXPECT_EQ(dialog->width(), 368);
    EXPECT_EQ(host()->size(), QSize(400, 500));
    sendClick(dialog->closeButton());
    EXPECT_EQ(tessarine_testing::waitForTask(task), std::nullopt);
}

// A flow waiting on a dialog whose window is taken down goes on after the teardown, when the
// window it holds reads as gone, never inside the window's destructor.
TEST_F(DialogTest, AWaiterOfADialogDestroyedWithItsWindowGoesOnAfterTheTeardown) {
    auto* dialog = new TessarineDialog(QStringLiteral("Gone"), new QLabel(QStringLiteral("Body")), std::nullopt, 450);
    // Each field starts at the opposite of what is expected, and result at 7, so the checks pass
    // only if the flow really ran on and wrote them.
    struct Seen {
        bool resumed = false;
        bool windowStillThere = true;
        std::optional<int> result = 7;
    };
    auto seen = std::make_shared<Seen>();
    // The lambda captures nothing and takes all it needs as parameters, which are copied into the
    // coroutine's frame. Captures would live in the lambda object instead. The shared pointer
    // keeps the record alive for both sides.
    auto flow = [](QWidget* window, TessarineDialog* d, std::shared_ptr<Seen> out) -> QCoro::Task<void> {
        // A QPointer turns null when its widget is destroyed, which lets the flow ask about the
        // window without touching it.
        const QPointer<QWidget> context(window);
        out->result = co_await showTessarineDialog(window, d);
        out->resumed = true;
        out->windowStillThere = !context.isNull();
    };
    auto task = flow(window_.get(), dialog, seen);
    ASSERT_EQ(openDialog(), dialog);
    window_.reset();
    // The window is gone by now, yet the waiter must not have run inside its destructor. It goes
    // on only when the event loop runs in the next step.
    EXPECT_FALSE(seen->resumed);
    tessarine_testing::waitForTask(task);
    EXPECT_TRUE(seen->resumed);
    EXPECT_FALSE(seen->windowStillThere);
    EXPECT_EQ(seen->result, std::nullopt);
}

TEST_F(DialogTest, ConfirmDeleteResultsForEveryWayOfClosing) {
    // Only the delete button gives true. The click at (5, 5) lands far from the card, which is 32
    // or more narrower than the window and centred, and the last case destroys the window under
    // the open dialog.
    struct Case {
        const char* how;
        std::function<void(DialogTest&)> act;
        bool expected;
    } cases[] = {
        {"delete button", [](DialogTest& t) { sendClick(buttonLabelled(t.openDialog(), QStringLiteral("Delete"))); },
         true},
        {"cancel", [](DialogTest& t) { sendClick(buttonLabelled(t.openDialog(), QStringLiteral("Cancel"))); }, false},
        {"close button", [](DialogTest& t) { sendClick(t.openDialog()->closeButton()); }, false},
        {"escape", [](DialogTest& t) { sendKey(t.host(), Qt::Key_Escape); }, false},
        {"click outside", [](DialogTest& t) { sendClick(t.host(), QPoint(5, 5)); }, false},
        {"window closed", [](DialogTest& t) { t.window_.reset(); }, false},
    };
    for (const auto& c : cases) {
        // A case may take the window away, so it is made anew before the next one.
        if (!window_) SetUp();
        auto task = ConfirmDeleteDialog::show(window_.get(), QStringLiteral("Delete scene?"),
                                              QStringLiteral("The scene and its drafts go away."));
        ASSERT_NE(openDialog(), nullptr) << c.how;
        c.act(*this);
        EXPECT_EQ(tessarine_testing::waitForTask(task), c.expected) << c.how;
        // Without this the closed dialog could still be among the window's children, and
        // openDialog would return it in the next round.
        drainEventsForDeletion();
        // openDialog needs a window to search, and the last case leaves none.
        if (window_) {
            EXPECT_EQ(openDialog(), nullptr) << c.how;
        }
    }
}

TEST_F(DialogTest, ConfirmDeleteLayoutAndTexts) {
    // The fourth argument replaces the default "Delete" on the confirming button.
    auto task = ConfirmDeleteDialog::show(window_.get(), QStringLiteral("Remove collaborator?"),
                                          QStringLiteral("They lose access to this book."), QStringLiteral("Remove"));
    TessarineDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->width(), ConfirmDeleteDialog::kWidth);
    EXPECT_EQ(dialog->title(), QStringLiteral("Remove collaborator?"));
    auto* message = dialog->contentArea()->widget()->findChild<QLabel*>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("They lose access to this book."));
    EXPECT_EQ(message->palette().color(QPalette::WindowText), withOpacity(TessarineColors::inkBlack, 0.70));

    auto* cancel = buttonLabelled(dialog, QStringLiteral("Cancel"));
    auto* remove = buttonLabelled(dialog, QStringLiteral("Remove"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(cancel->kind(), DialogActionButton::Kind::secondary);
    EXPECT_EQ(remove->backgroundColor(), QColor::fromRgba(0xFF8A4A4A));
    EXPECT_EQ(remove->labelColor(), QColor(Qt::white));
    EXPECT_EQ(remove->labelWeight(), 700);
    // Cancel first, a 12-pixel gap, then the delete button at the right.
    const int cancelRight = cancel->mapTo(dialog, QPoint(cancel->width(), 0)).x();
    // cancelRight was mapped from x = width, one past the last column, so the difference is the
    // gap itself with no correction by 1.
    const int removeLeft = remove->mapTo(dialog, QPoint(0, 0)).x();
    EXPECT_EQ(removeLeft - cancelRight, 12);
    sendClick(cancel);
    // Cancelling ends the task with false, and waiting for it here lets the flow finish while the
    // window still exists.
    EXPECT_FALSE(tessarine_testing::waitForTask(task));
}

TEST_F(DialogTest, RunCallsOnConfirmOnlyWhenConfirmedAndWaitsForIt) {
    int calls = 0;
    testing::Completer<int> work;
    // Captures by reference, so calls, work and the lambda itself must outlive the confirmed run,
    // which is suspended in here until work completes.
    auto onConfirm = [&]() -> QCoro::Task<void> {
        ++calls;
        co_await work.task();
    };

    auto declined =
        ConfirmDeleteDialog::run(window_.get(), onConfirm, QStringLiteral("Delete?"), QStringLiteral("Sure?"));
    sendClick(openDialog()->closeButton());
    EXPECT_FALSE(tessarine_testing::waitForTask(declined));
    EXPECT_EQ(calls, 0);
    // Removes the first dialog, so that openDialog finds the second one below.
    drainEventsForDeletion();

    auto confirmed =
        ConfirmDeleteDialog::run(window_.get(), onConfirm, QStringLiteral("Delete?"), QStringLiteral("Sure?"));
    sendClick(buttonLabelled(openDialog(), QStringLiteral("Delete")));
    // The callback starts during the click itself, with no wait needed, but run's own task stays
    // open until the callback is done.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(confirmed.isReady());  // still waiting for onConfirm
    work.complete(1);
    EXPECT_TRUE(tessarine_testing::waitForTask(confirmed));
}

TEST_F(DialogTest, RunPassesOnConfirmErrorsOnAfterClosing) {
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception is thus kept in the task and appears where that is awaited, not at the call.
    auto failing = []() -> QCoro::Task<void> {
        throw std::runtime_error("server said no");
        co_return;
    };
    // waitFor does not carry exceptions: catch inside a coroutine of our own.
    std::string error;
    // Takes over the task and turns the expected exception into a message and false. error is a
    // reference, so the string must outlive the coroutine, which the wait below ensures.
    auto caught = [](QCoro::Task<bool> task, std::string& error) -> QCoro::Task<bool> {
        try {
            co_return co_await std::move(task);
        } catch (const std::runtime_error& e) {
            error = e.what();
            co_return false;
        }
    };
    auto task = caught(
        ConfirmDeleteDialog::run(window_.get(), failing, QStringLiteral("Delete?"), QStringLiteral("Sure?")), error);
    // Tracks the dialog without owning it, so that its deletion can be seen at the end.
    QPointer<TessarineDialog> dialog = openDialog();
    sendClick(buttonLabelled(dialog, QStringLiteral("Delete")));
    // This false comes from the catch branch, not from a declined dialog, as the error text below
    // confirms.
    EXPECT_FALSE(tessarine_testing::waitForTask(task));
    EXPECT_EQ(error, "server said no");
    drainEventsForDeletion();
    // The dialog is closed and deleted even though the confirmed work failed.
    EXPECT_TRUE(dialog.isNull());
}

}  // namespace
}  // namespace tessarine_studio
