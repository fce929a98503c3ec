#pragma once

// A book's cover picture filling its box (cropped to fit), or the default cover when the book
// has none or its picture cannot be loaded.

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tessarine_studio {

enum class BookCoverSide { front };

inline const QString& defaultCoverAsset() {
    static const QString path = QStringLiteral("images/default_cover_front.png");
    return path;
}

// The bytes of the default cover asset. Raises std::runtime_error when the asset is missing
// (a packaging error).
QByteArray defaultCoverBytes();

class BookCoverImage : public QWidget {
public:
    // Turns a stored cover path into the address to load it from; none = no picture.
    using UrlResolver = std::function<std::optional<QUrl>(const QString& storedPath)>;
    // Loads a picture and calls done with it (a null image when it failed). The context ends
    // the load early when it goes away.
    using ImageLoader = std::function<void(const QUrl&, QObject* context, std::function<void(QImage)> done)>;

    explicit BookCoverImage(std::optional<QString> storedPath = std::nullopt, BookCoverSide side = BookCoverSide::front,
                            QWidget* parent = nullptr);

    void setStoredPath(std::optional<QString> storedPath);
    const std::optional<QString>& storedPath() const { return storedPath_; }
    BookCoverSide side() const { return side_; }

    // What the box shows now.
    bool showsDefaultCover() const { return showsDefault_; }
    bool isLoading() const { return loading_; }
    const QImage& picture() const { return picture_; }

    // Process-wide: start-up installs the image-address rule and may replace the loader.
    static void setUrlResolver(UrlResolver resolver);
    // The studio's rule, which start-up installs: local files as they are, any other stored
    // name through coverImageUrl (the image server).
    static std::optional<QUrl> imageServerUrl(const QString& storedPath);
    static void setImageLoader(ImageLoader loader);
    // The built-in loader: local files directly, http(s) through the network, with a small
    // in-memory cache of decoded pictures.
    static void defaultImageLoader(const QUrl& url, QObject* context, std::function<void(QImage)> done);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reload();
    void showDefault();

    std::optional<QString> storedPath_;
    BookCoverSide side_;
    QImage picture_;
    QPixmap scaled_;
    bool showsDefault_ = true;
    bool loading_ = false;
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace tessarine_studio
