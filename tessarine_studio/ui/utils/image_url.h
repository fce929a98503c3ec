#pragma once
// Image addresses (ui): where uploaded covers and ornaments are served from.

#include <QString>

#include <optional>

namespace tessarine_studio {

// Where uploaded cover and ornament images are served from until start-up names the server.
inline constexpr const char* kImageServerBase = "http://localhost:8082/images/uploads/covers/";

// Start-up points this at the server that stores the uploads (its stored names are relative to
// its own address); the empty text brings back kImageServerBase.
void setImageServerBase(const QString& base);
QString imageServerBase();

// The address to load an uploaded image from: none for no name or the empty text, a web address
// unchanged, otherwise the image server's base followed by the file name.
std::optional<QString> coverImageUrl(const std::optional<QString>& name);

}  // namespace tessarine_studio
