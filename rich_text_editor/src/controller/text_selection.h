#pragma once

// Selections and carets in document offsets.

#include <optional>

namespace rich_text_editor {

enum class TextAffinity { Upstream, Downstream };

// A selection or caret in document offsets: base is where it started, extent where it ends.
// The editor view's drag selection is the same value with `dragFirstHandle` set (whether the
// user drags the first handle); every copy the controller makes keeps that kind.
struct TextSelection {
    int baseOffset = 0;
    int extentOffset = 0;
    TextAffinity affinity = TextAffinity::Downstream;
    bool isDirectional = false;
    std::optional<bool> dragFirstHandle;

    static TextSelection collapsed(int offset, TextAffinity affinity = TextAffinity::Downstream) {
        return TextSelection{offset, offset, affinity};
    }
    static TextSelection range(int base, int extent) { return TextSelection{base, extent}; }

    int start() const { return baseOffset < extentOffset ? baseOffset : extentOffset; }
    int end() const { return baseOffset < extentOffset ? extentOffset : baseOffset; }
    bool isCollapsed() const { return baseOffset == extentOffset; }
    bool isDragSelection() const { return dragFirstHandle.has_value(); }

    // The same kind, affinity and direction over other offsets.
    TextSelection copyWith(int base, int extent) const {
        TextSelection copy = *this;
        copy.baseOffset = base;
        copy.extentOffset = extent;
        return copy;
    }

    bool operator==(const TextSelection& other) const = default;
};

}  // namespace rich_text_editor
