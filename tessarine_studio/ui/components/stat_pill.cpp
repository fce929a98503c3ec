#include "ui/components/stat_pill.h"

#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QPainter>

namespace tessarine_studio {

namespace {
constexpr int kIcon = 14;
constexpr int kPad = 10;

QFont pillFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}
}  // namespace

StatPill::StatPill(const QString& icon, const QString& text, QColor colour, QWidget* parent)
    : QWidget(parent), icon_(icon), text_(text), colour_(colour) {
    setObjectName(QStringLiteral("statPill"));
    setAccessibleName(text);
}

QSize StatPill::sizeHint() const {
    return {kPad * 2 + kIcon + 6 + QFontMetrics(pillFont(font())).horizontalAdvance(text_), 26};
}

void StatPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour_;
    fill.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    materialIcon(icon_, kIcon, colour_).paint(&p, QRect(kPad, (height() - kIcon) / 2, kIcon, kIcon));
    p.setFont(pillFont(font()));
    p.setPen(colour_);
    p.drawText(QRect(kPad + kIcon + 6, 0, width() - kPad * 2 - kIcon - 6, height()), Qt::AlignVCenter, text_);
}

AvatarCircle::AvatarCircle(const QString& initial, int size, QWidget* parent) : QWidget(parent), initial_(initial) {
    setFixedSize(size, size);
}

void AvatarCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = TessarineColors::softInk;
    fill.setAlphaF(0.18);
    p.setBrush(fill);
    p.drawEllipse(rect());
    if (initial_.isEmpty()) {
        const int s = width() * 3 / 5;
        materialIcon(QStringLiteral("person"), s, TessarineColors::softInk).paint(&p, QRect((width() - s) / 2, (height() - s) / 2, s, s));
        return;
    }
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(width() / 2);
    p.setFont(f);
    p.setPen(TessarineColors::ink);
    p.drawText(rect(), Qt::AlignCenter, initial_);
}

}  // namespace tessarine_studio
