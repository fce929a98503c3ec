/*
 * Typed readers over parsed JSON that store into the caller's variable or throw. Lookups go
 * through field, which treats a missing key and a null alike; text, number and flag then leave the
 * target untouched, so a default is whatever the caller put there first. The caller passes the
 * path so far as `where`, and the readers add their key to it when they fail.
 */
#pragma once

// Reading the fixed-layout document files: each field checked for its type, the first wrong one
// named by its path ("pages[2].elements[0].x must be a number.").

#include "fixed_layout/comic_book_json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

namespace tessarine_export::fixed_layout::json_fields {

using J = nlohmann::ordered_json;

[[noreturn]] inline void fail(const std::string& where, const char* what) {
    throw ComicBookJsonError(where + " " + what);
}

// The pointer refers into `o`, so it must not outlive it. On a value that is no object, find gives
// end and every field reads as absent; object() is the check that catches this.
inline const J* field(const J& o, const char* key) {
    const auto it = o.find(key);
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

inline void text(const J& o, const char* key, std::string& out, const std::string& where) {
    if (const J* v = field(o, key)) {
        if (!v->is_string()) fail(where + "." + key, "must be a text.");
        out = v->get<std::string>();
    }
}

inline void text(const J& o, const char* key, std::optional<std::string>& out, const std::string& where) {
    if (const J* v = field(o, key)) {
        if (!v->is_string()) fail(where + "." + key, "must be a text.");
        out = v->get<std::string>();
    }
}

template <typename N>
inline void number(const J& o, const char* key, N& out, const std::string& where) {
    if (const J* v = field(o, key)) {
        if (!v->is_number()) fail(where + "." + key, "must be a number.");
        if constexpr (std::is_integral_v<N>) {
            // Going through a double accepts 3.0 as well as 3. The cast drops a fraction, so 2.7
            // becomes 2.
            const double d = v->get<double>();
            if (!std::isfinite(d) || std::abs(d) > 9e15) fail(where + "." + key, "is out of range.");
            out = N(d);
        } else {
            out = v->get<N>();
        }
    }
}

inline void number(const J& o, const char* key, std::optional<double>& out, const std::string& where) {
    double d = 0;
    // Tested first so that an absent field leaves `out` as it was instead of storing the 0 in `d`.
    if (field(o, key)) {
        number(o, key, d, where);
        out = d;
    }
}

inline void flag(const J& o, const char* key, bool& out, const std::string& where) {
    if (const J* v = field(o, key)) {
        if (!v->is_boolean()) fail(where + "." + key, "must be true or false.");
        out = v->get<bool>();
    }
}

inline const J& list(const J& o, const char* key, const std::string& where) {
    // Static, because the absent case also returns a reference, which must outlive the call.
    static const J empty = J::array();
    const J* v = field(o, key);
    if (!v) return empty;
    if (!v->is_array()) fail(where + "." + key, "must be a list.");
    return *v;
}

inline void object(const J& v, const std::string& where) {
    if (!v.is_object()) fail(where, "must be an object.");
}

// An asset's image: its "file" read through `readFile`, or its "base64" decoded; none with
// neither.
inline std::optional<QByteArray> imageBytes(const J& o, const std::string& where, const AssetFileReader& readFile) {
    std::optional<std::string> file, base64;
    text(o, "file", file, where);
    text(o, "base64", base64, where);
    // A file wins over base64 when both are given, and a file that cannot be read fails without
    // falling back.
    if (file) {
        auto bytes = readFile(*file);
        if (!bytes) fail(where + ".file", ("cannot be read: " + *file).c_str());
        return bytes;
    }
    if (!base64) return std::nullopt;
    // Without the abort option Qt skips invalid characters and returns altered bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(*base64), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) fail(where + ".base64", "is not Base64.");
    return *decoded;
}

}  // namespace tessarine_export::fixed_layout::json_fields
