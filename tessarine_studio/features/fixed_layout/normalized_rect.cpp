/*
 * Reads, clamps and writes boxes given as fractions, and converts frames between a parent's space
 * and the space around it. Frames and crops share one box type, so a single clamp sets the limits
 * for both; they differ in the size used when none is stored. Values from JSON pass through the
 * lenient readers and then the clamp, while writing does not clamp.
 */
#include "features/fixed_layout/normalized_rect.h"

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::Json;

namespace fixed_layout_readers {

double number(const Json& value, double fallback) {
    if (!value.is_number()) return fallback;
    return finite(value.get<double>(), fallback);
}

double finite(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

const Json& member(const Json& object, const char* key) {
    // The shared null outlives the call, so a missing key can be answered by reference. A
    // reference to a found member lives only as long as the object passed in.
    static const Json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

}  // namespace fixed_layout_readers

namespace detail {

UnitBox clampUnitBox(UnitBox box) {
    using fixed_layout_readers::finite;
    // The finite check comes first because std::clamp lets a NaN through. An infinite width
    // therefore becomes 0.01, not 1.
    const double width = std::clamp(finite(box.width, 0.01), 0.01, 1.0);
    const double height = std::clamp(finite(box.height, 0.01), 0.01, 1.0);
    // Needs the settled width: x 0.9 with width 0.3 moves to x 0.7 and keeps its width.
    const double x = std::clamp(finite(box.x, 0), 0.0, 1.0 - width);
    const double y = std::clamp(finite(box.y, 0), 0.0, 1.0 - height);
    return {x, y, width, height};
}

UnitBox unitBoxFromJson(const Json& map, double sizeFallback) {
    using fixed_layout_readers::member;
    using fixed_layout_readers::number;
    return clampUnitBox({number(member(map, "x"), 0), number(member(map, "y"), 0),
                         number(member(map, "width"), sizeFallback), number(member(map, "height"), sizeFallback)});
}

Json unitBoxToJson(const UnitBox& box) {
    Json out = Json::object();
    out["x"] = box.x;
    out["y"] = box.y;
    out["width"] = box.width;
    out["height"] = box.height;
    return out;
}

}  // namespace detail

namespace {

detail::UnitBox box(const NormalizedRect& r) { return {r.x, r.y, r.width, r.height}; }
NormalizedRect rect(const detail::UnitBox& b) { return {b.x, b.y, b.width, b.height}; }

}  // namespace

NormalizedRect NormalizedRect::fromJson(const Json& map) { return rect(detail::unitBoxFromJson(map, 0.01)); }

Json NormalizedRect::toJson() const { return detail::unitBoxToJson(box(*this)); }

NormalizedRect NormalizedRect::clamp() const { return rect(detail::clampUnitBox(box(*this))); }

NormalizedRect NormalizedRect::toParent(const NormalizedRect& parent) const {
    const NormalizedRect c = clamp();
    const NormalizedRect p = parent.clamp();
    // A child at x 0.5, width 0.5 in a parent at x 0.5, width 0.5 lands at x 0.75, width 0.25. A
    // product below 0.01 is raised to it, so very small frames do not convert back exactly.
    return NormalizedRect{p.x + c.x * p.width, p.y + c.y * p.height, c.width * p.width, c.height * p.height}.clamp();
}

NormalizedRect NormalizedRect::fromParent(const NormalizedRect& parent) const {
    const NormalizedRect c = clamp();
    const NormalizedRect p = parent.clamp();
    // The clamped parent is at least 0.01 wide and high, so no division is by zero. Frames
    // reaching outside the parent are pulled inside.
    return NormalizedRect{(c.x - p.x) / p.width, (c.y - p.y) / p.height, c.width / p.width, c.height / p.height}
        .clamp();
}

NormalizedCrop NormalizedCrop::fromJson(const Json& map) {
    const auto b = detail::unitBoxFromJson(map, 1.0);
    return {b.x, b.y, b.width, b.height};
}

Json NormalizedCrop::toJson() const { return detail::unitBoxToJson({x, y, width, height}); }

NormalizedCrop NormalizedCrop::clamp() const {
    const auto b = detail::clampUnitBox({x, y, width, height});
    return {b.x, b.y, b.width, b.height};
}

}  // namespace tessarine_studio
