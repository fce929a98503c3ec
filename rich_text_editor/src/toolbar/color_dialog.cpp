/*
 * Lets the user choose a text or background colour and applies it to the selection through a
 * callback. The toolbar button opens the dialog with the colour found in the current style and
 * turns what the dialog reports into a "color" or "background" attribute. Inside the dialog
 * selectedColor_ is the shared state: the hue picker and the hex field write it through
 * setSelected(), and OK sends it. Palette and hue picks reach the callback directly, so a typed
 * hex value is the one input that waits for OK.
 */
#include "toolbar/color_dialog.h"

#include "common/color.h"
#include "l10n/rich_localizations.h"

#include <QAbstractSpinBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace rich_text_editor {

namespace {

// Gives nullopt both when the attribute is absent and when its value is not a string, so callers
// need no type check of their own.
std::optional<QString> valueOf(const Style& style, const char* key) {
    const Attribute* a = style.attribute(key);
    if (!a || !a->value().is_string()) return std::nullopt;
    return QString::fromStdString(a->value().get<std::string>());
}

QString swatchStyle(const QColor& color) {
    return QStringLiteral(
               "QToolButton { background: %1; border: 1px solid rgba(0,0,0,60); border-radius: 2px; }"
               "QToolButton:focus { border: 2px solid palette(highlight); }")
        .arg(color.name(QColor::HexArgb));
}

}  // namespace

const std::vector<QColor>& ColorPickerDialog::paletteColors() {
    // Each hue in five shades (light to dark), then black, greys and white.
    static const std::vector<QColor> colors = [] {
        // The alpha byte is left out here: QColor::fromRgb ignores it and makes the colour opaque,
        // so 0xF44336 becomes #FFF44336.
        const QRgb hues[] = {0xF44336, 0xE91E63, 0x9C27B0, 0x673AB7, 0x3F51B5, 0x2196F3, 0x03A9F4, 0x00BCD4, 0x009688,
                             0x4CAF50, 0x8BC34A, 0xCDDC39, 0xFFEB3B, 0xFFC107, 0xFF9800, 0xFF5722, 0x795548, 0x607D8B};
        std::vector<QColor> all;
        for (const QRgb hue : hues) {
            const QColor base = QColor::fromRgb(hue);
            all.push_back(base.lighter(170));
            all.push_back(base.lighter(130));
            all.push_back(base);
            all.push_back(base.darker(130));
            all.push_back(base.darker(170));
        }
        // Five greys fill one more column. Each group must stay five long, because the grid
        // derives row and column from the index: 18 hues and this group give 95 colours in 19
        // columns.
        for (const QRgb grey : {0x000000u, 0x424242u, 0x9E9E9Eu, 0xE0E0E0u, 0xFFFFFFu})
            all.push_back(QColor::fromRgb(grey));
        return all;
    }();
    return colors;
}

