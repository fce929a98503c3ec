// The editor as assistive technology sees it: an editable multi-line text with caret,
// selection and character geometry, told of every change.

#include "document/nodes/leaf.h"
#include "editor/rich_editor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace rich_text_editor {

namespace {

// One adapter object serves all three interfaces and holds no text or caret of its own: each query
// reads the editor's controller at that moment, and each edit goes back through the same
// controller. Nothing here needs refreshing when the document changes.
class RichEditorAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
public:
    explicit RichEditorAccessible(RichEditor* editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

    RichEditor* editor() const { return static_cast<RichEditor*>(widget()); }
    RichController& controller() const { return editor()->controller(); }
    // The text without the final line break every document ends with.
    QString plain() const {
        // Only one break is cut, so "hello\n" counts as 5 characters. Every clamp below uses this
        // length, which keeps offsets coming from outside in front of the final break.
        const QString& text = controller().document().toPlainText();
        return text.endsWith(QLatin1Char('\n')) ? text.left(text.size() - 1) : text;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The three bases sit at different addresses inside the object, and the result travels as
        // void*, so each cast must name the exact interface. Returning plain `this` would hand the
        // caller a wrong pointer.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return plain();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !controller().readOnly();
        s.readOnly = controller().readOnly();
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // Text interface.
    void selection(int index, int* start, int* end) const override {
        const TextSelection& s = controller().selection();
        // There is at most one selection, with index 0. A bare caret or another index yields 0 and
        // 0, matching the count of zero that selectionCount gives for a caret.
        if (index != 0 || s.isCollapsed()) {
            *start = *end = 0;
            return;
        }
        *start = s.start();
        *end = s.end();
    }
    int selectionCount() const override { return controller().selection().isCollapsed() ? 0 : 1; }
    // As the editor holds a single selection, adding one replaces the current one.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        // Removing the selection leaves the caret at the extent, the end that was moving, so
        // cursorPosition stays the same.
        if (index == 0) controller().updateSelection(TextSelection::collapsed(controller().selection().extentOffset));
    }
    void setSelection(int index, int start, int end) override {
        if (index != 0) return;
        // With "hello\n" the limit is 5, so a request for 0 to 9 selects 0 to 5.
        const int n = characterCount();
        controller().updateSelection(TextSelection::range(std::clamp(start, 0, n), std::clamp(end, 0, n)));
    }
    int cursorPosition() const override { return controller().selection().extentOffset; }
    void setCursorPosition(int position) override {
        controller().updateSelection(TextSelection::collapsed(std::clamp(position, 0, characterCount())));
    }
    QString text(int start, int end) const override {
        const QString text = plain();
        start = std::clamp(start, 0, static_cast<int>(text.size()));
        // The lower limit is the already clamped start, so std::clamp never gets limits in the
        // wrong order. A reversed request such as 4 to 2 gives an end of 4 and an empty string.
        end = std::clamp(end, start, static_cast<int>(text.size()));
        return text.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(plain().size()); }
    QRect characterRect(int offset) const override {
        const RenderEditor& render = editor()->upToDateRenderEditor();
        if (render.children().empty()) return {};
        const QRectF caret = render.getLocalRectForCaret({std::clamp(offset, 0, characterCount())});
        const QRectF next = render.getLocalRectForCaret({std::clamp(offset + 1, 0, characterCount())});
        // The width is the distance to the next caret. When the next caret is on another line, or
        // both offsets were clamped to the end of the text, that distance means nothing, and 1
        // stands in for it.
        const double width = next.top() == caret.top() ? std::max(1.0, next.left() - caret.left()) : 1.0;
        const double scroll = editor()->verticalScrollBar()->isVisible() ? editor()->verticalScrollBar()->value() : 0;
        // The caret rectangle is in content coordinates: the scroll value turns it into a viewport
        // position, then mapToGlobal into the screen coordinates Qt expects.
        const QPoint topLeft = editor()->viewport()->mapToGlobal(QPointF(caret.left(), caret.top() - scroll).toPoint());
        return QRect(topLeft, QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(caret.height()))));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const RenderEditor& render = editor()->upToDateRenderEditor();
        if (render.children().empty()) return -1;
        return render.getPositionForOffset(QPointF(point)).offset;
    }
    void scrollToSubstring(int start, int) override { editor()->bringIntoView({start}); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

    // Editable text interface.
    void deleteText(int start, int end) override {
        // An empty or reversed range stops here, so the controller never gets a negative length.
        if (controller().readOnly() || end <= start) return;
        controller().replaceText(start, end - start, QString(), TextSelection::collapsed(start));
    }
    void insertText(int offset, const QString& text) override {
        if (controller().readOnly()) return;
        // The caret ends behind the new text: three characters inserted at 2 leave it at 5.
        controller().replaceText(offset, 0, text, TextSelection::collapsed(offset + static_cast<int>(text.size())));
    }
    void replaceText(int start, int end, const QString& text) override {
        // Equal ends pass here, unlike in deleteText, and make the call a plain insertion.
        if (controller().readOnly() || end < start) return;
        controller().replaceText(start, end - start, text,
                                 TextSelection::collapsed(start + static_cast<int>(text.size())));
    }
};

