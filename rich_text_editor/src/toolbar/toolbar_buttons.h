#pragma once

// The toolbar's buttons: style toggles, checklist, undo and redo, indents, clear format, alignment,
// search and custom buttons.

#include "toolbar/toolbar_button.h"

#include <QWidget>

namespace rich_text_editor {

class RichToolbarSearchDialog;

// Glyph and message key of a toggle's attribute; std::invalid_argument for attributes that have
// no toggle ("Could not find the default tooltip for …").
struct ToggleDefaults {
    const char* messageKey;
    const char* glyph;
};
ToggleDefaults toggleDefaults(const Attribute& attribute);

// Base of the buttons that follow the selection: reacts to its source's notifications.
class RichToolbarTrackingButton : public RichToolbarIconButton {
    Q_OBJECT
public:
    RichController& controller() const { return context_.controller(); }

protected:
    RichToolbarTrackingButton(RichController& controller, RichToolbarStyleSource* source, QWidget* parent);
    virtual void refresh() = 0;
    const Style& selectionStyle() const { return context_.source().style(); }
    RichToolbarStyleSource& source() const { return context_.source(); }
    // Connects refresh() to the source; call at the end of a derived constructor.
    void track();

private:
    RichToolbarButtonContext context_;
};

// Bold, italic, underline, strike, inline code, sub- and superscript, lists, code block, quote
// and the alignments: selected while the selection carries the attribute.
class RichToolbarToggleStyleButton : public RichToolbarTrackingButton {
    Q_OBJECT
public:
    RichToolbarToggleStyleButton(RichController& controller, Attribute attribute,
                                 const RichToolbarBaseButtonOptions& options,
                                 const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                 RichToolbarStyleSource* source = nullptr);
    const Attribute& attribute() const { return attribute_; }
    bool currentValue() const { return isSelected(); }

protected:
    void refresh() override;

private:
    void toggle();
    Attribute attribute_;
};

// Checklist: selected on "checked" and "unchecked" lines; a checkbox tap's pending list value
// decides once.
class RichToolbarToggleCheckListButton : public RichToolbarTrackingButton {
    Q_OBJECT
public:
    RichToolbarToggleCheckListButton(RichController& controller, const RichToolbarBaseButtonOptions& options,
                                     const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                     RichToolbarStyleSource* source = nullptr);

protected:
    void refresh() override;

private:
    void toggle();
};

// Undo or redo, enabled while the history has a step that way; follows the document's change
// stream and cancels its subscription when it goes.
class RichToolbarHistoryButton : public RichToolbarIconButton {
    Q_OBJECT
public:
    RichToolbarHistoryButton(RichController& controller, bool isUndo, const RichToolbarBaseButtonOptions& options,
                             const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                             RichToolbarStyleSource* source = nullptr);
    ~RichToolbarHistoryButton() override;
    bool canPressed() const { return canPressed_; }

private:
    void subscribe();
    void unsubscribe();
    void updateCanPressed();

    RichToolbarButtonContext context_;
    bool isUndo_;
    bool canPressed_ = false;
    // Where the subscription was made (the controller outlives the button; the shared style
    // source may already be gone when the button is).
    RichController* subscribed_ = nullptr;
    Document* document_ = nullptr;
    int subscription_ = 0;
};

class RichToolbarIndentButton : public RichToolbarIconButton {
    Q_OBJECT
public:
    RichToolbarIndentButton(RichController& controller, bool isIncrease, const RichToolbarBaseButtonOptions& options,
                            const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                            RichToolbarStyleSource* source = nullptr);

private:
    RichToolbarButtonContext context_;
};

// Removes every attribute the selection touches, block attributes included.
class RichToolbarClearFormatButton : public RichToolbarIconButton {
    Q_OBJECT
public:
    RichToolbarClearFormatButton(RichController& controller, const RichToolbarBaseButtonOptions& options,
                                 const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                 RichToolbarStyleSource* source = nullptr);
    static void clearFormat(RichController& controller);

private:
    RichToolbarButtonContext context_;
};

// Left, center, right and justify toggles in a row.
class RichToolbarSelectAlignmentButtons : public QWidget {
    Q_OBJECT
public:
    RichToolbarSelectAlignmentButtons(RichController& controller, const RichToolbarBaseButtonOptions& options,
                                      const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                      RichToolbarStyleSource* source = nullptr);
};

// Opens the search bar for the controller.
class RichToolbarSearchButton : public RichToolbarIconButton {
    Q_OBJECT
public:
    RichToolbarSearchButton(RichController& controller, const RichToolbarBaseButtonOptions& options,
                            const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                            RichToolbarStyleSource* source = nullptr);
    // The open bar, if any (tests and the editor's shortcut).
    RichToolbarSearchDialog* openSearch();

private:
    RichToolbarButtonContext context_;
    QPointer<RichToolbarSearchDialog> dialog_;
};

class RichToolbarCustomButton : public RichToolbarIconButton {
    Q_OBJECT
public:
    RichToolbarCustomButton(const RichToolbarCustomButtonOptions& options,
                            const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent);
};

}  // namespace rich_text_editor
