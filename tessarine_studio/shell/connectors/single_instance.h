#pragma once

// One studio per user: two would share one cache and one write queue. A second launch hands its
// address to the running studio over a local socket in the user's runtime folder (the user's
// alone) and ends; the running studio takes it as its new launch address.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace tessarine_studio {

// The socket of this user's studio.
QString singleInstanceName();

// Hands the address (empty for none) to the studio listening there; false when none listens.
bool handOverToRunningStudio(const QString& address, const QString& name = singleInstanceName());

// Listens for the addresses later launches hand over.
class SingleInstanceListener : public QObject {
    Q_OBJECT
public:
    using Received = std::function<void(const QString& address)>;

    SingleInstanceListener(Received received, QObject* parent = nullptr);
    ~SingleInstanceListener() override;

    // False when the socket cannot be made (the reason is printed).
    bool listen(const QString& name = singleInstanceName());

    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

private:
    Received received_;
    QLocalServer* server_;
};

// Takes an address handed over: it becomes the launch address of the running studio, whose
// window comes to the front.
void receiveLaunchAddress(const QString& address);

}  // namespace tessarine_studio
