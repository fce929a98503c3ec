#pragma once

// The colour picker of the toolbar's text and background colour buttons.

#include "toolbar/toolbar_button.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

class QColorDialog;
class QLineEdit;
class QStackedWidget;
class QWidget;

namespace rich_text_editor {

// Picks a text or background colour: a palette grid (a pick applies and closes), a hue picker
// (applies live), a hex field (applies on OK) and Clear.
class ColorPickerDialog : public QDialog {
    Q_OBJECT
public:
    using OnChangeColor = std::function<void(std::optional<QColor>)>;
    enum class PickerType { Material, Color };

    ColorPickerDialog(bool forBackground, bool hasSelectionColor, OnChangeColor onChangeColor,
                      const Style& selectionStyle, QWidget* parent);

    PickerType pickerType() const { return pickerType_; }
    void setPickerType(PickerType type);
    const QColor& selectedColor() const { return selectedColor_; }
    QLineEdit* hexField() const { return hex_; }
    QColorDialog* huePicker() const { return hue_; }
    // The palette's preset colours, in grid order.
    static const std::vector<QColor>& paletteColors();
    // Picks a palette colour as a click would.
    void pickPaletteColor(const QColor& color);
    void pressOk();
    void pressClear();

private:
    void setSelected(const QColor& color);

    OnChangeColor onChangeColor_;
    PickerType pickerType_ = PickerType::Material;
    QColor selectedColor_ = QColor::fromRgba(0xFF000000);
    QStackedWidget* pickers_;
    QColorDialog* hue_;
    QLineEdit* hex_;
    QWidget* preview_;
};

// The text colour (forBackground false) or background colour button: its icon shows the colour at
// the selection.
class RichToolbarColorButton : public RichToolbarIconButton {
    Q_OBJECT
public:
    RichToolbarColorButton(RichController& controller, bool forBackground, const RichToolbarBaseButtonOptions& options,
                           const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                           RichToolbarStyleSource* source = nullptr);
    ColorPickerDialog* showColorPicker();
    // Applies a colour ("#AARRGGBB") or removes it (none).
    void changeColor(std::optional<QColor> color);

private:
    void refresh();

    RichToolbarButtonContext context_;
    bool forBackground_;
    QPointer<ColorPickerDialog> dialog_;
};

}  // namespace rich_text_editor
