// The modal facility that shows a TessarineDialog: a barrier over the whole window with the card
// centred on it.

#include "ui/components/dialogs/tessarine_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>

namespace tessarine_studio {

namespace {

constexpr QRgb kBarrierColor = 0x8A000000;  // black at 54 %

class DialogHost : public QWidget {
public:
    DialogHost(QWidget* window, TessarineDialog* dialog, bool barrierDismissible)
        : QWidget(window), dialog_(dialog), dismissible_(barrierDismissible) {
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::StrongFocus);
        dialog->setParent(this);
        dialog->onClosed([self = QPointer<DialogHost>(this)](std::optional<int>) {
            if (!self || self->dying_) return;
            self->hide();
            self->deleteLater();
        });
        if (window) {
            window->installEventFilter(this);
            setGeometry(window->rect());
        } else {
            // No window to cover: the host becomes a window of its own, just around the card.
            setWindowFlag(Qt::Dialog);
            setWindowModality(Qt::ApplicationModal);
            setWindowTitle(dialog->title());
            resize(dialog->preferredWidth() + 64, 600);
        }
        place();
        // The card sizes itself again when its content grows: it stays in the middle.
        dialog->installEventFilter(this);
    }

    ~DialogHost() override { dying_ = true; }

    TessarineDialog* dialog() const { return dialog_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            place();
        }
        if (watched == dialog_ && event->type() == QEvent::Resize) {
            const QSize card = dialog_->size();
            dialog_->move((width() - card.width()) / 2, (height() - card.height()) / 2);
            update();
        }
        return QWidget::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (parentWidget()) p.fillRect(rect(), QColor::fromRgba(kBarrierColor));
        if (dialog_) TessarineDialog::paintCardShadow(p, dialog_->geometry());
    }

    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (dismissible_ && dialog_ && !dialog_->geometry().contains(event->position().toPoint()))
            dialog_->closeWith(std::nullopt);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            event->accept();
            if (dismissible_ && dialog_) dialog_->closeWith(std::nullopt);
            return;
        }
        QWidget::keyPressEvent(event);
    }

    // Tab and Backtab stay inside the dialog.
    bool focusNextPrevChild(bool next) override {
        QList<QWidget*> chain;
        if (dialog_)
            for (QWidget* w : dialog_->findChildren<QWidget*>())
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) chain.append(w);
        if (chain.isEmpty()) return true;
        const int at = chain.indexOf(QApplication::focusWidget());
        const int n = static_cast<int>(chain.size());
        const int to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
        chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    void place() {
        if (!dialog_) return;
        dialog_->layoutFor(size());
        const QSize card = dialog_->size();
        dialog_->move((width() - card.width()) / 2, (height() - card.height()) / 2);
        update();
    }

    QPointer<TessarineDialog> dialog_;
    bool dismissible_;
    bool dying_ = false;
};

// Waits for a dialog to close and yields its result.
class ClosedAwaiter {
public:
    explicit ClosedAwaiter(TessarineDialog* dialog) : state_(std::make_shared<State>()) {
        // The dialog calls this from its own closeWith or destructor, so the pointer is good here.
        dialog->onClosed([state = state_, dialog](std::optional<int> result) {
            state->done = true;
            state->result = result;
            if (!state->waiter) return;
            const std::coroutine_handle<> waiter = std::exchange(state->waiter, nullptr);
            // Destroyed with its window: the waiter goes on once the teardown is over, when what
            // it guards with QPointers reads as gone, never in the middle of a destructor (where
            // it could open the next dialog on a window half taken down).
            if (dialog->isBeingDestroyed() && QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
            else
                waiter.resume();
        });
    }
    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> handle) { state_->waiter = handle; }
    std::optional<int> await_resume() const { return state_->result; }

private:
    struct State {
        bool done = false;
        std::optional<int> result;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state_;
};

}  // namespace

QCoro::Task<std::optional<int>> showTessarineDialog(QWidget* context, TessarineDialog* dialog,
                                                    bool barrierDismissible) {
    QWidget* window = context ? context->window() : QApplication::activeWindow();
    // The control the dialog asked to start in (its first field): asked for while the dialog was
    // hidden, it gets the focus only once the dialog is on screen.
    QPointer<QWidget> first = dialog->focusWidget();
    auto* host = new DialogHost(window, dialog, barrierDismissible);
    host->show();
    host->raise();
    if (first && dialog->isAncestorOf(first) && first->isEnabled() && first->isVisibleTo(dialog))
        first->setFocus(Qt::PopupFocusReason);
    else
        host->setFocus(Qt::PopupFocusReason);
    co_return co_await ClosedAwaiter(dialog);
}

}  // namespace tessarine_studio
