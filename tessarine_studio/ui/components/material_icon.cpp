#include "ui/components/material_icon.h"

#include <material_icons.h>

#include <QCoreApplication>
#include <QHashFunctions>
#include <QPixmap>
#include <QPointer>

#include <unordered_map>

namespace tessarine_studio {

namespace {

QByteArray resolvedName(const QString& name) {
    QByteArray text = name.toLatin1();
    if (tessarine_icons::hasIcon(std::string_view(text.constData(), std::size_t(text.size())))) return text;
    for (const char* suffix : {"_outlined", "_rounded", "_sharp", "_two_tone"}) {
        if (text.endsWith(suffix)) {
            text.chop(qsizetype(qstrlen(suffix)));
            break;
        }
    }
    return text;
}

}  // namespace

std::optional<char32_t> materialIconCodePoint(const QString& name) {
    const QByteArray text = resolvedName(name);
    return tessarine_icons::codePoint(std::string_view(text.constData(), std::size_t(text.size())));
}

QIcon materialIcon(const QString& name, int pixelSize, const QColor& color) {
    const QByteArray text = resolvedName(name);
    QColor disabled = color;
    disabled.setAlphaF(color.alphaF() * 0.4f);
    return tessarine_icons::icon(std::string_view(text.constData(), std::size_t(text.size())), pixelSize, color,
                                 disabled);
}

namespace {

struct GlyphKey {
    QString name;
    int size;
    QRgb colour;
    qreal ratio;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const { return qHashMulti(0, k.name, k.size, k.colour, k.ratio); }
};

// Kept by the application object, so that the pictures go while the application still stands.
class GlyphPictures final : public QObject {
public:
    using QObject::QObject;
    std::unordered_map<GlyphKey, QPixmap, GlyphKeyHash> kept;
};

}  // namespace

QPixmap materialPixmap(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    // Made again for an application object made after the first one went.
    static QPointer<GlyphPictures> pictures;
    if (!pictures) pictures = new GlyphPictures(QCoreApplication::instance());
    auto& kept = pictures->kept;
    GlyphKey key{name, pixelSize, color.rgba(), devicePixelRatio};
    if (const auto it = kept.find(key); it != kept.end()) return it->second;
    // Rows paint a handful of glyphs; the bound only keeps a screen that makes colours up from
    // growing it for good.
    if (kept.size() >= 256) kept.clear();
    const QByteArray text = resolvedName(name);
    QPixmap drawn = tessarine_icons::pixmap(std::string_view(text.constData(), std::size_t(text.size())), pixelSize, color,
                                            devicePixelRatio);
    kept.emplace(std::move(key), drawn);
    return drawn;
}

}  // namespace tessarine_studio
