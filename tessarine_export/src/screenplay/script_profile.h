#pragma once

// How each element type sits on the page in the screen and stage profiles.

#include "screenplay/script_document.h"

#include <span>
#include <utility>
#include <vector>

namespace tessarine_export {

// How one element type sits on the page in one profile.
struct ScriptElementLayout {
    double indentInches = 0.0;
    ScriptTextAlign align = ScriptTextAlign::left;
    bool uppercase = false;

    friend bool operator==(const ScriptElementLayout&, const ScriptElementLayout&) = default;
    std::size_t hash() const;
    QString toString() const;
};

// The constant rule set of a profile: the Tab cycle, the layouts and the type after Enter.
class ScriptProfileRules {
public:
    // The same object for the same profile, for the whole run.
    static const ScriptProfileRules& forProfile(ScriptFormatProfile profile);

    ScriptFormatProfile profile() const { return profile_; }
    std::span<const ScriptElementType> cycle() const { return cycle_; }
    const std::vector<std::pair<ScriptElementType, ScriptElementLayout>>& layouts() const { return layouts_; }

    // Empty for a type this profile has no layout for.
    std::optional<ScriptElementLayout> layoutFor(ScriptElementType type) const;
    bool hasLayout(ScriptElementType type) const { return layoutFor(type).has_value(); }
    // What an element is shown with when its type has no layout here: plain, left, no indent.
    ScriptElementLayout displayLayoutFor(ScriptElementType type) const;

    ScriptElementType nextAfter(ScriptElementType type) const;
    ScriptElementType nextElement(ScriptElementType type) const;
    ScriptElementType previousElement(ScriptElementType type) const;

private:
    ScriptProfileRules(ScriptFormatProfile profile, std::vector<ScriptElementType> cycle,
                       std::vector<std::pair<ScriptElementType, ScriptElementLayout>> layouts);

    ScriptFormatProfile profile_;
    std::vector<ScriptElementType> cycle_;
    std::vector<std::pair<ScriptElementType, ScriptElementLayout>> layouts_;
};

}  // namespace tessarine_export
