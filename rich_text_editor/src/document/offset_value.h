#pragma once

// A style or embed found in a range of the document, where it lies.

#include "document/embeddable.h"
#include "document/style.h"

#include <variant>

namespace rich_text_editor {

// A style or an embed found in a range, with its offset and length.
struct OffsetValue {
    int offset = 0;
    std::variant<Style, Embeddable> value;
    int length = 0;

    const Style* style() const { return std::get_if<Style>(&value); }
    const Embeddable* embed() const { return std::get_if<Embeddable>(&value); }
};

}  // namespace rich_text_editor
