#pragma once

// The hash helpers of story assist's values, shared so that equal values hash alike everywhere.

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace tessarine_studio::story_hash {

inline std::size_t mix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

inline std::size_t of(const std::optional<std::int64_t>& v) { return v ? std::hash<std::int64_t>{}(*v) : 0x51ed270b27ULL; }
inline std::size_t of(const QString& v) { return qHash(v); }
inline std::size_t of(const std::optional<QString>& v) { return v ? qHash(*v) : 0x2545f491ULL; }
// -0 hashes as 0, which it equals.
inline std::size_t of(double v) { return std::hash<double>{}(v == 0 ? 0.0 : v); }

}  // namespace tessarine_studio::story_hash
