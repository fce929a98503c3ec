/*
 * Key events become editor intents by lookup in two tables: exact key and modifier pairs for the
 * editor's own shortcuts, and Qt's standard keys as the platform binds them. Both lookups take the
 * first entry that matches and return no value when none does. Tab bypasses the tables and acts on
 * the controller at once, choosing between indenting and typing by where the selection lies.
 * Separately, an application-wide event filter keeps the held state of Ctrl and Meta and signals
 * when either changes.
 */
#include "editor/keyboard_shortcuts.h"

#include "document/attribute.h"
#include "document/nodes/block.h"
#include "document/nodes/leaf.h"
#include "document/nodes/line.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace rich_text_editor {

namespace {

// Drops flags such as KeypadModifier, which macOS sets on the arrow keys; with it left in, an
// exact comparison would fail for Ctrl+Up there.
Qt::KeyboardModifiers significant(Qt::KeyboardModifiers m) {
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

EditorIntent toggle(const Attribute& attribute) {
    EditorIntent intent = EditorIntent::of(IntentType::ToggleTextStyle);
    intent.attribute = attribute;
    return intent;
}

EditorIntent header(Json level) {
    EditorIntent intent = EditorIntent::of(IntentType::RichEditorApplyHeader);
    intent.attribute = Attribute::header(std::move(level));
    return intent;
}

EditorIntent indent(bool increase) {
    EditorIntent intent = EditorIntent::of(IntentType::IndentSelection);
    intent.isIncrease = increase;
    return intent;
}

// The direction travels as the intent's forward flag, the second argument of of(), just as
// standardKeyIntentFor passes it; byPage alone separates Ctrl+PageDown from Ctrl+Down.
EditorIntent scroll(bool down, bool page) {
    EditorIntent intent = EditorIntent::of(IntentType::Scroll, down);
    intent.byPage = page;
    return intent;
}

}  // namespace

bool SingleActivator::accepts(const QKeyEvent& event) const {
    // Equality rather than a subset test lets one key serve twice: Ctrl+Shift+B fails the Ctrl+B
    // entry and goes on to its own, whatever the order of the two in the table.
    if (significant(event.modifiers()) != modifiers) return false;
    if (event.key() == key) return true;
    // Ctrl+Shift+` arrives as the tilde on a US layout, as the grave accent on some others.
    return key == Qt::Key_AsciiTilde && event.key() == Qt::Key_QuoteLeft;
}

std::vector<std::pair<SingleActivator, EditorIntent>> defaultSinlgeActivatorIntents() {
    const Qt::KeyboardModifiers cmd = Qt::ControlModifier;
    const Qt::KeyboardModifiers cmdShift = Qt::ControlModifier | Qt::ShiftModifier;
    std::vector<std::pair<SingleActivator, EditorIntent>> table{
        {{Qt::Key_Escape, {}}, EditorIntent::of(IntentType::HideSelectionToolbar)},
        {{Qt::Key_Z, cmd}, EditorIntent::of(IntentType::UndoText)},
        {{Qt::Key_Y, cmd}, EditorIntent::of(IntentType::RedoText)},
        {{Qt::Key_B, cmd}, toggle(Attribute::bold())},
        {{Qt::Key_U, cmd}, toggle(Attribute::underline())},
        {{Qt::Key_I, cmd}, toggle(Attribute::italic())},
        {{Qt::Key_S, cmdShift}, toggle(Attribute::strikeThrough())},
        {{Qt::Key_QuoteLeft, cmd}, toggle(Attribute::inlineCode())},
        {{Qt::Key_AsciiTilde, cmdShift}, toggle(Attribute::codeBlock())},
        {{Qt::Key_B, cmdShift}, toggle(Attribute::blockQuote())},
        {{Qt::Key_K, cmd}, EditorIntent::of(IntentType::RichEditorApplyLink)},
        {{Qt::Key_L, cmdShift}, toggle(Attribute::list("bullet"))},
        {{Qt::Key_O, cmdShift}, toggle(Attribute::list("ordered"))},
        {{Qt::Key_C, cmdShift}, EditorIntent::of(IntentType::RichEditorApplyCheckList)},
        {{Qt::Key_M, cmd}, indent(true)},
        {{Qt::Key_M, cmdShift}, indent(false)},
    };
    // Qt numbers the digit keys consecutively, so Key_0 + 3 is Key_3 and yields the intent for
    // header level 3.
    for (int level = 1; level <= 6; ++level) table.push_back({{Qt::Key_0 + level, cmd}, header(level)});
    // Ctrl+0 sends the header attribute with a null value in place of a level.
    table.push_back({{Qt::Key_0, cmd}, header(nullptr)});
    table.push_back({{Qt::Key_G, cmd}, EditorIntent::of(IntentType::RichEditorInsertEmbed)});
    table.push_back({{Qt::Key_F, cmd}, EditorIntent::of(IntentType::OpenSearch)});
    table.push_back({{Qt::Key_Up, cmd}, scroll(false, false)});
    table.push_back({{Qt::Key_Down, cmd}, scroll(true, false)});
    table.push_back({{Qt::Key_PageUp, cmd}, scroll(false, true)});
    table.push_back({{Qt::Key_PageDown, cmd}, scroll(true, true)});
    return table;
}

std::optional<EditorIntent> shortcutIntentFor(const QKeyEvent& event) {
    // Built on the first call and kept for the life of the process. The intent is returned by
    // value, so a caller may alter its copy without changing the table.
    static const auto table = defaultSinlgeActivatorIntents();
    for (const auto& [activator, intent] : table) {
        if (activator.accepts(event)) return intent;
    }
    return std::nullopt;
}

std::optional<EditorIntent> standardKeyIntentFor(const QKeyEvent& event) {
    using K = QKeySequence;
    using T = IntentType;
    // One row ties a standard key to an intent type and its flags. Several keys share a type and
    // differ only in the flags, so a wrong flag turns one command into another.
    struct Entry {
        K::StandardKey key;
        T type;
        bool forward;
        // Separates moving the caret from extending the selection: MoveToNextChar and
        // SelectNextChar differ only here. For CopySelectionText it is also the only difference
        // between Cut (true) and Copy (false).
        bool collapse;
        bool collapseAtReversal;
    };
    // Extending by word or to a line end stops at the base when it turns back over it.
    static const Entry entries[] = {
        {K::MoveToNextChar, T::ExtendSelectionByCharacter, true, true, false},
        {K::MoveToPreviousChar, T::ExtendSelectionByCharacter, false, true, false},
        {K::SelectNextChar, T::ExtendSelectionByCharacter, true, false, false},
        {K::SelectPreviousChar, T::ExtendSelectionByCharacter, false, false, false},
        {K::MoveToNextWord, T::ExtendSelectionToNextWordBoundary, true, true, false},
        {K::MoveToPreviousWord, T::ExtendSelectionToNextWordBoundary, false, true, false},
        {K::SelectNextWord, T::ExtendSelectionToNextWordBoundaryOrCaretLocation, true, false, false},
        {K::SelectPreviousWord, T::ExtendSelectionToNextWordBoundaryOrCaretLocation, false, false, false},
        {K::MoveToStartOfLine, T::ExtendSelectionToLineBreak, false, true, false},
        {K::MoveToEndOfLine, T::ExtendSelectionToLineBreak, true, true, false},
        {K::SelectStartOfLine, T::ExtendSelectionToLineBreak, false, false, true},
        {K::SelectEndOfLine, T::ExtendSelectionToLineBreak, true, false, true},
        {K::MoveToNextLine, T::ExtendSelectionVerticallyToAdjacentLine, true, true, false},
        {K::MoveToPreviousLine, T::ExtendSelectionVerticallyToAdjacentLine, false, true, false},
        {K::SelectNextLine, T::ExtendSelectionVerticallyToAdjacentLine, true, false, false},
        {K::SelectPreviousLine, T::ExtendSelectionVerticallyToAdjacentLine, false, false, false},
        {K::MoveToNextPage, T::ExtendSelectionVerticallyToAdjacentPage, true, true, false},
        {K::MoveToPreviousPage, T::ExtendSelectionVerticallyToAdjacentPage, false, true, false},
        {K::SelectNextPage, T::ExtendSelectionVerticallyToAdjacentPage, true, false, false},
        {K::SelectPreviousPage, T::ExtendSelectionVerticallyToAdjacentPage, false, false, false},
        {K::MoveToStartOfDocument, T::ExtendSelectionToDocumentBoundary, false, true, false},
        {K::MoveToEndOfDocument, T::ExtendSelectionToDocumentBoundary, true, true, false},
        {K::SelectStartOfDocument, T::ExtendSelectionToDocumentBoundary, false, false, false},
        {K::SelectEndOfDocument, T::ExtendSelectionToDocumentBoundary, true, false, false},
        {K::SelectStartOfBlock, T::ExpandSelectionToLineBreak, false, false, false},
        {K::SelectEndOfBlock, T::ExpandSelectionToLineBreak, true, false, false},
        {K::Delete, T::DeleteCharacter, true, false, false},
        {K::Backspace, T::DeleteCharacter, false, false, false},
        {K::DeleteEndOfWord, T::DeleteToNextWordBoundary, true, false, false},
        {K::DeleteStartOfWord, T::DeleteToNextWordBoundary, false, false, false},
        {K::DeleteEndOfLine, T::DeleteToLineBreak, true, false, false},
        {K::SelectAll, T::SelectAllText, true, false, false},
        {K::Copy, T::CopySelectionText, true, false, false},
        {K::Cut, T::CopySelectionText, true, true, false},
        {K::Paste, T::PasteText, true, false, false},
        {K::Undo, T::UndoText, true, false, false},
        {K::Redo, T::RedoText, true, false, false},
    };
    for (const Entry& e : entries) {
        // matches() compares the event with the platform's own bindings, so the table holds no key
        // codes. Where one key press fits two rows, the earlier row wins.
        if (!event.matches(e.key)) continue;
        EditorIntent intent = EditorIntent::of(e.type, e.forward, e.collapse);
        // Set apart from the other flags because of() is given only type, direction and collapse;
        // it is true just for the two rows that select to a line end.
        intent.collapseAtReversal = e.collapseAtReversal;
        return intent;
    }
    // Backspace is bound by key on every desktop but one; Shift+Backspace deletes as it does.
    if (event.key() == Qt::Key_Backspace && (significant(event.modifiers()) & ~Qt::ShiftModifier) == Qt::NoModifier) {
        // Reached only by Backspace alone or with Shift. Ctrl+Backspace deletes a word if the
        // platform binds it to DeleteStartOfWord above, and otherwise yields no intent.
        return EditorIntent::of(T::DeleteCharacter, false);
    }
    return std::nullopt;
}

// ---- Tab and Space ------------------------------------------------------------------------

namespace {

// Both callers in handleTabKey have ruled out a range by then, so baseOffset is the caret and
// nothing selected gets replaced.
KeyEventResult insertTabCharacter(RichController& controller, bool readOnly) {
    if (readOnly) return KeyEventResult::Ignored;
    // The selection is copied before the edit, so the new caret is counted from the old offset:
    // with the caret at 5 the tab takes offset 5 and the caret goes to 6.
    const TextSelection selection = controller.selection();
    controller.replaceText(selection.baseOffset, 0, QStringLiteral("\t"), std::nullopt);
    controller.updateSelection(selection.copyWith(selection.baseOffset + 1, selection.baseOffset + 1));
    return KeyEventResult::Handled;
}

// Gives null when the offset hits no node or a node that is not a line, so the result must be
// tested before use.
const Line* lineAt(const RichController& controller, int offset) {
    const ChildQuery query = controller.document().queryChild(offset);
    return query.node && query.node->isLine() ? static_cast<const Line*>(query.node) : nullptr;
}

// Settles a range first, then lines outside a block, then the caret's place in a list item. What
// remains types a tab character.
KeyEventResult handleTabKey(RichController& controller, bool shift, bool readOnly) {
    const TextSelection selection = controller.selection();
    const Line* line = lineAt(controller, selection.baseOffset);
    if (!selection.isCollapsed()) {
        // With a range the key is reported as handled even if nothing is indented, so Tab never
        // replaces selected text. Only the line at the base offset decides whether this is a list.
        if (!line || !line->parent()) return KeyEventResult::Handled;
        if (line->parent()->style().containsKey("list")) controller.indentSelection(!shift);
        return KeyEventResult::Handled;
    }
    if (!line || !line->parent() || !line->parent()->isBlock()) return insertTabCharacter(controller, readOnly);
    const Leaf* first = line->firstLeaf();
    // A line's length counts its line break, so an empty line has length 1.
    const bool empty = line->length() <= 1;
    // A line that starts with something other than text, such as an embed, gets a tab character
    // even in a list. This test also makes the cast below valid for lines that are not empty.
    if (!empty && (!first || !first->isText())) return insertTabCharacter(controller, readOnly);
    if (line->parent()->style().containsKey("list")) {
        const auto* text = static_cast<const RichText*>(first);
        // Testing empty first matters, since text may be null then and must not be read. For an
        // item starting at offset 10, a caret at 10 indents it, while a caret at 11 falls through
        // and types a tab.
        if (empty || !text || text->text().isEmpty() || selection.baseOffset <= line->documentOffset()) {
            controller.indentSelection(!shift);
            return KeyEventResult::Handled;
        }
    }
    return insertTabCharacter(controller, readOnly);
}

}  // namespace

KeyEventResult handleTabOrSpace(RichController& controller, const QKeyEvent& event, bool readOnly) {
    // Shift is missing from this mask on purpose of the code below, which reads it as the request
    // to outdent.
    if (event.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) return KeyEventResult::Ignored;
    const bool tab = event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
    // Auto-repeat is ignored here, so holding Tab down changes the indent once and not once per
    // repeat.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return KeyEventResult::Ignored;
    // Qt usually reports Shift+Tab as Key_Backtab, but a Key_Tab with the Shift flag counts as the
    // same request.
    if (tab)
        return handleTabKey(controller, event.key() == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier),
                            readOnly);
    // Space always goes on to typing.
    return KeyEventResult::Ignored;
}

