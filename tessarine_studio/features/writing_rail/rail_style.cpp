/*
 * Turns the interface scale and the current theme into fixed pixel sizes, palettes and style
 * sheets for the rail's widgets, and empties layouts that are to be filled again. Sizes go through
 * railPx and colours are read when a function is called, so what it returns reflects the scale and
 * theme of that moment. Cards register to be styled again when the appearance changes; the panel
 * look has to be applied again by its caller.
 */
#include "features/writing_rail/rail_style.h"

#include "core/preferences/ui_scale.h"
#include "ui/theme/appearance.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "ui/theme/theme_fonts.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <cmath>

namespace tessarine_studio {

int railPx(double units) { return static_cast<int>(std::lround(units * globalUiScaleFactor())); }

QColor railPrimary() { return currentTheme().colorScheme.primary; }

// The panel needs its object name before this call, because the background rule selects by that
// name; without a name the rule is left out and the background comes from the palette alone.
void applyRailPanelLook(QWidget* panel) {
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, TessarineColors::interfaceBlue);
    p.setColor(QPalette::Base, TessarineColors::interfaceSecondary);
    p.setColor(QPalette::WindowText, kRailLightInk);
    p.setColor(QPalette::Text, kRailLightInk);
    p.setColor(QPalette::ButtonText, kRailLightInk);
    p.setColor(QPalette::PlaceholderText, withOpacity(kRailLightInk, 0.45));
    panel->setPalette(p);
    const QString primary = railPrimary().name();
    // The panel's own background lies in the sheet too: applied again after a palette switch, a
    // sheet would otherwise put back the palette the panel had when it was first styled.
    const QString own = panel->objectName().isEmpty()
                            ? QString()
                            : QStringLiteral("QWidget#%1 { background: %2; }")
                                  .arg(panel->objectName(), TessarineColors::interfaceBlue.name());
    // The arg calls bind to the literal before the plus sign, so the panel's own rule is put in
    // front already finished. Each call fills the lowest marker left: %1 the field colour, %2 the
    // radius, %3 and %4 the padding, %5 the accent. A new marker has to keep that order.
    panel->setStyleSheet(
        own +
        QStringLiteral(
            "QLabel { color: #F2EBDD; background: transparent; }"
            "QLineEdit { background: %1; color: #F2EBDD; border: 1px solid rgba(255,255,255,20);"
            " border-radius: %2px; padding: %3px %4px; }"
            "QLineEdit:focus { border: 1px solid %5; }"
            "QPushButton { color: #F2EBDD; background: rgba(255,255,255,18); border: 1px solid rgba(255,255,255,30);"
            " border-radius: %2px; padding: %3px %4px; }"
            "QPushButton:hover { background: rgba(255,255,255,30); }"
            "QPushButton:disabled { color: rgba(242,235,221,90); }"
            "QPushButton[accent=\"true\"] { background: %5; border: none; color: white; }"
            "QToolButton { color: #F2EBDD; background: transparent; border: none; }"
            "QScrollArea { background: transparent; border: none; }"
            // The scrolled content shows the panel behind it rather than the light default.
            "QScrollArea > QWidget, QScrollArea > QWidget > QWidget { background: transparent; }"
            "QProgressBar { background: rgba(255,255,255,20); border: none; border-radius: 2px; }"
            "QProgressBar::chunk { background: %5; border-radius: 2px; }")
            .arg(TessarineColors::interfaceSecondary.name())
            .arg(railPx(10))
            .arg(railPx(6))
            .arg(railPx(10))
            .arg(primary));
}

// Selecting by object name keeps the border and background on the card itself; a bare QWidget rule
// would also reach the widgets inside it.
QString railCardStyle(const QString& objectName) {
    return QStringLiteral("QWidget#%1 { background: %2; border: 1px solid rgba(255,255,255,15); border-radius: %3px; }")
        .arg(objectName, TessarineColors::interfaceSecondary.name())
        .arg(railPx(18));
}

QWidget* makeRailCard(QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("railCard"));
    // A bare QWidget has no painting of its own, so this asks Qt to draw the background that the
    // style sheet describes.
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The name read each time: callers rename their cards.
    followAppearance(card, [card] { card->setStyleSheet(railCardStyle(card->objectName())); });
    return card;
}

QLabel* makeSectionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text.toUpper(), parent);
    label->setObjectName(QStringLiteral("railSectionLabel"));
    QFont f = label->font();
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    setScaledSize(f, f, 0.8);
    label->setFont(f);
    // The label's own sheet takes precedence over the QLabel colour in the panel's sheet. An alpha
    // of 150 out of 255 is about 59 percent.
    label->setStyleSheet(QStringLiteral("color: rgba(242,235,221,150);"));
    return label;
}

QLabel* makeCentredMessage(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("railMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgba(242,235,221,170);"));
    return label;
}

QProgressBar* makeThinBar(double fraction, QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 1000);
    // The bar counts in thousandths: 0.25 gives 250, and a goal passed at 1.4 is held at 1000.
    bar->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(railPx(5));
    return bar;
}

}  // namespace tessarine_studio

#include "features/writing_rail/rail_layout.h"

#include <QLayout>

namespace tessarine_studio {

// Takes items out until takeAt returns null for an empty layout. Each item taken belongs to this
// function, which has to delete it; the layout passed in stays usable.
void clearRailLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hiding and unparenting take the widget off the panel at once, while deleteLater
            // leaves it alive until control returns to the event loop, so a widget may cause the
            // clearing from its own signal.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        if (QLayout* l = item->layout()) {
            clearRailLayout(l);
            delete l;  // a nested layout is its own item
            continue;
        }
        // Frees the layout's wrapper only; a widget it held is deleted separately.
        delete item;
    }
}

}  // namespace tessarine_studio
