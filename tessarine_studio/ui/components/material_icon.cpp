#include "ui/components/material_icon.h"

#include <material_icons.h>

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

}  // namespace tessarine_studio
