/*
 * Keeps two fixed rule sets, one for screen and one for stage, each pairing a ring of element
 * types with a list of page layouts. Callers fetch a set through forProfile and then ask it by
 * element type. layoutFor searches the list, and displayLayoutFor builds on it with a plain
 * fallback; nextElement and previousElement step round the ring, while nextAfter gives the same
 * answer for both sets.
 */
#include "screenplay/script_profile.h"

#include <algorithm>
#include <functional>

namespace tessarine_export {

using T = ScriptElementType;
using A = ScriptTextAlign;

std::size_t ScriptElementLayout::hash() const {
    std::size_t seed = std::hash<double>{}(indentInches);
    // The shifted seed makes field order count, so swapping the values of align and uppercase does
    // not simply cancel out as in a plain xor.
    seed ^= static_cast<std::size_t>(align) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    seed ^= static_cast<std::size_t>(uppercase) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    return seed;
}

QString ScriptElementLayout::toString() const {
    return QStringLiteral("ScriptElementLayout(%1in, %2, upper: %3)")
        .arg(QString::number(indentInches, 'f', 1), scriptTextAlignName(align),
             uppercase ? QStringLiteral("true") : QStringLiteral("false"));
}

ScriptProfileRules::ScriptProfileRules(ScriptFormatProfile profile, std::vector<ScriptElementType> cycle,
                                       std::vector<std::pair<ScriptElementType, ScriptElementLayout>> layouts)
    : profile_(profile), cycle_(std::move(cycle)), layouts_(std::move(layouts)) {}

const ScriptProfileRules& ScriptProfileRules::forProfile(ScriptFormatProfile profile) {
    // Both sets are function-local statics, built once on the first call, so references to them
    // stay valid. In each set the ring and the layout list name the same types, and a new type
    // belongs in both.
    static const ScriptProfileRules screen(ScriptFormatProfile::screen,
                                           {T::sceneHeading, T::action, T::character, T::parenthetical, T::dialogue,
                                            T::transition, T::shot, T::centeredText},
                                           {{T::sceneHeading, {0.0, A::left, true}},
                                            {T::action, {0.0, A::left, false}},
                                            {T::character, {2.0, A::left, true}},
                                            {T::dialogue, {1.0, A::left, false}},
                                            {T::parenthetical, {1.5, A::left, false}},
                                            {T::transition, {4.5, A::right, true}},
                                            {T::shot, {0.0, A::left, false}},
                                            {T::centeredText, {0.0, A::center, false}}});
    static const ScriptProfileRules stage(
        ScriptFormatProfile::stage,
        {T::act, T::scene, T::character, T::dialogue, T::stageDirection, T::songLyric, T::transition},
        {{T::act, {0.0, A::center, true}},
         {T::scene, {0.0, A::left, true}},
         {T::character, {2.0, A::left, true}},
         {T::dialogue, {1.0, A::left, false}},
         {T::stageDirection, {2.0, A::left, false}},
         {T::songLyric, {1.5, A::left, false}},
         {T::transition, {0.0, A::right, true}}});
    return profile == ScriptFormatProfile::screen ? screen : stage;
}

// A linear search where the first entry for a type wins; the lists hold at most eight entries.
std::optional<ScriptElementLayout> ScriptProfileRules::layoutFor(ScriptElementType type) const {
    for (const auto& [t, layout] : layouts_) {
        if (t == type) return layout;
    }
    return std::nullopt;
}

ScriptElementLayout ScriptProfileRules::displayLayoutFor(ScriptElementType type) const {
    return layoutFor(type).value_or(ScriptElementLayout{});
}

ScriptElementType ScriptProfileRules::nextAfter(ScriptElementType type) const {
    // The same in both profiles: a cue is followed by its speech, speech by action.
    if (type == T::character) return T::dialogue;
    // The stage set has no layout for action, so there displayLayoutFor shows it plain and
    // nextElement moves on from it to act.
    return T::action;
}

ScriptElementType ScriptProfileRules::nextElement(ScriptElementType type) const {
    const auto it = std::find(cycle_.begin(), cycle_.end(), type);
    // A type outside the ring enters it at the front, here at act or sceneHeading; previousElement
    // enters at the back.
    if (it == cycle_.end()) return cycle_.front();
    const auto i = static_cast<std::size_t>(it - cycle_.begin());
    // The remainder closes the ring: on screen, centeredText at index 7 gives (7 + 1) % 8 = 0,
    // sceneHeading.
    return cycle_[(i + 1) % cycle_.size()];
}

ScriptElementType ScriptProfileRules::previousElement(ScriptElementType type) const {
    const auto it = std::find(cycle_.begin(), cycle_.end(), type);
    if (it == cycle_.end()) return cycle_.back();
    const auto i = static_cast<std::size_t>(it - cycle_.begin());
    const auto n = cycle_.size();
    // Adding n first keeps the unsigned index from wrapping below zero: index 0 of 8 gives (0 + 8
    // - 1) % 8 = 7.
    return cycle_[(i + n - 1) % n];
}

}  // namespace tessarine_export
