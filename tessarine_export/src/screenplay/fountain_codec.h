#pragma once

#include "screenplay/script_document.h"

namespace tessarine_export {

// Reads and writes screenplays as Fountain text. Each block is preceded by a comment with its
// id, so a script written and read again keeps its ids.
class FountainCodec {
public:
    FountainCodec() = delete;

    // Any text reads as some screen-profile document; never fails.
    static ScriptDocument decode(const QString& text);
    // Never fails. A blank title writes no title page.
    static QString encode(const ScriptDocument& document, const QString& title = {});

    // Line tests, on a trimmed line.
    static bool isSceneHeading(QStringView line);
    static bool isTransition(QStringView line);
    static bool isTitlePageKey(QStringView line);
    // The id of a block id comment, or empty when the line is not one.
    static std::optional<QString> blockIdComment(QStringView line);
};

}  // namespace tessarine_export
