#pragma once

// What the offline banner says, apart from its widget.

#include <QColor>
#include <QString>

#include <optional>

namespace tessarine_studio {

struct WriteQueueState;

// The offline write queue as the banner shows it.
struct WriteQueueView {
    int pending = 0;  // entries waiting
    bool replaying = false;
    bool failed = false;                     // the last replay stopped with an error
    std::optional<QString> conflictSceneId;  // a record (a scene, a script) changed elsewhere while offline
};
WriteQueueView writeQueueView(const WriteQueueState& state);

enum class OfflineBannerKind { hidden, offline, syncing, backOnline, failed };

struct OfflineBannerContent {
    OfflineBannerKind kind = OfflineBannerKind::hidden;
    QString text;
    QColor color;
};

// Decided in this order: offline, replaying, failed, back online, nothing. Offline while the
// network is up means the server stopped answering: the banner says so instead of blaming the
// connection.
OfflineBannerContent offlineBannerContent(bool online, const WriteQueueView& queue, bool backOnline,
                                          bool networkUp = false);
// Whether the server lives on this machine (a loopback address, as the bundled server has): its
// silence is never the network's fault.
bool isServerOnThisMachine(const QString& serverAddress);

// The conflict dialog's message for the record's name (conflictingRecordName).
QString conflictMessage(const QString& sceneName);

}  // namespace tessarine_studio