// ---- held keys ----------------------------------------------------------------------------

RichPressedKeys::RichPressedKeys(QObject* parent) : QObject(parent) {
    // Events only tell of changes from now on, so a modifier already held at construction has to
    // be asked for.
    const Qt::KeyboardModifiers now = QGuiApplication::keyboardModifiers();
    metaPressed_ = now.testFlag(Qt::MetaModifier);
    controlPressed_ = now.testFlag(Qt::ControlModifier);
    // A filter on the application object sees events bound for any object in it, whichever widget
    // has the focus.
    qApp->installEventFilter(this);
}

RichPressedKeys::~RichPressedKeys() { qApp->removeEventFilter(this); }

// Both fields are stored before the signal, so a slot reads the new state. The early return keeps
// changed() silent when a key event alters neither.
void RichPressedKeys::update(bool meta, bool control) {
    if (meta == metaPressed_ && control == controlPressed_) return;
    metaPressed_ = meta;
    controlPressed_ = control;
    Q_EMIT changed();
}

bool RichPressedKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // The same event passes the window and its widgets: updating twice changes nothing.
            (void)watched;
            const auto* key = static_cast<const QKeyEvent*>(event);
            const bool press = event->type() == QEvent::KeyPress;
            // Starting from the event's flags lets any later key event correct a state that a
            // missed press or release left stale.
            bool meta = key->modifiers().testFlag(Qt::MetaModifier);
            bool control = key->modifiers().testFlag(Qt::ControlModifier);
            // Whether a modifier's own event carries its flag differs between platforms.
            if (key->key() == Qt::Key_Control) control = press;
            // Some platforms report the Meta key as Super_L or Super_R, so all three keys count as
            // Meta.
            if (key->key() == Qt::Key_Meta || key->key() == Qt::Key_Super_L || key->key() == Qt::Key_Super_R)
                meta = press;
            update(meta, control);
            break;
        }
        case QEvent::ApplicationDeactivate:
        case QEvent::WindowDeactivate:
            // Releases while another application has the keyboard never reach us.
            update(false, false);
            break;
        default:
            break;
    }
    // Returning false passes the event on; true would swallow each key press before it reached its
    // widget.
    return false;
}

}  // namespace rich_text_editor
