/*
 * Downloads images over HTTP, works out where a stored image lives and writes finished exports to
 * a file the user picks. Failures leave as ExportError with a text ready for display, while a
 * cancelled save or a missing image path is an empty optional, not an error.
 */
#include "features/export/export_io.h"

#include "ui/components/file_dialogs.h"
#include "features/export/export_rules.h"
#include "ui/utils/image_url.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

namespace tessarine_studio::export_screens {

// Builds the error without throwing it; the caller throws.
ExportError stateError(const QString& message) {
    return ExportError((QStringLiteral("Bad state: ") + message).toStdString());
}

namespace {

// One manager serves all downloads and belongs to the application object. The QPointer turns null
// when that object deletes it, so a later call creates a new one instead of using a dead pointer.
QNetworkAccessManager& network() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

}  // namespace

QCoro::Task<HttpBody> httpGet(QString address) {
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ExportError("Exception: Unsupported address: " + address.toStdString());
    QNetworkRequest request(url);
    request.setTransferTimeout(kDownloadTimeoutMs);
    QNetworkReply* reply = network().get(request);
    // The reply is ours until the body has been read; a body over the limit ends the transfer.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
        // Checks the announced size as well, so a 40 MiB body is stopped at the first progress
        // report instead of after 32 MiB.
        if (received > kMaxDownloadBytes || total > kMaxDownloadBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    co_await reply;
    // Tested before the reply's own error, because abort also sets one and its text would hide the
    // real reason.
    if (tooLarge) throw ExportError("Exception: The image is larger than 32 MiB.");
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer came at all, so the network's description is the only one
    // there is.
    if (!statusValue.isValid()) throw ExportError("Exception: " + reply->errorString().toStdString());
    const int status = statusValue.toInt();
    // Comes before the check of reply->error(), which Qt also sets for a 404; this way the message
    // is "HTTP 404".
    if (status < 200 || status > 299) throw ExportError(("Exception: HTTP " + std::to_string(status)));
    // A body cut short (the server went mid-answer) is no picture, however good its status.
    if (reply->error() != QNetworkReply::NoError) throw ExportError("Exception: " + reply->errorString().toStdString());
    HttpBody body;
    body.bytes = reply->readAll();
    if (body.bytes.size() > kMaxDownloadBytes) throw ExportError("Exception: The image is larger than 32 MiB.");
    body.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    co_return body;
}

std::optional<QString> storedImageAddress(const std::optional<std::string>& path, const std::string& serverAddress) {
    if (!path || path->empty()) return std::nullopt;
    const QString name = QString::fromStdString(*path);
    if (name.startsWith(QLatin1String("files/"))) {
        QString base = QString::fromStdString(serverAddress);
        // Adds the slash only when it is missing, so the server address may be given with or
        // without one.
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        return base + name;
    }
    return coverImageUrl(name);
}

std::optional<QString> saveExportBytes(QWidget* parent, const QByteArray& bytes, const QString& extension,
                                       const QString& suggestedName) {
    return saveBytesAs(parent, saveDialogTitle(extension), bytes, extension, suggestedName);
}

std::optional<QString> saveBytesAs(QWidget* parent, const QString& title, const QByteArray& bytes,
                                   const QString& extension, const QString& suggestedName) {
    const QString path = fileDialogs().savePath(parent, title, suggestedName, {extension});
    if (path.isEmpty()) return std::nullopt;
    // QSaveFile writes to a temporary file and replaces the target only in commit. If opening,
    // writing or committing fails, a file already at that path keeps its old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ExportError("FileSystemException: Cannot write " + QFileInfo(path).fileName().toStdString() + ": " +
                          file.errorString().toStdString());
    return path;
}

}  // namespace tessarine_studio::export_screens
