/*
 * Builds the small widgets shared by the tool screens: labels, chips, styled buttons, a busy
 * indicator and a centred message, along with a cached way of painting rounded panels. Buttons
 * take their colours from the current theme when they are made, with one function giving the style
 * sheet of a kind and another the matching icon colour. An option chip carries its original value
 * in a property, apart from the text it shows. The panel cache is shared by all calls and, as it
 * holds pixmaps, belongs to the GUI thread.
 */
#include "features/tools/tool_widgets.h"

#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_theme.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tessarine_studio::tools {

// A t of 0 gives a and 1 gives b; t is not clamped here. The channels are mixed without weighting
// by alpha, so halfway from transparent black to opaque white is a half-transparent grey.
QColor mixColours(const QColor& a, const QColor& b, double t) {
    QColor out;
    out.setRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    return out;
}

namespace {

void drawRoundedPanelDirectly(QPainter& p, const QRectF& rect, int radius, const QColor& fill, const QColor& border) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill);
    p.setPen(QPen(border, 1));
    // A pen one pixel wide is centred on its path. Moving the path in by half a pixel makes the
    // border fill whole pixels and keeps it inside the rectangle.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

}  // namespace

// Paints the panel from a small cached picture cut into nine parts, so that panels of any size
// with the same look share one picture.
void drawRoundedPanel(QPainter& p, const QRect& rect, int radius, const QColor& fill, const QColor& border) {
    const qreal ratio = p.device()->devicePixelRatio();
    // The corner and one pixel of straight edge on each side; a straight edge is the same all
    // along, so stretching its middle gives what drawing the whole shape would.
    const int margin = radius + 2;
    // A radius of 8 gives a margin of 10 and a picture 21 pixels wide, its middle column being the
    // one pixel that is stretched.
    const int side = 2 * margin + 1;
    // A fractional scale would not put the picture's pixels on the screen's.
    if (rect.width() < side || rect.height() < side || ratio != std::round(ratio) || p.transform().type() > QTransform::TxTranslate) {
        // Drawn directly when the corners would not fit side by side, and when the painter scales
        // or rotates, since the picture would then be resampled.
        drawRoundedPanelDirectly(p, rect, radius, fill, border);
        return;
    }
    static QHash<QString, QPixmap> patches;
    // The panel's size is left out of the key because the picture does not depend on it.
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(fill.rgba()).arg(border.rgba()).arg(radius).arg(ratio);
    auto it = patches.find(key);
    if (it == patches.end()) {
        // Hover fades pass through many looks; a handful of them is what is worth keeping.
        if (patches.size() > 64) patches.clear();
        QPixmap patch(QSize(side, side) * int(ratio));
        patch.setDevicePixelRatio(ratio);
        // A new pixmap has undefined contents, and the area outside the rounded corners must stay
        // transparent.
        patch.fill(Qt::transparent);
        QPainter pp(&patch);
        drawRoundedPanelDirectly(pp, QRectF(0, 0, side, side), radius, fill, border);
        // Painting has to end before the pixmap is copied into the cache.
        pp.end();
        it = patches.insert(key, patch);
    }
    // Three columns and three rows: the corners as they are, the one-pixel middles stretched.
    const int d = int(ratio);
    // QRect::right() is the last pixel inside, hence the + 1. A panel 100 wide at x = 0 with
    // radius 8 has its edges at 0, 10, 90 and 100.
    const int targetX[] = {rect.left(), rect.left() + margin, rect.right() + 1 - margin, rect.right() + 1};
    const int targetY[] = {rect.top(), rect.top() + margin, rect.bottom() + 1 - margin, rect.bottom() + 1};
    // Source edges are in the picture's own pixels, target edges in logical ones: radius 8 at
    // ratio 2 gives 0, 20, 22 and 42. A QRect built from two points includes both, so each lower
    // right corner is one less than the next edge.
    const int source[] = {0, margin * d, (margin + 1) * d, side * d};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            p.drawPixmap(QRect(QPoint(targetX[column], targetY[row]), QPoint(targetX[column + 1] - 1, targetY[row + 1] - 1)),
                         *it,
                         QRect(QPoint(source[column], source[row]), QPoint(source[column + 1] - 1, source[row + 1] - 1)));
}

