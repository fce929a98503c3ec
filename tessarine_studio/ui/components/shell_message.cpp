#include "ui/components/shell_message.h"

#include "ui/theme/tessarine_colors.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace tessarine_studio {

namespace {
const char* const kObjectName = "tessarineShellMessage";
}

void showShellMessage(QWidget* context, const QString& text) {
    if (!context) return;
    QWidget* window = context->window();
    for (QLabel* old : window->findChildren<QLabel*>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* label = new QLabel(text, window);
    label->setObjectName(QString::fromLatin1(kObjectName));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: #F7F7FC; border-radius: 8px; padding: 10px 16px; }")
                             .arg(TessarineColors::inkBlack.name()));
    const int width = std::min(560, std::max(200, window->width() - 48));
    label->setFixedWidth(width);
    label->adjustSize();
    label->move((window->width() - width) / 2, window->height() - label->height() - 24);
    label->show();
    label->raise();
    QTimer::singleShot(4000, label, &QObject::deleteLater);
}

QString currentShellMessage(QWidget* context) {
    if (!context) return {};
    const auto labels = context->window()->findChildren<QLabel*>(QString::fromLatin1(kObjectName),
                                                                Qt::FindDirectChildrenOnly);
    return labels.isEmpty() ? QString() : labels.last()->text();
}

}  // namespace tessarine_studio
