#pragma once

// What the offline banner says, apart from its widget.

#include <QColor>
#include <QString>

#include <optional>

namespace tessarine_client {
struct Project;
}

namespace tessarine_studio {

struct WriteQueueState;

// The offline write queue as the banner shows it.
struct WriteQueueView {
    int pending = 0;  // entries waiting
    bool replaying = false;
    bool failed = false;                     // the last replay stopped with an error
    std::optional<QString> conflictSceneId;  // a scene changed elsewhere while offline
    bool conflictIsScript = false;           // that save is of a script, not a scene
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

// The conflicting scene's title in the project, or "A scene"; "A script" for a script, which the
// project does not list.
QString conflictSceneName(const std::optional<tessarine_client::Project>& project, const QString& sceneId,
                          bool isScript = false);
// The conflict dialog's message for that scene name.
QString conflictMessage(const QString& sceneName);

}  // namespace tessarine_studio