QAccessibleInterface* editorAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("rich_text_editor::RichEditor") && object && object->isWidgetType()) {
        if (auto* editor = qobject_cast<RichEditor*>(object)) return new RichEditorAccessible(editor);
    }
    // A null result lets Qt go on to its other factories.
    return nullptr;
}

}  // namespace

void installEditorAccessibility() {
    // The initializer of a local static runs once, even with several threads, so repeated calls
    // register a single factory.
    static const bool installed = [] {
        QAccessible::installFactory(editorAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void RichEditor::notifyAccessibility() {
    // Kept only while assistive technology listens: the text is shared, never copied.
    if (!QAccessible::isActive()) {
        // Clearing makes the string null, which later marks the stored revision as unusable once
        // listening starts again.
        accessibleText_.clear();
        return;
    }
    const Document& doc = controller_.document();
    const QString& now = doc.toPlainText();
    // The sharing test costs nothing and settles the common case; the texts are compared character
    // by character only when their buffers differ.
    if (!accessibleText_.isSharedWith(now) && accessibleText_ != now) {
        const std::optional<ChangeRange> range =
            accessibleText_.isNull() ? std::nullopt : doc.changedSince(accessibleRevision_);
        if (range) {
            // Start and oldEnd index the old text, start and newEnd the new one. Turning "hello
            // world" into "hello brave world" can be told as 6, 6, 12: nothing removed, "brave "
            // inserted at 6.
            QAccessibleTextUpdateEvent update(this, range->start,
                                              accessibleText_.mid(range->start, range->oldEnd - range->start),
                                              now.mid(range->start, range->newEnd - range->start));
            QAccessible::updateAccessibility(&update);
        } else {
            QAccessibleTextUpdateEvent update(this, 0, accessibleText_, now);
            QAccessible::updateAccessibility(&update);
        }
    }
    // Text and revision are stored together, even without a change, because the next changedSince
    // call is only meaningful if its revision belongs to this very text.
    accessibleText_ = now;
    accessibleRevision_ = doc.revision();
    const TextSelection& s = controller_.selection();
    if (s != accessibleSelection_) {
        // A selection event is also due when a range shrinks to a caret, or listeners would keep
        // the old range. A caret that merely moves sends just the cursor event. Both follow the
        // text event, so their offsets refer to text already announced.
        if (!s.isCollapsed() || !accessibleSelection_.isCollapsed()) {
            QAccessibleTextSelectionEvent selection(this, s.start(), s.end());
            selection.setCursorPosition(s.extentOffset);
            QAccessible::updateAccessibility(&selection);
        }
        QAccessibleTextCursorEvent cursor(this, s.extentOffset);
        QAccessible::updateAccessibility(&cursor);
        accessibleSelection_ = s;
    }
}

}  // namespace rich_text_editor