QLabel* mutedText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    return label;
}

// Empties the list from the front but leaves its last item in place, so new rows belong before
// that item.
void clearList(QVBoxLayout* list) {
    while (list->count() > 1) {
        QLayoutItem* item = list->takeAt(0);
        if (QWidget* w = item->widget()) {
            // Deleting a layout item does not delete its widget. The widget is hidden at once and
            // deleted later, so a row can ask for the list to be cleared from its own click
            // handler.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text.toUpper(), parent);
    QFont f = label->font();
    f.setPixelSize(11);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    return label;
}

QPushButton* optionChip(const QString& option, QWidget* parent, QColor accent) {
    const ColorSchemeRoles& scheme = currentTheme().colorScheme;
    if (!accent.isValid()) accent = scheme.primary;
    // "&" would mark a shortcut key.
    auto* chip = new QPushButton(QString(option).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    // The value keeps the option as given: "Q&A" is shown through the text "Q&&A", but chipValue
    // still returns "Q&A".
    chip->setProperty("value", option);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setProperty("optionChip", true);
    // The border's name includes alpha because it is translucent; a plain name() would make it
    // opaque.
    chip->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 14px;"
                                       " padding: 5px 12px; color: palette(text); font-weight: 600; }"
                                       "QPushButton:checked { background: %2; border-color: %2; color: %3; }")
                            .arg(withOpacity(scheme.onSurface, 0.25).name(QColor::HexArgb), accent.name(),
                                 scheme.onPrimary.name()));
    return chip;
}

namespace {

bool isFilled(const char* kind) { return qstrcmp(kind, "filled") == 0; }

// The look of a button kind, in the theme's colours (the application sets no button style).
QString buttonStyle(const char* kind, int verticalPadding) {
    const ColorSchemeRoles& scheme = currentTheme().colorScheme;
    const QString muted = withOpacity(scheme.onSurface, 0.38).name(QColor::HexArgb);
    // Each arg call fills the lowest numbers still open, so the order of the calls matters: the
    // colours take %1 to %4, then the padding %5, then the muted colour %6.
    if (isFilled(kind))
        return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                              " padding: %5px 16px; font-weight: 600; }"
                              "QPushButton:hover { background: %3; }"
                              "QPushButton:disabled { background: %4; color: %6; }")
            .arg(scheme.primary.name(), scheme.onPrimary.name(), scheme.primary.darker(112).name(),
                 withOpacity(scheme.onSurface, 0.10).name(QColor::HexArgb))
            .arg(verticalPadding)
            .arg(muted);
    if (qstrcmp(kind, "outlined") == 0)
        return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 8px;"
                              " padding: %4px 14px; font-weight: 600; }"
                              "QPushButton:hover { background: %3; }"
                              "QPushButton:disabled { color: %5; border-color: %5; }")
            .arg(scheme.primary.name(), withOpacity(scheme.primary, 0.45).name(QColor::HexArgb),
                 withOpacity(scheme.primary, 0.06).name(QColor::HexArgb))
            .arg(verticalPadding)
            .arg(muted);
    // Any other kind gets the plain text look, with its own fixed padding in place of
    // verticalPadding.
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 6px 10px;"
                          " font-weight: 600; }"
                          "QPushButton:disabled { color: %2; }")
        .arg(scheme.primary.name(), muted);
}

// Matches the text colour that buttonStyle gives the same kind, so icon and label agree.
QColor inkOf(const char* kind) {
    const ColorSchemeRoles& scheme = currentTheme().colorScheme;
    return isFilled(kind) ? scheme.onPrimary : scheme.primary;
}

}  // namespace

QString chipValue(const QAbstractButton* chip) { return chip->property("value").toString(); }

QPushButton* kindButton(const QString& text, const char* kind, QWidget* parent, const QString& icon) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(buttonStyle(kind, 6));
    if (!icon.isEmpty()) button->setIcon(materialIcon(icon, 18, inkOf(kind)));
    return button;
}

