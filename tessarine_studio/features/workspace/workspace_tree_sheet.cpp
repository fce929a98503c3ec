#include "features/workspace/workspace_tree_sheet.h"

#include "ui/theme/tessarine_colors.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

TreeBottomSheet::TreeBottomSheet(QWidget* window, QWidget* tree, std::function<void(QWidget*)> onClosed)
    : QWidget(window), tree_(tree), onClosed_(std::move(onClosed)) {
    setObjectName(QStringLiteral("treeBottomSheet"));
    // The surround stays see-through; it only catches the press that closes the sheet.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("treeSheetPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(QStringLiteral("QWidget#treeSheetPanel { background: %1; border-top-left-radius: %2px;"
                                         " border-top-right-radius: %2px; }")
                              .arg(TessarineColors::interfaceBlue.name())
                              .arg(kCornerRadius));
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    handle_ = new QWidget(panel_);
    handle_->setObjectName(QStringLiteral("treeSheetHandle"));
    handle_->setFixedHeight(24);
    handle_->setCursor(Qt::SizeVerCursor);
    auto* grip = new QWidget(handle_);
    grip->setFixedSize(36, 4);
    grip->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 60); border-radius: 2px;"));
    auto* gripRow = new QVBoxLayout(handle_);
    gripRow->setContentsMargins(0, 10, 0, 10);
    gripRow->addWidget(grip, 0, Qt::AlignHCenter);
    handle_->installEventFilter(this);
    column->addWidget(handle_);
    if (tree_) {
        tree_->setParent(panel_);
        column->addWidget(tree_, 1);
        tree_->show();
    }
    window->installEventFilter(this);
    place();
    show();
    raise();
    setFocus();
}

TreeBottomSheet::~TreeBottomSheet() {
    // A sheet destroyed with its window still gives the tree back.
    if (!closed_) {
        closed_ = true;
        if (tree_) tree_->setParent(nullptr);
        if (onClosed_) onClosed_(tree_);
    }
}

void TreeBottomSheet::setFraction(double fraction) {
    fraction_ = std::clamp(fraction, kMinFraction, kMaxFraction);
    place();
}

void TreeBottomSheet::place() {
    QWidget* window = parentWidget();
    if (!window) return;
    setGeometry(window->rect());
    const int height = int(window->height() * fraction_ + 0.5);
    panel_->setGeometry(0, window->height() - height, window->width(), height);
}

void TreeBottomSheet::dismiss() {
    if (closed_) return;
    closed_ = true;
    hide();
    if (tree_) tree_->setParent(nullptr);
    if (onClosed_) onClosed_(tree_);
    deleteLater();
}

bool TreeBottomSheet::eventFilter(QObject* watched, QEvent* event) {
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

void TreeBottomSheet::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
}

void TreeBottomSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tessarine_studio
