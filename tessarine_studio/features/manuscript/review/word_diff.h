#pragma once

// Word-level comparison of a snapshot with the current text: tokens are runs of non-whitespace
// and runs of whitespace, compared exactly. The diff keeps memory linear in the number of tokens
// (two texts of 10,000 words would need a gigabyte and more as a full table), and runs on a
// worker so the dialog can draw "Comparing…" meanwhile.

#include "delta/delta.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <vector>

namespace tessarine_studio {

enum class DiffOpType { Equal, Insert, Delete };

struct DiffOp {
    DiffOpType type = DiffOpType::Equal;
    QString text;
    friend bool operator==(const DiffOp&, const DiffOp&) = default;
};

// The plain text of stored Delta JSON (text inserts only, trailing whitespace dropped); what is
// not a list of operation objects is compared as its raw text.
QString plainTextOfContent(const QString& deltaJson);

QStringList tokenizeWords(const QString& text);

// Old (the snapshot) against new (the current text). Every changed run lists its deletions before
// its insertions. The equal tokens are the longest common subsequence while the texts differ by a
// few hundred tokens; texts further apart are compared in bounded time, keeping nearly as many.
std::vector<DiffOp> computeWordDiff(const QString& oldText, const QString& newText);
std::vector<DiffOp> computeTokenDiff(const QStringList& a, const QStringList& b);

// The same on the shared thread pool.
QFuture<std::vector<DiffOp>> computeWordDiffAsync(QString oldText, QString newText);

// The snapshot side (removed words red) and the current side (added words green); a side with
// nothing in it is a single newline.
rich_text_editor::Delta buildLeftDelta(const std::vector<DiffOp>& ops);
rich_text_editor::Delta buildRightDelta(const std::vector<DiffOp>& ops);
// A document's content always ends with a line break.
rich_text_editor::Delta withFinalNewline(const rich_text_editor::Delta& delta);

}  // namespace tessarine_studio
