#pragma once

#include "screenplay/script_document.h"

#include <QStringList>

namespace tessarine_export {

// One page of a paginated script.
struct PageFragment {
    // The cue whose speech runs across the break at this page (on the page that breaks it and
    // on the page that repeats it), else empty.
    std::optional<QString> continuedCharacter;
};

// Estimates how a script falls onto fixed-pitch pages: 55 lines a page, a blank line between
// elements, keep-with-next, and speeches broken with the cue repeated on the next page.
class ScreenplayPaginator {
public:
    static constexpr int kLinesPerPage = 55;

    ScreenplayPaginator() = delete;

    // One fragment per page; never empty.
    static std::vector<PageFragment> paginate(const ScriptDocument& document);

    static int charsPerLine(ScriptElementType type);
    static QStringList wrapText(QStringView text, int width);
    static int estimatedLines(const ScriptBlock& block);
};

}  // namespace tessarine_export
