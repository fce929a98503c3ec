/*
 * Shows a screenplay as an editable page under a toolbar and turns buttons, menu entries and keys
 * into calls on one controller, which holds the document, the focused element and the undo
 * history. Most commands change the controller and then call notify(), which redraws from it and
 * tells the host through onChanged. Typing takes a shorter path through onTyped(), which lays out
 * one element again. Finding, checking and deleting are coroutines that wait for a dialog, then
 * test that the editor still exists before they touch it.
 */
#include "features/screenplay/script_editor.h"

#include "features/screenplay/script_element_labels.h"
#include "features/screenplay/script_page_view.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include "screenplay/screenplay_paginator.h"
#include "screenplay/script_text.h"
#include "screenplay/script_validation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using namespace tessarine_export;

namespace {

// Handed to launch() with each coroutine started from this editor.
const QString kOwner = QStringLiteral("ScriptEditor");

// The toolbar sits on the editor's background, not on the page: its icons and text take the
// theme's light role on a dark background and its ink on a light one.
QColor toolbarColor() {
    return TessarineColors::editorBackground.lightnessF() < 0.5 ? TessarineColors::mist : TessarineColors::ink;
}

// The tip doubles as the accessible name because the button shows only an icon, so a screen reader
// would otherwise have nothing to read out.
QToolButton* toolButton(QWidget* parent, const QString& icon, const QString& tip, std::function<void()> action) {
    auto* button = new QToolButton(parent);
    button->setIcon(materialIcon(icon, 20, toolbarColor()));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    // The button is also the connection's context object, so the stored action goes away with it.
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

// Only exactly 1 takes the singular, so a count of 0 reads "0 pages".
QString pageCountText(int pages) {
    return pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages);
}

// A dialog that lists rows and closes with the index of the row chosen.
QListWidget* rowList() {
    // Created without a parent: the caller must place it in a dialog's content or pass it as the
    // content. The 320 pixel cap keeps a long script from stretching the dialog; longer lists
    // scroll.
    auto* list = new QListWidget;
    list->setMaximumHeight(320);
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideRight);
    return list;
}

}  // namespace

