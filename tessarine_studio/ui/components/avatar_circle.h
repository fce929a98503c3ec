#pragma once

// An author's round avatar: the author's picture, cropped to the circle, or the initials of the
// pen name on a tinted circle. Pictures are other authors' addresses, so they are loaded with
// tight limits (http(s) only, at most 2 MB, 10 seconds), decoded once per address and size, and a
// picture that cannot be had leaves the tinted circle empty.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;
class QRectF;

namespace tessarine_studio {

class PictureLoader;

inline constexpr qint64 kAvatarMaxBytes = 2LL * 1024 * 1024;
inline constexpr int kAvatarTimeoutMs = 10000;
inline constexpr int kSharedAvatarDiameter = 32;

// "?" for no name or one of blanks; else the first character (a whole grapheme cluster, so an
// emoji or a letter with its accents stays whole) of the first one or two words, in capitals.
QString avatarInitials(const std::optional<QString>& name);

// Where an avatar's picture is loaded from: a stored name relative to the server becomes its
// address; http(s) addresses stay; anything else (file:, data:, …) gives none.
std::optional<QString> avatarAddress(const std::optional<QString>& avatarUrl);

// The run's loader of avatar pictures of one diameter (device pixels included); `changed` tells
// when a picture is ready or broken.
PictureLoader& avatarPictures(int diameter, qreal devicePixelRatio);

// Paints an avatar into the circle's box: the picture when it is ready, the empty tinted circle
// while it loads or when it is broken, the initials without a picture address.
void paintAvatar(QPainter& painter, const QRectF& box, const std::optional<QString>& name,
                 const std::optional<QString>& avatarUrl, const QColor& primary, qreal devicePixelRatio);

class AvatarCircle : public QWidget {
    Q_OBJECT
public:
    AvatarCircle(std::optional<QString> name, std::optional<QString> avatarUrl, int diameter,
                 QWidget* parent = nullptr);

    int diameter() const { return diameter_; }
    const QString& initials() const { return initials_; }
    // Whether the author's picture is drawn now (false while it loads and when it failed).
    bool showsPicture() const;
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> name_;
    std::optional<QString> address_;
    QString initials_;
    int diameter_;
};

// The avatar of posts, comments and the favourites list: 32 logical pixels.
AvatarCircle* sharedAvatarCircle(const std::optional<QString>& name, const std::optional<QString>& avatarUrl,
                                 QWidget* parent = nullptr);

}  // namespace tessarine_studio
