/*
 * Puts finished PDF bytes on screen and asks whether to save them. show() builds the dialog, lays
 * it over the context's window and waits for the finished signal, whose number it turns back into
 * an optional bool. The two buttons and the Escape key lead to finish(), which hides the dialog,
 * emits the answer and schedules the deletion. Each PDF sits in its own ProsePdfPreview, where the
 * view depends on the document and the document on the buffer.
 */
#include "features/export/prose_print_preview.h"

#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/material_icon.h"

#include <QBuffer>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace tessarine_studio::export_screens {

using tessarine_export::cover::ProsePrintOutput;
using tessarine_export::cover::ProsePrintTarget;

ProsePdfPreview::ProsePdfPreview(const QByteArray& bytes, const QString& fileName, QWidget* parent)
    : QWidget(parent), fileName_(fileName) {
    // The document reads from the buffer for as long as it is shown.
    buffer_ = new QBuffer(this);
    // The data has to be set before the open, because QBuffer ignores setData() while it is open.
    buffer_->setData(bytes);
    buffer_->open(QIODevice::ReadOnly);
    document_ = new QPdfDocument(this);
    // Loading from a device returns no result; a PDF that cannot be read shows only in the
    // document's status.
    document_->load(buffer_);
    view_ = new QPdfView(this);
    view_->setObjectName(QStringLiteral("pdfView"));
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitInView);
    view_->setPageSpacing(16);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
}

ProsePdfPreview::~ProsePdfPreview() {
    // The view renders pages on a thread of its own, from the document, which reads the buffer:
    // the view goes first (that ends its thread, a render under way included), then the document.
    // Children would go in the order they were made, the buffer first, while a render still reads.
    delete view_;
    // A deleted child leaves its parent's child list, so QWidget's destructor does not delete it
    // again. The buffer is left for that destructor.
    delete document_;
}

ProsePrintPreviewDialog::ProsePrintPreviewDialog(const ProsePrintOutput& output, ProsePrintTarget target,
                                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("prosePrintPreview"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 16, 8);
    close_ = new QToolButton(bar);
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setIcon(materialIcon(QStringLiteral("close"), 20, palette().color(QPalette::WindowText)));
    close_->setToolTip(QStringLiteral("Back to export settings"));
    close_->setAutoRaise(true);
    auto* title = new QLabel(QStringLiteral("Print export preview"), bar);
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    title->setFont(tf);
    const bool package = target == ProsePrintTarget::completePackage;
    save_ = new DialogActionButton(package ? QStringLiteral("Save package") : QStringLiteral("Save PDF"),
                                   DialogActionButton::Kind::primary, bar);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setIcon(materialIcon(QStringLiteral("download"), 18, save_->labelColor()));
    save_->setIconSize(QSize(18, 18));
    barRow->addWidget(close_);
    barRow->addWidget(title, 1);
    barRow->addWidget(save_);
    column->addWidget(bar);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("printPreviewTabs"));
    tabs_->setDocumentMode(true);
    interior_ = new ProsePdfPreview(output.interior.bytes, QStringLiteral("interior.pdf"), tabs_);
    cover_ = new ProsePdfPreview(output.coverPdf, QStringLiteral("cover.pdf"), tabs_);
    tabs_->addTab(interior_, QStringLiteral("Interior PDF"));
    tabs_->addTab(cover_, QStringLiteral("Cover PDF"));
    // The index follows the order of the addTab() calls above: 0 is the interior, 1 the cover. A
    // complete package opens on the interior.
    tabs_->setCurrentIndex(target == ProsePrintTarget::coverPdf ? 1 : 0);
    column->addWidget(tabs_, 1);

    connect(close_, &QToolButton::clicked, this, [this] { finish(false); });
    connect(save_, &QPushButton::clicked, this, [this] { finish(true); });
}

// Only the first answer counts: the flag is set before the signal goes out, so a second click or a
// late Escape emits nothing. For example, finish(false) emits 0 and finish(std::nullopt) emits -1.
void ProsePrintPreviewDialog::finish(std::optional<bool> answer) {
    if (finished_) return;
    finished_ = true;
    hide();
    Q_EMIT finished(answer ? (*answer ? 1 : 0) : -1);
    // Deletion waits for the event loop because this often runs inside a click of one of the
    // dialog's own buttons.
    deleteLater();
}

void ProsePrintPreviewDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape gives no answer at all, unlike the close button, which answers false.
        finish(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ProsePrintPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // The dialog is a child of the window, so the window's rect() is already in the right
    // coordinates. The event is not consumed, and the window still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ProsePrintPreviewDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}

QCoro::Task<std::optional<bool>> ProsePrintPreviewDialog::show(QWidget* context, const ProsePrintOutput& output,
                                                               ProsePrintTarget target) {
    QWidget* window = context ? context->window() : nullptr;
    auto* preview = new ProsePrintPreviewDialog(output, target, window);
    if (window) {
        preview->setGeometry(window->rect());
        window->installEventFilter(preview);
    }
    // The qualified call is needed because the static show() of this class hides the inherited
    // one.
    preview->QWidget::show();
    preview->raise();
    preview->setFocus(Qt::PopupFocusReason);
    // The preview deletes itself after this signal, so it must not be used past this point.
    const int answer = co_await qCoro(preview, &ProsePrintPreviewDialog::finished);
    if (answer < 0) co_return std::nullopt;
    co_return answer == 1;
}

}  // namespace tessarine_studio::export_screens
