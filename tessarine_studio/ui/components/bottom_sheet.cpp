#include "ui/components/bottom_sheet.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

BottomSheet::BottomSheet(QWidget* window, BottomSheetStyle style)
    : QWidget(window), style_(std::move(style)), fraction_(style_.initialFraction),
      dragStartFraction_(style_.initialFraction) {
    setObjectName(QStringLiteral("bottomSheet"));
    // The surround only catches the press that closes the sheet; it is painted only when dimmed.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("bottomSheetPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(QStringLiteral("QWidget#bottomSheetPanel { background: %1; border-top-left-radius: %2px;"
                                         " border-top-right-radius: %2px; }")
                              .arg(style_.background.name(QColor::HexArgb))
                              .arg(style_.cornerRadius));
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    handle_ = new QWidget(panel_);
    handle_->setObjectName(QStringLiteral("bottomSheetHandle"));
    handle_->setFixedHeight(24);
    handle_->setCursor(Qt::SizeVerCursor);
    auto* grip = new QWidget(handle_);
    grip->setFixedSize(36, 4);
    grip->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(style_.grip.name(QColor::HexArgb)));
    auto* gripRow = new QVBoxLayout(handle_);
    gripRow->setContentsMargins(0, 10, 0, 10);
    gripRow->addWidget(grip, 0, Qt::AlignHCenter);
    handle_->installEventFilter(this);
    column->addWidget(handle_);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    column->addLayout(body_, 1);

    if (window) window->installEventFilter(this);
    place();
    show();
    raise();
    setFocus();
}

BottomSheet::~BottomSheet() {
    // A sheet destroyed with its window still tells its listeners.
    closed_ = true;
    notifyClosed();
}

void BottomSheet::onClosed(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

void BottomSheet::notifyClosed() {
    if (notified_) return;
    notified_ = true;
    closing();
    auto listeners = std::move(listeners_);
    for (auto& l : listeners)
        if (l) l();
}

void BottomSheet::setFraction(double fraction) {
    fraction_ = std::clamp(fraction, style_.minFraction, style_.maxFraction);
    place();
}

void BottomSheet::place() {
    QWidget* window = parentWidget();
    if (!window) return;
    setGeometry(window->rect());
    const int height = int(window->height() * fraction_ + 0.5);
    panel_->setGeometry(0, window->height() - height, window->width(), height);
}

void BottomSheet::dismiss() {
    if (closed_) return;
    closed_ = true;
    hide();
    notifyClosed();
    deleteLater();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
        return false;
    }
    if (watched != handle_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) return false;
            dragStartY_ = int(e->globalPosition().y());
            dragStartFraction_ = fraction_;
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (dragStartY_ < 0 || !parentWidget() || parentWidget()->height() <= 0) return false;
            // Dragging up makes the sheet taller.
            const double moved = double(dragStartY_ - int(e->globalPosition().y())) / parentWidget()->height();
            setFraction(dragStartFraction_ + moved);
            return true;
        }
        case QEvent::MouseButtonRelease:
            dragStartY_ = -1;
            return true;
        default:
            return false;
    }
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BottomSheet::paintEvent(QPaintEvent*) {
    if (!style_.dimmed) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

}  // namespace tessarine_studio
