/*
 * Draws the swatches and cards for accent colour and theme, and fills two segmented controls for
 * display scale and auto-save delay. A click on a swatch or card does not move the selection
 * itself: it hands the value to a notifier read from the ProviderContainer, and the mark moves
 * when setColor or setState is called with the new value. AccentColorPicker repaints the same
 * swatches each time, while ThemePicker discards its cards and builds new ones. The segmented
 * pickers translate between values and segment indexes, so their segments must stay in the order
 * of the arrays they are built from.
 */
#include "features/settings/appearance_pickers.h"

#include "features/settings/color_scheme_dialogs.h"

#include "core/preferences/color_scheme_conversion.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QConicalGradient>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>

namespace tessarine_studio {

// Built on the first call and shared after that. A position in this list is also the swatch's
// index in AccentColorPicker, so a reorder moves both. The values are opaque 0xAARRGGBB.
const std::vector<AccentColorOption>& accentColorOptions() {
    static const std::vector<AccentColorOption> options{
        {QStringLiteral("Indigo"), 0xFF6366F1}, {QStringLiteral("Copper"), 0xFFE09673},
        {QStringLiteral("Pink"), 0xFFE06090},   {QStringLiteral("Gold"), 0xFFD4A832},
        {QStringLiteral("Forest"), 0xFF72A481}, {QStringLiteral("Teal"), 0xFF62A5A3},
        {QStringLiteral("Slate Blue"), 0xFF7297CD}, {QStringLiteral("Plum"), 0xFFA377B4},
        {QStringLiteral("Steel"), 0xFF88A5B3},  {QStringLiteral("Silver"), 0xFFADB5BD}};
    return options;
}

// Compares all 32 bits, alpha included: 0xFFE09673 gives 1 (Copper), but the same colour at alpha
// 0x80 gives no preset.
std::optional<int> accentPresetIndex(const QColor& colour) {
    const auto& options = accentColorOptions();
    for (std::size_t i = 0; i < options.size(); ++i)
        if (colour.rgba() == options[i].colour) return int(i);
    return std::nullopt;
}

namespace {

// A round swatch: a preset's colour, or the custom one (the rainbow until it is in use).
class Swatch : public QAbstractButton {
public:
    Swatch(QColor colour, bool custom, QWidget* parent) : QAbstractButton(parent), colour_(colour), custom_(custom) {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
    }
    // The colour matters for the custom swatch, which takes on whatever is in use; a preset is
    // handed its own colour again.
    void setState(const QColor& colour, bool selected) {
        colour_ = colour;
        selected_ = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 3 px margin leaves a 24 px dot in the 30 px button, with room around it for the glow
        // and for the outer half of the 2.5 px selection ring.
        const QRectF dot = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (selected_) {
            QColor glow = colour_;
            glow.setAlphaF(0.35);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        // An unselected custom swatch ignores colour_, which is an invalid QColor until the first
        // setState.
        const bool rainbow = custom_ && !selected_;
        if (rainbow) {
            QConicalGradient sweep(dot.center(), 0);
            const QColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red};
            // Seven stops at sixths of the circle, from 0 to 1. Red stands at both ends so that
            // the sweep closes without a visible seam.
            for (int i = 0; i < 7; ++i) sweep.setColorAt(i / 6.0, stops[i]);
            p.setBrush(sweep);
        } else {
            p.setBrush(colour_);
        }
        // Set again here because the glow above leaves the painter without a pen.
        p.setPen(selected_ ? QPen(palette().color(QPalette::WindowText), 2.5) : Qt::NoPen);
        p.drawEllipse(dot);
        // The check wins over the rainbow's glyph; an unselected preset gets no icon.
        const QString glyph = selected_ ? QStringLiteral("check") : rainbow ? QStringLiteral("colorize") : QString();
        if (!glyph.isEmpty()) {
            const QPixmap icon = materialIcon(glyph, 16, Qt::white).pixmap(16, 16);
            p.drawPixmap(QPointF(dot.center().x() - 8, dot.center().y() - 8), icon);
        }
    }

private:
    QColor colour_;
    bool custom_;
    bool selected_ = false;
};

// A palette's card: its second surface with four of its colours and its name.
class PaletteCard : public QAbstractButton {
public:
    // Selection and kind are fixed for the card's life, so a change of either needs a new card.
    // The name is read from palette_ because the parameter has already been moved from. The
    // tooltip carries the full name, which the painted text may cut short.
    PaletteCard(TessarinePalette palette, bool selected, bool builtIn, QWidget* parent)
        : QAbstractButton(parent), palette_(std::move(palette)), selected_(selected), builtIn_(builtIn) {
        setFixedSize(150, 86);
        setCursor(Qt::PointingHandCursor);
        setToolTip(palette_.name());
        setAccessibleName(palette_.name());
    }
    bool selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half of the 2.5 px selected border, 1.25 px, falls outside the box, so a 1.5 px inset
        // keeps it from being clipped.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        p.setBrush(palette_.surface2());
        p.setPen(selected_ ? QPen(QColor::fromRgba(0xFF6366F1), 2.5) : QPen(palette_.storm(), 1));
        p.drawRoundedRect(box, 10, 10);
        const QColor squares[] = {palette_.midnight(), palette_.surface3(), palette_.storm(), palette_.mist()};
        // Squares of 18 px start at x = 12, 34, 56 and 78, leaving gaps of 4 px.
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(squares[i]);
            p.drawRoundedRect(QRectF(12 + i * 22, 14, 18, 18), 4, 4);
        }
        // The weight is set before the name is measured, since the elision below uses the metrics
        // of the painter's current font and bold text is wider.
        QFont font = p.font();
        font.setBold(selected_);
        p.setFont(font);
        p.setPen(palette_.mist());
        // Space kept free to the right of the name: 22 px for the check of a selected built-in,
        // none for other built-ins, and 26 px on a custom card for the menu that
        // ThemePicker::setState puts there. At a width of 150 the name gets 104, 126 or 100 px. A
        // selected custom card has no check and is marked by its border and bold name alone.
        const int reserve = (selected_ && builtIn_) ? 22 : builtIn_ ? 0 : 26;
        const QRect text(12, 44, width() - 24 - reserve, 28);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(palette_.name(), Qt::ElideRight, text.width()));
        if (selected_ && builtIn_) {
            const QPixmap check = materialIcon(QStringLiteral("check"), 16, QColor::fromRgba(0xFF6366F1)).pixmap(16, 16);
            p.drawPixmap(width() - 30, 50, check);
        }
    }

