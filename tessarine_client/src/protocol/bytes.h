#pragma once

// Byte buffers in the protocol's text form.

#include <QByteArray>

#include <string>
#include <string_view>

namespace tessarine_client {

// A byte buffer travels as the text "decode('<standard Base64 with padding>', 'base64')".
std::string encodeByteBuffer(const QByteArray& bytes);

// Drops the first 8 and the last 12 characters unexamined and Base64-decodes the rest.
// Raises RangeError for a text under 20 characters and FormatError for bad Base64.
QByteArray decodeByteBuffer(std::string_view text);

}  // namespace tessarine_client
