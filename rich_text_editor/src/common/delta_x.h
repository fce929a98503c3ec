#pragma once

// HTML and Markdown turned into Deltas of inserts, for paste and import.

#include "delta/delta.h"

#include <QString>

namespace rich_text_editor {

// Conversions of outside formats into Deltas of inserts.
struct DeltaX {
    // Headings, paragraphs, lists, quotations, code blocks, inline formats, links and images.
    // Malformed HTML is recovered from as far as it goes; it never throws.
    static Delta fromHtml(const QString& html);
    // CommonMark text.
    static Delta fromMarkdown(const QString& markdown);
};

}  // namespace rich_text_editor