// Builds the toolbar first and the page second, and calls refresh() only when both exist, since
// refresh() uses the page, the buttons and the menu actions.
ScriptEditor::ScriptEditor(ScriptEditorController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("script-editor-canvas"));
    // Lets the editor hold the keyboard itself by click or Tab, so event() still gets shortcuts
    // when no element's field has focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("script-editor-toolbar"));
    toolbar_->setFixedHeight(kToolbarHeight);
    auto* row = new QHBoxLayout(toolbar_);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(2);
    auto* icon = new QLabel(toolbar_);
    icon->setPixmap(materialIcon(QStringLiteral("edit_note"), 20, toolbarColor()).pixmap(20, 20));
    pageIcon_ = icon;
    pageCount_ = new QLabel(toolbar_);
    pageCount_->setObjectName(QStringLiteral("script-page-count"));
    pageCount_->setStyleSheet(QStringLiteral("color: %1;").arg(toolbarColor().name()));
    row->addWidget(icon);
    row->addWidget(pageCount_);
    row->addStretch(1);

    // Turns a coroutine method without arguments into a click action. The task is created inside
    // the inner lambda, so each click starts a new run; a task made here would serve only one.
    const auto later = [this](QCoro::Task<void> (ScriptEditor::*run)()) {
        return [this, run] { launch(kOwner, (this->*run)()); };
    };
    findButton_ = toolButton(toolbar_, QStringLiteral("search"), QStringLiteral("Find in script"),
                             later(&ScriptEditor::findInScript));
    checkButton_ = toolButton(toolbar_, QStringLiteral("checklist"), QStringLiteral("Check script"),
                              later(&ScriptEditor::checkScript));
    undoButton_ = toolButton(toolbar_, QStringLiteral("undo"), QStringLiteral("Undo"), [this] { undo(); });
    redoButton_ = toolButton(toolbar_, QStringLiteral("redo"), QStringLiteral("Redo"), [this] { redo(); });

    // All eight commands are always listed; those that cannot run are disabled.
    commandMenu_ = new QMenu(toolbar_);
    commandMenu_->setObjectName(QStringLiteral("script-command-menu"));
    // The order of these calls is a contract: updateCommandStates() enables action i from
    // states[i], so an entry that is added or moved here needs the same change there.
    const auto command = [this](const QString& text, std::function<void()> run) {
        commandActions_.push_back(commandMenu_->addAction(text, this, std::move(run)));
    };
    // The key names in these labels are plain text, not QAction shortcuts. handleKey() makes the
    // keys work, so a changed shortcut has to be changed in both places.
    command(QStringLiteral("Find in script  ⌘/Ctrl F"), [this] { launch(kOwner, findInScript()); });
    command(QStringLiteral("Check script"), [this] { launch(kOwner, checkScript()); });
    command(QStringLiteral("Undo"), [this] { undo(); });
    command(QStringLiteral("Redo"), [this] { redo(); });
    command(QStringLiteral("Duplicate element"), [this] { duplicateFocusedElement(); });
    command(QStringLiteral("Move element up  Alt/Option ↑"), [this] { moveFocusedElement(-1); });
    command(QStringLiteral("Move element down  Alt/Option ↓"), [this] { moveFocusedElement(1); });
    command(QStringLiteral("Delete element  Ctrl Backspace"), [this] { launch(kOwner, deleteFocusedElement()); });
    commandsButton_ = new QToolButton(toolbar_);
    commandsButton_->setIcon(materialIcon(QStringLiteral("more_horiz"), 20, toolbarColor()));
    commandsButton_->setToolTip(QStringLiteral("Script commands"));
    commandsButton_->setAccessibleName(QStringLiteral("Script commands"));
    commandsButton_->setAutoRaise(true);
    commandsButton_->setPopupMode(QToolButton::InstantPopup);
    commandsButton_->setMenu(commandMenu_);

    deleteButton_ = toolButton(toolbar_, QStringLiteral("delete"), QStringLiteral("Delete current element"),
                               later(&ScriptEditor::deleteFocusedElement));
    duplicateButton_ = toolButton(toolbar_, QStringLiteral("content_copy"), QStringLiteral("Duplicate current element"),
                                  [this] { duplicateFocusedElement(); });
    upButton_ = toolButton(toolbar_, QStringLiteral("arrow_upward"), QStringLiteral("Move element up"),
                           [this] { moveFocusedElement(-1); });
    downButton_ = toolButton(toolbar_, QStringLiteral("arrow_downward"), QStringLiteral("Move element down"),
                             [this] { moveFocusedElement(1); });

    addMenu_ = new QMenu(toolbar_);
    // The cast needs the element types to be numbered from 0 without gaps up to
    // kScriptElementTypeCount - 1. Each action captures its own type by value, because the loop
    // variable is gone when the menu is used.
    for (int i = 0; i < kScriptElementTypeCount; ++i) {
        const auto type = static_cast<ScriptElementType>(i);
        addMenu_->addAction(scriptElementLabel(type), this, [this, type] { insertElement(type); });
    }
    addButton_ = new QToolButton(toolbar_);
    addButton_->setIcon(materialIcon(QStringLiteral("add"), 20, toolbarColor()));
    addButton_->setToolTip(QStringLiteral("Add script element"));
    addButton_->setAccessibleName(QStringLiteral("Add script element"));
    addButton_->setAutoRaise(true);
    addButton_->setPopupMode(QToolButton::InstantPopup);
    addButton_->setMenu(addMenu_);

    // Sets the left-to-right order of the buttons, which sit at the right edge because of the
    // stretch added after the page count.
    for (QWidget* w :
         std::initializer_list<QWidget*>{findButton_, checkButton_, undoButton_, redoButton_, commandsButton_,
                                         deleteButton_, duplicateButton_, upButton_, downButton_, addButton_})
        row->addWidget(w);
    column->addWidget(toolbar_);

    page_ = new ScriptPageView(this);
    column->addWidget(page_, 1);
    // Both the page and its text field are watched, so handleKey() sees a key press before either
    // of them acts on it.
    page_->installEventFilter(this);
    page_->field()->installEventFilter(this);
    connect(page_, &ScriptPageView::textEdited, this, &ScriptEditor::onTyped);
    // A chosen suggestion replaces the element's whole text, and goes through notify() instead of
    // onTyped() so that the page is set again from the controller.
    connect(page_, &ScriptPageView::suggestionChosen, this, [this](const QString& id, const QString& name) {
        controller_.replaceText(id, name);
        notify();
    });
    connect(page_, &ScriptPageView::typeChosen, this, [this](const QString& id, ScriptElementType type) {
        controller_.changeType(id, type);
        notify();
    });
    connect(page_, &ScriptPageView::elementClicked, this, [this](const QString& id) { focusElement(id); });
    // The editor is not visible yet, so refresh() fills the page without moving the keyboard to
    // the field; setFocus() then asks for it on the editor itself.
    refresh();
    setFocus();
}

