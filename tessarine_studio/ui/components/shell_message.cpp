/*
 * Shows short messages near the bottom of a window, one at a time. There is no registry: a message
 * is a direct child frame of the window, found again by its object name, so any widget in that
 * window can serve as context. A "closing" property separates dismissed frames that still await
 * deletion from the one on show.
 */
#include "ui/components/shell_message.h"

#include "ui/theme/tessarine_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace tessarine_studio {

namespace {

// Used both for lookup and as the style sheet's selector.
const char* const kObjectName = "tessarineShellMessage";
const char* const kActionName = "tessarineShellMessageAction";

QFrame* shownMessageFrame(QWidget* context) {
    if (!context) return nullptr;
    const auto frames =
        context->window()->findChildren<QFrame*>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly);
    // Searches from the latest child back and skips closing frames, which stay in the child list
    // until the event loop deletes them.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (!(*it)->property("closing").toBool()) return *it;
    return nullptr;
}

void dismissMessage(QFrame* frame) {
    if (!frame) return;
    frame->setProperty("closing", true);
    frame->hide();
    // Deferred because this can run inside the click handler of one of the frame's own buttons;
    // deleting at once would destroy the sender mid-signal.
    frame->deleteLater();
}

}  // namespace

void showShellMessage(QWidget* context, const QString& text) { showShellMessage(context, text, ShellMessageOptions{}); }

void showShellMessage(QWidget* context, const QString& text, ShellMessageOptions options) {
    if (!context) return;
    hideShellMessage(context);
    QWidget* window = context->window();
    auto* frame = new QFrame(window);
    frame->setObjectName(QString::fromLatin1(kObjectName));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }"
                                        "QLabel { color: #F7F7FC; background: transparent; }"
                                        "QPushButton { color: #F2EBDD; background: transparent; border: none;"
                                        " font-weight: 600; padding: 4px 8px; }")
                             .arg(QString::fromLatin1(kObjectName), TessarineColors::inkBlack.name()));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 10, 8, 10);
    auto* label = new QLabel(text, frame);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    QPointer<QFrame> guard(frame);
    if (options.action) {
        auto* button = new QPushButton(options.action->label, frame);
        button->setObjectName(QString::fromLatin1(kActionName));
        button->setCursor(Qt::PointingHandCursor);
        QObject::connect(button, &QPushButton::clicked, frame, [guard, run = options.action->run] {
            // Dismissed before the action runs, so the action finds no current message and may
            // show its own.
            dismissMessage(guard);
            if (run) run();
        });
        row->addWidget(button);
    }
    if (options.stayUntilDismissed) {
        auto* close = new QPushButton(QStringLiteral("\u2715"), frame);
        close->setToolTip(QStringLiteral("Dismiss"));
        close->setCursor(Qt::PointingHandCursor);
        QObject::connect(close, &QPushButton::clicked, frame, [guard] { dismissMessage(guard); });
        row->addWidget(close);
    } else {
        // With the frame as context object, the timer's callback dies with it and cannot touch a
        // later message.
        QTimer::singleShot(options.duration, frame, [guard] { dismissMessage(guard); });
    }
    // Window widths of 1000, 400 and 220 give 560, 352 and 200.
    const int width = std::min(560, std::max(200, window->width() - 48));
    // The width must be fixed before adjustSize, as the wrapped label's height depends on it.
    frame->setFixedWidth(width);
    frame->adjustSize();
    frame->move((window->width() - width) / 2, window->height() - frame->height() - 24);
    frame->show();
    frame->raise();
}

void hideShellMessage(QWidget* context) {
    if (!context) return;
    for (QFrame* old :
         context->window()->findChildren<QFrame*>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly))
        dismissMessage(old);
}

QString currentShellMessage(QWidget* context) {
    QFrame* frame = shownMessageFrame(context);
    if (!frame) return {};
    const auto* label = frame->findChild<QLabel*>();
    return label ? label->text() : QString();
}

// Clicks the real button, so the handler runs before this returns. False means no message or no
// action.
bool triggerShellMessageAction(QWidget* context) {
    QFrame* frame = shownMessageFrame(context);
    auto* button = frame ? frame->findChild<QPushButton*>(QString::fromLatin1(kActionName)) : nullptr;
    if (!button) return false;
    button->click();
    return true;
}

std::function<void(const QString&)> shellMessageOnError(QWidget* context) {
    // Keeps the window, not the context, so the callback still works after the context widget is
    // gone, and does nothing once the window is.
    QPointer<QWidget> window(context ? context->window() : nullptr);
    return [window](const QString& text) {
        if (window) showShellMessage(window, text);
    };
}

}  // namespace tessarine_studio