private:
    TessarinePalette palette_;
    bool selected_;
    bool builtIn_;
};

// The last card of the theme picker. It has the size of a PaletteCard so that the rows line up,
// and its button text serves both as the painted label and as the accessible name.
class CreateCustomCard : public QAbstractButton {
public:
    explicit CreateCustomCard(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(150, 86);
        setCursor(Qt::PointingHandCursor);
        setText(QStringLiteral("Create custom"));
        setAccessibleName(text());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x96, 0x98, 0xB4), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        p.drawPixmap(width() / 2 - 10, 18, materialIcon(QStringLiteral("add"), 20, QColor(0x6B, 0x6E, 0x85)).pixmap(20, 20));
        p.setPen(QColor(0x6B, 0x6E, 0x85));
        p.drawText(QRect(0, 44, width(), 24), Qt::AlignCenter, text());
    }
};

}  // namespace

// ---- accent colour ----

AccentColorPicker::AccentColorPicker(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("accentColorPicker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The click handlers capture this pointer rather than the picker, so the container has to
    // outlive the picker.
    ProviderContainer* c = &container_;
    for (const auto& option : accentColorOptions()) {
        auto* swatch = new Swatch(QColor::fromRgba(option.colour), false, this);
        swatch->setToolTip(option.name);
        swatch->setAccessibleName(option.name);
        const QColor colour = QColor::fromRgba(option.colour);
        connect(swatch, &QAbstractButton::clicked, this, [c, colour] {
            launch(QStringLiteral("AccentColorPicker"), c->read(accentColorProvider.notifier()).setColor(colour));
        });
        row->addWidget(swatch);
        swatches_.push_back(swatch);
    }
    // Must be added after the presets: setColor and selectedSwatch treat the last swatch as the
    // custom one.
    auto* custom = new Swatch(QColor(), true, this);
    custom->setToolTip(QStringLiteral("Custom color"));
    custom->setAccessibleName(QStringLiteral("Custom color"));
    connect(custom, &QAbstractButton::clicked, this, [this] { openCustomDialog(); });
    row->addWidget(custom);
    row->addStretch(1);
    swatches_.push_back(custom);
}

// Only redraws and stores nothing in the preferences. With ten presets there are eleven swatches,
// so Copper selects index 1 and a colour that is no preset selects index 10. The colour is also
// remembered as the starting point of the custom dialog.
void AccentColorPicker::setColor(const QColor& colour) {
    colour_ = colour;
    const auto preset = accentPresetIndex(colour);
    selected_ = preset ? *preset : int(swatches_.size()) - 1;
    const auto& options = accentColorOptions();
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        // The cast holds because the constructor puts nothing but Swatch objects into swatches_.
        auto* swatch = static_cast<Swatch*>(swatches_[i]);
        const bool isCustom = i + 1 == swatches_.size();
        // The custom case is decided first because options has one entry fewer than swatches_;
        // reading it at the last index would run past its end.
        swatch->setState(isCustom ? colour : QColor::fromRgba(options[i].colour), int(i) == *selected_);
    }
}

