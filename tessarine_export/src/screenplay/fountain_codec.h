#pragma once

// Screenplays read from and written to Fountain text.

#include "screenplay/screenplay_title_page.h"
#include "screenplay/script_document.h"

namespace tessarine_export {

struct FountainScript {
    ScriptDocument document;
    ScriptTitleFields titlePage;
};

// Reads and writes screenplays as Fountain text. Each element group (a speech, or one element)
// is preceded by a comment line with its blocks' ids, so a script written and read again keeps
// its ids while other Fountain readers, which drop the comments, still see whole speeches.
class FountainCodec {
public:
    FountainCodec() = delete;

    // Any text reads as some screen-profile document; never fails.
    static ScriptDocument decode(const QString& text);
    // The script and the title page at the top of the file.
    static FountainScript decodeWithTitlePage(const QString& text);
    // Never fails. A blank title writes no title page.
    static QString encode(const ScriptDocument& document, const QString& title = {});
    static QString encode(const ScriptDocument& document, const ScriptTitleFields& titlePage);

    // Line tests, on a trimmed line.
    static bool isSceneHeading(QStringView line);
    static bool isTransition(QStringView line);
    static bool isTitlePageKey(QStringView line);
    // Metadata key of a cue that speaks beside the previous speech (dual dialogue).
    static constexpr const char* kDualDialogueKey = "dualDialogue";
    // The id of a block id comment, or empty when the line is not one.
    static std::optional<QString> blockIdComment(QStringView line);
};

}  // namespace tessarine_export