ScriptEditor::~ScriptEditor() = default;

bool ScriptEditor::toolbarIsNarrow() const { return toolbar_->width() < kNarrowToolbar; }

// Brings page and toolbar in line with the controller without calling onChanged, so focusElement()
// can use it for a mere change of focus. The field takes the keyboard only if an element is
// focused, the field lacks it and the editor is visible.
void ScriptEditor::refresh() {
    page_->setDocument(controller_.document(), controller_.focusedBlockId());
    updateToolbar();
    if (controller_.focusedBlockId() && !page_->field()->hasFocus() && isVisible()) page_->field()->setFocus();
}

// Refreshes before calling the host, so onChanged runs when page and toolbar already match the
// controller. The callback is optional.
void ScriptEditor::notify() {
    refresh();
    if (onChanged) onChanged();
}

void ScriptEditor::setShowElementLabels(bool show) { page_->setShowElementLabels(show); }

// The page takes both name lists in one call, so each setter stores its own list and sends the
// other one along as last set.
void ScriptEditor::setCharacterNames(QStringList names) {
    characterNames_ = std::move(names);
    page_->setNames(characterNames_, locationNames_);
}

void ScriptEditor::setLocationNames(QStringList names) {
    locationNames_ = std::move(names);
    page_->setNames(characterNames_, locationNames_);
}

// Typing: the controller takes the text, the page lays out that one element again and the host
// is told. The page count and the check are worked out again only when the edit can change them:
// the count follows the types and line counts of the elements, and the only text the check reads
// is whether an action is blank.
void ScriptEditor::onTyped(const QString& id, const QString& text) {
    // This reference is for the lookup only: replaceText() changes the document, so the blocks are
    // fetched again afterwards. The focused element is tried first because typing normally happens
    // there, which saves a scan of the script; otherwise the blocks are searched from the start.
    const ScriptBlocks& blocks = controller_.document().blocks();
    int index = controller_.focusedIndex();
    if (index < 0 || blocks[index].id() != id) {
        index = -1;
        for (qsizetype i = 0; i < blocks.size() && index < 0; ++i)
            if (blocks[i].id() == id) index = static_cast<int>(i);
    }
    // Text for an id that is no longer in the script is dropped, and the host is not told.
    if (index < 0) return;
    // A copy, not a reference, because the old line count and blankness are compared with the new
    // ones after the controller has changed the block.
    const ScriptBlock before = controller_.document().blocks()[index];
    controller_.replaceText(id, text);
    const ScriptBlock& after = controller_.document().blocks()[index];
    page_->setElementText(index, after);
    // A letter that leaves an element at 2 estimated lines skips the recount, while one that takes
    // it from 2 to 3 triggers it. Going from empty to "a" triggers it through blankness even if
    // the line count stays the same.
    const bool lines = ScreenplayPaginator::estimatedLines(before) != ScreenplayPaginator::estimatedLines(after);
    const bool blankness = isBlankText(before.text()) != isBlankText(after.text());
    if (lines || blankness || before.type() != after.type()) updatePageCountAndCheck();
    // Runs for each edit, unlike the page count, because typing can change what undo and redo have
    // to offer.
    updateCommandStates();
    if (onChanged) onChanged();
}

void ScriptEditor::updateToolbar() {
    updatePageCountAndCheck();
    updateCommandStates();
}

