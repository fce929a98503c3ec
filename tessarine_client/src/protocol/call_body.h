#pragma once

// The JSON text a call sends, written in one pass: file bytes (binary values among the
// arguments) go out as their list of numbers straight from the bytes.

#include "protocol/json.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessarine_client {

// The arguments in order, then "method".
QByteArray callBody(const Json::object_t& args, const std::string& method);

// Appends the bytes as a JSON list of numbers ("[137,80,78]").
void appendByteList(QByteArray& out, const std::uint8_t* data, std::size_t size);

}  // namespace tessarine_client
