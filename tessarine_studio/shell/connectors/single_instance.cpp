/*
 * Carries a launch address from a second process to the running one as a single UTF-8 line over a
 * local socket. The sender connects, writes the line and waits for the close; the listener reads
 * one line per connection, closes it and calls its callback. listen also uses the sending side,
 * with an empty address, to find out whether an existing socket still has a studio behind it.
 */
#include "shell/connectors/single_instance.h"

#include "shell/app/app_bootstrap.h"
#include "shell/connectors/launch_address.h"

#include "core/state/provider_container.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#include <cstdio>

namespace tessarine_studio {

QString singleInstanceName() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir + QStringLiteral("/tessarine-studio.socket");
}

bool handOverToRunningStudio(const QString& address, const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000)) return false;
    // The line end marks the message as complete, so an empty address still sends one byte.
    const QByteArray message = address.toUtf8() + '\n';
    if (message.size() > SingleInstanceListener::kMaxMessageBytes) return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(2000)) return false;
    // The running studio closes once it has the address.
    socket.waitForDisconnected(2000);
    return true;
}

SingleInstanceListener::SingleInstanceListener(Received received, QObject* parent)
    : QObject(parent), received_(std::move(received)), server_(new QLocalServer(this)) {
    // Only this user may hand addresses over.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // Several connections can be waiting behind one signal, so the queue is emptied each time.
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            auto consume = [this, peer] {
                // readyRead can fire again for the same peer; the property keeps one connection to
                // one address.
                if (peer->property("consumed").toBool()) return;
                if (!peer->canReadLine()) {
                    // Nothing longer than an address is kept waiting for its line end.
                    if (peer->bytesAvailable() > kMaxMessageBytes) peer->abort();
                    return;
                }
                peer->setProperty("consumed", true);
                const QString address = QString::fromUtf8(peer->readLine(kMaxMessageBytes)).trimmed();
                peer->disconnectFromServer();
                if (received_) received_(address);
            };
            connect(peer, &QLocalSocket::readyRead, this, consume);
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            // Data may have arrived before readyRead was connected, and no further signal would
            // announce it.
            consume();
        }
    });
}

SingleInstanceListener::~SingleInstanceListener() = default;

bool SingleInstanceListener::listen(const QString& name) {
    if (server_->listen(name)) return true;
    // A socket left by a studio that ended without removing it: nobody answers on it.
    if (server_->serverError() == QAbstractSocket::AddressInUseError && !handOverToRunningStudio(QString(), name)) {
        QLocalServer::removeServer(name);
        if (server_->listen(name)) return true;
    }
    std::fprintf(stderr, "tessarine-studio: later launches cannot reach this one: %s\n",
                 qPrintable(server_->errorString()));
    return false;
}

void receiveLaunchAddress(const QString& address) {
    if (ProviderContainer* container = appProviderContainer()) {
        // An empty address leaves the current one in place, so a plain second launch only raises
        // the windows. A new one reaches the consent gate, which watches this provider.
        if (!address.isEmpty()) container->read(launchAddressProvider.notifier()).set(address);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        window->raise();
        window->activateWindow();
    }
}

}  // namespace tessarine_studio
