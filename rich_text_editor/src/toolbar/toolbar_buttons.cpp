/*
 * Builds the toolbar's concrete buttons and connects them to formatting, history and search.
 * Toggle buttons re-read the style on every changed() signal to set their checked look, and a
 * press sends an attribute, or the same key with a null value to take it away. History buttons
 * follow the document's change stream instead and use changed() just to notice a swapped
 * controller or document. Handlers that need the controller fetch it through the context when
 * pressed, so they follow a swap.
 */
#include "toolbar/toolbar_buttons.h"

#include "l10n/rich_localizations.h"
#include "toolbar/search_dialog.h"

#include <QHBoxLayout>

#include <unordered_set>

namespace rich_text_editor {

namespace {

// The type check comes first because get<std::string>() throws on a null or numeric value; those
// simply don't match here.
bool valueIs(const Attribute& attribute, const char* value) {
    return attribute.value().is_string() && attribute.value().get<std::string>() == value;
}

// The fallback text is looked up through the button, so the button must already have its parent
// when this runs. A null messageKey gives an empty fallback.
QString tooltipFor(QWidget* button, const RichToolbarBaseButtonOptions& own, const RichToolbarBaseButtonOptions& base,
                   const char* messageKey) {
    return resolveTooltip(own, base, messageKey ? loc(button).message(messageKey) : QString());
}

}  // namespace

// Maps an attribute to its message key and glyph, looking at the value where one key serves
// several buttons. A script of "sub" gives the subscript pair, and any other script value gives
// superscript. An unknown key or an unknown align value throws std::invalid_argument, which leaves
// the constructor of the toggle button that asked.
ToggleDefaults toggleDefaults(const Attribute& a) {
    const std::string& k = a.key();
    if (k == "bold") return {"bold", "format_bold"};
    if (k == "script")
        return valueIs(a, "sub") ? ToggleDefaults{"subscript", "subscript"}
                                 : ToggleDefaults{"superscript", "superscript"};
    if (k == "italic") return {"italic", "format_italic"};
    if (k == "small") return {"small", "format_size"};
    if (k == "underline") return {"underline", "format_underline"};
    if (k == "strike") return {"strikeThrough", "format_strikethrough"};
    if (k == "code") return {"inlineCode", "code"};
    if (k == "direction") return {"textDirection", "format_textdirection_r_to_l"};
    if (k == "list")
        return valueIs(a, "bullet") ? ToggleDefaults{"bulletList", "format_list_bulleted"}
                                    : ToggleDefaults{"numberedList", "format_list_numbered"};
    if (k == "code-block") return {"codeBlock", "code"};
    if (k == "blockquote") return {"quote", "format_quote"};
    if (k == "align") {
        // An align attribute without a value is shown as centred.
        if (a.value().is_null() || valueIs(a, "center")) return {"alignCenter", "format_align_center"};
        if (valueIs(a, "left")) return {"alignLeft", "format_align_left"};
        if (valueIs(a, "right")) return {"alignRight", "format_align_right"};
        if (valueIs(a, "justify")) return {"alignJustify", "format_align_justify"};
        throw std::invalid_argument(a.value().dump());
    }
    throw std::invalid_argument("Could not find the default tooltip for " + a.toString());
}

RichToolbarTrackingButton::RichToolbarTrackingButton(RichController& controller, RichToolbarStyleSource* source,
                                                     QWidget* parent)
    : RichToolbarIconButton(parent), context_(controller, source, this) {}

// Subclass constructors call this last. The first refresh() runs at once and reads members such as
// attribute_, which don't exist yet while the base constructor runs.
void RichToolbarTrackingButton::track() {
    connect(&context_.source(), &RichToolbarStyleSource::changed, this, &RichToolbarTrackingButton::refresh);
    refresh();
}

RichToolbarToggleStyleButton::RichToolbarToggleStyleButton(RichController& controller, Attribute attribute,
                                                           const RichToolbarBaseButtonOptions& options,
                                                           const RichToolbarBaseButtonOptions& baseOptions,
                                                           QWidget* parent, RichToolbarStyleSource* source)
    : RichToolbarTrackingButton(controller, source, parent), attribute_(std::move(attribute)) {
    const ToggleDefaults defaults = toggleDefaults(attribute_);
    setTooltipText(tooltipFor(this, options, baseOptions, defaults.messageKey));
    setIconTheme(resolveIconTheme(options, baseOptions));
    setGlyph(defaults.glyph);
    setOnPressed([this] { toggle(); });
    track();
}

void RichToolbarToggleStyleButton::refresh() {
    const Attribute* held = selectionStyle().attribute(attribute_.key());
    const std::string& k = attribute_.key();
    bool toggled = held != nullptr;
    // For these keys the buttons differ by value, so holding the key isn't enough: in a "bullet"
    // list the numbered-list button must stay unchecked. For other keys, such as bold, presence
    // alone decides.
    if (held && (k == "list" || k == "header" || k == "script" || k == "align"))
        toggled = held->value() == attribute_.value();
    setSelected(toggled);
}

void RichToolbarToggleStyleButton::toggle() {
    RichController& c = controller();
    // Assigned on every press, so an inline attribute such as bold also resets a true left by an
    // earlier block toggle.
    c.skipKeyboardRequest = attribute_.scope() == AttributeScope::Block;
    // isSelected() still holds the state from the last refresh, because the click itself doesn't
    // change it. With bold active this sends bold with a null value; otherwise it sends attribute_
    // as it is.
    c.formatSelection(isSelected() ? Attribute::clone(attribute_, nullptr) : attribute_);
}

RichToolbarToggleCheckListButton::RichToolbarToggleCheckListButton(RichController& controller,
                                                                   const RichToolbarBaseButtonOptions& options,
                                                                   const RichToolbarBaseButtonOptions& baseOptions,
                                                                   QWidget* parent, RichToolbarStyleSource* source)
    : RichToolbarTrackingButton(controller, source, parent) {
    setTooltipText(tooltipFor(this, options, baseOptions, "checkedList"));
    setIconTheme(resolveIconTheme(options, baseOptions));
    setGlyph("check_box");
    setOnPressed([this] { toggle(); });
    track();
}

// A pending value in toolbarToggles takes precedence over the selection's style and is used up by
// this reading, so the next refresh goes back to the style.
void RichToolbarToggleCheckListButton::refresh() {
    RichController& c = controller();
    std::optional<Attribute> list;
    // A checkbox tap leaves its list value here for one reading.
    if (const auto pending = c.toolbarToggles.find("list"); pending != c.toolbarToggles.end()) {
        // Copied before the erase, which destroys the entry that pending points to.
        list = pending->second;
        c.toolbarToggles.erase(pending);
    } else if (const Attribute* held = selectionStyle().attribute("list")) {
        list = *held;
    }
    // Ticked and unticked items both count as a checklist; a "bullet" or numbered list leaves the
    // button unchecked.
    setSelected(list && (valueIs(*list, "unchecked") || valueIs(*list, "checked")));
}

void RichToolbarToggleCheckListButton::toggle() {
    RichController& c = controller();
    c.skipKeyboardRequest = true;
    // Turning the list on starts with unticked items. Turning it off clears the list value whether
    // the item was ticked or not.
    c.formatSelection(isSelected() ? Attribute::list(nullptr) : Attribute::list("unchecked"));
}

RichToolbarHistoryButton::RichToolbarHistoryButton(RichController& controller, bool isUndo,
                                                   const RichToolbarBaseButtonOptions& options,
                                                   const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                                   RichToolbarStyleSource* source)
    : RichToolbarIconButton(parent), context_(controller, source, this), isUndo_(isUndo) {
    setTooltipText(tooltipFor(this, options, baseOptions, isUndo ? "undo" : "redo"));
    setIconTheme(resolveIconTheme(options, baseOptions));
    setGlyph(isUndo ? "undo" : "redo");
    subscribe();
    // A swapped controller or document brings another change stream.
    connect(&context_.source(), &RichToolbarStyleSource::changed, this, [this] {
        // changed() fires on every notification, so the pointers are compared first and a new
        // subscription is made only when one differs. The controller is compared before
        // subscribed_ is dereferenced.
        if (subscribed_ != &context_.controller() || document_ != &subscribed_->document()) subscribe();
    });
}

RichToolbarHistoryButton::~RichToolbarHistoryButton() { unsubscribe(); }

// Drops the old subscription before taking a new one, so one button never counts a change twice.
// The closing updateCanPressed() matters because the new document may already have history, and no
// change event would announce it.
void RichToolbarHistoryButton::subscribe() {
    unsubscribe();
    subscribed_ = &context_.controller();
    document_ = &subscribed_->document();
    QPointer<RichToolbarHistoryButton> self(this);
    subscription_ = document_->changes().listen([self](const DocChange&) {
        if (self) self->updateCanPressed();
    });
    updateCanPressed();
}

void RichToolbarHistoryButton::unsubscribe() {
    // The controller owns the document; a document it has already replaced may be gone, and
    // the guard above keeps its stale callback harmless.
    if (subscribed_ && subscription_ && document_ == &subscribed_->document()) {
        document_->changes().cancel(subscription_);
    }
    subscription_ = 0;
    subscribed_ = nullptr;
    document_ = nullptr;
}

// Availability is expressed through the handler: an empty one disables the button. This can run
// while the button's own undo() or redo() is still in progress, if that reports a change.
// Replacing the handler then is harmless, because the click code runs a copy of it.
void RichToolbarHistoryButton::updateCanPressed() {
    RichController& c = context_.controller();
    canPressed_ = isUndo_ ? c.hasUndo() : c.hasRedo();
    if (!canPressed_) {
        setOnPressed({});
        return;
    }
    setOnPressed([this] {
        RichController& ctrl = context_.controller();
        // The enabled state may lag one change behind: ask again.
        if (isUndo_ && ctrl.hasUndo()) ctrl.undo();
        if (!isUndo_ && ctrl.hasRedo()) ctrl.redo();
    });
}

RichToolbarIndentButton::RichToolbarIndentButton(RichController& controller, bool isIncrease,
                                                 const RichToolbarBaseButtonOptions& options,
                                                 const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                                 RichToolbarStyleSource* source)
    : RichToolbarIconButton(parent), context_(controller, source, this) {
    setTooltipText(tooltipFor(this, options, baseOptions, isIncrease ? "increaseIndent" : "decreaseIndent"));
    setIconTheme(resolveIconTheme(options, baseOptions));
    setGlyph(isIncrease ? "format_indent_increase" : "format_indent_decrease");
    // Keeps no checked state and stays enabled; the direction is fixed at construction, while the
    // controller is looked up on each press.
    setOnPressed([this, isIncrease] { context_.controller().indentSelection(isIncrease); });
}

RichToolbarClearFormatButton::RichToolbarClearFormatButton(RichController& controller,
                                                           const RichToolbarBaseButtonOptions& options,
                                                           const RichToolbarBaseButtonOptions& baseOptions,
                                                           QWidget* parent, RichToolbarStyleSource* source)
    : RichToolbarIconButton(parent), context_(controller, source, this) {
    setTooltipText(tooltipFor(this, options, baseOptions, "clearFormat"));
    setIconTheme(resolveIconTheme(options, baseOptions));
    setGlyph("format_clear");
    setOnPressed([this] { clearFormat(context_.controller()); });
}

// Works in two passes, since formatting while walking the styles would alter what is being
// collected. The first pass gathers the distinct attributes in order of first appearance, so bold
// found in three styles is cleared once. The second applies each with a null value over the
// selection.
void RichToolbarClearFormatButton::clearFormat(RichController& controller) {
    struct Hash {
        std::size_t operator()(const Attribute& a) const { return a.hash(); }
    };
    std::unordered_set<Attribute, Hash> seen;
    std::vector<Attribute> ordered;
    for (const Style& style : controller.getAllSelectionStyles()) {
        for (const Attribute& a : style.attributes()) {
            if (seen.insert(a).second) ordered.push_back(a);
        }
    }
    for (const Attribute& a : ordered) {
        // Read again on every round in case formatText() changes the selection. A selection from 3
        // to 8 gives start 3 and length 5.
        const TextSelection& s = controller.selection();
        controller.formatText(s.start(), s.end() - s.start(), Attribute::clone(a, nullptr));
    }
}

RichToolbarSelectAlignmentButtons::RichToolbarSelectAlignmentButtons(RichController& controller,
                                                                     const RichToolbarBaseButtonOptions& options,
                                                                     const RichToolbarBaseButtonOptions& baseOptions,
                                                                     QWidget* parent, RichToolbarStyleSource* source)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Just the tooltip and the icon theme are passed on, so a custom tooltip appears on all four
    // buttons; without one, each shows its own alignment text.
    RichToolbarBaseButtonOptions own;
    own.tooltip = options.tooltip;
    own.iconTheme = options.iconTheme;
    for (const char* value : {"left", "center", "right", "justify"}) {
        // With a null source, each of the four buttons creates and listens through its own.
        row->addWidget(
            new RichToolbarToggleStyleButton(controller, Attribute::align(value), own, baseOptions, this, source));
    }
}

