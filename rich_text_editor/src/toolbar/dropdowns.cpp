/*
 * Builds the toolbar's font family, font size and header menus on a shared button class. In each,
 * a menu entry calls choose(), which updates the label straight away and then formats the
 * selection through the controller. In the other direction, the style source's changed signal
 * calls refresh(), which works out the label from the attribute at the selection. Entries that
 * clear a format send a null value. A menu can be filled in the constructor or handed over as a
 * function that runs on first use.
 */
#include "toolbar/dropdowns.h"

#include "editor/default_styles.h"
#include "l10n/rich_localizations.h"

#include <QStyleOptionMenuItem>

#include <algorithm>

namespace rich_text_editor {

namespace {

// The face's label size when the options give none.
constexpr double kLabelPointSize = 13.043478260869566;

// The three generic names are requested by style hint plus a generic family. Any other entry lists
// its label first and its stored value as fallback, for example "Roboto Mono" and then
// "roboto-mono".
QFont familyFont(const QString& label, const QString& value) {
    QFont font;
    if (value == QLatin1String("sans-serif")) {
        font.setStyleHint(QFont::SansSerif);
        font.setFamilies({QStringLiteral("Sans Serif")});
    } else if (value == QLatin1String("serif")) {
        font.setStyleHint(QFont::Serif);
        font.setFamilies({QStringLiteral("Serif")});
    } else if (value == QLatin1String("monospace")) {
        font.setStyleHint(QFont::Monospace);
        font.setFamilies({QStringLiteral("Monospace")});
    } else {
        font.setFamilies({label, value});
    }
    return font;
}

}  // namespace

// A QAction has no text colour of its own, so marked entries are coloured through the palette of
// their style option. HighlightedText is among the roles so that an entry stays red while it is
// hovered.
void RichDropdownMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    if (std::find(red_.begin(), red_.end(), action) != red_.end()) {
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText}) {
            option->palette.setColor(role, Qt::red);
        }
    }
}

RichToolbarDropdownButton::RichToolbarDropdownButton(RichController& controller, RichToolbarStyleSource* source,
                                                     const std::optional<QFont>& labelTextStyle, QWidget* parent)
    : QToolButton(parent), menu_(new RichDropdownMenu(this)), context_(controller, source, this) {
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    // A press opens the menu directly; the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    setMenu(menu_);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The arrow follows the label.
    setLayoutDirection(Qt::RightToLeft);
    // Hides the style's own menu arrow, because the button's icon already serves as one.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    setIconSize(QSize(24, 24));
    const QPalette p = palette();
    setIcon(toolbarIcon("arrow_drop_down", 24, p.color(QPalette::Active, QPalette::ButtonText),
                        p.color(QPalette::Disabled, QPalette::ButtonText)));
    QFont font = labelTextStyle.value_or(this->font());
    // The default is converted by 0.75: 13.04 becomes about 9.78 points. A font given in the
    // options is used as it is, without scaling.
    if (!labelTextStyle) font.setPointSizeF(kLabelPointSize * 0.75);
    setFont(font);
    // Set explicitly so that the entries read left to right although the button itself is
    // reversed.
    menu_->setLayoutDirection(Qt::LeftToRight);
}

void RichToolbarDropdownButton::setLabel(const QString& text) { setText(text); }

// Stores the function without running it. It runs on the first opening or the first dropdownMenu()
// call, whichever comes first.
void RichToolbarDropdownButton::fillMenuWhenNeeded(std::function<void()> fill) {
    fill_ = std::move(fill);
    // aboutToShow comes before the menu measures its entries.
    connect(menu_, &QMenu::aboutToShow, this, [this] { fillMenu(); });
}

// Runs the stored function at most once per fillMenuWhenNeeded() call. fill_ is emptied before the
// call, so a fill function that itself asks for dropdownMenu() does not start a second fill, and a
// moved-from std::function is not relied on to be empty.
void RichToolbarDropdownButton::fillMenu() const {
    if (!fill_) return;
    const auto fill = std::move(fill_);
    fill_ = nullptr;
    fill();
}

// Fills the menu first, so callers find the entries even if the menu has never been opened.
RichDropdownMenu* RichToolbarDropdownButton::dropdownMenu() const {
    fillMenu();
    return menu_;
}

// Triggers the entry as a click would, so the same handler runs. Going through dropdownMenu()
// makes this work before the first opening; an index outside the list does nothing.
void RichToolbarDropdownButton::choose(int index) {
    const QList<QAction*> actions = dropdownMenu()->actions();
    if (index >= 0 && index < actions.size()) actions[index]->trigger();
}

// Font family

