#pragma once

// What a host sets on the toolbar: which buttons show, their tooltips, looks and fonts, and custom
// buttons.

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rich_text_editor {

// The look of one icon-button state.
struct IconButtonData {
    std::optional<QColor> color;       // icon colour
    std::optional<QColor> background;  // button fill
};

// Selected and unselected looks of the toolbar's buttons.
struct RichIconTheme {
    IconButtonData unselectedData;
    IconButtonData selectedData;
};

// What every button's options begin with.
struct RichToolbarBaseButtonOptions {
    std::optional<QString> tooltip;
    std::optional<RichIconTheme> iconTheme;
};

struct RichToolbarFontFamilyButtonOptions : RichToolbarBaseButtonOptions {
    std::optional<QFont> labelTextStyle;
};
struct RichToolbarFontSizeButtonOptions : RichToolbarBaseButtonOptions {
    std::optional<QFont> labelTextStyle;
};
struct RichToolbarSelectHeaderStyleDropdownButtonOptions : RichToolbarBaseButtonOptions {
    std::optional<QFont> labelTextStyle;
};

// A host's own button: its icon (a glyph name; none draws an empty face) and action.
struct RichToolbarCustomButtonOptions : RichToolbarBaseButtonOptions {
    std::function<void()> onPressed;
    std::optional<std::string> icon;
};

// The option records the toolbar consults.
struct RichSimpleToolbarButtonOptions {
    RichToolbarBaseButtonOptions baseOptions;
    RichToolbarFontFamilyButtonOptions fontFamilyOptions;
    RichToolbarFontSizeButtonOptions fontSizeOptions;
    RichToolbarSelectHeaderStyleDropdownButtonOptions headerStyleDropdownOptions;
};

// Which buttons a toolbar shows and how it lays them out. Every screen sets every flag.
struct RichSimpleToolbarConfig {
    std::vector<RichToolbarCustomButtonOptions> customButtons;
    bool showFontFamily = true;
    bool showFontSize = true;
    bool showInlineCode = true;
    bool showTextColor = true;
    bool showBackgroundColor = true;
    bool showClearFormat = true;
    bool showAlignment = true;
    bool showHeaderStyle = true;
    bool showChecklist = true;
    bool showCodeBlock = true;
    bool showQuote = true;
    bool showIndent = true;
    bool showLink = true;
    bool showUndo = true;
    bool showRedo = true;
    bool showSearch = true;
    bool showSubscript = true;
    bool showSuperscript = true;
    std::optional<QColor> toolbarColor;  // strip background; none: the window colour
    bool wrapButtons = true;
    RichSimpleToolbarButtonOptions buttonOptions;
};

}  // namespace rich_text_editor
