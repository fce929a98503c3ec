#pragma once

// Tracked insertions and deletions: marks in a scene's Delta ("tracked-insert" and
// "tracked-delete", valued with the author's name), the change that turns an author's edit into
// marks, the list of marked runs, and the changes that accept or reject one. No widgets here.

#include "delta/delta.h"

#include <QRgb>
#include <QString>

#include <optional>
#include <vector>

namespace tessarine_studio {

inline constexpr const char* kTrackedInsert = "tracked-insert";
inline constexpr const char* kTrackedDelete = "tracked-delete";

// One run of marked text: offsets in UTF-16 units, each embed counting 1 (given as U+FFFC).
struct TrackedChange {
    int offset = 0;
    int length = 0;
    bool isInsertion = false;
    QString author;
    QString text;
    friend bool operator==(const TrackedChange&, const TrackedChange&) = default;
};

// The marked runs of a document's content, in document order. Neighbouring operations of one
// kind and author form one run whatever their other formatting.
std::vector<TrackedChange> trackedChangesOf(const rich_text_editor::Delta& content);

// The text of [start, start + n) of a content Delta, embeds as U+FFFC.
QString extractText(const rich_text_editor::Delta& content, int start, int n);

// The change that marks `change` (made to `before`) as the author's: inserted text is marked,
// deleted text comes back marked as deleted, formatting stays as made. Expressed against the
// document right after the change; none when nothing was tracked.
std::optional<rich_text_editor::Delta> toTrackingDelta(const rich_text_editor::Delta& change,
                                                       const rich_text_editor::Delta& before, const QString& author);

// `change` carried through `applied`, a change made to the same document before it. Text that
// `applied` inserted stays in front of text `change` inserts at the same place.
rich_text_editor::Delta transformThrough(const rich_text_editor::Delta& applied, const rich_text_editor::Delta& change);

// Tracking changes on their way into a document. Change events arrive after the edits that
// caused them, so further edits may already stand in the document: a tracking change waits,
// carried through each of them, until the events have caught up with the document.
class PendingTracking {
public:
    // One change event of the document, in order; `tracked` is its tracking change, if any.
    void onChange(const rich_text_editor::Delta& change, const std::optional<rich_text_editor::Delta>& tracked);
    // What to compose now, once no later edit stands in the document; clears what was pending.
    std::optional<rich_text_editor::Delta> take();
    bool isEmpty() const { return !pending_; }
    void clear() { pending_.reset(); }

private:
    std::optional<rich_text_editor::Delta> pending_;
};

// Accepting an insertion keeps its text, accepting a deletion removes it; rejecting is the
// reverse.
rich_text_editor::Delta reviewDelta(const TrackedChange& change, bool accept);

// Whether the content still holds exactly this run: same place, kind, author and text. A listed
// change is acted on only then, so a stale list never touches other words.
bool stillTracked(const rich_text_editor::Delta& content, const TrackedChange& change);

// The author's colour; every client gives one author the same one.
QRgb authorColor(const QString& author);

// The text an item of the panel shows: trimmed, "(whitespace)" when nothing is left, cut at 80
// units with "…".
QString changePreview(const QString& text);
QString pendingChangesLabel(int count);

}  // namespace tessarine_studio