void AccentColorPicker::openCustomDialog() {
    auto* picker = new QColorDialog(colour_);
    // A QColorDialog is a window of its own by default; as a plain widget it can sit inside the
    // TessarineDialog.
    picker->setWindowFlags(Qt::Widget);
    // A native dialog could not be embedded, and the picker's own buttons would double the Cancel
    // and Apply made below.
    picker->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
    picker->setObjectName(QStringLiteral("customAccentPicker"));
    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* apply = new DialogActionButton(QStringLiteral("Apply"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("Custom accent color"), picker,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), apply}, 560);
    ProviderContainer* c = &container_;
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    // Applies the colour last picked, even when unchanged; the pickers offer opaque colours only.
    connect(apply, &QPushButton::clicked, dialog, [dialog, picker, c] {
        // Read before the dialog closes, so that nothing after closeWith touches the picker or the
        // dialog.
        QColor chosen = picker->currentColor();
        // Full alpha also lets a picked colour match a preset: choosing E06090 here selects Pink
        // instead of the custom swatch.
        chosen.setAlpha(255);
        dialog->closeWith(1);
        launch(QStringLiteral("AccentColorPicker"), c->read(accentColorProvider.notifier()).setColor(chosen));
    });
    // The widgets are passed as parameters, not captured: a coroutine copies its parameters into
    // its frame, while captures would live in this temporary lambda and be gone once it first
    // suspends. The dialog's result is dropped because the Apply handler does the write.
    launch(QStringLiteral("AccentColorPicker"), [](QWidget* context, TessarineDialog* shown) -> QCoro::Task<void> {
        co_await showTessarineDialog(context, shown);
    }(this, dialog));
}

// ---- theme ----

ThemePicker::ThemePicker(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("themePicker"));
}

void ThemePicker::setState(const TessarinePalette& current,
                           const std::vector<tessarine_client::CustomColorScheme>& schemes) {
    // Built again only when what they show changed.
    std::vector<QString> key{current.id()};
    for (const auto& s : schemes) {
        const auto palette = paletteFromCustom(s);
        key.push_back(palette.id() + palette.name());
        for (auto role : paletteRoles()) key.push_back(QString::number(palette.argb(role)));
    }
    // The first call always gets past this, as shownKey_ starts empty and a key has at least one
    // entry.
    if (key == shownKey_) return;
    shownKey_ = key;
    // Deletion waits for the event loop because the rebuild may be reached from the click handler
    // of one of these very cards. The list is cleared at once, so lookups and layout see only the
    // new cards.
    for (auto& [id, card] : cards_) card->deleteLater();
    cards_.clear();
    // Stays empty when the current palette matches none of the cards.
    selectedId_.reset();
    ProviderContainer* c = &container_;
    // A null scheme marks a built-in palette, which gets no menu.
    auto addPalette = [&](const TessarinePalette& palette, const tessarine_client::CustomColorScheme* scheme) {
        const bool selected = palette.id() == current.id();
        if (selected) selectedId_ = palette.id();
        auto* card = new PaletteCard(palette, selected, scheme == nullptr, this);
        card->setObjectName(QStringLiteral("paletteCard"));
        // The palette is captured by copy, since for a custom scheme the reference points to a
        // temporary that ends with this call.
        connect(card, &QAbstractButton::clicked, this, [c, palette] {
            launch(QStringLiteral("ThemePicker"), c->read(themePaletteProvider.notifier()).setPalette(palette));
        });
        if (scheme) {
            auto* menu = makeCustomSchemeMenu(container_, *scheme, card);
            // Ends 6 px from the card's right edge, in the strip PaletteCard leaves free beside
            // the name.
            menu->move(card->width() - menu->sizeHint().width() - 6, 46);
        }
        // Qt does not show a child by itself when it is added to a parent that is already visible.
        card->show();
        cards_.emplace_back(palette.id(), card);
    };
    for (const auto& palette : TessarinePalette::builtIns()) addPalette(palette, nullptr);
    for (const auto& scheme : schemes) addPalette(paletteFromCustom(scheme), &scheme);
    auto* create = new CreateCustomCard(this);
    create->setObjectName(QStringLiteral("createCustomCard"));
    connect(create, &QAbstractButton::clicked, this, [this] { ColorSchemeEditor::show(this, container_, std::nullopt); });
    create->show();
    cards_.emplace_back(QString(), create);
    relayout();
}

