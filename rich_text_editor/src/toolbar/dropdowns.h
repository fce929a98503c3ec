#pragma once

// The toolbar's dropdown buttons (font family, font size, heading style) and their menu.

#include "toolbar/toolbar_button.h"

#include <QMenu>
#include <QToolButton>

#include <functional>
#include <utility>
#include <vector>

namespace rich_text_editor {

// A pop-up menu that can draw single entries in red ("Clear").
class RichDropdownMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;
    void markRed(QAction* action) { red_.push_back(action); }

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    std::vector<const QAction*> red_;
};

// The face of a dropdown: its value as text, then a drop-down arrow; presses open the menu.
class RichToolbarDropdownButton : public QToolButton {
    Q_OBJECT
public:
    RichController& controller() const { return context_.controller(); }
    // The menu, with its entries (a menu built on first opening is built now).
    RichDropdownMenu* dropdownMenu() const;
    // The text on the face.
    QString label() const { return text(); }
    // Chooses the menu entry at `index` as a click would.
    void choose(int index);

protected:
    RichToolbarDropdownButton(RichController& controller, RichToolbarStyleSource* source,
                              const std::optional<QFont>& labelTextStyle, QWidget* parent);
    const Style& selectionStyle() const { return context_.source().style(); }
    RichToolbarStyleSource& source() const { return context_.source(); }
    void setLabel(const QString& text);
    // Defers filling the menu until it first opens or is asked for; the face shows the label meanwhile.
    void fillMenuWhenNeeded(std::function<void()> fill);

    RichDropdownMenu* menu_;

private:
    void fillMenu() const;

    RichToolbarButtonContext context_;
    mutable std::function<void()> fill_;
};

class RichToolbarFontFamilyButton : public RichToolbarDropdownButton {
    Q_OBJECT
public:
    RichToolbarFontFamilyButton(RichController& controller, const RichToolbarFontFamilyButtonOptions& options,
                                const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                RichToolbarStyleSource* source = nullptr);
    // Label → value, in menu order; the last entry ("Clear") removes the font.
    static const std::vector<std::pair<QString, QString>>& items();

private:
    void buildMenu();
    void refresh();
    void choose(const QString& value);
    QString defaultText_;
};

class RichToolbarFontSizeButton : public RichToolbarDropdownButton {
    Q_OBJECT
public:
    RichToolbarFontSizeButton(RichController& controller, const RichToolbarFontSizeButtonOptions& options,
                              const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                              RichToolbarStyleSource* source = nullptr);

private:
    void refresh();
    void choose(const QString& value);
    std::optional<QString> labelOf(const Json& value) const;
    std::vector<std::pair<QString, QString>> items_;
    QString defaultText_;
};

class RichToolbarSelectHeaderStyleDropdownButton : public RichToolbarDropdownButton {
    Q_OBJECT
public:
    RichToolbarSelectHeaderStyleDropdownButton(RichController& controller,
                                               const RichToolbarSelectHeaderStyleDropdownButtonOptions& options,
                                               const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                               RichToolbarStyleSource* source = nullptr);
    const Attribute& selectedHeader() const { return selectedHeader_; }

private:
    void refresh();
    void choose(const Attribute& header);
    QString labelOf(const Attribute& header) const;
    Attribute selectedHeader_ = Attribute::header(nullptr);
};

}  // namespace rich_text_editor