RichToolbarSearchButton::RichToolbarSearchButton(RichController& controller,
                                                 const RichToolbarBaseButtonOptions& options,
                                                 const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                                 RichToolbarStyleSource* source)
    : RichToolbarIconButton(parent), context_(controller, source, this) {
    setTooltipText(tooltipFor(this, options, baseOptions, "search"));
    setIconTheme(resolveIconTheme(options, baseOptions));
    setGlyph("search");
    setOnPressed([this] { openSearch(); });
}

// A dialog that is still visible is brought to the front instead of opening a second one. A new
// one is parented to the top-level window, not to this button, and deletes itself on closing, so a
// later press builds a fresh dialog.
RichToolbarSearchDialog* RichToolbarSearchButton::openSearch() {
    if (dialog_ && dialog_->isVisible()) {
        dialog_->raise();
        dialog_->activateWindow();
        return dialog_;
    }
    dialog_ = new RichToolbarSearchDialog(context_.controller(), window());
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->open();
    return dialog_;
}

RichToolbarCustomButton::RichToolbarCustomButton(const RichToolbarCustomButtonOptions& options,
                                                 const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent)
    : RichToolbarIconButton(parent) {
    // There is no localised default here: without a tooltip in either set of options the text
    // stays empty.
    setTooltipText(resolveTooltip(options, baseOptions, {}));
    setIconTheme(resolveIconTheme(options, baseOptions));
    if (options.icon) setGlyph(*options.icon);
    auto onPressed = options.onPressed;
    // The wrapper is never empty, so the button stays enabled even when no callback was given, and
    // a press then does nothing. The callback is captured by value, so options need not outlive
    // the constructor.
    setOnPressed([onPressed] {
        if (onPressed) onPressed();
    });
}

}  // namespace rich_text_editor
