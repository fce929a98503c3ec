/*
 * Builds a centred column of logo, headline, fixed advice, an optional detail line and a Retry
 * button, all in the constructor. A press on the button runs the callback handed in, and painting
 * fills the background.
 */
#include "shell/startup/startup_error_screen.h"

#include "shell/startup/startup_widgets.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// Takes opacity from 0 to 1 and turns it into the alpha of white, dropping the fraction: 0.38 *
// 255 = 96.9 gives 96. The label has no parent until a layout adopts it.
QLabel* text(const QString& content, int pixelSize, int weight, double opacity) {
    auto* label = new QLabel(content);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, static_cast<int>(opacity * 255)));
    label->setPalette(palette);
    return label;
}

}  // namespace

StartupErrorScreen::StartupErrorScreen(std::function<void()> onRetry, const QString& message, QWidget* parent)
    : QWidget(parent), retry_(new FilledButton(QStringLiteral("Retry"), QColor::fromRgba(0xFF6366F1))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->addStretch(1);
    column->addWidget(makeLogoLabel(140), 0, Qt::AlignHCenter);
    column->addSpacing(32);
    column->addWidget(text(QStringLiteral("Tessarine couldn't start"), 18, QFont::DemiBold, 1.0));
    column->addSpacing(8);
    column->addWidget(
        text(QStringLiteral("Something went wrong while starting up. Check your connection and try again."), 14,
             QFont::Normal, 0.7));
    if (!message.isEmpty()) {
        column->addSpacing(12);
        // Created empty so that its final font can be measured before the text is cut. The cut
        // uses the same 420 pixels as the label's maximum width, and the tooltip keeps the whole
        // message.
        message_ = text(QString(), 12, QFont::Normal, 0.38);
        message_->setMaximumWidth(420);
        message_->setText(elideToLines(message, message_->font(), 420, 4));
        message_->setToolTip(message);
        column->addWidget(message_, 0, Qt::AlignHCenter);
    }
    column->addSpacing(24);
    column->addWidget(retry_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(retry_, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        // An empty std::function would throw when called, so a screen built without a callback
        // ignores the press.
        if (onRetry) onRetry();
    });
}

void StartupErrorScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor::fromRgba(kStartupBackground));
}

}  // namespace tessarine_studio
