#include "shell/sign_in/sign_in_style.h"

#include "core/preferences/ui_scale.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace tessarine_studio {

namespace {

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// An eye drawn with the painter: open, or struck through when the text is shown.
QIcon eyeIcon(bool struck) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 200, 215), 1.6));
    QPainterPath eye;
    eye.moveTo(2, 10);
    eye.quadTo(10, 2, 18, 10);
    eye.quadTo(10, 18, 2, 10);
    p.drawPath(eye);
    p.drawEllipse(QPointF(10, 10), 2.6, 2.6);
    if (struck) p.drawLine(QPointF(4, 16), QPointF(16, 4));
    return QIcon(pixmap);
}

}  // namespace

void styleDarkField(QLineEdit* field, const QString& placeholder, QColor fill) {
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setMinimumHeight(44);
    const QColor primary = QColor::fromRgba(kSignInPrimary);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; border: 1px solid %2;"
                                        " border-radius: 10px; padding: 0 12px; }"
                                        "QLineEdit:focus { border: 1.5px solid %3; }"
                                        "QLineEdit:disabled { color: rgba(255,255,255,110); }")
                             .arg(css(fill), css(QColor(255, 255, 255, 40)), css(primary)));
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 120));
    field->setPalette(palette);
}

void addRevealButton(QLineEdit* field) {
    field->setEchoMode(QLineEdit::Password);
    QAction* toggle = field->addAction(eyeIcon(false), QLineEdit::TrailingPosition);
    toggle->setToolTip(QStringLiteral("Show password"));
    QObject::connect(toggle, &QAction::triggered, field, [field, toggle] {
        const bool hidden = field->echoMode() == QLineEdit::Password;
        field->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(eyeIcon(hidden));
        toggle->setToolTip(hidden ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    });
}

QLabel* styledLabel(const QString& text, QColor color, int pixelSize, int weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    // All text follows the interface scale.
    f.setPixelSize(qRound(pixelSize * globalUiScaleFactor()));
    f.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(f);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

}  // namespace tessarine_studio