QToolButton* iconButton(const QString& icon, const QString& tooltip, QWidget* parent, QColor colour) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tooltip);
    // The button has no text, so the tooltip also serves as its name for assistive tools.
    button->setAccessibleName(tooltip);
    button->setIcon(materialIcon(icon, 20, colour.isValid() ? colour : currentTheme().colorScheme.onSurface));
    button->setIconSize(QSize(20, 20));
    return button;
}

QLabel* screenTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("toolTitle"));
    QFont f(QStringLiteral("Plus Jakarta Sans"));
    f.setPixelSize(20);
    f.setBold(true);
    title->setFont(f);
    return title;
}

BusyButton::BusyButton(const QString& idleText, const QString& busyText, const char* kind, QWidget* parent,
                       const QString& icon)
    : QPushButton(idleText, parent), idleText_(idleText), busyText_(busyText), ink_(inkOf(kind)) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(buttonStyle(kind, 9));
    if (!icon.isEmpty()) idleIcon_ = materialIcon(icon, 18, ink_);
    setIcon(idleIcon_);
    setIconSize(QSize(16, 16));
    timer_ = new QTimer(this);
    // A step of 30 degrees every 50 ms makes a full turn in 12 steps, or 600 ms.
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &BusyButton::turn);
}

void BusyButton::setBusy(bool busy) {
    // Repeated calls change nothing and do not nest: one setBusy(false) ends the busy state
    // however often it was set. The button's enabled state is left to the caller.
    if (busy_ == busy) return;
    busy_ = busy;
    setText(busy ? busyText_ : idleText_);
    if (busy) {
        // Draws the first ring straight away; otherwise the idle icon would stay beside the busy
        // text until the first tick.
        turn();
        timer_->start();
    } else {
        timer_->stop();
        setIcon(idleIcon_);
    }
}

void BusyButton::turn() {
    angle_ = (angle_ + 30) % 360;
    const qreal ratio = devicePixelRatioF();
    QPixmap ring(QSize(16, 16) * ratio);
    ring.setDevicePixelRatio(ratio);
    ring.fill(Qt::transparent);
    QPainter p(&ring);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink_, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the negated start turns
    // the ring clockwise. The 270-degree span leaves a quarter open, and the inset of 2 leaves
    // room for the pen's width.
    p.drawArc(QRectF(2, 2, 12, 12), -angle_ * 16, 270 * 16);
    p.end();
    setIcon(QIcon(ring));
}

MessageView::MessageView(const QString& icon, QColor iconColour, int iconSize, const QString& title, QWidget* parent)
    : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(10);
    // This stretch and the one added last keep the content vertically centred. addAbove and
    // addBelow rely on them being the first and last items.
    column_->addStretch(1);
    icon_ = new QLabel(this);
    icon_->setAlignment(Qt::AlignCenter);
    if (!icon.isEmpty()) icon_->setPixmap(materialIcon(icon, iconSize, iconColour).pixmap(iconSize, iconSize));
    // Hidden when there is no icon, so that the empty label takes up neither height nor spacing.
    icon_->setVisible(!icon.isEmpty());
    column_->addWidget(icon_);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("messageTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    QFont f = title_->font();
    f.setPixelSize(16);
    f.setBold(true);
    title_->setFont(f);
    column_->addWidget(title_);
    body_ = new QLabel(this);
    body_->setObjectName(QStringLiteral("messageBody"));
    body_->setAlignment(Qt::AlignCenter);
    body_->setWordWrap(true);
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body_->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    column_->addWidget(body_);
    column_->addStretch(1);
}

void MessageView::addBelow(QWidget* widget) {
    widget->setParent(this);
    // Inserted just before the closing stretch, so widgets added in turn appear in that order.
    column_->insertWidget(column_->count() - 1, widget, 0, Qt::AlignHCenter);
}

void MessageView::addAbove(QWidget* widget) {
    widget->setParent(this);
    // Index 1 is right after the opening stretch, so a widget added later sits above those added
    // earlier.
    column_->insertWidget(1, widget, 0, Qt::AlignHCenter);
}

}  // namespace tessarine_studio::tools
