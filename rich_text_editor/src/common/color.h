#pragma once

// Colour and size values as documents write them ("red", "#ff0000", "rgba(…)"), read and written.

#include "delta/json.h"

#include <QColor>
#include <QString>

#include <optional>
#include <stdexcept>

namespace rich_text_editor {

// A colour or size value that cannot be read ("Color code not supported", "Invalid size big").
class UnsupportedValueError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A colour text of a document ("red", "#ff0000", "#80ff0000", "rgba(0, 128, 0, 1)", "inherit");
// UnsupportedValueError (or std::invalid_argument for broken numbers) otherwise.
QColor stringToColor(const QString& text);
// Never fails: a missing or unreadable value is opaque black.
QColor hexToColor(const std::optional<QString>& text);
// Eight upper-case hexadecimal digits, alpha first, without "#".
QString colorToHex(const QColor& color);

}  // namespace rich_text_editor
