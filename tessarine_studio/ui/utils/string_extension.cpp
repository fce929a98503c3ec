/*
 * Builds the capitalised text from two slices; empty input comes back unchanged.
 */
#include "ui/utils/string_extension.h"

namespace tessarine_studio {

QString capitalize(const QString& text) {
    if (text.isEmpty()) return text;
    return QString(text.at(0)).toUpper() + text.mid(1).toLower();
}

}  // namespace tessarine_studio
