#pragma once

// Screenplays read from and written to Markdown.

#include "screenplay/script_document.h"

namespace tessarine_export {

// Reads and writes screenplays as Markdown with one mark per element line: "# " heading,
// "## " cue, "> " dialogue, "@ " transition, "(…)" parenthetical, anything else action.
class MarkdownScreenplayCodec {
public:
    MarkdownScreenplayCodec() = delete;

    // Any text reads as some screen-profile document with ids "md-1", "md-2", …; never fails.
    static ScriptDocument decode(const QString& text);
    // Never fails; writes no title.
    static QString encode(const ScriptDocument& document);
};

}  // namespace tessarine_export
