/*
 * Lays out an icon and a bold label in one row and paints a translucent gold capsule behind them.
 * The child labels draw the content themselves, so the paint handler draws only the background,
 * and the text is kept nowhere but in the label.
 */
#include "ui/components/stat_pill.h"

#include "ui/components/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tessarine_studio {

namespace {

const QColor kGold = QColor::fromRgb(0xE0, 0xB3, 0x41);
const QColor kDarkGold = QColor::fromRgb(0x8A, 0x65, 0x0E);

}  // namespace

StatPill::StatPill(const QString& icon, const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statPill"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 12, 4);
    row->setSpacing(6);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(materialIcon(icon, 16, kDarkGold).pixmap(16, 16));
    text_ = new QLabel(text, this);
    text_->setTextFormat(Qt::PlainText);
    text_->setStyleSheet(QStringLiteral("color:%1;font-weight:700;font-size:12px;").arg(kDarkGold.name()));
    row->addWidget(glyph);
    row->addWidget(text_);
}

QString StatPill::text() const { return text_->text(); }

void StatPill::setText(const QString& text) { text_->setText(text); }

void StatPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = kGold;
    tint.setAlphaF(0.14);
    QColor border = kGold;
    border.setAlphaF(0.6);
    // Half a pixel in on each side centres the 1 px outline on pixel middles, so it is neither
    // blurred nor cut off: a 100 by 24 widget gives a 99 by 23 box with a corner radius of 11.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(border, 1));
    p.setBrush(tint);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

}  // namespace tessarine_studio
