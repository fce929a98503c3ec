#pragma once

// Bold, italic and underline inside a script element's text.

#include "screenplay/script_document.h"

#include <vector>

namespace tessarine_export {

// Bold, italic and underlined stretches of an element's text, kept in its metadata under
// "emphasis" as [{"start", "end", "style"}] in UTF-16 offsets; "style" is a "+"-joined list of
// "Bold", "Italic" and "Underline", the names Final Draft uses.
enum EmphasisFlag : int { kBold = 1, kItalic = 2, kUnderline = 4 };

struct EmphasisRun {
    qsizetype start = 0;
    qsizetype end = 0;
    int flags = 0;
    friend bool operator==(const EmphasisRun&, const EmphasisRun&) = default;
};
using EmphasisRuns = std::vector<EmphasisRun>;

inline constexpr const char* kEmphasisKey = "emphasis";

// Sorted, non-overlapping, non-empty runs within [0, textLength); anything else is dropped.
EmphasisRuns emphasisOf(const ScriptBlock& block);
// The metadata with the runs set (or the key removed when there are none); other keys kept.
ScriptMetadata withEmphasis(const nlohmann::ordered_json& metadata, const EmphasisRuns& runs);

QString emphasisStyleName(int flags);
int emphasisFlagsFromStyle(QStringView style);

// Adds a run for [start, end) with flags, merging with the previous run when they touch and
// carry the same flags, so runs of one style read piece by piece stay one run.
void appendEmphasis(EmphasisRuns& runs, qsizetype start, qsizetype end, int flags);
// The runs shifted by -offset and clipped to [0, length): for texts trimmed after reading.
EmphasisRuns clipEmphasis(const EmphasisRuns& runs, qsizetype offset, qsizetype length);

// Fountain emphasis: "***" bold italic, "**" bold, "*" italic, "_" underline; a mark counts
// only when a closing one follows on the same line, and "\*" and "\_" are literal. Linear.
struct FountainInline {
    QString text;
    EmphasisRuns runs;
};
FountainInline parseFountainEmphasis(QStringView text);
// The text with its runs as Fountain marks and literal "*" and "_" escaped.
QString writeFountainEmphasis(QStringView text, const EmphasisRuns& runs);

}  // namespace tessarine_export