const std::vector<std::pair<QString, QString>>& RichToolbarFontFamilyButton::items() {
    // The first text is shown and the second is the value kept in the "font" attribute. "Clear" is
    // a marker that is tested for and never written to the document.
    static const std::vector<std::pair<QString, QString>> all = {
        {QStringLiteral("Sans Serif"), QStringLiteral("sans-serif")},
        {QStringLiteral("Serif"), QStringLiteral("serif")},
        {QStringLiteral("Monospace"), QStringLiteral("monospace")},
        {QStringLiteral("Ibarra Real Nova"), QStringLiteral("ibarra-real-nova")},
        {QStringLiteral("SquarePeg"), QStringLiteral("square-peg")},
        {QStringLiteral("Nunito"), QStringLiteral("nunito")},
        {QStringLiteral("Pacifico"), QStringLiteral("pacifico")},
        {QStringLiteral("Roboto Mono"), QStringLiteral("roboto-mono")},
        {QString(), QStringLiteral("Clear")},  // label: the localised "Clear"
    };
    return all;
}

RichToolbarFontFamilyButton::RichToolbarFontFamilyButton(RichController& controller,
                                                         const RichToolbarFontFamilyButtonOptions& options,
                                                         const RichToolbarBaseButtonOptions& baseOptions,
                                                         QWidget* parent, RichToolbarStyleSource* source)
    : RichToolbarDropdownButton(controller, source, options.labelTextStyle, parent) {
    const RichLocalizations& texts = loc(this);
    defaultText_ = texts.font();
    const QString tooltip = resolveTooltip(options, baseOptions, texts.fontFamily());
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // Each entry is drawn in its own face, and resolving those faces is costly: the menu is
    // built when it first opens, not with every editor's toolbar.
    fillMenuWhenNeeded([this] { buildMenu(); });
    connect(&this->source(), &RichToolbarStyleSource::changed, this, &RichToolbarFontFamilyButton::refresh);
    // Labels the button for the current selection, as the signal reports later changes alone. This
    // reads items() and not the menu, so it does not cause the menu to be built.
    refresh();
}

void RichToolbarFontFamilyButton::buildMenu() {
    const RichLocalizations& texts = loc(this);
    for (const auto& [label, value] : items()) {
        const bool isClear = value == QLatin1String("Clear");
        QAction* action = menu_->addAction(isClear ? texts.clear() : label);
        if (isClear) {
            menu_->markRed(action);
        } else {
            action->setFont(familyFont(label, value));
        }
        // The handler takes its own copy of the value, since it runs long after the loop; the
        // init-capture is needed because C++17 does not let a lambda capture a structured binding
        // by name.
        connect(action, &QAction::triggered, this,
                [this, value = value] { runToolbarAction("RichToolbarDropdownButton", [&] { choose(value); }); });
    }
}

// Looks up the label by stored value: "roboto-mono" shows "Roboto Mono". A missing font, a value
// that is no string or a family outside the list shows the default text.
void RichToolbarFontFamilyButton::refresh() {
    QString label = defaultText_;
    if (const Attribute* font = selectionStyle().attribute("font"); font && font->value().is_string()) {
        const QString value = QString::fromStdString(font->value().get<std::string>());
        for (const auto& [l, v] : items()) {
            if (v == value && !l.isEmpty()) {
                label = l;
                break;
            }
        }
    }
    setLabel(label);
}

void RichToolbarFontFamilyButton::choose(const QString& value) {
    const bool isClear = value == QLatin1String("Clear");
    QString label = defaultText_;
    for (const auto& [l, v] : items()) {
        // The marker entry has an empty label and is skipped, so choosing Clear leaves the default
        // text on the button.
        if (v == value && !l.isEmpty()) label = l;
    }
    setLabel(label);
    controller().formatSelection(Attribute::font(isClear ? Json(nullptr) : Json(value.toStdString())));
}

// Font size

RichToolbarFontSizeButton::RichToolbarFontSizeButton(RichController& controller,
                                                     const RichToolbarFontSizeButtonOptions& options,
                                                     const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                                     RichToolbarStyleSource* source)
    : RichToolbarDropdownButton(controller, source, options.labelTextStyle, parent) {
    const RichLocalizations& texts = loc(this);
    defaultText_ = texts.fontSize();
    const QString tooltip = resolveTooltip(options, baseOptions, texts.fontSize());
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // The value "0" marks the clearing entry; choose() sends null for it, not a size of zero.
    // These entries are plain text, so the menu is filled at once.
    items_ = {{texts.small(), QStringLiteral("small")},
              {texts.large(), QStringLiteral("large")},
              {texts.huge(), QStringLiteral("huge")},
              {texts.clear(), QStringLiteral("0")}};
    for (const auto& [label, value] : items_) {
        QAction* action = menu_->addAction(label);
        if (value == QLatin1String("0")) menu_->markRed(action);
        connect(action, &QAction::triggered, this,
                [this, value = value] { runToolbarAction("RichToolbarDropdownButton", [&] { choose(value); }); });
    }
    connect(&this->source(), &RichToolbarStyleSource::changed, this, &RichToolbarFontSizeButton::refresh);
    refresh();
}

