/*
 * Finds Material icon glyphs by name in a compiled-in table and draws them with a font held in the
 * program's resources. Names go through codePoint(), so an unknown one ends there and gives an
 * empty result; known glyphs are painted by render() in the font that iconFont() builds. The font
 * is registered once, when its family name is first needed.
 */
#include "material_icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <iterator>

namespace tessarine_icons {

namespace {

struct Entry {
    std::string_view name;
    char32_t code;
};

// Must be sorted by name in byte order, or the binary search in codePoint() can miss entries.
constexpr Entry kTable[] = {
#include "material_icon_table.inc"
};

const QString& familyName() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/tessarine/icons/MaterialIcons-Regular.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

QPixmap render(char32_t code, int pixelSize, const QColor& color, qreal dpr) {
    // At 24 pixels and a ratio of 2 the bitmap is 48 by 48, while the painter still works in 24 by
    // 24 units.
    QPixmap pixmap(QSize(pixelSize, pixelSize) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, QString::fromUcs4(&code, 1));
    return pixmap;
}

}  // namespace

std::optional<char32_t> codePoint(std::string_view name) {
    const auto it = std::lower_bound(std::begin(kTable), std::end(kTable), name,
                                     [](const Entry& e, std::string_view n) { return e.name < n; });
    // lower_bound gives the first name not less than the one asked for, so the equality check
    // turns away near misses.
    if (it == std::end(kTable) || it->name != name) return std::nullopt;
    return it->code;
}

bool hasIcon(std::string_view name) { return codePoint(name).has_value(); }

QFont iconFont(int pixelSize) {
    QFont font(familyName());
    font.setPixelSize(pixelSize);
    // Keeps Qt from taking a glyph this font lacks from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString glyphText(std::string_view name) {
    const auto code = codePoint(name);
    if (!code) return {};
    const char32_t c = *code;
    return QString::fromUcs4(&c, 1);
}

QIcon icon(std::string_view name, int pixelSize, const QColor& color, const QColor& disabledColor) {
    const auto code = codePoint(name);
    if (!code) return {};
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QIcon result;
    result.addPixmap(render(*code, pixelSize, color, dpr), QIcon::Normal);
    result.addPixmap(render(*code, pixelSize, disabledColor, dpr), QIcon::Disabled);
    return result;
}

QPixmap pixmap(std::string_view name, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    const auto code = codePoint(name);
    if (!code) return {};
    return render(*code, pixelSize, color, devicePixelRatio);
}

}  // namespace tessarine_icons