ColorPickerDialog::ColorPickerDialog(bool forBackground, bool hasSelectionColor, OnChangeColor onChangeColor,
                                     const Style& selectionStyle, QWidget* parent)
    : QDialog(parent), onChangeColor_(std::move(onChangeColor)) {
    const RichLocalizations& texts = loc(parent);
    setModal(true);
    setWindowTitle(texts.selectColor());
    // Without a colour at the selection, selectedColor_ keeps its initial opaque black.
    if (hasSelectionColor) selectedColor_ = hexToColor(valueOf(selectionStyle, forBackground ? "background" : "color"));

    auto* column = new QVBoxLayout(this);
    auto* switches = new QHBoxLayout();
    auto* material = new QPushButton(texts.material(), this);
    auto* color = new QPushButton(texts.color(), this);
    auto* clear = new QPushButton(texts.clear(), this);
    for (QPushButton* b : {material, color, clear}) {
        b->setFlat(true);
        // Push buttons in a dialog are auto-default, so Enter could press one of these while it
        // has focus; turning that off leaves Enter to OK.
        b->setAutoDefault(false);
        switches->addWidget(b);
    }
    column->addLayout(switches);
    column->addSpacing(6);

    pickers_ = new QStackedWidget(this);
    auto* grid = new QWidget(pickers_);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setSpacing(3);
    const auto& colors = paletteColors();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        auto* swatch = new QToolButton(grid);
        swatch->setFixedSize(22, 22);
        swatch->setStyleSheet(swatchStyle(colors[i]));
        swatch->setToolTip(QLatin1Char('#') + colorToHex(colors[i]));
        swatch->setAccessibleName(swatch->toolTip());
        const QColor c = colors[i];
        // Row is i % 5 and column i / 5: index 7 lands in row 2, column 1, the unshaded form of
        // the second hue. The handler holds its own copy of the colour.
        connect(swatch, &QToolButton::clicked, this, [this, c] { pickPaletteColor(c); });
        // Hues in columns, shades down each column.
        gridLayout->addWidget(swatch, static_cast<int>(i % 5), static_cast<int>(i / 5));
    }
    pickers_->addWidget(grid);
    hue_ = new QColorDialog(pickers_);
    // A QColorDialog is a top-level window by default; the plain widget flag lets it sit as a page
    // in the stack.
    hue_->setWindowFlags(Qt::Widget);
    // The non-native dialog is required, since its child widgets are searched and partly hidden
    // below. Its own buttons are dropped because this dialog supplies OK.
    hue_->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    // Set before currentColorChanged is connected, so the starting colour is not reported as a
    // pick.
    hue_->setCurrentColor(selectedColor_);
    // Only the hue area, the sliders and the value fields: the palette page already offers preset
    // colours, and the hex field below is the one text entry.
    for (QWidget* child : hue_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // QWellArray, the grid of preset colours, is internal to Qt and has no public header, so
        // it is recognised by class name instead of a cast.
        const QByteArray kind = child->metaObject()->className();
        if (kind == "QWellArray" || qobject_cast<QLabel*>(child) || qobject_cast<QPushButton*>(child)) child->hide();
    }
    for (QLabel* label : hue_->findChildren<QLabel*>()) {
        // Finds a text field through the label that names it. Labels whose buddy is a spin box
        // fail the cast, and a line edit inside a spin box is skipped, so the numeric fields stay
        // visible.
        if (auto* field = qobject_cast<QLineEdit*>(label->buddy());
            field && !qobject_cast<QAbstractSpinBox*>(field->parentWidget())) {
            label->hide();
            field->hide();
        }
    }
    pickers_->addWidget(hue_);
    column->addWidget(pickers_);
    column->addSpacing(10);

    auto* hexRow = new QHBoxLayout();
    hex_ = new QLineEdit(colorToHex(selectedColor_), this);
    hex_->setPlaceholderText(texts.hex());
    hex_->setAccessibleName(texts.hex());
    hex_->setFixedWidth(100);
    preview_ = new QWidget(this);
    preview_->setFixedSize(25, 25);
    hexRow->addWidget(new QLabel(texts.hex(), this));
    hexRow->addWidget(hex_);
    hexRow->addSpacing(10);
    hexRow->addWidget(preview_);
    hexRow->addStretch(1);
    column->addLayout(hexRow);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(texts.ok(), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    column->addWidget(buttons);

    connect(material, &QPushButton::clicked, this, [this] { setPickerType(PickerType::Material); });
    connect(color, &QPushButton::clicked, this, [this] { setPickerType(PickerType::Color); });
    connect(clear, &QPushButton::clicked, this, [this] { pressClear(); });
    connect(ok, &QPushButton::clicked, this, [this] { pressOk(); });
    // A hue change is applied at once. Writing the hex field fires textChanged, which sets the
    // selection from the parsed text; setSelected(c) comes last so that the picker's exact colour
    // is the one kept.
    connect(hue_, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
        if (!c.isValid()) return;
        onChangeColor_(c);
        hex_->setText(colorToHex(c));
        setSelected(c);
    });
    // Typing changes the selection and the preview but applies nothing. The hue picker catches up
    // when its page is next shown.
    connect(hex_, &QLineEdit::textChanged, this, [this](const QString& text) { setSelected(hexToColor(text)); });
    // Paints the preview for the starting colour; the hex field was filled before its signal was
    // connected, so nothing has done this yet.
    setSelected(selectedColor_);
    setPickerType(PickerType::Material);
}

