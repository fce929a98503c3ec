/*
 * Turns editing requests into document changes, then brings the selection and the toggled style
 * into line and tells the listeners. Text, embeds and rich content go through replaceText;
 * attributes go through formatText or straight to the document. Selection changes after an edit
 * pass through updateSelectionInternal, which also replaces the toggled style, so that style has
 * to be read before the selection is set. Copying fills a process-wide memory, from which styles
 * and embeds are put back when the platform input later inserts the same text.
 */
#include "controller/rich_controller.h"

#include "common/diff.h"
#include "controller/clipboard/clipboard_service.h"

namespace rich_text_editor {

namespace {

struct CopyMemory {
    QString plainText;
    Delta delta;
    std::vector<OffsetValue> styleAndEmbed;
};

// The function-local static is built on first use and then lives as long as the process, so a copy
// made in one controller can be pasted with its styles in another.
CopyMemory& copyMemory() {
    static CopyMemory memory;
    return memory;
}

// Block attributes belong to whole lines, so they are left out of the style given to a run of
// newly inserted text.
Style withoutBlockAttributes(const Style& style) {
    std::vector<Attribute> kept;
    for (const auto& a : style.attributes()) {
        if (a.scope() != AttributeScope::Block) kept.push_back(a);
    }
    return Style(std::move(kept));
}

// A missing attribute and one whose value is not an integer both count as no level.
std::optional<int> indentLevel(const Attribute* indent) {
    if (!indent || !indent->value().is_number_integer()) return std::nullopt;
    return indent->value().get<int>();
}

// The indent one step up or down from the current one; nothing when there is no step.
std::optional<Attribute> steppedIndent(std::optional<int> level, bool increase) {
    // Levels stop at 5 going up: none becomes 1, 4 becomes 5, and 5 gives no step. Going down, 3
    // becomes 2, 1 becomes the attribute without a level instead of level 0, and no level gives no
    // step.
    if (!level) return increase ? std::optional(Attribute::getIndentLevel(1)) : std::nullopt;
    if (*level == 1 && !increase) return Attribute::getIndentLevel(std::nullopt);
    if (increase) return *level < 5 ? std::optional(Attribute::getIndentLevel(*level + 1)) : std::nullopt;
    return Attribute::getIndentLevel(*level - 1);
}

// The data must not hold a Delta: std::get would then throw. replaceText handles that case before
// calling this.
LeafValue leafValue(const RichController::ReplaceData& data) {
    if (const auto* text = std::get_if<QString>(&data)) return *text;
    return std::get<Embeddable>(data);
}

}  // namespace

RichController::RichController(std::shared_ptr<Document> document, bool readOnly)
    : document_(std::move(document)), readOnly_(readOnly) {}

std::unique_ptr<RichController> RichController::basic() {
    return std::make_unique<RichController>(std::make_shared<Document>());
}

RichController::~RichController() = default;

void RichController::setDocument(std::shared_ptr<Document> document) {
    document_ = std::move(document);
    selection_ = TextSelection::collapsed(0);
    notifyListeners();
}

TextEditingValue RichController::plainTextEditingValue() const { return {document_->toPlainText(), selection_}; }

// Merging in the toggled style makes a format chosen at a caret show up before any text carries
// it.
Style RichController::getSelectionStyle() const {
    return document_->collectStyle(selection_.start(), selection_.end() - selection_.start()).mergeAll(toggledStyle_);
}

std::vector<Style> RichController::getAllSelectionStyles() const {
    std::vector<Style> styles = document_->collectAllStyles(selection_.start(), selection_.end() - selection_.start());
    styles.push_back(toggledStyle_);
    return styles;
}

std::vector<OffsetValue> RichController::getAllIndividualSelectionStylesAndEmbed() const {
    return document_->collectAllIndividualStyleAndEmbed(selection_.start(), selection_.end() - selection_.start());
}

Leaf* RichController::queryNode(int offset) const { return document_->querySegmentLeafNode(offset).leaf; }

void RichController::replaceText(int index, int len, const ReplaceData& data, std::optional<TextSelection> selection) {
    const QString* text = std::get_if<QString>(&data);
    Delta change;
    // Inserting empty text over an empty range skips the document, but the selection below is
    // still set and the listeners still hear of it.
    if (len > 0 || !text || !text->isEmpty()) {
        if (const auto* rich = std::get_if<Delta>(&data)) change = document_->replace(index, len, *rich);
        else change = document_->replace(index, len, leafValue(data));

        const Style style = withoutBlockAttributes(toggledStyle_);
        // The toggled style is applied only when the change ends in an insert and has at most one
        // operation before it, as in "retain 5, insert a". The emptiness test must come before
        // last().
        bool apply = !style.isEmpty() && !change.isEmpty() && change.size() <= 2 && change.last().isInsert();
        if (apply && change.size() == 2 && change.last().isText() && change.last().text() == QStringLiteral("\n")) {
            // A typed line break does not take the toggled inline formats.
            apply = false;
            for (const auto& a : style.attributes()) {
                if (a.scope() != AttributeScope::Inline) apply = true;
            }
        }
        if (apply) {
            Delta formatting;
            formatting.retain(index);
            // Text is covered by its length in UTF-16 units; an embed takes one position.
            formatting.retain(text ? static_cast<int>(text->size()) : 1, style.toAttributeMap());
            document_->compose(formatting, ChangeSource::Local);
        }
    }
    if (selection) {
        if (!change.isEmpty()) {
            // Builds the change exactly as the caller asked for it, to compare with what the
            // document really did. The difference moves both ends of the requested selection: with
            // a shift of 1, a caret asked for at 6 lands at 7.
            Delta meant;
            meant.retain(index);
            if (text) meant.insert(*text);
            else if (const auto* embed = std::get_if<Embeddable>(&data)) meant.insertData(embed->toJson());
            else meant.insertData(std::get<Delta>(data).toJson());
            meant.remove(len);
            const int shift = getPositionDelta(meant, change);
            updateSelectionInternal(selection->copyWith(selection->baseOffset + shift, selection->extentOffset + shift),
                                    text && *text == QStringLiteral("\n"));
        } else {
            updateSelectionInternal(*selection);
        }
    }
    notifyListeners();
    // Reset only after the listeners have run, so they can still read the flag during this
    // notification.
    ignoreFocusOnChange = false;
}

void RichController::updateSelectionInternal(const TextSelection& selection, bool insertNewline) {
    const int last = document_->length() - 1;
    // Offsets are capped at the last position: in a document of length 3, a caret at 7 becomes 2.
    // Only the upper end is limited here.
    selection_ = selection.copyWith(std::min(selection.baseOffset, last), std::min(selection.extentOffset, last));
    if (insertNewline && selection_.start() > 0) {
        // Text typed on the new line continues the inline formats before the break, not its link.
        const Style before = document_->collectStyle(selection_.start() - 1, 0);
        std::vector<Attribute> kept;
        for (const auto& a : before.attributes()) {
            if (a.scope() == AttributeScope::Inline && a.key() != "link") kept.push_back(a);
        }
        toggledStyle_ = Style(std::move(kept));
    } else {
        // Any other selection update drops the formats chosen at the old caret.
        toggledStyle_ = Style();
    }
}

void RichController::replaceTextWithEmbeds(int index, int len, const QString& text,
                                           std::optional<TextSelection> selection) {
    static const QChar objectReplacement(0xFFFC);
    const bool hasEmbed = text.contains(objectReplacement);
    QString inserted = text;
    if (hasEmbed) inserted.remove(objectReplacement);
    // The text goes in without its placeholders first; the next call then inserts the remembered
    // embeds at their own offsets.
    replaceText(index, len, inserted, selection);
    applyPasteStyleAndEmbed(inserted, index, hasEmbed);
}

void RichController::applyPasteStyleAndEmbed(const QString& inserted, int start, bool hasEmbed) {
    const CopyMemory& memory = copyMemory();
    // The emptiness test matters for deletions: they insert an empty text, which would otherwise
    // match an empty memory.
    if (!((inserted == memory.plainText && !memory.plainText.isEmpty()) || hasEmbed)) return;
    // A copy: later formatting calls may replace the memory's list.
    const std::vector<OffsetValue> remembered = memory.styleAndEmbed;
    for (const OffsetValue& item : remembered) {
        // Remembered offsets count from the start of the copy. With start 10, an embed at offset 2
        // goes in at 12 and pushes the following text one position on, so the items must be
        // handled in list order.
        const int local = start + item.offset;
        if (const Embeddable* embed = item.embed()) {
            replaceText(local, 0, *embed, std::nullopt);
            continue;
        }
        const Style* style = item.style();
        if (!style || style->isEmpty()) continue;
        if (style->isInline()) {
            formatTextStyle(local, item.length, *style);
        } else if (style->isBlock()) {
            const ChildQuery query = document_->queryChild(local);
            // The line's length includes its line break, so "abc" with its break has length 4 and
            // matches an item of length 3. A copy of only part of a line does not pass its block
            // style on.
            if (query.node && query.node->length() == item.length + 1) {
                // Formats through the document directly, because formatText with length 0 would
                // also add the attribute to the toggled style.
                for (const auto& attribute : style->values()) document_->format(local, 0, attribute);
            }
        }
    }
}

void RichController::formatText(int index, int len, const Attribute& attribute) {
    // With no range, the attribute is kept for the next typed text. A link is not kept this way.
    if (len == 0 && attribute.key() != "link") toggledStyle_ = toggledStyle_.put(attribute);
    const Delta change = document_->format(index, len, attribute);
    const TextSelection moved = selection_.copyWith(change.transformPosition(selection_.baseOffset),
                                                    change.transformPosition(selection_.extentOffset));
    // The comparison is needed: updating an unchanged selection would clear the attribute just put
    // into the toggled style.
    if (!(moved == selection_)) updateSelectionInternal(moved);
    notifyListeners();
}

void RichController::formatSelection(const Attribute& attribute) {
    formatText(selection_.start(), selection_.end() - selection_.start(), attribute);
}

void RichController::formatTextStyle(int index, int len, const Style& style) {
    // Each attribute is a separate formatText call, so listeners are notified once per attribute.
    for (const auto& attribute : style.attributes()) formatText(index, len, attribute);
}

void RichController::forceToggledStyle(const Style& style) {
    toggledStyle_ = style;
    notifyListeners();
}

void RichController::compose(const Delta& delta, const TextSelection&, ChangeSource source) {
    if (!delta.isEmpty()) document_->compose(delta, source);
    // Text inserted exactly at the caret stays after it.
    const TextSelection moved = selection_.copyWith(delta.transformPosition(selection_.baseOffset, true),
                                                    delta.transformPosition(selection_.extentOffset, true));
    if (!(moved == selection_)) updateSelectionInternal(moved);
    notifyListeners();
}

void RichController::updateSelection(const TextSelection& selection) {
    updateSelectionInternal(selection);
    notifyListeners();
}

void RichController::indentSelection(bool increase) {
    if (selection_.isCollapsed()) indentSelectionFormat(increase);
    else indentSelectionEachLine(increase);
}

void RichController::indentSelectionFormat(bool increase) {
    const Style style = getSelectionStyle();
    if (const std::optional<Attribute> next = steppedIndent(indentLevel(style.attribute("indent")), increase)) {
        formatSelection(*next);
    }
}

void RichController::indentSelectionEachLine(bool increase) {
    const int start = selection_.start();
    const int end = selection_.end();
    for (const OffsetValue& item : document_->collectAllStylesWithOffset(start, end - start)) {
        const Style* style = item.style();
        // Each item steps from its own level, so lines at 1 and 3 become 2 and 4. An item with no
        // step left is skipped while the others still change.
        const std::optional<Attribute> next =
            steppedIndent(indentLevel(style ? style->attribute("indent") : nullptr), increase);
        if (!next) continue;
        // Cuts the item down to the selection: an item at 0 with length 10 and a selection from 4
        // to 20 give 4 to 10, a length of 6.
        const int from = std::max(item.offset, start);
        const int to = std::min(item.offset + item.length, end);
        document_->format(from, std::max(to - from, 0), *next);
    }
    notifyListeners();
}

void RichController::undo() {
    const HistoryChanged result = document_->undo();
    // When the history had nothing to change, the selection and toggled style stay as they are and
    // no listener is called.
    if (result.changed) updateSelection(TextSelection::collapsed(result.offset));
}

void RichController::redo() {
    const HistoryChanged result = document_->redo();
    if (result.changed) updateSelection(TextSelection::collapsed(result.offset));
}

void RichController::clear() {
    // The range stops one short of the text's size to spare the final newline: "ab" plus newline
    // has size 3, so 2 characters go.
    replaceText(0, static_cast<int>(document_->toPlainText().size()) - 1, QString(), TextSelection::collapsed(0));
}

bool RichController::clipboardSelection(bool copy) {
    SystemClipboard& clipboard = SystemClipboardProvider::instance();
    // No image is ever copied; forgetting one empties the system clipboard.
    clipboard.setPlainText(QString());
    const int start = selection_.start();
    const int end = selection_.end();
    CopyMemory& memory = copyMemory();
    // The memory is filled before a cut deletes the text it describes. A collapsed selection also
    // replaces the previous copy, even though the method then returns false.
    memory.plainText = document_->getPlainText(start, end - start);
    memory.styleAndEmbed = getAllIndividualSelectionStylesAndEmbed();
    memory.delta = document_->toDelta().slice(start, end);
    if (selection_.isCollapsed()) return false;
    clipboard.setPlainText(memory.plainText);
    if (copy) return true;
    // A refused cut leaves the document alone, but its text is already on the clipboard and in the
    // memory.
    if (readOnly_) return false;
    replaceText(start, end - start, QString(), TextSelection::collapsed(start));
    return true;
}

int RichController::addListener(Listener listener) {
    // Real ids start at 1, so the 0 returned after disposal matches no listener.
    if (disposed_) return 0;
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void RichController::removeListener(int id) {
    if (disposed_) return;
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void RichController::dispose() {
    // The document is closed only on the first call; repeated calls are harmless.
    if (!disposed_) document_->close();
    disposed_ = true;
    listeners_.clear();
}

void RichController::notifyListeners() {
    // A listener may add or remove listeners while it runs.
    const auto listeners = listeners_;
    // Running over the copy means a listener removed during this round is still called in it, and
    // one added waits for the next.
    for (const auto& [id, listener] : listeners) listener();
}

// These three return references into the shared memory, so a later copy changes what they show.
// Keep a copy of the value if it must outlast that.
const QString& RichController::pastePlainText() { return copyMemory().plainText; }
const Delta& RichController::pasteDelta() { return copyMemory().delta; }
const std::vector<OffsetValue>& RichController::pasteStyleAndEmbed() { return copyMemory().styleAndEmbed; }

}  // namespace rich_text_editor
