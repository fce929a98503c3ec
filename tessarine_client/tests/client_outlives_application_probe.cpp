// A client still held when the application object goes (a call suspended in a coroutine that the
// last event loop never resumed) must not keep its network thread running into the program's
// exit: there the thread went on connecting while the statics went, and crashed. The probe leaves
// a client with a call in flight, ends the application, and looks for the network thread.

#include "protocol/client.h"

#include "threads_named.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

int main(int argc, char** argv) {
    using tessarine_client::testing::threadsNamed;
    const QByteArray networkThread("QNetworkAccess");
    std::shared_ptr<tessarine_client::Client> kept;
    {
        QCoreApplication app(argc, argv);
        // A peer that reads every request and answers none.
        QTcpServer peer;
        peer.listen(QHostAddress::LocalHost, 0);
        bool asked = false;
        QObject::connect(&peer, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* socket = peer.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [&asked, socket] {
                    socket->readAll();
                    asked = true;
                });
        });
        kept = std::make_shared<tessarine_client::Client>("http://127.0.0.1:" + std::to_string(peer.serverPort()));
        // Held as a suspended coroutine holds it: never resumed, never destroyed.
        new auto(kept->callEndpointRaw("projects", "getProjectsForAuthor", {}, false));
        const QDeadlineTimer until(std::chrono::seconds(30));
        while (!asked && !until.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (!asked || threadsNamed(networkThread) == 0) {
            std::puts("the call never reached the peer");
            std::puts("0 passed, 1 failed");
            return 1;
        }
    }
    // The manager's thread is asked to stop as the application goes; it may take a moment to end.
    const QDeadlineTimer until(std::chrono::seconds(10));
    while (threadsNamed(networkThread) > 0 && !until.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int left = threadsNamed(networkThread);
    if (left > 0) {
        std::printf("%d network thread(s) still running after the application went\n", left);
        std::puts("0 passed, 1 failed");
        return 1;
    }
    std::puts("1 passed, 0 failed");
    return 0;
}
