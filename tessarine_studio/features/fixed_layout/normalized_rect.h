#pragma once

// Frames and image crops as fractions of what holds them, so that a fixed layout survives a
// change of trim size; and the lenient number readers every fixed-layout storage reader uses.

#include "protocol/json.h"

namespace tessarine_studio {

namespace fixed_layout_readers {
// A JSON number (integer or real) as a double; anything else, or a NaN or infinite result, gives
// the fallback. Texts holding digits are not parsed.
double number(const tessarine_client::Json& value, double fallback = 0);
// The value when finite, else the fallback.
double finite(double value, double fallback);
// The member of an object, or null for a missing key or a value that is no object.
const tessarine_client::Json& member(const tessarine_client::Json& object, const char* key);
}  // namespace fixed_layout_readers

namespace detail {
struct UnitBox {
    double x;
    double y;
    double width;
    double height;
};
// Width and height within [0.01, 1], then x and y so that the box lies inside [0, 1].
UnitBox clampUnitBox(UnitBox box);
UnitBox unitBoxFromJson(const tessarine_client::Json& map, double sizeFallback);
tessarine_client::Json unitBoxToJson(const UnitBox& box);
}  // namespace detail

// A frame inside its parent (the page, or the panel that holds an element); y grows downwards.
struct NormalizedRect {
    double x = 0;
    double y = 0;
    double width = 0.01;
    double height = 0.01;

    // Reads "x", "y", "width", "height" leniently (0, 0, 0.01, 0.01) and clamps.
    static NormalizedRect fromJson(const tessarine_client::Json& map);
    // The four values as they are, in the order x, y, width, height.
    tessarine_client::Json toJson() const;
    NormalizedRect clamp() const;
    // The receiver, a frame inside `parent`, expressed in the parent's own parent.
    NormalizedRect toParent(const NormalizedRect& parent) const;
    // The receiver, a frame in the space that holds `parent`, expressed inside `parent`.
    NormalizedRect fromParent(const NormalizedRect& parent) const;

    // IEEE equality of the four values: a NaN is never equal.
    friend bool operator==(const NormalizedRect&, const NormalizedRect&) = default;
};

// The shown window of an image, as fractions of its width and height; the full image by default.
struct NormalizedCrop {
    double x = 0;
    double y = 0;
    double width = 1;
    double height = 1;

    // Reads leniently (0, 0, 1, 1) and clamps.
    static NormalizedCrop fromJson(const tessarine_client::Json& map);
    tessarine_client::Json toJson() const;
    NormalizedCrop clamp() const;

    friend bool operator==(const NormalizedCrop&, const NormalizedCrop&) = default;
};

}  // namespace tessarine_studio
