#pragma once

// Pictures on a board: reading them for upload (file, clipboard, drop), uploading them, and
// loading the pictures a board shows. Only http(s) addresses are loaded, never redirected to
// another scheme, at most 20 MiB, in a format told by the bytes themselves (PNG, JPEG, GIF,
// WebP; never SVG, which could reach out to other addresses) and decoded within a memory limit.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QMimeData;
class QNetworkAccessManager;

namespace tessarine_client {
class Client;
}

namespace tessarine_studio {

inline constexpr qint64 kBoardImageMaxBytes = 20LL * 1024 * 1024;

struct PickedImage {
    QByteArray bytes;
    QString name;
};

struct BoardImageUpload {
    QString imageId;
    QString url;
};

// "png", "jpeg", "gif" or "webp" by the leading bytes; empty for anything else.
QByteArray sniffBoardImageFormat(const QByteArray& bytes);
// The picture, or a null image for bytes that are not a whole picture of a known format or would
// take too much memory to decode.
QImage decodeBoardImage(const QByteArray& bytes);
// Whether pictures may be loaded from the address.
bool boardImageAddressAllowed(const QUrl& url);

// The clipboard's picture: PNG first, then JPEG; none without one.
std::optional<PickedImage> imageFromMimeData(const QMimeData* data);
std::optional<PickedImage> imageFromClipboard();
// A picture file for upload; files over the limit are refused before they are read.
// Throws std::runtime_error with a message for the author.
PickedImage readBoardImageFile(const QString& path);
// Whether a dropped file's name is a picture the board takes.
bool isBoardImageFileName(const QString& name);
// The file-open dialog; none when cancelled.
std::optional<PickedImage> pickImageFile(QWidget* parent);

// Uploads the bytes unchanged under a new image id; answers the stored picture's address.
QCoro::Task<BoardImageUpload> uploadBoardImage(std::shared_ptr<tessarine_client::Client> client, QString boardId,
                                               PickedImage image);

// Loads and keeps the pictures a board shows, by address. A picture that cannot be had is kept as
// broken, so it is not asked for again.
class BoardImageLoader : public QObject {
    Q_OBJECT
public:
    enum class State { loading, ready, broken };
    explicit BoardImageLoader(QObject* parent = nullptr);
    ~BoardImageLoader() override;

    // Starts loading when the address is new. Null while loading or when broken.
    QImage image(const QString& url);
    State state(const QString& url) const;
    // Keeps a picture already at hand under its address.
    void preload(const QString& url, QImage image) { finish(url, std::move(image)); }

Q_SIGNALS:
    void changed(const QString& url);

private:
    void finish(const QString& url, QImage image);

    QNetworkAccessManager* network_;
    QHash<QString, QImage> images_;
    QHash<QString, State> states_;
};

}  // namespace tessarine_studio
