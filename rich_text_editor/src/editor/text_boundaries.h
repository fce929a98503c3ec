#pragma once

// Character, word, line and document boundaries that the editor's moves and deletes measure with.

#include "controller/rich_controller.h"
#include "editor/render_editable_box.h"

#include <memory>

namespace rich_text_editor {

class RenderEditor;

// Where a unit of text (character, word, visual line, document) begins and ends around a
// position of the plain text value; the keyboard actions measure their moves and deletes with
// these. Each is made for one action over the value as it is then.
class RichEditorTextBoundary {
public:
    explicit RichEditorTextBoundary(TextEditingValue value) : textEditingValue(std::move(value)) {}
    virtual ~RichEditorTextBoundary() = default;
    virtual TextPosition getLeadingTextBoundaryAt(TextPosition position) const = 0;
    virtual TextPosition getTrailingTextBoundaryAt(TextPosition position) const = 0;
    virtual TextRange getTextBoundaryAt(TextPosition position) const {
        return {getLeadingTextBoundaryAt(position).offset, getTrailingTextBoundaryAt(position).offset};
    }
    const TextEditingValue textEditingValue;
};
using TextBoundaryPtr = std::shared_ptr<const RichEditorTextBoundary>;

// User-perceived characters (extended grapheme clusters).
class RichEditorCharacterBoundary : public RichEditorTextBoundary {
public:
    using RichEditorTextBoundary::RichEditorTextBoundary;
    TextPosition getLeadingTextBoundaryAt(TextPosition position) const override;
    TextPosition getTrailingTextBoundaryAt(TextPosition position) const override;
    TextRange getTextBoundaryAt(TextPosition position) const override;
};

class RichEditorWhitespaceBoundary : public RichEditorTextBoundary {
public:
    using RichEditorTextBoundary::RichEditorTextBoundary;
    TextPosition getLeadingTextBoundaryAt(TextPosition position) const override;
    TextPosition getTrailingTextBoundaryAt(TextPosition position) const override;
};

class RichEditorWordBoundary : public RichEditorTextBoundary {
public:
    RichEditorWordBoundary(const RenderEditor& editor, TextEditingValue value)
        : RichEditorTextBoundary(std::move(value)), editor_(editor) {}
    TextPosition getLeadingTextBoundaryAt(TextPosition position) const override;
    TextPosition getTrailingTextBoundaryAt(TextPosition position) const override;

private:
    const RenderEditor& editor_;
};

class RichEditorLineBreak : public RichEditorTextBoundary {
public:
    RichEditorLineBreak(const RenderEditor& editor, TextEditingValue value)
        : RichEditorTextBoundary(std::move(value)), editor_(editor) {}
    TextPosition getLeadingTextBoundaryAt(TextPosition position) const override;
    TextPosition getTrailingTextBoundaryAt(TextPosition position) const override;

private:
    const RenderEditor& editor_;
};

class RichEditorDocumentBoundary : public RichEditorTextBoundary {
public:
    using RichEditorTextBoundary::RichEditorTextBoundary;
    TextPosition getLeadingTextBoundaryAt(TextPosition) const override { return {0}; }
    TextPosition getTrailingTextBoundaryAt(TextPosition) const override {
        return {static_cast<int>(textEditingValue.text.size()), TextAffinity::Upstream};
    }
};

// The outer boundary around what the inner one answers (whitespace skipped, then the word).
class RichEditorExpandedTextBoundary : public RichEditorTextBoundary {
public:
    RichEditorExpandedTextBoundary(TextBoundaryPtr inner, TextBoundaryPtr outer)
        : RichEditorTextBoundary(inner->textEditingValue), inner_(std::move(inner)), outer_(std::move(outer)) {}
    TextPosition getLeadingTextBoundaryAt(TextPosition position) const override;
    TextPosition getTrailingTextBoundaryAt(TextPosition position) const override;

private:
    TextBoundaryPtr inner_, outer_;
};

// Asks the inner boundary one place back when going backwards, so a caret moves past the unit
// that ends at it.
class RichEditorCollapsedSelectionBoundary : public RichEditorTextBoundary {
public:
    RichEditorCollapsedSelectionBoundary(TextBoundaryPtr inner, bool isForward)
        : RichEditorTextBoundary(inner->textEditingValue), inner_(std::move(inner)), isForward_(isForward) {}
    TextPosition getLeadingTextBoundaryAt(TextPosition position) const override;
    TextPosition getTrailingTextBoundaryAt(TextPosition position) const override;

private:
    TextBoundaryPtr inner_;
    bool isForward_;
};

class RichEditorMixedBoundary : public RichEditorTextBoundary {
public:
    RichEditorMixedBoundary(TextBoundaryPtr leading, TextBoundaryPtr trailing)
        : RichEditorTextBoundary(leading->textEditingValue),
          leading_(std::move(leading)),
          trailing_(std::move(trailing)) {}
    TextPosition getLeadingTextBoundaryAt(TextPosition position) const override {
        return leading_->getLeadingTextBoundaryAt(position);
    }
    TextPosition getTrailingTextBoundaryAt(TextPosition position) const override {
        return trailing_->getTrailingTextBoundaryAt(position);
    }

private:
    TextBoundaryPtr leading_, trailing_;
};

bool isRichWhitespace(char16_t unit);

// A caret moving line by line: keeps only where it is, not the column it started from.
class RichVerticalCaretMovementRun {
public:
    RichVerticalCaretMovementRun(const RenderEditor& editor, TextPosition current)
        : editor_(&editor), current_(current) {}
    TextPosition current() const { return current_; }
    bool moveNext();
    bool movePrevious();
    void moveVertical(double distance);

private:
    const RenderEditor* editor_;
    TextPosition current_;
};

}  // namespace rich_text_editor