// Switches the page and carries the current selection into the hue picker, so a colour typed as
// hex is the one it starts from.
void ColorPickerDialog::setPickerType(PickerType type) {
    pickerType_ = type;
    if (type == PickerType::Color) {
        const QSignalBlocker quiet(hue_);  // showing the picker applies nothing
        hue_->setCurrentColor(selectedColor_);
    }
    const int shown = type == PickerType::Material ? 0 : 1;
    // The stack takes the size of the page on show, not of the largest page.
    for (int i = 0; i < pickers_->count(); ++i) {
        pickers_->widget(i)->setSizePolicy(i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                           i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    pickers_->setCurrentIndex(shown);
    // Must follow the policy changes and the page switch, as the new size is worked out from them.
    adjustSize();
}

// Applies the colour without storing it in selectedColor_, since the dialog closes right after.
void ColorPickerDialog::pickPaletteColor(const QColor& color) {
    onChangeColor_(color);
    accept();
}

// Sends the selection even if the hue picker has already applied the same colour live, or if
// nothing was touched since opening.
void ColorPickerDialog::pressOk() {
    onChangeColor_(selectedColor_);
    accept();
}

// Reports nullopt, which changeColor() turns into a null attribute value.
void ColorPickerDialog::pressClear() {
    onChangeColor_(std::nullopt);
    accept();
}

// Leaves the hex field alone, so it can be called from that field's own textChanged handler
// without rewriting what the user types. The preview uses the form with alpha, so translucent
// colours show as such.
void ColorPickerDialog::setSelected(const QColor& color) {
    selectedColor_ = color;
    preview_->setStyleSheet(
        QStringLiteral("background: %1; border: 1px solid #333; border-radius: 5px;").arg(color.name(QColor::HexArgb)));
}

RichToolbarColorButton::RichToolbarColorButton(RichController& controller, bool forBackground,
                                               const RichToolbarBaseButtonOptions& options,
                                               const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                               RichToolbarStyleSource* source)
    : RichToolbarIconButton(parent), context_(controller, source, this), forBackground_(forBackground) {
    const RichLocalizations& texts = loc(this);
    setTooltipText(resolveTooltip(options, baseOptions, forBackground ? texts.backgroundColor() : texts.fontColor()));
    setIconTheme(resolveIconTheme(options, baseOptions));
    setGlyph(forBackground ? "format_color_fill" : "palette");
    setOnPressed([this] { showColorPicker(); });
    connect(&context_.source(), &RichToolbarStyleSource::changed, this, &RichToolbarColorButton::refresh);
    // The changed signal reports later changes; this call sets the icon for the style that already
    // holds.
    refresh();
}

void RichToolbarColorButton::refresh() {
    // Stays empty when the style has no usable colour, which also clears a tint left by an earlier
    // selection. Opaque white is left out too, while half-transparent white (0x80FFFFFF) is shown.
    std::optional<QColor> shown;
    if (const auto value = valueOf(context_.source().style(), forBackground_ ? "background" : "color")) {
        try {
            const QColor c = stringToColor(*value);
            // Plain white would vanish on the bar: compare the colour itself, whichever way the
            // text writes it.
            if (c.isValid() && c.rgba() != 0xFFFFFFFF) shown = c;
        } catch (const std::exception&) {
            // A value that is no colour shows the theme's colour.
        }
    }
    setIconColor(shown);
}

ColorPickerDialog* RichToolbarColorButton::showColorPicker() {
    // dialog_ is a QPointer and turns null once the closed dialog is deleted, so a repeated press
    // returns the open dialog and a later one builds a new one.
    if (dialog_ && dialog_->isVisible()) return dialog_;
    const Style style = context_.source().style();
    const bool has = style.containsKey(forBackground_ ? "background" : "color");
    // The callback checks this pointer, so a colour reported after the button is gone is dropped.
    QPointer<RichToolbarColorButton> self(this);
    dialog_ = new ColorPickerDialog(
        forBackground_, has,
        [self](std::optional<QColor> c) {
            if (self) self->changeColor(c);
        },
        style, this);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the result arrives through the callback and not from this
    // function. WA_DeleteOnClose frees the dialog when it closes.
    dialog_->open();
    return dialog_;
}

void RichToolbarColorButton::changeColor(std::optional<QColor> color) {
    Json value = color ? Json((QLatin1Char('#') + colorToHex(*color)).toStdString()) : Json(nullptr);
    context_.controller().formatSelection(forBackground_ ? Attribute::background(value) : Attribute::color(value));
}

}  // namespace rich_text_editor