// Paginates and validates the whole script, so its cost grows with the length; that is why
// onTyped() calls it only when the result can differ.
void ScriptEditor::updatePageCountAndCheck() {
    const ScriptDocument& document = controller_.document();
    pageCount_->setText(pageCountText(static_cast<int>(ScreenplayPaginator::paginate(document).size())));
    // A single finding is enough to colour the check button. The icon is made again only when the
    // colour differs from the one last used.
    const QColor check = validateScriptDocument(document).empty() ? toolbarColor() : kFindingsColor;
    if (check != checkColor_) {
        checkColor_ = check;
        checkButton_->setIcon(materialIcon(QStringLiteral("checklist"), 20, check));
    }
}

// Works out which commands can run. With 3 elements and the first focused (index 0), up is off and
// down is on, as 0 < 2; with the last focused (index 2), up is on and down is off. A negative
// index means no focus and turns both off.
void ScriptEditor::updateCommandStates() {
    const int focused = controller_.focusedIndex();
    const int count = static_cast<int>(controller_.document().blocks().size());
    const bool hasFocus = controller_.focusedBlockId().has_value();
    // One entry for each menu command, in the order the constructor adds them; the loop below
    // indexes this array by action, so it must not be shorter than the menu. Find and check can
    // run at any time.
    const bool states[] = {true,
                           true,
                           controller_.canUndo(),
                           controller_.canRedo(),
                           hasFocus,
                           focused > 0,
                           focused >= 0 && focused < count - 1,
                           hasFocus};
    undoButton_->setEnabled(states[2]);
    redoButton_->setEnabled(states[3]);
    duplicateButton_->setEnabled(states[4]);
    upButton_->setEnabled(states[5]);
    downButton_->setEnabled(states[6]);
    deleteButton_->setEnabled(states[7]);
    for (std::size_t i = 0; i < commandActions_.size(); ++i) commandActions_[i]->setEnabled(states[i]);
    applyToolbarWidth();
}

// On a narrow toolbar the command menu and the add button stay. The eight hidden buttons all have
// an entry in that menu, so no command is lost; only the page count disappears.
void ScriptEditor::applyToolbarWidth() {
    const bool narrow = toolbarIsNarrow();
    for (QWidget* w :
         std::initializer_list<QWidget*>{pageIcon_, pageCount_, findButton_, checkButton_, undoButton_, redoButton_,
                                         deleteButton_, duplicateButton_, upButton_, downButton_})
        w->setVisible(!narrow);
}

void ScriptEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyToolbarWidth();
}

// Keys reach the editor itself while no element is focused; Tab before focus moves on.
bool ScriptEditor::event(QEvent* event) {
    // Must come before QWidget::event(), which would itself use Tab and Shift+Tab to move the
    // focus to another widget.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::event(event);
}

// Scrolls after refresh(), so the page already holds the current document and focus when it looks
// for the element. The host is not told, since the script itself has not changed.
void ScriptEditor::focusElement(const QString& id) {
    controller_.focusBlock(id);
    refresh();
    page_->scrollToElement(controller_.focusedIndex());
}

void ScriptEditor::insertElement(ScriptElementType type) {
    // Inserts below the focused element: focus at index 4 gives position 5. An index of -1, with
    // nothing focused, gives 0, the top of the script.
    controller_.insertBlockAt(controller_.focusedIndex() + 1, type);
    notify();
}

void ScriptEditor::duplicateFocusedElement() {
    // Tested here as well as in the button states, because Ctrl+D arrives through handleKey()
    // whether or not the button is enabled.
    if (!controller_.focusedBlockId()) return;
    controller_.duplicateBlock(*controller_.focusedBlockId());
    notify();
}

// A delta of -1 moves up and 1 moves down. The ends of the script are not tested here, so Alt+Up
// on the first element is passed on to moveBlock() as it is.
void ScriptEditor::moveFocusedElement(int delta) {
    if (!controller_.focusedBlockId()) return;
    controller_.moveBlock(*controller_.focusedBlockId(), delta);
    notify();
}

QCoro::Task<void> ScriptEditor::deleteFocusedElement() {
    if (!controller_.focusedBlockId()) co_return;
    // Copied before the wait, so the element that was focused when the question was asked is the
    // one removed, even if the focus changes meanwhile.
    const QString id = *controller_.focusedBlockId();
    QPointer<ScriptEditor> self(this);
    const bool confirmed =
        co_await ConfirmDeleteDialog::show(this, QStringLiteral("Delete screenplay element?"),
                                           QStringLiteral("This element will be removed from the screenplay."));
    // The editor can be destroyed while the dialog is open, so self has to be tested before any
    // member is used.
    if (!self || !confirmed) co_return;
    controller_.removeBlock(id);
    notify();
}

