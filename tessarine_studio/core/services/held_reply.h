#pragma once

// A network reply held by the coroutine that awaits it: aborted and let go (later, never from
// inside its own signal) when the coroutine ends, however it ends. The reply's manager takes it
// along instead when the manager goes first, as it does with the application.

#include <QNetworkReply>
#include <QPointer>

namespace tessarine_studio {

struct HeldReply {
    QPointer<QNetworkReply> reply;
    explicit HeldReply(QNetworkReply* r) : reply(r) {}
    HeldReply(const HeldReply&) = delete;
    HeldReply& operator=(const HeldReply&) = delete;
    ~HeldReply() {
        if (!reply) return;
        reply->abort();
        reply->deleteLater();
    }
};

}  // namespace tessarine_studio
