#pragma once

// What the tool screens' widget tests share: pointer and keys sent as the window system sends
// them, and an Ollama connection that only this machine reaches.

#include "features/tools/ai_platforms.h"

#include "core/state/provider_container.h"

#include "test_wait.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace tessarine_studio::tools::tool_tests {

// A click at the widget's centre.
inline void press(QWidget* widget) {
    ASSERT_TRUE(widget);
    const QPointF at = QRectF(widget->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

inline void typeKeys(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &key);
    }
}

// Ctrl+Z.
inline void undoKey(QWidget* widget) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::sendEvent(widget, &key);
}

inline void redoKey(QWidget* widget) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(widget, &key);
}

// Makes the statuses an Ollama server at the address, verified and out of the server's reach,
// and waits until the container's platform providers hold them.
inline void useLocalOllama(ProviderContainer& container, ApiKeyStatuses& statuses, const QString& address) {
    tessarine_client::UserApiKeyStatus local;
    local.platform = AiPlatform::ollama;
    local.isConfigured = local.isEnabled = true;
    local.isValid = true;
    local.baseUrl = address.toStdString();
    local.model = "llama3";
    local.serverReachable = false;
    statuses = {local};
    container.invalidate(apiKeysProvider);
    container.read(apiKeysProvider);
    container.read(toolPlatformPrefsProvider);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        return container.read(apiKeysProvider).hasValue() && container.read(toolPlatformPrefsProvider).hasValue();
    }));
}

}  // namespace tessarine_studio::tools::tool_tests