void ScriptEditor::undo() {
    // Ctrl+Z gets here even while the button is disabled; without this test the host would be told
    // of a change that never happened.
    if (!controller_.canUndo()) return;
    controller_.undo();
    notify();
}

void ScriptEditor::redo() {
    if (!controller_.canRedo()) return;
    controller_.redo();
    notify();
}

// Lists the elements whose text contains the query, narrows the list with each change to it, and
// focuses the row clicked. The dialog returns only a row number, which matches turns back into an
// element id.
QCoro::Task<void> ScriptEditor::findInScript() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* query = new QLineEdit;
    query->setObjectName(QStringLiteral("script-find-query"));
    TessarineDialog::inputDecoration(QStringLiteral("Search text"), {},
                                     materialIcon(QStringLiteral("search"), 18, toolbarColor()))
        .applyTo(query);
    auto* list = rowList();
    auto* none = new QLabel(QStringLiteral("No matching script elements."));
    none->hide();
    column->addWidget(query);
    column->addSpacing(12);
    column->addWidget(list);
    column->addWidget(none);

    auto* dialog = new TessarineDialog(QStringLiteral("Find in script"), content,
                                       QList<QWidget*>{TessarineDialog::actionButton(
                                           QStringLiteral("Close"), [] {}, false)},
                                       520);
    // Close is connected here and not through the action given to the button, because the dialog
    // pointer does not exist yet when the button is made.
    if (auto* close = dialog->actionRow()->findChild<QAbstractButton*>())
        QObject::connect(close, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    // A copy taken when the dialog opens, so the rows keep describing the same elements whatever
    // happens to the document during the wait.
    const ScriptBlocks blocks = controller_.document().blocks();
    // Shared, because rebuild is copied into the signal connection while this coroutine reads the
    // result at the end; both must see the same vector.
    auto matches = std::make_shared<std::vector<QString>>();
    const auto rebuild = [=] {
        // The stored text is searched, not the upper-cased text on the page.
        const QString needle = query->text().trimmed().toLower();
        // Rows and ids are cleared and filled together, so that row i always belongs to
        // matches[i].
        list->clear();
        matches->clear();
        for (const ScriptBlock& b : blocks) {
            // An empty query lets all elements through. Case and outer spaces do not count: " INT
            // " becomes "int" and finds "Int. Kitchen". The "(Empty element)" placeholder is not
            // searched, only the stored text.
            if (!needle.isEmpty() && !b.text().toLower().contains(needle)) continue;
            const QString text = b.text().isEmpty() ? QStringLiteral("(Empty element)") : b.text();
            list->addItem(text + QLatin1Char('\n') + scriptElementLabel(b.type()));
            matches->push_back(b.id());
        }
        list->setVisible(!matches->empty());
        none->setVisible(matches->empty());
    };
    // Run once by hand, since textChanged has not fired yet; the dialog opens with the whole
    // script listed.
    rebuild();
    QObject::connect(query, &QLineEdit::textChanged, dialog, rebuild);
    QObject::connect(list, &QListWidget::itemClicked, dialog,
                     [dialog, list](QListWidgetItem* item) { dialog->closeWith(list->row(item)); });
    query->setFocus();
    QPointer<ScriptEditor> self(this);
    const auto chosen = co_await showTessarineDialog(this, dialog);
    // Closing without a choice gives no value. From here on only matches is read, not the dialog's
    // widgets, which may be gone.
    if (!self || !chosen || *chosen < 0 || *chosen >= static_cast<int>(matches->size())) co_return;
    focusElement((*matches)[static_cast<std::size_t>(*chosen)]);
}

