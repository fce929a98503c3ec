/*
 * Keyboard intents become caret moves, edits and formatting here. The invoke method first asks
 * isEnabled, then hands the intent to one handler; moves and deletions by character, word, line or
 * document get a boundary object from boundaryFor and ask it where to go. New selections leave
 * through updateSelection, while edits and styles go to the controller. The one state kept between
 * calls is the vertical run with the selection it produced, which lets successive line moves
 * continue one another until the selection changes in some other way.
 */
#include "editor/editor_actions.h"

#include "document/attribute.h"
#include "editor/rich_editor.h"

#include <algorithm>

namespace rich_text_editor {

namespace {

// A negative offset means that there is no selection, so handlers test this before they use
// offsets as positions.
bool isValid(const TextSelection& s) { return s.baseOffset >= 0 && s.extentOffset >= 0; }

// The affinity must come from the new position: at a soft wrap one offset can stand for the end of
// one line or the start of the next. The other fields of the old selection are carried over by
// copyWith.
TextSelection collapsedAt(const TextSelection& old, TextPosition at) {
    TextSelection s = old.copyWith(at.offset, at.offset);
    s.affinity = at.affinity;
    return s;
}

TextSelection extendedTo(const TextSelection& old, TextPosition at) {
    TextSelection s = old.copyWith(old.baseOffset, at.offset);
    s.affinity = at.affinity;
    return s;
}

// A selection's base as a position: a range's base lies on its inner side.
TextPosition basePosition(const TextSelection& s) {
    // For a range from 3 to 8 the base is 3 and leans downstream; for one dragged from 8 back to 3
    // it is 8 and leans upstream. A caret simply keeps its own affinity.
    if (s.isCollapsed()) return {s.baseOffset, s.affinity};
    return {s.baseOffset, s.baseOffset < s.extentOffset ? TextAffinity::Downstream : TextAffinity::Upstream};
}

}  // namespace

// ---- boundaries ---------------------------------------------------------------------------

TextBoundaryPtr EditorKeyboardShortcutsActionsManager::characterBoundary(const EditorIntent& intent) const {
    // Boundaries are built anew for each intent, since they take the editing value and the
    // direction of that moment.
    auto inner = std::make_shared<RichEditorCharacterBoundary>(rawEditorState.textEditingValue());
    return std::make_shared<RichEditorCollapsedSelectionBoundary>(inner, intent.forward);
}

TextBoundaryPtr EditorKeyboardShortcutsActionsManager::nextWordBoundary(const EditorIntent& intent) const {
    const TextEditingValue value = rawEditorState.textEditingValue();
    const RenderEditor& editor = rawEditorState.upToDateRenderEditor();
    auto character = std::make_shared<RichEditorCharacterBoundary>(value);
    auto expanded = std::make_shared<RichEditorExpandedTextBoundary>(
        std::make_shared<RichEditorWhitespaceBoundary>(value), std::make_shared<RichEditorWordBoundary>(editor, value));
    // The word part takes the second place going forward and the first going back, while the
    // character part fills the other one. The order therefore has to follow the direction.
    TextBoundaryPtr mixed = intent.forward ? std::make_shared<RichEditorMixedBoundary>(character, expanded)
                                           : std::make_shared<RichEditorMixedBoundary>(expanded, character);
    return std::make_shared<RichEditorCollapsedSelectionBoundary>(mixed, intent.forward);
}

TextBoundaryPtr EditorKeyboardShortcutsActionsManager::linebreak(const EditorIntent& intent) const {
    const TextEditingValue value = rawEditorState.textEditingValue();
    const RenderEditor& editor = rawEditorState.upToDateRenderEditor();
    auto line = std::make_shared<RichEditorLineBreak>(editor, value);
    auto character = std::make_shared<RichEditorCharacterBoundary>(value);
    // The same swap by direction as for words, but here only the character part is wrapped for a
    // collapsed selection, not the whole mix.
    if (intent.forward) {
        return std::make_shared<RichEditorMixedBoundary>(
            std::make_shared<RichEditorCollapsedSelectionBoundary>(character, true), line);
    }
    return std::make_shared<RichEditorMixedBoundary>(
        line, std::make_shared<RichEditorCollapsedSelectionBoundary>(character, false));
}

TextBoundaryPtr EditorKeyboardShortcutsActionsManager::documentBoundary(const EditorIntent&) const {
    return std::make_shared<RichEditorDocumentBoundary>(rawEditorState.textEditingValue());
}

EditorKeyboardShortcutsActionsManager::BoundaryFor EditorKeyboardShortcutsActionsManager::boundaryFor(
    IntentType type) const {
    // Nothing is built yet: the caller gets a function to run with its intent. The function
    // captures `this`, so it must not outlive the manager.
    switch (type) {
        case IntentType::DeleteCharacter:
        case IntentType::ExtendSelectionByCharacter:
            return [this](const EditorIntent& i) { return characterBoundary(i); };
        case IntentType::DeleteToNextWordBoundary:
        case IntentType::ExtendSelectionToNextWordBoundary:
        case IntentType::ExtendSelectionToNextWordBoundaryOrCaretLocation:
            return [this](const EditorIntent& i) { return nextWordBoundary(i); };
        case IntentType::DeleteToLineBreak:
        case IntentType::ExtendSelectionToLineBreak:
            return [this](const EditorIntent& i) { return linebreak(i); };
        // ExtendSelectionToDocumentBoundary relies on this case. A new delete or extend intent
        // that is not listed above would land here too and act on the whole document's extent.
        default:
            return [this](const EditorIntent& i) { return documentBoundary(i); };
    }
}

// ---- the map ------------------------------------------------------------------------------

bool EditorKeyboardShortcutsActionsManager::isEnabled(const EditorIntent& intent) const {
    RichController& controller = rawEditorState.controller();
    const TextSelection& s = controller.selection();
    switch (intent.type) {
        case IntentType::DoNothingAndStopPropagationText:
        case IntentType::RichEditorInsertEmbed:
            return false;
        case IntentType::DeleteCharacter:
        case IntentType::DeleteToNextWordBoundary:
        case IntentType::DeleteToLineBreak:
            return !controller.readOnly() && isValid(s);
        case IntentType::CopySelectionText:
            return isValid(s) && !s.isCollapsed();
        case IntentType::ExtendSelectionVerticallyToAdjacentPage:
            return isValid(s);
        // Undo and redo count as enabled even with an empty history, so their keys are consumed
        // without effect.
        default:
            return true;
    }
}

bool EditorKeyboardShortcutsActionsManager::invoke(const EditorIntent& intent) {
    if (!isEnabled(intent)) return false;
    RichController& controller = rawEditorState.controller();
    switch (intent.type) {
        // These were already refused by isEnabled; they are listed so that the switch names every
        // intent type.
        case IntentType::DoNothingAndStopPropagationText:
        case IntentType::RichEditorInsertEmbed:
            return false;
        case IntentType::ReplaceText:
            replaceText(intent.range);
            break;
        case IntentType::UpdateSelection:
            updateSelection(intent.newSelection);
            break;
        case IntentType::DeleteCharacter:
        case IntentType::DeleteToNextWordBoundary:
        case IntentType::DeleteToLineBreak:
            deleteText(intent);
            break;
        case IntentType::ExtendSelectionByCharacter:
            // The flag decides what a plain move does to a selected range: by character it only
            // drops the range to one edge, while the word, line and document moves below travel on
            // from the extent.
            updateTextSelection(intent, false);
            break;
        case IntentType::ExtendSelectionToNextWordBoundary:
        case IntentType::ExtendSelectionToLineBreak:
        case IntentType::ExtendSelectionToDocumentBoundary:
            updateTextSelection(intent, true);
            break;
        case IntentType::ExtendSelectionVerticallyToAdjacentLine:
            adjacentLine(intent);
            break;
        case IntentType::ExtendSelectionToNextWordBoundaryOrCaretLocation:
            extendSelectionOrCaretPosition(intent);
            break;
        case IntentType::ExpandSelectionToDocumentBoundary:
            expandToDocumentBoundary(intent);
            break;
        case IntentType::ExpandSelectionToLineBreak:
            expandToLineBreak(intent);
            break;
        case IntentType::SelectAllText:
            updateSelection(TextSelection::range(0, static_cast<int>(rawEditorState.textEditingValue().text.size())));
            break;
        case IntentType::CopySelectionText:
            if (intent.collapseSelection) rawEditorState.cutSelection(SelectionChangedCause::Keyboard);
            else rawEditorState.copySelection(SelectionChangedCause::Keyboard);
            break;
        case IntentType::PasteText:
            rawEditorState.pasteText();
            break;
        case IntentType::HideSelectionToolbar:
            rawEditorState.hideToolbar();
            break;
        case IntentType::UndoText:
            if (controller.hasUndo()) controller.undo();
            break;
        case IntentType::RedoText:
            if (controller.hasRedo()) controller.redo();
            break;
        case IntentType::OpenSearch:
            rawEditorState.openSearch();
            break;
        case IntentType::ToggleTextStyle:
            // Whoever builds this intent or the header one must set the attribute, because
            // EditorIntent::of leaves it empty and it is dereferenced here.
            toggleTextStyle(*intent.attribute);
            break;
        case IntentType::IndentSelection:
            controller.indentSelection(intent.isIncrease);
            break;
        case IntentType::RichEditorApplyHeader:
            applyHeader(*intent.attribute);
            break;
        case IntentType::RichEditorApplyCheckList:
            applyCheckList();
            break;
        case IntentType::RichEditorApplyLink:
            rawEditorState.applyLink();
            break;
        case IntentType::ScrollToDocumentBoundary:
            // The caret itself goes to the start or end of the text; this is not just a change of
            // view.
            updateSelection(TextSelection::collapsed(
                intent.forward ? static_cast<int>(rawEditorState.textEditingValue().text.size()) : 0));
            break;
        case IntentType::ExtendSelectionVerticallyToAdjacentPage:
            adjacentPage(intent);
            break;
        case IntentType::Scroll: {
            // A page step keeps a fifth of the old view: with a viewport of 500 it is 400. The
            // other step is a fixed 50, and a negative amount scrolls up.
            const double amount = intent.byPage ? 0.8 * rawEditorState.viewportHeight() : 50.0;
            rawEditorState.animateScrollBy(intent.forward ? amount : -amount);
            break;
        }
    }
    return true;
}

// ---- selection and text -------------------------------------------------------------------

void EditorKeyboardShortcutsActionsManager::updateSelection(const TextSelection& selection) {
    rawEditorState.userUpdateSelection(selection, SelectionChangedCause::Keyboard);
}

void EditorKeyboardShortcutsActionsManager::replaceText(const TextRange& range) {
    // The range goes with nothing and the caret stands where it began.
    RichController& controller = rawEditorState.controller();
    // A range from 4 to 9 removes 5 characters and leaves the caret at 4. The caret is derived
    // from the current selection so that its remaining fields survive.
    TextSelection caret = controller.selection().copyWith(range.start, range.start);
    controller.replaceTextWithEmbeds(range.start, range.end - range.start, QString(), caret);
}

void EditorKeyboardShortcutsActionsManager::deleteText(const EditorIntent& intent) {
    RichController& controller = rawEditorState.controller();
    const TextEditingValue value = rawEditorState.textEditingValue();
    const TextSelection selection = value.selection;
    if (!isValid(selection)) return;
    std::optional<Style> forced;
    // Only backward deletion works out a style to force afterwards, and it must do so before the
    // text changes, while the old offsets still hold.
    if (!intent.forward) {
        const Document& doc = controller.document();
        // The styles at b - 1 and b are compared. A caret at 5 compares 4 with 5; a selection from
        // 3 to 8 gives b = 4 and compares 3 with 4. So b is 0 only for a caret at the very start.
        const int b = selection.isCollapsed() ? selection.start() : selection.start() + 1;
        Style style = doc.collectStyle(b, 0);
        if (b > 0) {
            const Style before = doc.collectStyle(b - 1, 0);
            for (const Attribute& attribute : before.attributes()) {
                if (Attribute::isInlineKey(attribute.key()) && !style.containsKey(attribute.key())) {
                    // An inline attribute found before b but missing at b is written with a null
                    // value, which states that it is off. If bold is set at 4 and not at 5, the
                    // forced style carries bold as null instead of leaving it out.
                    style = style.put(Attribute(attribute.key(), AttributeScope::Inline, nullptr));
                }
            }
        } else if (!value.text.isEmpty() && value.text.at(0) == QLatin1Char('\n')) {
            // The caret is at the start of an empty first line, where no text precedes it. The
            // deletion instead strips the line's block formatting, so a list item there becomes an
            // ordinary line.
            for (const Attribute& attribute : controller.getSelectionStyle().values()) {
                if (attribute.scope() != AttributeScope::Block) continue;
                controller.formatText(selection.start(), selection.end() - selection.start(),
                                      Attribute::clone(attribute, nullptr));
                // The attribute must leave the collected style as well, or forcing that style at
                // the end would bring it back.
                style = style.removeKey(attribute.key());
            }
        }
        forced = style;
    }
    TextRange range;
    if (selection.isCollapsed()) {
        const TextBoundaryPtr boundary = boundaryFor(intent.type)(intent);
        // The boundary carries its own copy of the editing value, so its selection is tested
        // before it is asked for a range.
        if (!isValid(boundary->textEditingValue.selection)) return;
        range = boundary->getTextBoundaryAt({selection.baseOffset, selection.affinity});
    } else {
        // The selection widened to whole characters.
        const RichEditorCharacterBoundary characters(value);
        range.start = characters.getTextBoundaryAt({selection.start()}).start;
        // The end is exclusive, so the last selected character is looked up at end - 1; asking at
        // the end itself would take in the following one. If a two-unit emoji sits at 6 and 7 and
        // the selection ends at 7, the lookup at 6 moves the end to 8.
        range.end = selection.end() > 0 ? characters.getTextBoundaryAt({selection.end() - 1}).end : 0;
    }
    if (range.end > range.start) replaceText(range);
    // The style is forced last, once the text is gone, and also when the range was empty, as in an
    // empty first line.
    if (forced) controller.forceToggledStyle(*forced);
}

void EditorKeyboardShortcutsActionsManager::updateTextSelection(const EditorIntent& intent,
                                                                bool ignoreNonCollapsedSelection) {
    const TextSelection selection = rawEditorState.textEditingValue().selection;
    if (!isValid(selection)) return;
    // With 3 to 8 selected, a plain move right puts the caret at 8 and a move left at 3, without
    // going one character further.
    if (!selection.isCollapsed() && !ignoreNonCollapsedSelection && intent.collapseSelection) {
        const int at = intent.forward ? selection.end() : selection.start();
        updateSelection(selection.copyWith(at, at));
        return;
    }
    const TextBoundaryPtr boundary = boundaryFor(intent.type)(intent);
    if (!isValid(boundary->textEditingValue.selection)) return;
    const TextPosition extent{selection.extentOffset, selection.affinity};
    // Only the extent travels: forward to the trailing boundary, backward to the leading one. The
    // base matters again just below.
    const TextPosition next =
        intent.forward ? boundary->getTrailingTextBoundaryAt(extent) : boundary->getLeadingTextBoundaryAt(extent);
    TextSelection result = intent.collapseSelection ? collapsedAt(selection, next) : extendedTo(selection, next);
    // An extension that would turn the range around stops at the base. With base 5 and extent 8, a
    // jump back to 2 would give 5 to 2, so the caret is placed at 5 instead.
    if (!selection.isCollapsed() && intent.collapseAtReversal) {
        const bool wasForward = selection.baseOffset < selection.extentOffset;
        const bool isForward = result.baseOffset < result.extentOffset;
        if (wasForward != isForward) result = collapsedAt(selection, basePosition(selection));
    }
    updateSelection(result);
}

void EditorKeyboardShortcutsActionsManager::extendSelectionOrCaretPosition(const EditorIntent& intent) {
    const TextBoundaryPtr boundary = nextWordBoundary(intent);
    const TextSelection selection = boundary->textEditingValue.selection;
    if (!isValid(selection)) return;
    const TextPosition extent{selection.extentOffset, selection.affinity};
    const TextPosition next =
        intent.forward ? boundary->getTrailingTextBoundaryAt(extent) : boundary->getLeadingTextBoundaryAt(extent);
    const int base = selection.baseOffset;
    // The product is negative when the new position and the old extent lie on opposite sides of
    // the base: base 5, extent 8 and next 2 give -3 times 3, so the selection collapses at 5. From
    // a caret the second factor is 0 and the extension goes ahead. The cast keeps large distances
    // from overflowing int.
    if (static_cast<long long>(next.offset - base) * (selection.extentOffset - base) < 0) {
        TextSelection collapsed = selection.copyWith(base, base);
        collapsed.affinity =
            selection.baseOffset < selection.extentOffset ? TextAffinity::Downstream : TextAffinity::Upstream;
        updateSelection(collapsed);
        return;
    }
    updateSelection(extendedTo(selection, next));
}

void EditorKeyboardShortcutsActionsManager::expandToDocumentBoundary(const EditorIntent& intent) {
    const TextSelection selection = rawEditorState.controller().selection();
    const int length = rawEditorState.controller().document().length();
    // The base stays fixed while the extent jumps to an end of the document, so text selected on
    // the far side of the base is let go.
    updateSelection(selection.copyWith(selection.baseOffset, intent.forward ? length : 0));
}

void EditorKeyboardShortcutsActionsManager::expandToLineBreak(const EditorIntent& intent) {
    const TextEditingValue value = rawEditorState.textEditingValue();
    const TextSelection selection = value.selection;
    const QString& text = value.text;
    int extent = 0;
    if (intent.forward) {
        // Line breaks in the text count here, not wrapped lines. In "ab\ncd\n" an extent of 1
        // finds the break at 2 and moves to 3, behind it, so a repeated press reaches the next
        // line's break.
        const int i = static_cast<int>(text.indexOf(QLatin1Char('\n'), selection.extentOffset));
        extent = i < 0 ? static_cast<int>(text.size()) : i + 1;
    } else if (selection.extentOffset > 0) {
        // Going back, the extent stops in front of the break: from 4 in "ab\ncd\n" it lands on 2,
        // and the next press gives 0. The check for an extent above 0 is needed because
        // lastIndexOf takes -1 as the last character and would search the whole text.
        const int i = static_cast<int>(text.lastIndexOf(QLatin1Char('\n'), selection.extentOffset - 1));
        extent = i < 0 ? 0 : i;
    }
    updateSelection(selection.copyWith(selection.baseOffset, extent));
}

void EditorKeyboardShortcutsActionsManager::adjacentLine(const EditorIntent& intent) {
    const TextSelection selection = rawEditorState.textEditingValue().selection;
    if (!isValid(selection)) return;
    const RenderEditor& editor = rawEditorState.upToDateRenderEditor();
    // A run left by the previous line move is continued; a new one starts from the extent that the
    // render editor shows.
    if (!currentRun_) {
        const TextSelection& shown = editor.selection();
        currentRun_ =
            std::make_unique<RichVerticalCaretMovementRun>(editor, TextPosition{shown.extentOffset, shown.affinity});
    }
    if (intent.forward) currentRun_->moveNext();
    else currentRun_->movePrevious();
    const TextPosition at = currentRun_->current();
    const TextSelection result = intent.collapseSelection ? collapsedAt(selection, at) : extendedTo(selection, at);
    // The run is moved out of the member first, because updating the selection can lead to
    // stopCurrentVerticalRunIfSelectionChanges, which resets the member. The local owner keeps the
    // run alive meanwhile, and it is put back only if the controller took exactly this result;
    // otherwise it ends with this call.
    auto run = std::move(currentRun_);
    updateSelection(result);
    if (rawEditorState.controller().selection() == result) {
        currentRun_ = std::move(run);
        runSelection_ = result;
    } else {
        runSelection_.reset();
    }
}

void EditorKeyboardShortcutsActionsManager::stopCurrentVerticalRunIfSelectionChanges() {
    if (!runSelection_) return;
    const TextSelection previous = *runSelection_;
    const TextSelection now = rawEditorState.controller().selection();
    runSelection_ = now;
    // Only the offsets are compared, so a change of affinity alone does not end the run. A
    // selected range always does, even an unchanged one, so after an extending move this check
    // makes the next press start afresh.
    const bool keep = isValid(now) && now.isCollapsed() && now.baseOffset == previous.baseOffset &&
                      now.extentOffset == previous.extentOffset;
    if (!keep) {
        currentRun_.reset();
        runSelection_.reset();
    }
}

void EditorKeyboardShortcutsActionsManager::adjacentPage(const EditorIntent& intent) {
    const TextSelection selection = rawEditorState.textEditingValue().selection;
    if (!isValid(selection)) return;
    const RenderEditor& editor = rawEditorState.upToDateRenderEditor();
    const TextSelection& shown = editor.selection();
    // This run is local, so a page move neither continues nor stores the run of the line moves.
    RichVerticalCaretMovementRun run(editor, {shown.extentOffset, shown.affinity});
    const double distance = 0.8 * rawEditorState.viewportHeight();
    run.moveVertical(intent.forward ? distance : -distance);
    updateSelection(intent.collapseSelection ? collapsedAt(selection, run.current())
                                             : extendedTo(selection, run.current()));
}

// ---- formatting ---------------------------------------------------------------------------

void EditorKeyboardShortcutsActionsManager::toggleTextStyle(const Attribute& attribute) {
    RichController& controller = rawEditorState.controller();
    const Style style = controller.getSelectionStyle();
    bool active = false;
    // The list key covers several kinds of list, so its value must match too. Asking for
    // "unchecked" on a "checked" item switches the kind, while asking for the same kind again
    // removes the list. For other keys, being present is enough to count as active.
    if (attribute.key() == "list") {
        const Attribute* current = style.attribute("list");
        active = current && current->value() == attribute.value();
    } else {
        active = style.containsKey(attribute.key());
    }
    controller.formatSelection(active ? Attribute::clone(attribute, nullptr) : attribute);
}

void EditorKeyboardShortcutsActionsManager::applyHeader(const Attribute& header) {
    RichController& controller = rawEditorState.controller();
    const Style style = controller.getSelectionStyle();
    const Attribute* found = style.attribute("header");
    // A missing header is treated as a header with a null value. Asking for the level already set
    // clears it, and asking for no header where there is none stays that way.
    const Attribute current = found ? *found : Attribute::header(nullptr);
    controller.formatSelection(current == header ? Attribute::header(nullptr) : header);
}

void EditorKeyboardShortcutsActionsManager::applyCheckList() {
    RichController& controller = rawEditorState.controller();
    std::optional<Attribute> list;
    // A pending toolbar toggle outranks the style of the selection, and is erased so that it
    // counts only once.
    if (auto it = controller.toolbarToggles.find("list"); it != controller.toolbarToggles.end()) {
        list = it->second;
        controller.toolbarToggles.erase(it);
    } else {
        const Style style = controller.getSelectionStyle();
        // The pointer leads into the local style, so the attribute is copied before that style
        // goes out of scope.
        if (const Attribute* a = style.attribute("list")) list = *a;
    }
    // Ticked and unticked items both count as a check list, so either is turned off; any other
    // state, including another kind of list, becomes "unchecked".
    const bool on = list && (list->value() == "unchecked" || list->value() == "checked");
    controller.formatSelection(on ? Attribute::list(nullptr) : Attribute::list("unchecked"));
}

}  // namespace rich_text_editor
