/*
 * Takes pictures in as raw bytes from a file, the clipboard or a network reply, and decodes them
 * only after their leading bytes and size have been checked. PictureLoader tracks each address in
 * states_ and keeps decoded pictures in images_. A new address goes from image() to a request,
 * then to decode() on a pool thread and back to finish(), which records the outcome and emits
 * changed. The worker touches neither hash, so they need no lock.
 */
#include "ui/components/picture_source.h"

#include "ui/components/file_dialogs.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <stdexcept>

namespace tessarine_studio {

namespace {

constexpr int kMaxSide = 16384;
constexpr int kAllocationLimitMb = 256;

bool httpScheme(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

}  // namespace

QByteArray sniffPictureFormat(const QByteArray& b) {
    if (b.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return "png";
    if (b.startsWith(QByteArray("\xff\xd8\xff", 3))) return "jpeg";
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return "gif";
    // RIFF is a container shared with other formats such as WAV, so the type at bytes 8 to 11
    // decides.
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP") return "webp";
    return {};
}

QImage decodePicture(const QByteArray& bytes, QSize bound) {
    const QByteArray format = sniffPictureFormat(bytes);
    if (format.isEmpty() || bytes.size() > kPictureMaxBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Makes the reader honour the format sniffed above instead of choosing a plugin from the
    // content alone.
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(kAllocationLimitMb);
    // Taken from the image header before any pixels are decoded, so a small file that declares
    // enormous dimensions is turned away cheaply.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) return {};
    const bool scale = bound.isValid() && (size.width() > bound.width() || size.height() > bound.height());
    // A 4000 by 3000 picture bounded by 400 by 400 is read at 400 by 300. A very flat one, 10000
    // by 10 in 100 by 100, would round to height 0, so both sides are kept at 1 or more.
    if (scale) reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

bool pictureAddressAllowed(const QUrl& url) { return url.isValid() && httpScheme(url) && !url.host().isEmpty(); }

std::optional<PickedImage> imageFromMimeData(const QMimeData* data) {
    if (!data) return std::nullopt;
    const std::pair<const char*, const char*> formats[] = {{"image/png", "clipboard_image.png"},
                                                           {"image/jpeg", "clipboard_image.jpg"}};
    for (const auto& [mime, name] : formats) {
        if (!data->hasFormat(QLatin1String(mime))) continue;
        const QByteArray bytes = data->data(QLatin1String(mime));
        // The bytes are passed on undecoded. An empty payload falls through to the next format.
        if (!bytes.isEmpty()) return PickedImage{bytes, QLatin1String(name)};
    }
    return std::nullopt;
}

std::optional<PickedImage> imageFromClipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? imageFromMimeData(clipboard->mimeData()) : std::nullopt;
}

PickedImage readPictureFile(const QString& path) {
    const QFileInfo info(path);
    // A missing file has size 0 here and is reported by the failed open below.
    if (info.size() > kPictureMaxBytes)
        throw std::runtime_error(QStringLiteral("\"%1\" is larger than 20 MiB.").arg(info.fileName()).toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("\"%1\" cannot be read.").arg(info.fileName()).toStdString());
    // The size can change between the check and the read.
    QByteArray bytes = file.read(kPictureMaxBytes + 1);
    // The read asks for one byte more than the limit, which tells a file of exactly 20 MiB from a
    // larger one.
    if (bytes.size() > kPictureMaxBytes)
        throw std::runtime_error(QStringLiteral("\"%1\" is larger than 20 MiB.").arg(info.fileName()).toStdString());
    return PickedImage{std::move(bytes), info.fileName()};
}

// Looks at the name alone, ignoring case; whether the content is a picture is settled when it is
// decoded.
bool isPictureFileName(const QString& name) {
    const QString lower = name.toLower();
    for (const char* ext : {".png", ".jpg", ".jpeg", ".gif", ".webp"})
        if (lower.endsWith(QLatin1String(ext))) return true;
    return false;
}

std::optional<PickedImage> pickImageFile(QWidget* parent) {
    // Starts in the author's documents folder, never the folder the studio was started from.
    const QString path = QFileDialog::getOpenFileName(parent, QString(), dialogStartPath(),
                                                      QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)"));
    if (path.isEmpty()) return std::nullopt;
    // What readPictureFile throws passes through, so callers must handle it as well as the empty
    // result of a cancelled dialog.
    return readPictureFile(path);
}

PictureLoader::PictureLoader(QObject* parent, QSize bound) : PictureLoader(parent, bound, Limits{}) {}

PictureLoader::PictureLoader(QObject* parent, QSize bound, Limits limits)
    : QObject(parent), network_(new QNetworkAccessManager(this)), bound_(bound), limits_(limits) {}

PictureLoader::~PictureLoader() = default;

// An address never asked for also reads as loading.
PictureLoader::State PictureLoader::state(const QString& url) const { return states_.value(url, State::loading); }

QImage PictureLoader::image(const QString& address) {
    // Any recorded state ends the call here, so asking repeatedly, as a paint routine does, starts
    // one request per address.
    if (const auto it = states_.constFind(address); it != states_.constEnd())
        return *it == State::ready ? images_.value(address) : QImage();
    const QUrl url(address);
    if (!pictureAddressAllowed(url)) {
        // Settled within the call, without a changed signal; state() reports it right away.
        states_.insert(address, State::broken);
        return {};
    }
    states_.insert(address, State::loading);
    QNetworkRequest request(url);
    // Under this policy a redirect waits until redirectAllowed is emitted, so the handler below
    // must either emit it or abort.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    if (limits_.timeoutMs > 0) request.setTransferTimeout(limits_.timeoutMs);
    QNetworkReply* reply = network_->get(request);
    const qint64 maxBytes = std::min(limits_.maxBytes, kPictureMaxBytes);
    connect(reply, &QNetworkReply::redirected, reply, [reply, url](const QUrl& target) {
        // Same scheme only: never from http(s) to anything else, nor https down to http.
        if (target.scheme() == url.scheme() && pictureAddressAllowed(target)) Q_EMIT reply->redirectAllowed();
        else reply->abort();
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) reply->abort();
    });
    // The length header may be absent or wrong, so the bytes that actually arrive are counted too.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
        if (received > maxBytes) reply->abort();
    });
    // An abort from the handlers above also arrives here, as an error, and marks the address
    // broken. With this as context, the handler is dropped when the loader is destroyed.
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) return finish(address, QImage());
        decode(address, reply->readAll());
    });
    return {};
}

void PictureLoader::decode(const QString& url, QByteArray bytes) {
    // An address that was ready reads as loading again, and image() returns null for it until
    // finish() runs.
    states_.insert(url, State::loading);
    QPointer<PictureLoader> self(this);
    const QSize bound = bound_;
    // The picture comes back to the UI thread; the loader may be gone by then.
    QThreadPool::globalInstance()->start([self, url, bytes = std::move(bytes), bound]() mutable {
        QImage image = decodePicture(bytes, bound);
        // Queued to the application object because it outlives the loader. self is tested inside
        // the queued call, on the thread where the loader is destroyed, so it cannot vanish
        // between test and use.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, url, image = std::move(image)]() mutable {
                if (self) self->finish(url, std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void PictureLoader::finish(const QString& url, QImage image) {
    if (image.isNull()) {
        states_.insert(url, State::broken);
    } else {
        states_.insert(url, State::ready);
        images_.insert(url, std::move(image));
    }
    // Emitted after both hashes are updated, so a slot can call image() at once and get the
    // result.
    Q_EMIT changed(url);
}

}  // namespace tessarine_studio
