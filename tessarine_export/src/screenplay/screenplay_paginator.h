#pragma once

// A script broken into pages as it prints: page breaks, continued speeches and page counts.

#include "screenplay/script_document.h"

#include <QStringList>

namespace tessarine_export {

// One page of a paginated script.
struct PageFragment {
    // The cue whose speech runs across the break at this page (on the page that breaks it and
    // on the page that repeats it), else empty.
    std::optional<QString> continuedCharacter;
    // The block at the top of the page, and whether the page begins inside it (a broken
    // speech or a block longer than a page).
    std::size_t firstBlock = 0;
    bool startsInsideBlock = false;
};

// One printed line of a laid-out page, in fixed-pitch characters from the left margin.
struct ScriptPageLine {
    enum class Kind { blank, text, more, continued };
    Kind kind = Kind::blank;
    ScriptElementType type = ScriptElementType::action;
    QString text;
    int indent = 0;  // characters from the left margin
};
using ScriptPage = std::vector<ScriptPageLine>;

// Lays a script out on fixed-pitch pages the way screenplays are printed: 55 lines a page; one
// blank line before scene headings, action, cues and transitions but none inside a speech;
// headings and cues kept with what follows; a speech broken across pages only with at least
// two lines on each side, ending in "(MORE)" and resumed under "CUE (CONT'D)".
class ScreenplayPaginator {
public:
    static constexpr int kLinesPerPage = 55;

    ScreenplayPaginator() = delete;

    // One fragment per page; never empty. Linear in the script's length.
    static std::vector<PageFragment> paginate(const ScriptDocument& document);
    // The same pages with their lines, for printing.
    static std::vector<ScriptPage> layout(const ScriptDocument& document);

    static int charsPerLine(ScriptElementType type);
    // Where an element's lines start, in characters from the left margin (1.5 inches).
    static int indentChars(ScriptElementType type);
    static QStringList wrapText(QStringView text, int width);
    static int estimatedLines(const ScriptBlock& block);
    // Blank lines before an element that follows another on the same page.
    static int gapBetween(ScriptElementType previous, ScriptElementType next);
};

}  // namespace tessarine_export
