#pragma once

// What keys ask the editor to do, and the manager that carries it out on the controller.

#include "controller/rich_controller.h"
#include "editor/render_editable_box.h"
#include "editor/text_boundaries.h"

#include <functional>
#include <memory>
#include <optional>

namespace rich_text_editor {

class RichEditor;

// What a key asks the editor to do. The editor's own shortcuts and the standard editing keys
// both become one of these; the actions manager carries them out.
enum class IntentType {
    DoNothingAndStopPropagationText,
    ReplaceText,
    UpdateSelection,
    DeleteCharacter,
    DeleteToNextWordBoundary,
    DeleteToLineBreak,
    ExtendSelectionByCharacter,
    ExtendSelectionToNextWordBoundary,
    ExtendSelectionToLineBreak,
    ExtendSelectionVerticallyToAdjacentLine,
    ExtendSelectionToDocumentBoundary,
    ExtendSelectionToNextWordBoundaryOrCaretLocation,
    ExpandSelectionToDocumentBoundary,
    ExpandSelectionToLineBreak,
    SelectAllText,
    CopySelectionText,
    PasteText,
    HideSelectionToolbar,
    UndoText,
    RedoText,
    OpenSearch,
    ToggleTextStyle,
    IndentSelection,
    RichEditorApplyHeader,
    RichEditorApplyCheckList,
    RichEditorApplyLink,
    RichEditorInsertEmbed,
    ScrollToDocumentBoundary,
    ExtendSelectionVerticallyToAdjacentPage,
    Scroll,
};

enum class SelectionChangedCause { Tap, LongPress, Drag, Keyboard, ForcePress, Toolbar };

struct EditorIntent {
    IntentType type = IntentType::DoNothingAndStopPropagationText;
    bool forward = true;             // directional intents; a scroll down
    bool collapseSelection = false;  // a plain move (not an extension); for a copy: a cut
    bool collapseAtReversal = false;
    std::optional<Attribute> attribute;  // toggled style or header
    bool isIncrease = true;              // indent
    bool byPage = false;                 // scroll increment
    // Replacing text and setting a selection.
    TextRange range;
    TextSelection newSelection;

    static EditorIntent of(IntentType type, bool forward = true, bool collapse = false) {
        EditorIntent intent;
        intent.type = type;
        intent.forward = forward;
        intent.collapseSelection = collapse;
        return intent;
    }
};

// The editor's map from intent to action, one per editor. Actions change the document only
// through the controller, the editor's editing value and its clipboard commands.
class EditorKeyboardShortcutsActionsManager {
public:
    explicit EditorKeyboardShortcutsActionsManager(RichEditor& rawEditorState) : rawEditorState(rawEditorState) {}

    // Whether an action takes the intent; a disabled or missing one leaves the key unhandled.
    bool isEnabled(const EditorIntent& intent) const;
    // Runs the action; true when the key is consumed.
    bool invoke(const EditorIntent& intent);
    // Ends the line-by-line run unless the caret is still where the run put it.
    void stopCurrentVerticalRunIfSelectionChanges();

    RichEditor& rawEditorState;

private:
    using BoundaryFor = std::function<TextBoundaryPtr(const EditorIntent&)>;
    TextBoundaryPtr characterBoundary(const EditorIntent& intent) const;
    TextBoundaryPtr nextWordBoundary(const EditorIntent& intent) const;
    TextBoundaryPtr linebreak(const EditorIntent& intent) const;
    TextBoundaryPtr documentBoundary(const EditorIntent& intent) const;
    BoundaryFor boundaryFor(IntentType type) const;

    void updateSelection(const TextSelection& selection);
    void replaceText(const TextRange& range);
    void deleteText(const EditorIntent& intent);
    void updateTextSelection(const EditorIntent& intent, bool ignoreNonCollapsedSelection);
    void extendSelectionOrCaretPosition(const EditorIntent& intent);
    void expandToDocumentBoundary(const EditorIntent& intent);
    void expandToLineBreak(const EditorIntent& intent);
    void adjacentLine(const EditorIntent& intent);
    void adjacentPage(const EditorIntent& intent);
    void toggleTextStyle(const Attribute& attribute);
    void applyHeader(const Attribute& header);
    void applyCheckList();

    std::unique_ptr<RichVerticalCaretMovementRun> currentRun_;
    std::optional<TextSelection> runSelection_;
};

}  // namespace rich_text_editor
