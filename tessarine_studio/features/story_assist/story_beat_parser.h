#pragma once

// Pasted text to beats, line by line, in one pass: markers move the page and panel, "//" and "#"
// lines are art notes, "Name: words" is dialogue, anything else narration.

#include "features/story_assist/story_source_model.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace tessarine_studio {

// White space as a script's patterns mean it: tab, the line breaks, space, the no-break space,
// the Unicode space separators and the byte-order mark (not U+0085).
bool isStorySpace(QChar c);
// The text without that white space at either end.
QStringView storyTrimmed(QStringView text);

struct StoryBeatParser {
    // Never fails but for a marker number beyond a signed 64-bit integer (FormatError).
    static std::vector<StoryBeatInput> parseFreeformText(const QString& text);
};

}  // namespace tessarine_studio