QCoro::Task<void> ScriptEditor::checkScript() {
    // Kept for the whole wait, so the chosen row still indexes the same findings if the script
    // changes while the dialog is open.
    const auto findings = validateScriptDocument(controller_.document());
    const int n = static_cast<int>(findings.size());
    const QString title = n == 0   ? QStringLiteral("Script check passed")
                          : n == 1 ? QStringLiteral("1 script finding")
                                   : QStringLiteral("%1 script findings").arg(n);
    QWidget* content = nullptr;
    // Stays null when there are no findings, which later skips the click connection.
    QListWidget* list = nullptr;
    if (n == 0) {
        content = new QLabel(QStringLiteral("No structural issues were found."));
    } else {
        list = rowList();
        // Lifts the cap set by rowList(): here the list is the dialog's whole content, with no
        // search field above it.
        list->setMaximumHeight(QWIDGETSIZE_MAX);
        const QIcon warning = materialIcon(QStringLiteral("warning_amber"), 18, kFindingsColor);
        for (const auto& f : findings)
            list->addItem(new QListWidgetItem(warning, f.message + QLatin1Char('\n') + f.code));
        content = list;
    }
    auto* dialog = new TessarineDialog(title, content,
                                       QList<QWidget*>{TessarineDialog::actionButton(
                                           QStringLiteral("Close"), [] {}, false)},
                                       560);
    if (auto* close = dialog->actionRow()->findChild<QAbstractButton*>())
        QObject::connect(close, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    if (list)
        QObject::connect(list, &QListWidget::itemClicked, dialog,
                         [dialog, list](QListWidgetItem* item) { dialog->closeWith(list->row(item)); });
    QPointer<ScriptEditor> self(this);
    const auto chosen = co_await showTessarineDialog(this, dialog);
    if (!self || !chosen || *chosen < 0 || *chosen >= n) co_return;
    focusElement(findings[static_cast<std::size_t>(*chosen)].blockId);
}

bool ScriptEditor::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the key before the page or field sees it; a key that handleKey()
    // declines goes on to them as usual.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up. The order of the tests matters: Shift+Tab first, then Ctrl
// or Meta combinations, then printable text, then the remaining keys. Repeats from a held key are
// declined, so holding Ctrl+D duplicates only once.
bool ScriptEditor::handleKey(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat()) return false;
    const auto mods = event->modifiers();
    const int key = event->key();
    // Qt usually reports Shift+Tab as Key_Backtab; the second test catches it when it arrives as
    // Tab with Shift.
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (mods & Qt::ShiftModifier))) {
        controller_.cycleTypeBackward();
        notify();
        return true;
    }
    // Ctrl stands for the Command key here; Meta is taken as well.
    if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
        switch (key) {
            case Qt::Key_F:
                launch(kOwner, findInScript());
                return true;
            // Used up even when no save callback is set, so the key does not reach the field.
            case Qt::Key_S:
                if (onSave) onSave();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (controller_.focusedBlockId()) {
                    controller_.insertNewBlockAfter(*controller_.focusedBlockId());
                    notify();
                }
                return true;
            case Qt::Key_D:
                duplicateFocusedElement();
                return true;
            case Qt::Key_Z:
                if (mods & Qt::ShiftModifier) redo();
                else undo();
                return true;
            // Combinations not listed here carry on to the tests below, which is how
            // Ctrl+Backspace reaches its case.
            default:
                break;
        }
    }
    const QString text = event->text();
    // Tab and Backspace carry control characters, which are not printable, and the arrow keys
    // carry no text, so these pass on to the switch.
    if (!text.isEmpty() && text.at(0).isPrint()) return false;  // typing reaches the field
    switch (key) {
        case Qt::Key_Tab:
            controller_.cycleTypeForward();
            notify();
            return true;
        case Qt::Key_Up:
        // With Alt the element moves, without it the focus does. Both are used up, so plain Up and
        // Down step between elements and do not move the cursor within the field's lines.
        case Qt::Key_Down: {
            const int delta = key == Qt::Key_Up ? -1 : 1;
            if (mods & Qt::AltModifier) {
                moveFocusedElement(delta);
            } else {
                controller_.moveFocus(delta);
                notify();
                page_->scrollToElement(controller_.focusedIndex());
            }
            return true;
        }
        case Qt::Key_Backspace:
            if (mods & Qt::ControlModifier) {
                launch(kOwner, deleteFocusedElement());
                return true;
            }
            // Plain Backspace is left to the field, where it erases text.
            return false;
        default:
            return false;
    }
}

}  // namespace tessarine_studio