// Both sides go through getFontSize(), so the comparison is between sizes and not between their
// JSON forms. An exception from either conversion ends the search with no label.
std::optional<QString> RichToolbarFontSizeButton::labelOf(const Json& value) const {
    // Named sizes compare as texts, numbers as reals; a value that is no size has no label.
    try {
        const FontSizeValue wanted = getFontSize(value);
        for (const auto& [label, v] : items_) {
            if (getFontSize(Json(v.toStdString())) == wanted) return label;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void RichToolbarFontSizeButton::refresh() {
    const Attribute* size = selectionStyle().attribute("size");
    // No size, a null size and a size without an entry, such as 17, all show the default text.
    setLabel(size && !size->value().is_null() ? labelOf(size->value()).value_or(defaultText_) : defaultText_);
}

void RichToolbarFontSizeButton::choose(const QString& value) {
    const bool isClear = value == QLatin1String("0");
    // Clear does not go through labelOf(), which also searches the "0" entry and could put that
    // entry's label on the button.
    setLabel(isClear ? defaultText_ : labelOf(Json(value.toStdString())).value_or(defaultText_));
    controller().formatSelection(Attribute::size(isClear ? Json(nullptr) : Json(value.toStdString())));
}

// Header

RichToolbarSelectHeaderStyleDropdownButton::RichToolbarSelectHeaderStyleDropdownButton(
    RichController& controller, const RichToolbarSelectHeaderStyleDropdownButtonOptions& options,
    const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent, RichToolbarStyleSource* source)
    : RichToolbarDropdownButton(controller, source, options.labelTextStyle, parent) {
    const QString tooltip = resolveTooltip(options, baseOptions, loc(this).headerStyle());
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    for (const Attribute& header :
         {Attribute::header(1), Attribute::header(2), Attribute::header(3), Attribute::header(nullptr)}) {
        QAction* action = menu_->addAction(labelOf(header));
        // Captures the attribute by value: header refers to an element of a temporary list that is
        // gone after the loop.
        connect(action, &QAction::triggered, this,
                [this, header] { runToolbarAction("RichToolbarDropdownButton", [&] { choose(header); }); });
    }
    // The header at the selection from the start, not "Normal" until the first change.
    setLabel(labelOf(selectedHeader_));
    connect(&this->source(), &RichToolbarStyleSource::changed, this,
            &RichToolbarSelectHeaderStyleDropdownButton::refresh);
    // refresh() sets the label just when the header differs from selectedHeader_, so the
    // setLabel() call above covers the case where they already match.
    refresh();
}

// Levels 4 to 6 have labels although the menu offers 1 to 3, because a document may hold them.
// Level 2 reads the message "heading2"; 7, null or a fractional number gives the normal label.
QString RichToolbarSelectHeaderStyleDropdownButton::labelOf(const Attribute& header) const {
    const RichLocalizations& texts = loc(this);
    const Json& v = header.value();
    if (v.is_number_integer()) {
        const auto level = v.get<long long>();
        if (level >= 1 && level <= 6) return texts.message("heading" + std::to_string(level));
    }
    // No level, or one outside 1–6: shown as a plain paragraph.
    return texts.normal();
}

void RichToolbarSelectHeaderStyleDropdownButton::refresh() {
    RichController& c = controller();
    Attribute value = Attribute::header(nullptr);
    // A pending toggle on the controller wins over the style at the selection. It is copied before
    // the erase destroys it, and removing it makes it count once: the next refresh reads the
    // selection again.
    if (const auto pending = c.toolbarToggles.find("header"); pending != c.toolbarToggles.end()) {
        value = pending->second;
        c.toolbarToggles.erase(pending);
    } else if (const Attribute* held = selectionStyle().attribute("header")) {
        value = *held;
    }
    if (!(value == selectedHeader_)) {
        selectedHeader_ = value;
        setLabel(labelOf(selectedHeader_));
    }
}

void RichToolbarSelectHeaderStyleDropdownButton::choose(const Attribute& header) {
    // Stored before formatting, so a refresh() that then finds the same header has nothing to
    // change.
    selectedHeader_ = header;
    setLabel(labelOf(header));
    controller().formatSelection(header);
}

}  // namespace rich_text_editor
