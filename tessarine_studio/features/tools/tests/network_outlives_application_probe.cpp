// Requests still in flight when the application object goes (a coroutine that the last event loop
// never resumed: the studio quit while a local model was thinking or an update downloading) must
// not keep a network thread running into the program's exit, where it goes on while the statics
// go. The probe leaves a completion and a package download with a peer that answers neither, ends
// the application, and looks for the network threads.

#include "core/services/update_service.h"
#include "core/state/provider_container.h"
#include "features/tools/local_llm_service.h"

#include "tessarine_client/tests/threads_named.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

int failed(const char* why) {
    std::puts(why);
    std::puts("0 passed, 1 failed");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessarine_studio;
    using tessarine_client::testing::threadsNamed;
    const QByteArray networkThread("QNetworkAccess");
    QTemporaryDir folder;
    {
        QCoreApplication app(argc, argv);
        // A peer that reads every request and answers none.
        QTcpServer peer;
        peer.listen(QHostAddress::LocalHost, 0);
        int asked = 0;
        QObject::connect(&peer, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* socket = peer.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [&asked, socket] {
                    socket->readAll();
                    ++asked;
                });
        });
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(peer.serverPort());
        ProviderContainer container;
        const auto updates = makeSystemUpdateEnvironment(container);
        // Held as suspended coroutines hold them: never resumed, never destroyed.
        new auto(LocalLlmService::generateText(address, 16, QStringLiteral("llama3"), QStringLiteral("Once")));
        new auto(updates->download(address + QStringLiteral("/tessarine.deb"), folder.filePath(QStringLiteral("p.deb")),
                                   [](qint64, qint64) {}));
        const QDeadlineTimer until(std::chrono::seconds(30));
        while (asked < 2 && !until.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (asked < 2 || threadsNamed(networkThread) == 0) return failed("the requests never reached the peer");
    }
    // The managers' threads are asked to stop as the application goes; they may take a moment.
    const QDeadlineTimer until(std::chrono::seconds(10));
    while (threadsNamed(networkThread) > 0 && !until.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (const int left = threadsNamed(networkThread); left > 0) {
        std::printf("%d network thread(s) still running after the application went\n", left);
        return failed("a request kept its manager past the application");
    }
    std::puts("1 passed, 0 failed");
    return 0;
}
