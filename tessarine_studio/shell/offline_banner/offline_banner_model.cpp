/*
 * Decides what the banner says, with no widget involved. writeQueueView() reduces the write
 * queue's state to the values the banner needs, and offlineBannerContent() picks kind, text and
 * colour from them and the connection flags. isServerOnThisMachine() helps the caller work out
 * networkUp, and conflictMessage() words the dialog. The functions keep no state between calls.
 */
#include "shell/offline_banner/offline_banner_model.h"

#include "core/providers/write_queue_provider.h"

#include <QHostAddress>
#include <QUrl>

namespace tessarine_studio {

namespace {
// 1 gives "1 change", 0 and 3 give "0 changes" and "3 changes"; it suits only words that form
// their plural with an s.
QString plural(int n, const char* word) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(word) +
           (n == 1 ? QString() : QStringLiteral("s"));
}
}  // namespace

WriteQueueView writeQueueView(const WriteQueueState& s) {
    WriteQueueView v;
    v.pending = static_cast<int>(s.count());
    v.replaying = s.syncing;
    v.failed = s.lastError.has_value();
    if (s.pendingConflict) v.conflictSceneId = QString::fromStdString(s.pendingConflict->sceneId.toString());
    return v;
}

// With online true, {2 pending, replaying, failed} reads "Syncing 2 changes...", since the replay
// is tested before the failure. networkUp has no effect while online.
OfflineBannerContent offlineBannerContent(bool online, const WriteQueueView& queue, bool backOnline,
                                          bool networkUp) {
    if (!online && networkUp) {
        const QString lead = QStringLiteral("The server cannot be reached — ");
        if (queue.pending <= 0)
            return {OfflineBannerKind::offline, lead + QStringLiteral("your changes will be saved when it answers again."),
                    QColor(0xFF7A4E1E)};
        return {OfflineBannerKind::offline, lead + plural(queue.pending, "change") + QStringLiteral(" queued."),
                QColor(0xFF7A4E1E)};
    }
    if (!online) {
        if (queue.pending <= 0)
            return {OfflineBannerKind::offline,
                    QStringLiteral("No internet connection — your changes will be saved when you reconnect."),
                    QColor(0xFF7A4E1E)};
        return {
            OfflineBannerKind::offline,
            QStringLiteral("No internet connection — ") + plural(queue.pending, "change") + QStringLiteral(" queued."),
            QColor(0xFF7A4E1E)};
    }
    if (queue.replaying)
        return {OfflineBannerKind::syncing,
                QStringLiteral("Syncing ") + plural(queue.pending, "change") + QStringLiteral("..."),
                QColor(0xFF1A4A6E)};
    if (queue.failed)
        return {OfflineBannerKind::failed, QStringLiteral("Sync failed — will retry when reconnected."),
                QColor(0xFF7A1E1E)};
    if (backOnline) return {OfflineBannerKind::backOnline, QStringLiteral("Back online."), QColor(0xFF1E4D2B)};
    return {};
}

bool isServerOnThisMachine(const QString& serverAddress) {
    const QString host = QUrl(serverAddress).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString conflictMessage(const QString& sceneName) {
    return QLatin1Char('"') + sceneName + QLatin1Char('"') +
           QStringLiteral(
               " was edited on another device while you were offline. Which version would you like to keep?");
}

}  // namespace tessarine_studio
