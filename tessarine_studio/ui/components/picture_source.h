#pragma once

// Pictures the studio shows from addresses, and pictures the author picks (file, clipboard,
// drop). Only http(s) addresses are loaded, never redirected to another scheme, at most 20 MiB,
// in a format told by the bytes themselves (PNG, JPEG, GIF, WebP; never SVG, which could reach
// out to other addresses) and decoded within a memory limit, on a worker thread.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <optional>

class QMimeData;
class QNetworkAccessManager;
class QWidget;

namespace tessarine_studio {

inline constexpr qint64 kPictureMaxBytes = 20LL * 1024 * 1024;

struct PickedImage {
    QByteArray bytes;
    QString name;
};

// "png", "jpeg", "gif" or "webp" by the leading bytes; empty for anything else.
QByteArray sniffPictureFormat(const QByteArray& bytes);
// The picture, or a null image for bytes that are not a whole picture of a known format or would
// take too much memory to decode. With a valid `bound`, a larger picture is decoded scaled down
// to fit in it (aspect kept), which costs a fraction of the memory and time of the whole.
QImage decodePicture(const QByteArray& bytes, QSize bound = {});
// Whether pictures may be loaded from the address.
bool pictureAddressAllowed(const QUrl& url);

// The clipboard's picture: PNG first, then JPEG; none without one.
std::optional<PickedImage> imageFromMimeData(const QMimeData* data);
std::optional<PickedImage> imageFromClipboard();
// A picture file for upload; files over the limit are refused before they are read.
// Throws std::runtime_error with a message for the author.
PickedImage readPictureFile(const QString& path);
// Whether a dropped file's name is a picture the studio takes.
bool isPictureFileName(const QString& name);
// The file-open dialog; none when cancelled.
std::optional<PickedImage> pickImageFile(QWidget* parent);

// Loads and keeps pictures by address. Decoding runs on a worker thread; `changed` tells when a
// picture is ready or broken. A picture that cannot be had is kept as broken, so it is not asked
// for again.
class PictureLoader : public QObject {
    Q_OBJECT
public:
    enum class State { loading, ready, broken };
    // How much a picture may take: bytes, and time for its whole transfer (0: no limit).
    struct Limits {
        qint64 maxBytes = kPictureMaxBytes;
        int timeoutMs = 0;
    };
    // With a valid `bound`, pictures are kept decoded to fit in it.
    explicit PictureLoader(QObject* parent = nullptr, QSize bound = {});
    PictureLoader(QObject* parent, QSize bound, Limits limits);
    ~PictureLoader() override;

    // Starts loading when the address is new. Null while loading or when broken.
    QImage image(const QString& url);
    State state(const QString& url) const;
    // Keeps a picture already at hand under its address.
    void preload(const QString& url, QImage image) { finish(url, std::move(image)); }
    // Decodes bytes already at hand (a fresh upload) under the address, off the UI thread.
    void decode(const QString& url, QByteArray bytes);

Q_SIGNALS:
    void changed(const QString& url);

private:
    void finish(const QString& url, QImage image);

    QNetworkAccessManager* network_;
    QSize bound_;
    Limits limits_;
    QHash<QString, QImage> images_;
    QHash<QString, State> states_;
};

}  // namespace tessarine_studio
