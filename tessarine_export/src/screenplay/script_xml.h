#pragma once

// Text and names made safe for the screenplay codecs' XML.

#include <QString>
#include <QStringView>

namespace tessarine_export {

// The text with what XML 1.0 cannot hold left out: controls other than tab, line feed and
// carriage return, unpaired surrogates, U+FFFE and U+FFFF.
QString xmlSafeText(const QString& text);

// True when the name can stand as an attribute name without a namespace prefix.
bool isXmlAttributeName(QStringView name);

}  // namespace tessarine_export
