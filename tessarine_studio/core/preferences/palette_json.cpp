/*
 * Converts a palette to a flat JSON object and back, with paletteRoleName supplying the colour
 * keys in both directions. Reading checks each value before the palette is built, so a bad field
 * throws and no half-filled palette gets out. Keys that are not asked for are ignored.
 */
#include "core/preferences/palette_json.h"

#include <string>

namespace tessarine_studio {

using tessarine_client::Json;

Json paletteToJson(const TessarinePalette& palette) {
    Json json = Json::object();
    json["id"] = palette.id().toStdString();
    json["name"] = palette.name().toStdString();
    // Widened to unsigned 64 bits, an opaque colour stays positive: 0xFF0A0B12 is written as
    // 4278848274.
    for (PaletteRole role : paletteRoles())
        json[paletteRoleName(role)] = static_cast<std::uint64_t>(palette.argb(role));
    return json;
}

namespace {

// The reference points into json, so it must not outlive it.
const Json& requireKey(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end()) throw PaletteFormatError(std::string("palette JSON lacks \"") + key + "\"");
    return *it;
}

QString requireString(const Json& json, const char* key) {
    const Json& value = requireKey(json, key);
    if (!value.is_string()) throw PaletteFormatError(std::string("palette JSON \"") + key + "\" is not a string");
    return QString::fromStdString(value.get<std::string>());
}

QRgb requireColor(const Json& json, const char* key) {
    const Json& value = requireKey(json, key);
    // A colour outside 0..0xFFFFFFFF is no ARGB value: refuse it rather than wrap it.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v <= 0xFFFFFFFFull) return static_cast<QRgb>(v);
    } else if (value.is_number_integer()) {
        // Signed values pass when they fit: 4294967295 is taken, while -1 and 4294967296 reach the
        // throw below, as do fractions and strings.
        const auto v = value.get<std::int64_t>();
        if (v >= 0 && v <= 0xFFFFFFFFll) return static_cast<QRgb>(v);
    }
    throw PaletteFormatError(std::string("palette JSON \"") + key + "\" is not a 32-bit colour integer");
}

}  // namespace

TessarinePalette paletteFromJson(const Json& json) {
    if (!json.is_object()) throw PaletteFormatError("palette JSON is not an object");
    QString id = requireString(json, "id");
    QString name = requireString(json, "name");
    // Indexed by role value; the loop visits every role, so each zeroed slot is overwritten.
    PaletteColors colors{};
    for (PaletteRole role : paletteRoles())
        colors[static_cast<std::size_t>(role)] = requireColor(json, paletteRoleName(role));
    return TessarinePalette(std::move(id), std::move(name), colors);
}

}  // namespace tessarine_studio
