/*
 * Builds the small widgets and style strings of the review panels and clears their layouts.
 * Colours take one path: reviewTint sets the opacity, cssColour writes the result for a style
 * sheet, and the pill and card styles are put together from both. The make functions return
 * widgets owned by the parent they are given; with a null parent the caller owns them.
 */
#include "features/manuscript/review/review_widgets.h"

#include "ui/components/shell_message.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace tessarine_studio {

ReviewMessage defaultReviewMessage() {
    return [](QWidget* context, const QString& text) { showShellMessage(context, text); };
}

void clearReviewLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden first, because a widget without a parent counts as a window of its own.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearReviewLayout(inner);
        }
        // takeAt handed over ownership, so the item is freed here. For a nested layout the item is
        // the layout itself, which is why it is emptied first.
        delete item;
    }
}

QColor reviewTint(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

QString cssColour(const QColor& c) {
    // Alpha is written on the 0 to 255 scale: an opacity of 0.15 comes out as 38.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QPushButton* makePillButton(const QString& text, const QColor& colour, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    // Disabled has its own rule because the first one would otherwise keep a disabled button in
    // its full colour.
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 11px;"
                       " padding: 2px 12px; font-weight: 600; }"
                       "QPushButton:disabled { color: rgba(150,150,150,160); background: transparent;"
                       " border-color: rgba(150,150,150,90); }")
            .arg(cssColour(colour), cssColour(reviewTint(colour, 0.15)), cssColour(reviewTint(colour, 0.35))));
    return b;
}

// The id selector keeps border and background off child widgets, so the card must carry this very
// object name or the style has no effect.
QString tintedCardStyle(const QString& objectName, const QColor& colour, double background, double border) {
    return QStringLiteral("QWidget#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
        .arg(objectName, cssColour(reviewTint(colour, background)), cssColour(reviewTint(colour, border)));
}

QLabel* makeCentredText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgba(160,160,170,230); padding: 16px;"));
    return label;
}

QProgressBar* makeBusyBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // An empty range makes Qt show a moving busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

}  // namespace tessarine_studio
