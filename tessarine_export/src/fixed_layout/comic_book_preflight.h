#pragma once

// The checks a comic passes before it is printed or published. They never fail on bad content:
// every problem becomes a finding, and the writers refuse to write while any finding is an error.

#include "fixed_layout/comic_book_models.h"

#include <optional>
#include <string>
#include <vector>

namespace tessarine_export::fixed_layout {

enum class ComicBookIssueSeverity { error, warning };

// "ComicBookIssueSeverity.error" and the like.
std::string toString(ComicBookIssueSeverity severity);

struct ComicBookIssue {
    ComicBookIssueSeverity severity = ComicBookIssueSeverity::error;
    std::string message;  // also the finding's identity
    std::optional<std::string> pageId;  // none for findings about the whole book

    bool isError() const { return severity == ComicBookIssueSeverity::error; }
    friend bool operator==(const ComicBookIssue&, const ComicBookIssue&) = default;
};

bool hasBlockingIssue(const std::vector<ComicBookIssue>& issues);

// The print checks, page by page.
struct ComicBookPreflight {
    static std::vector<ComicBookIssue> run(const ComicBookExportDocument& document);

    // A frame lies inside its owner: all finite, position not negative, size positive, touching the
    // edge allowed.
    static bool _inside(double x, double y, double width, double height);
    // The values are exactly 0 .. n-1, each once (an empty list passes).
    static bool _contiguous(std::vector<std::int64_t> values);
};

// The print checks plus what only a digital book needs: a title, a language tag, a page and a
// readable, described cover.
struct ComicBookEpubPreflight {
    static std::vector<ComicBookIssue> run(const ComicBookExportDocument& document);

    static ComicBookIssue _documentIssue(std::string message,
                                         ComicBookIssueSeverity severity = ComicBookIssueSeverity::error);
    // The language tag test, on the trimmed text.
    static bool isLanguageTag(const std::string& language);
};

}  // namespace tessarine_export::fixed_layout