std::vector<QString> ThemePicker::cardIds() const {
    std::vector<QString> out;
    for (const auto& [id, card] : cards_) out.push_back(id);
    return out;
}

// The pointer holds only until setState next rebuilds the cards. An empty id finds the "Create
// custom" card.
QWidget* ThemePicker::card(const QString& paletteId) const {
    for (const auto& [id, card] : cards_)
        if (id == paletteId) return card;
    return nullptr;
}

void ThemePicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // relayout changes the minimum height, which can bring another resize; passing over
    // height-only changes keeps that from starting the layout again.
    if (event->size().width() != event->oldSize().width()) relayout();
}

// Places the cards from left to right and wraps them. At a width of 500 they stand at x = 0, 162
// and 324; a fourth would end at 636, so it goes to x = 0, y = 98, and the height becomes 184.
void ThemePicker::relayout() {
    constexpr int kGap = 12;
    const int available = std::max(width(), 150);
    int x = 0;
    int y = 0;
    for (const auto& [id, card] : cards_) {
        // The first card of a row is never wrapped, so a narrow widget cannot produce empty rows.
        if (x > 0 && x + card->width() > available) {
            x = 0;
            y += card->height() + kGap;
        }
        card->move(x, y);
        x += card->width() + kGap;
    }
    const int height = cards_.empty() ? 0 : y + cards_.back().second->height();
    // No Qt layout manages the cards, so this minimum is how the surroundings learn how much
    // height the rows need.
    if (minimumHeight() != height) setMinimumHeight(height);
}

// ---- segmented pickers ----

namespace {

std::vector<SegmentedControl::Segment> scaleSegments() {
    std::vector<SegmentedControl::Segment> out;
    for (auto scale : kUiScales) out.push_back({uiScaleLabel(scale), {}});
    return out;
}

// Pairs a short label with a longer text, such as "5s" with "5 seconds"; only 1 takes the
// singular.
std::vector<SegmentedControl::Segment> delaySegments() {
    std::vector<SegmentedControl::Segment> out;
    for (int s : kAutoSaveDelayChoices)
        out.push_back({QStringLiteral("%1s").arg(s), s == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(s)});
    return out;
}

}  // namespace

UiScalePicker::UiScalePicker(ProviderContainer& container, QWidget* parent) : SegmentedControl(scaleSegments(), parent) {
    setObjectName(QStringLiteral("uiScalePicker"));
    ProviderContainer* c = &container;
    // The index needs no range check as long as scaleSegments makes one segment per entry of
    // kUiScales, in the same order.
    onChosen = [c](int index) { c->read(uiScaleProvider.notifier()).setScale(kUiScales[std::size_t(index)]); };
}

void UiScalePicker::setScale(UiScale scale) {
    for (std::size_t i = 0; i < kUiScales.size(); ++i)
        if (kUiScales[i] == scale) return setSelectedIndex(int(i));
    // A scale outside kUiScales clears the selection instead of leaving the previous one marked.
    setSelectedIndex(std::nullopt);
}

AutoSaveDelayPicker::AutoSaveDelayPicker(std::function<void(int)> onChanged, QWidget* parent)
    : SegmentedControl(delaySegments(), parent) {
    setObjectName(QStringLiteral("autoSaveDelayPicker"));
    // Has to come before the move into the handler below, after which onChanged can no longer be
    // relied on to tell whether a callback was given.
    setEnabled(bool(onChanged));
    onChosen = [onChanged = std::move(onChanged)](int index) {
        if (onChanged) onChanged(kAutoSaveDelayChoices[index]);
    };
}

// A delay of 5 selects index 3; one that is not offered, such as 7, selects nothing.
void AutoSaveDelayPicker::setDelay(int seconds) {
    for (int i = 0; i < int(std::size(kAutoSaveDelayChoices)); ++i)
        if (kAutoSaveDelayChoices[i] == seconds) return setSelectedIndex(i);
    setSelectedIndex(std::nullopt);
}

}  // namespace tessarine_studio
