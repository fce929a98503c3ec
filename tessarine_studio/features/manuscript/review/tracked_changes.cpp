/*
 * Works on Deltas alone: one part reads marked runs out of content, another builds the changes
 * that add, carry along or resolve marks. An edit goes through toTrackingDelta() to become a
 * marking change, PendingTracking holds that change and moves it past later edits with
 * transformThrough(), and trackedChangesOf() later lists the resulting runs. reviewDelta() turns a
 * listed run into the change that settles it, and relies on the run's offsets still being right,
 * which stillTracked() can check. Positions count UTF-16 units throughout.
 */
#include "features/manuscript/review/tracked_changes.h"

#include "delta/json.h"

#include <array>

namespace tessarine_studio {

namespace rte = rich_text_editor;

namespace {

// One UTF-16 unit, so an embed takes up exactly one position in offsets and texts.
const QChar kObject(0xFFFC);

QString textOf(const rte::Operation& op) { return op.isText() ? op.text() : QString(kObject); }

QString markValue(const rte::Json* value) {
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

bool present(const rte::Json* value) { return value && !value->is_null(); }

}  // namespace

// Walks the content once and keeps one open run. With plain "ab", then "cd" and a bold "e" both
// inserted by Ann, then "fg" deleted by Ann, it gives an insertion at 2 of length 3 ("cde") and a
// deletion at 5 of length 2.
std::vector<TrackedChange> trackedChangesOf(const rte::Delta& content) {
    std::vector<TrackedChange> out;
    enum class Kind { None, Insertion, Deletion };
    Kind kind = Kind::None;
    QString author;
    bool authorNull = true;
    int start = 0;
    QString buffer;
    int offset = 0;
    // The length is offset - start, so a run must be closed before `offset` moves past the
    // operation that ends it.
    auto close = [&] {
        if (kind != Kind::None)
            out.push_back({start, offset - start, kind == Kind::Insertion, authorNull ? QString() : author, buffer});
        kind = Kind::None;
        author.clear();
        authorNull = true;
        buffer.clear();
    };
    for (const rte::Operation& op : content) {
        if (!op.isInsert()) {
            close();
            continue;
        }
        const QString text = textOf(op);
        const rte::Json* ins = op.attributes().find(kTrackedInsert);
        const rte::Json* del = op.attributes().find(kTrackedDelete);
        Kind k = Kind::None;
        const rte::Json* value = nullptr;
        // Text with both marks counts as an insertion; a mark whose value is null counts as
        // absent.
        if (present(ins)) {
            k = Kind::Insertion;
            value = ins;
        } else if (present(del)) {
            k = Kind::Deletion;
            value = del;
        }
        // Keeps a mark without a string value apart from one with an empty name: both list an
        // empty author but form separate runs. Unmarked text gives the same values as the closed
        // state, so it opens nothing.
        const bool isNull = !value || !value->is_string();
        const QString who = markValue(value);
        if (k != kind || who != author || isNull != authorNull) {
            close();
            if (k != Kind::None) {
                kind = k;
                author = who;
                authorNull = isNull;
                start = offset;
                buffer = text;
            }
        } else if (k != Kind::None) {
            buffer += text;
        }
        offset += int(text.size());
    }
    close();
    return out;
}

// Adds up the overlap of each operation with the range. For "abc" followed by "def", start 2 and n
// 3 take "c" and then "de". A range reaching past the end gives a shorter text.
QString extractText(const rte::Delta& content, int start, int n) {
    QString out;
    const int end = start + n;
    int offset = 0;
    for (const rte::Operation& op : content) {
        if (!op.isInsert()) continue;
        const QString text = textOf(op);
        const int opEnd = offset + int(text.size());
        const int from = std::max(start, offset);
        const int to = std::min(end, opEnd);
        if (from < to) out += text.mid(from - offset, to - from);
        offset = opEnd;
        if (offset >= end) break;
    }
    return out;
}

std::optional<rte::Delta> toTrackingDelta(const rte::Delta& change, const rte::Delta& before, const QString& author) {
    rte::Delta out;
    bool tracked = false;
    // Position in `before`: deletions and retains move it, insertions do not, as their text was
    // not there yet.
    int p = 0;
    const std::string who = author.toStdString();
    for (const rte::Operation& op : change) {
        if (op.isInsert()) {
            const int n = op.length();
            // The inserted text already stands in the document, so it is retained with a mark
            // rather than inserted again. Replacing "world" with "there" in "hello world" thus
            // gives retain 6, retain 5 marked as inserted, then "world" inserted with the deletion
            // mark.
            if (n > 0) out.retain(n, rte::AttributeMap(rte::Json{{kTrackedInsert, who}}));
            tracked = true;
        } else if (op.isDelete()) {
            const int n = op.length();
            const QString text = extractText(before, p, n);
            if (!text.isEmpty()) {
                out.insert(text, rte::AttributeMap(rte::Json{{kTrackedDelete, who}}));
                tracked = true;
            }
            p += n;
        } else {
            if (op.length() > 0) out.retain(op.length(), op.attributes());
            p += op.length();
        }
    }
    if (!tracked) return std::nullopt;
    return out;
}

// Walks both changes side by side. If `applied` inserts one unit at the start and `change` is
// retain 2, insert "Y", the result is retain 3, insert "Y".
rte::Delta transformThrough(const rte::Delta& applied, const rte::Delta& change) {
    rte::DeltaIterator first(applied);
    rte::DeltaIterator second(change);
    rte::Delta out;
    while (first.hasNext() || second.hasNext()) {
        if (first.peekType() == rte::Operation::Type::Insert && first.hasNext()) {
            // What was inserted before comes first.
            out.retain(first.next().length());
        } else if (second.peekType() == rte::Operation::Type::Insert && second.hasNext()) {
            out.push(second.next());
        } else {
            const int length = std::min(first.peekLength(), second.peekLength());
            if (length == rte::DeltaIterator::kUnbounded) break;
            const rte::Operation a = first.next(length);
            const rte::Operation b = second.next(length);
            if (a.isDelete()) continue;  // the text it would touch is gone
            if (b.isDelete()) out.push(b);
            else out.retain(length, b.attributes());
        }
    }
    return out.trim();
}

void PendingTracking::onChange(const rte::Delta& change, const std::optional<rte::Delta>& tracked) {
    // What is pending must first be carried past this edit, since `tracked` describes the document
    // after it.
    if (pending_) pending_ = transformThrough(change, *pending_);
    if (!tracked) return;
    // `tracked` does not know of the pending change, which may put deleted text back and shift
    // positions, so it is carried through that before the two are joined.
    pending_ = pending_ ? pending_->compose(transformThrough(*pending_, *tracked)) : *tracked;
}

std::optional<rte::Delta> PendingTracking::take() {
    std::optional<rte::Delta> out = std::move(pending_);
    // Moving from an optional leaves it engaged, so without the reset isEmpty() would still report
    // something pending.
    pending_.reset();
    return out;
}

rte::Delta reviewDelta(const TrackedChange& change, bool accept) {
    rte::Delta out;
    out.retain(change.offset);
    // True for accepting an insertion and for rejecting a deletion. For a run at 5 of length 3,
    // those give retain 5 and a retain of 3 that clears the mark; the other two cases give retain
    // 5, delete 3.
    const bool keepText = accept == change.isInsertion;
    if (!keepText) {
        out.remove(change.length);
    } else {
        const char* key = change.isInsertion ? kTrackedInsert : kTrackedDelete;
        // In a Delta change a null attribute value removes that attribute, so the text stays and
        // only the mark goes.
        out.retain(change.length, rte::AttributeMap(rte::Json{{key, nullptr}}));
    }
    return out;
}

bool stillTracked(const rte::Delta& content, const TrackedChange& change) {
    for (const TrackedChange& c : trackedChangesOf(content)) {
        // Runs come in ascending order, so nothing further on can match. A run that has grown from
        // "cat" to "cats" no longer equals the listed one and gives false.
        if (c.offset > change.offset) break;
        if (c == change) return true;
    }
    return false;
}

// Hashes the name by UTF-16 unit in wrapping 32-bit arithmetic. The steps, the mask and the
// palette's order and size all decide the result, so altering one can recolour existing authors.
QRgb authorColor(const QString& author) {
    static constexpr std::array<QRgb, 6> kPalette = {0xFF2E7D32, 0xFF1565C0, 0xFF6A1B9A,
                                                     0xFFBF360C, 0xFF00695C, 0xFF4527A0};
    if (author.isEmpty()) return kPalette[0];
    quint32 h = 0;
    for (const QChar unit : author) {
        h += unit.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFF;
    if (h == 0) h = 1;
    return kPalette[h % kPalette.size()];
}

QString changePreview(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("(whitespace)");
    // Measured after trimming: 80 units are shown whole, 81 become the first 80 plus "…".
    if (trimmed.size() > 80) return trimmed.left(80) + QStringLiteral("…");
    return trimmed;
}

QString pendingChangesLabel(int count) {
    return QString::number(count) + QStringLiteral(" pending change") + (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace tessarine_studio
