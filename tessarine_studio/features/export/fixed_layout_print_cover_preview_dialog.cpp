/*
 * Shows a print cover's PDF over the whole editor window and waits for the author to export or go
 * back. The static show() creates the widget, sizes it to the window and suspends on the finished
 * signal. Both buttons and Escape lead to finish(), which emits the answer once and then schedules
 * deletion.
 */
#include "features/export/fixed_layout_print_cover_preview_dialog.h"

#include "features/export/prose_print_preview.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace tessarine_studio {

// The title and the export label are fixed here; only offerExport changes the bar. Without it
// export_ stays null, which users of exportButton() must check.
FixedLayoutPrintCoverPreviewDialog::FixedLayoutPrintCoverPreviewDialog(const QByteArray& pdf, const QString& fileName,
                                                                       bool offerExport, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("printCoverPreview"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 16, 8);
    close_ = new QToolButton(bar);
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setIcon(materialIcon(QStringLiteral("close"), 20, palette().color(QPalette::WindowText)));
    close_->setToolTip(QStringLiteral("Back to editor"));
    close_->setAccessibleName(QStringLiteral("Back to editor"));
    close_->setAutoRaise(true);
    auto* title = new QLabel(QStringLiteral("Print cover preview"), bar);
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    title->setFont(tf);
    row->addWidget(close_);
    row->addWidget(title, 1);
    if (offerExport) {
        export_ = new DialogActionButton(QStringLiteral("Export print cover"), DialogActionButton::Kind::primary, bar);
        export_->setObjectName(QStringLiteral("exportButton"));
        row->addWidget(export_);
        connect(export_, &QPushButton::clicked, this, [this] { finish(true); });
    }
    column->addWidget(bar);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    // Created as a child, so it is deleted with this widget; the stretch factor gives it the
    // height left under the bar.
    preview_ = new export_screens::ProsePdfPreview(pdf, fileName, this);
    column->addWidget(preview_, 1);
    connect(close_, &QToolButton::clicked, this, [this] { finish(false); });
}

// The flag absorbs a second click or Escape that arrives before the scheduled deletion runs. The
// signal goes out first, so the waiting coroutine is answered while the object exists.
void FixedLayoutPrintCoverPreviewDialog::finish(bool answer) {
    if (finished_) return;
    finished_ = true;
    hide();
    Q_EMIT finished(answer);
    deleteLater();
}

void FixedLayoutPrintCoverPreviewDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return finish(false);
    QWidget::keyPressEvent(event);
}

bool FixedLayoutPrintCoverPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // No layout of the window manages this overlay, so it copies the window's size on each resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void FixedLayoutPrintCoverPreviewDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}

QCoro::Task<bool> FixedLayoutPrintCoverPreviewDialog::show(QWidget* context, QByteArray pdf, QString fileName,
                                                           bool offerExport) {
    QWidget* window = context ? context->window() : nullptr;
    // With no context the parent is null, and the preview opens as a window of its own.
    auto* preview = new FixedLayoutPrintCoverPreviewDialog(pdf, fileName, offerExport, window);
    if (window) {
        preview->setGeometry(window->rect());
        window->installEventFilter(preview);
    }
    // The qualified name is needed because the static show() hides QWidget's version.
    preview->QWidget::show();
    preview->raise();
    // Focus has to leave the editor, or Escape would not arrive at keyPressEvent().
    preview->setFocus(Qt::PopupFocusReason);
    const bool answer = co_await qCoro(preview, &FixedLayoutPrintCoverPreviewDialog::finished);
    co_return answer;
}

}  // namespace tessarine_studio
