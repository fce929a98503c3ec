#include "ui/components/book_cover_image.h"

#include "ui/components/app_assets.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/utils/image_url.h"

#include <QCache>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QtDebug>

#include <stdexcept>

namespace tessarine_studio {

namespace {

// Until start-up installs the studio's image-address rule, only full web addresses and local
// files resolve.
std::optional<QUrl> basicResolve(const QString& stored) {
    if (stored.isEmpty()) return std::nullopt;
    if (stored.startsWith(QLatin1String("http"))) return QUrl(stored);
    if (QFileInfo(stored).isAbsolute()) return QUrl::fromLocalFile(stored);
    return std::nullopt;
}

BookCoverImage::UrlResolver& resolverSlot() {
    static BookCoverImage::UrlResolver resolver = basicResolve;
    return resolver;
}

BookCoverImage::ImageLoader& loaderSlot() {
    static BookCoverImage::ImageLoader loader = &BookCoverImage::defaultImageLoader;
    return loader;
}

// Decoded pictures by address, about 64 MB of them.
QCache<QString, QImage>& pictureCache() {
    static QCache<QString, QImage> cache(64 * 1024);  // cost in KiB
    return cache;
}

void remember(const QUrl& url, const QImage& image) {
    if (image.isNull()) return;
    pictureCache().insert(url.toString(), new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

const QImage& defaultCover() {
    static QString loadedFrom;
    static QImage image;
    const QString path = appAssetPath(defaultCoverAsset());
    if (path != loadedFrom) {
        loadedFrom = path;
        image = QImage(path);
        if (image.isNull()) qWarning().noquote() << QStringLiteral("BookCoverImage: no default cover at %1").arg(path);
    }
    return image;
}

}  // namespace

QByteArray defaultCoverBytes() {
    QFile file(appAssetPath(defaultCoverAsset()));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the default cover asset is missing: " + file.fileName().toStdString());
    return file.readAll();
}

void BookCoverImage::setUrlResolver(UrlResolver resolver) {
    resolverSlot() = resolver ? std::move(resolver) : UrlResolver(basicResolve);
}

std::optional<QUrl> BookCoverImage::imageServerUrl(const QString& storedPath) {
    if (storedPath.isEmpty()) return std::nullopt;
    if (QFileInfo(storedPath).isAbsolute()) return QUrl::fromLocalFile(storedPath);
    const std::optional<QString> address = coverImageUrl(storedPath);
    if (!address) return std::nullopt;
    return QUrl(*address);
}

void BookCoverImage::setImageLoader(ImageLoader loader) {
    loaderSlot() = loader ? std::move(loader) : ImageLoader(&BookCoverImage::defaultImageLoader);
}

void BookCoverImage::defaultImageLoader(const QUrl& url, QObject* context, std::function<void(QImage)> done) {
    if (const QImage* cached = pictureCache().object(url.toString())) {
        done(*cached);
        return;
    }
    if (url.isLocalFile()) {
        QImage image(url.toLocalFile());
        remember(url, image);
        done(image);
        return;
    }
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        done(QImage());
        return;
    }
    // Owned by the application: its network thread is done before the application and the
    // statics go at exit. A later application (tests make several) gets a manager of its own.
    static QPointer<QNetworkAccessManager> network;
    if (!network) network = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkReply* reply = network->get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, url, done = std::move(done)] {
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError) image.loadFromData(reply->readAll());
        remember(url, image);
        done(image);
    });
    // A reply whose widget went away is dropped. Its answer must not run: abort() finishes the reply
    // at once, inside the widget's destructor, and the answer writes into what is being destroyed.
    QObject::connect(context, &QObject::destroyed, reply, [reply] {
        QObject::disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    });
}

BookCoverImage::BookCoverImage(std::optional<QString> storedPath, BookCoverSide side, QWidget* parent)
    : QWidget(parent), storedPath_(std::move(storedPath)), side_(side) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    reload();
}

void BookCoverImage::setStoredPath(std::optional<QString> storedPath) {
    if (storedPath == storedPath_) return;
    storedPath_ = std::move(storedPath);
    reload();
}

void BookCoverImage::showDefault() {
    picture_ = defaultCover();
    showsDefault_ = true;
    loading_ = false;
    scaled_ = QPixmap();
    update();
}

void BookCoverImage::reload() {
    const int generation = ++*generation_;
    const std::optional<QUrl> url = storedPath_ ? resolverSlot()(*storedPath_) : std::nullopt;
    if (!url) {
        showDefault();
        return;
    }
    // The default cover stands in while the picture loads.
    showDefault();
    loading_ = true;
    std::weak_ptr<int> token = generation_;
    QPointer<BookCoverImage> self(this);
    loaderSlot()(*url, this, [self, token, generation](QImage image) {
        if (!self || token.expired() || *token.lock() != generation) return;  // a later path won
        if (image.isNull()) {
            self->showDefault();
            return;
        }
        self->picture_ = std::move(image);
        self->showsDefault_ = false;
        self->loading_ = false;
        self->scaled_ = QPixmap();
        self->update();
    });
}

void BookCoverImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_.isNull()) {
        p.fillRect(rect(), TessarineColors::surface3);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * dpr).toSize();
    if (scaled_.isNull() || scaled_.size() != target) {
        // Fill the box and crop what overflows, keeping the centre.
        const QSize fitted = picture_.size().scaled(target, Qt::KeepAspectRatioByExpanding);
        const QImage resized = picture_.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QRect crop((fitted.width() - target.width()) / 2, (fitted.height() - target.height()) / 2, target.width(),
                         target.height());
        scaled_ = QPixmap::fromImage(resized.copy(crop));
        scaled_.setDevicePixelRatio(dpr);
    }
    p.drawPixmap(0, 0, scaled_);
}

}  // namespace tessarine_studio
