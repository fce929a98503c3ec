#include "ui/components/avatar_circle.h"

#include "ui/components/picture_source.h"
#include "ui/utils/image_url.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <cmath>

namespace tessarine_studio {

namespace {

QString firstGrapheme(const QString& word) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    return word.left(end > 0 ? end : word.size());
}

bool hasPictureAddress(const std::optional<QString>& avatarUrl) {
    return avatarUrl && !avatarUrl->trimmed().isEmpty();
}

// One loader per pixel size for the whole run, kept by the application object.
class AvatarPictureCache final : public QObject {
public:
    using QObject::QObject;
    PictureLoader& loader(int pixels) {
        auto it = loaders_.find(pixels);
        if (it == loaders_.end()) {
            // Twice the circle, so that cropping to cover still has pixels to spare.
            auto* made = new PictureLoader(this, QSize(pixels * 2, pixels * 2),
                                           PictureLoader::Limits{kAvatarMaxBytes, kAvatarTimeoutMs});
            it = loaders_.insert(pixels, made);
        }
        return **it;
    }

private:
    QHash<int, PictureLoader*> loaders_;
};

AvatarPictureCache& cache() {
    static AvatarPictureCache* instance = new AvatarPictureCache(QCoreApplication::instance());
    return *instance;
}

}  // namespace

QString avatarInitials(const std::optional<QString>& name) {
    if (!name) return QStringLiteral("?");
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name->trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("?");
    QString out = firstGrapheme(words.at(0));
    if (words.size() > 1) out += firstGrapheme(words.at(1));
    return out.toUpper();
}

std::optional<QString> avatarAddress(const std::optional<QString>& avatarUrl) {
    if (!hasPictureAddress(avatarUrl)) return std::nullopt;
    const QString text = avatarUrl->trimmed();
    const QUrl url(text);
    if (url.scheme().isEmpty()) return coverImageUrl(text);  // a name stored on the server
    if (!pictureAddressAllowed(url)) return std::nullopt;
    return text;
}

PictureLoader& avatarPictures(int diameter, qreal devicePixelRatio) {
    return cache().loader(std::max(1, static_cast<int>(std::ceil(diameter * devicePixelRatio))));
}

void paintAvatar(QPainter& painter, const QRectF& box, const std::optional<QString>& name,
                 const std::optional<QString>& avatarUrl, const QColor& primary, qreal devicePixelRatio) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = primary;
    fill.setAlphaF(0.10);
    QColor border = primary;
    border.setAlphaF(0.20);
    const QRectF circle = box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (hasPictureAddress(avatarUrl)) {
        // A picture that is loading, or cannot be had, leaves the circle empty.
        if (const auto address = avatarAddress(avatarUrl)) {
            const QImage image = avatarPictures(static_cast<int>(box.width()), devicePixelRatio).image(*address);
            if (!image.isNull()) {
                QPainterPath clip;
                clip.addEllipse(circle);
                painter.setClipPath(clip);
                // Cover: the largest centred square of the picture.
                const qreal side = std::min(image.width(), image.height());
                const QRectF source((image.width() - side) / 2.0, (image.height() - side) / 2.0, side, side);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(circle, image, source);
            }
        }
    } else {
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(box.width() * 0.32))));
        painter.setFont(font);
        painter.setPen(primary);
        painter.drawText(box, Qt::AlignCenter, avatarInitials(name));
    }
    painter.restore();
}

AvatarCircle::AvatarCircle(std::optional<QString> name, std::optional<QString> avatarUrl, int diameter,
                           QWidget* parent)
    : QWidget(parent),
      name_(std::move(name)),
      address_(std::move(avatarUrl)),
      initials_(avatarInitials(name_)),
      diameter_(diameter) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    if (const auto address = avatarAddress(address_)) {
        PictureLoader& loader = avatarPictures(diameter_, devicePixelRatioF());
        const QString wanted = *address;
        connect(&loader, &PictureLoader::changed, this, [this, wanted](const QString& url) {
            if (url == wanted) update();
        });
    }
}

bool AvatarCircle::showsPicture() const {
    const auto address = avatarAddress(address_);
    return address && avatarPictures(diameter_, devicePixelRatioF()).state(*address) == PictureLoader::State::ready;
}

void AvatarCircle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintAvatar(painter, QRectF(0, 0, diameter_, diameter_), name_, address_, palette().color(QPalette::Link),
                devicePixelRatioF());
}

AvatarCircle* sharedAvatarCircle(const std::optional<QString>& name, const std::optional<QString>& avatarUrl,
                                 QWidget* parent) {
    return new AvatarCircle(name, avatarUrl, kSharedAvatarDiameter, parent);
}

}  // namespace tessarine_studio
