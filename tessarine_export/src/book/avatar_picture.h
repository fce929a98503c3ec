#pragma once

// An author's picture as the studio and the server both take it: a PNG, JPEG or WebP image,
// judged by its bytes whatever the file is called, of at most 8 MiB.

#include <QByteArray>

namespace tessarine_export {

inline constexpr qint64 kMaxAvatarBytes = 8LL * 1024 * 1024;
inline constexpr const char* kAvatarRefused = "Choose a PNG, JPEG or WebP image of at most 8 MB.";

// Whether the bytes are such a picture: a known header with a readable size, not a header alone.
bool isAcceptableAvatar(const QByteArray& bytes);

}  // namespace tessarine_export
