#pragma once

// The controller: the one way views and hosts edit a document and its selection.

#include "controller/rich_editor_config.h"
#include "controller/text_selection.h"
#include "document/document.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace rich_text_editor {

// The document's plain text with the selection, as the platform's text input sees it.
struct TextEditingValue {
    QString text;
    TextSelection selection;
};

// Everything outside the document model edits rich text through this: it owns one document and
// one selection, keeps the formats chosen at a caret for the next typed text, keeps the selection
// in step with every change, copies and pastes with styles, indents, undoes and redoes. Every
// change of content, selection or toggled style ends with a notification of the listeners.
class RichController {
public:
    using Listener = std::function<void()>;
    // Text, an embed or rich content.
    using ReplaceData = std::variant<QString, Embeddable, Delta>;

    explicit RichController(std::shared_ptr<Document> document, bool readOnly = false);
    // Over a new empty document.
    static std::unique_ptr<RichController> basic();
    ~RichController();
    RichController(const RichController&) = delete;
    RichController& operator=(const RichController&) = delete;

    Document& document() { return *document_; }
    const Document& document() const { return *document_; }
    // Replaces the document (the old one is not closed) and puts the caret at 0.
    void setDocument(std::shared_ptr<Document> document);

    const TextSelection& selection() const { return selection_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    RichControllerConfig& config() { return config_; }
    const RichEditorConfig* editorConfig() const { return editorConfig_.get(); }
    void setEditorConfig(std::shared_ptr<const RichEditorConfig> config) { editorConfig_ = std::move(config); }
    const Style& toggledStyle() const { return toggledStyle_; }

    // Flags the editor view sets and reads around its own changes.
    bool ignoreFocusOnChange = false;
    bool skipKeyboardRequest = false;
    std::map<std::string, Attribute> toolbarToggles;

    ChangeStream& changes() { return document_->changes(); }
    TextEditingValue plainTextEditingValue() const;
    bool hasUndo() const { return document_->hasUndo(); }
    bool hasRedo() const { return document_->hasRedo(); }

    Style getSelectionStyle() const;
    std::vector<Style> getAllSelectionStyles() const;
    std::vector<OffsetValue> getAllIndividualSelectionStylesAndEmbed() const;
    Leaf* queryNode(int offset) const;

    // Replaces [index, index + len) with the data through the edit rules (rich content is
    // composed as it is); `selection`, when given, is set afterwards, moved by what the rules
    // added or left out.
    void replaceText(int index, int len, const ReplaceData& data, std::optional<TextSelection> selection);
    // The platform input's replacement: embeds in the text are dropped and come back from the
    // last copy when the text is that copy.
    void replaceTextWithEmbeds(int index, int len, const QString& text, std::optional<TextSelection> selection);
    void formatText(int index, int len, const Attribute& attribute);
    void formatSelection(const Attribute& attribute);
    void formatTextStyle(int index, int len, const Style& style);
    void forceToggledStyle(const Style& style);
    void compose(const Delta& delta, const TextSelection& selection, ChangeSource source);
    void updateSelection(const TextSelection& selection);
    void indentSelection(bool increase);
    void undo();
    void redo();
    // Deletes everything but the final newline.
    void clear();

    // Copies (or cuts) the selection; false when there is nothing to copy, or for a cut in
    // read-only mode.
    bool clipboardSelection(bool copy);

    // Pastes the richest form the clipboard offers: HTML, a Markdown file, then plain text
    // (replaced by the last copy's rich content when it is that copy). True when handled.
    bool clipboardPaste();
    bool pasteHTML();
    bool pasteMarkdown();
    void pasteDelta(const Delta& delta);
    Delta getDeltaToPaste(const Delta& delta) const { return delta; }
    QString getTextToPaste(const QString& text) const { return text; }
    bool pastePlainTextOrDelta(const QString& text, const Delta& pasteDelta, const QString& pastePlainText);

    // Returns an id for removeListener. Ignored once disposed.
    int addListener(Listener listener);
    void removeListener(int id);
    // Closes the document and drops the listeners.
    void dispose();
    bool isDisposed() const { return disposed_; }

    // The memory of the last copy, shared by all controllers.
    static const QString& pastePlainText();
    static const Delta& pasteDelta();
    static const std::vector<OffsetValue>& pasteStyleAndEmbed();

private:
    void notifyListeners();
    void updateSelectionInternal(const TextSelection& selection, bool insertNewline = false);
    void indentSelectionFormat(bool increase);
    void indentSelectionEachLine(bool increase);
    void applyPasteStyleAndEmbed(const QString& inserted, int start, bool hasEmbed);
    bool pasteInternalImage() { return false; }

    std::shared_ptr<Document> document_;
    TextSelection selection_;
    bool readOnly_;
    RichControllerConfig config_;
    std::shared_ptr<const RichEditorConfig> editorConfig_;
    Style toggledStyle_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 1;
    bool disposed_ = false;
};

}  // namespace rich_text_editor
