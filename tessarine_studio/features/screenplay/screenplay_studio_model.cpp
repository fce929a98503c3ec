/*
 * Turns screenplay data from one form into another without touching a widget: a server document
 * into a version key, a script into the block records of a save, exported text into file bytes,
 * and a script into beats. A beat starts at a scene-opening element and runs to the next opening.
 * Its tag, summary and status are read from the opening's metadata, and withMetadataValue gives
 * back a copy of an element with one such value changed. Page counts come from the paginator;
 * passing the same ScreenplayBeatPageCounts to successive buildScreenplayBeats calls lets
 * unchanged scenes keep theirs.
 */
#include "features/screenplay/screenplay_studio_model.h"

#include "protocol/json.h"

#include "screenplay/screenplay_paginator.h"

#include <algorithm>
#include <set>

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::RecordList;
using tessarine_client::ScreenplayBlock;
using tessarine_client::ScreenplayDocument;
using tessarine_client::UuidValue;
using namespace tessarine_export;

QString screenplayControllerKey(const ScreenplayDocument& document) {
    const QString stamp = document.updatedAt ? QString::fromStdString(document.updatedAt->toIso8601Utc())
                                             : QString::fromStdString(document.id.toString());
    // A missing block list gives "null" and an empty one gives "0", so the two never share a key.
    const QString count = document.blocks ? QString::number(document.blocks->size()) : QStringLiteral("null");
    return stamp + QLatin1Char(':') + count;
}

nlohmann::ordered_json decodeScreenplayMetadata(const std::optional<std::string>& text) {
    if (!text) return nlohmann::ordered_json::object();
    // Malformed text throws and valid text such as [1] is no object; both fall through to the
    // empty object at the end.
    try {
        auto parsed = nlohmann::ordered_json::parse(*text);
        if (parsed.is_object()) return parsed;
    } catch (const std::exception&) {
    }
    return nlohmann::ordered_json::object();
}

RecordList<ScreenplayBlock> screenplayBlocksForSave(const ScriptDocument& script, const UuidValue& documentId,
                                                    const std::unordered_map<QString, DateTime>& loadedCreatedAt,
                                                    const DateTime& now) {
    RecordList<ScreenplayBlock> out;
    out.reserve(static_cast<std::size_t>(script.blocks().size()));
    std::int64_t order = 0;
    for (const ScriptBlock& b : script.blocks()) {
        ScreenplayBlock block;
        // An element id that is not a UUID must not stop the save, so that block goes out under a
        // random id.
        try {
            block.id = UuidValue::parse(b.id().toStdString());
        } catch (const std::exception&) {
            block.id = UuidValue::random();
        }
        block.documentId = documentId;
        block.sortOrder = order++;
        block.elementType = scriptElementTypeName(b.type()).toStdString();
        block.text = b.text().toStdString();
        if (!b.metadata().empty()) block.metadataJson = tessarine_client::dumpJson(b.metadata());
        // The map's keys are lower-case ids, so the element's id is lowered first; an id in
        // capitals would otherwise miss its entry and be stamped with now.
        const auto loaded = loadedCreatedAt.find(b.id().toLower());
        block.createdAt = loaded != loadedCreatedAt.end() ? loaded->second : now;
        out.push_back(std::move(block));
    }
    return out;
}

QString screenplayImportTitle(const QString& fileName, const QStringList& endings, const QString& fallback) {
    QString title = fileName;
    // Endings are tried in list order and one at most is removed: with ".txt" and ".fountain",
    // "a.txt.fountain" becomes "a.txt". A name that is nothing but an ending leaves blank text and
    // so gives the fallback.
    for (const QString& ending : endings)
        if (title.endsWith(ending, Qt::CaseInsensitive)) {
            title.chop(ending.size());
            break;
        }
    return title.trimmed().isEmpty() ? fallback : title;
}

std::optional<QByteArray> screenplayExportBytes(const QString& content, const QString& format) {
    if (format == QLatin1String("pdf") || format == QLatin1String("docx")) {
        // Without the abort option Qt skips characters outside the Base64 alphabet and returns
        // bytes that look valid but are not the file.
        auto decoded = QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        return *decoded;
    }
    return content.toUtf8();
}

QString screenplaySaveStatusLabel(ScreenplaySaveStatus status) {
    switch (status) {
        case ScreenplaySaveStatus::saved:
            return QStringLiteral("Saved");
        case ScreenplaySaveStatus::unsaved:
            return QStringLiteral("Unsaved changes");
        case ScreenplaySaveStatus::saving:
            return QStringLiteral("Saving…");
        case ScreenplaySaveStatus::failed:
            return QStringLiteral("Save failed");
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return {};
}

QString screenplayBeatStatusLabel(ScreenplayBeatStatus status) {
    switch (status) {
        case ScreenplayBeatStatus::outline:
            return QStringLiteral("Outline");
        case ScreenplayBeatStatus::draft:
            return QStringLiteral("Draft");
        case ScreenplayBeatStatus::revised:
            return QStringLiteral("Revised");
        case ScreenplayBeatStatus::finalised:
            return QStringLiteral("Final");
    }
    return {};
}

// These are the stored forms. Each must be read back to the same status by screenplayBeatStatusOf,
// so the two functions change together.
QString screenplayBeatStatusMetadataText(ScreenplayBeatStatus status) {
    switch (status) {
        case ScreenplayBeatStatus::outline:
            return QStringLiteral("outline");
        case ScreenplayBeatStatus::draft:
            return QStringLiteral("draft");
        case ScreenplayBeatStatus::revised:
            return QStringLiteral("revised");
        case ScreenplayBeatStatus::finalised:
            return QStringLiteral("final");
    }
    return {};
}

ScreenplayBeatStatus screenplayBeatStatusOf(const nlohmann::ordered_json* value) {
    // get_ref throws on any other JSON type, so the string check has to come first. The
    // comparisons below are case-sensitive: "Draft" reads as outline.
    if (!value || !value->is_string()) return ScreenplayBeatStatus::outline;
    const auto& text = value->get_ref<const std::string&>();
    if (text == "draft") return ScreenplayBeatStatus::draft;
    if (text == "revised") return ScreenplayBeatStatus::revised;
    if (text == "final" || text == "finalised") return ScreenplayBeatStatus::finalised;
    return ScreenplayBeatStatus::outline;
}

namespace {

// Null stands both for a missing key and for metadata that is no object. The result points into
// the block's metadata rather than to a copy, so it is read while the block is alive.
const nlohmann::ordered_json* metadataValue(const ScriptBlock& block, const char* key) {
    const auto& m = block.metadata();
    if (!m.is_object()) return nullptr;
    const auto it = m.find(key);
    return it == m.end() ? nullptr : &*it;
}

// The value's text form trimmed; none when absent or blank.
std::optional<QString> optionalText(const nlohmann::ordered_json* value) {
    // A value that is not a string is shown as its JSON text, so the number 3 becomes "3".
    if (!value || value->is_null()) return std::nullopt;
    const QString text =
        value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString::fromStdString(value->dump());
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// The range is half-open. The scene is paginated as a script of its own, as if it began on a fresh
// page, so the counts of all scenes need not add up to the script's. Even an empty result counts
// as one page.
int spanPages(const ScriptDocument& document, qsizetype start, qsizetype end) {
    const ScriptDocument span = document.copyWithBlocks(document.blocks().mid(start, end - start));
    return std::max(1, static_cast<int>(ScreenplayPaginator::paginate(span).size()));
}

ScreenplayBeat beatForSpan(const ScriptDocument& document, qsizetype start, qsizetype end,
                           ScreenplayBeatPageCounts* counts) {
    const ScriptBlock& opening = document.blocks()[start];
    ScreenplayBeat beat;
    beat.blockId = opening.id();
    beat.title = opening.text().trimmed();
    if (beat.title.isEmpty()) beat.title = QStringLiteral("(untitled beat)");
    beat.beatTag = optionalText(metadataValue(opening, "beatTag"));
    beat.summary = optionalText(metadataValue(opening, "summary"));
    beat.status = screenplayBeatStatusOf(metadataValue(opening, "status"));
    beat.pageCount = counts ? counts->pagesOf(document, start, end) : spanPages(document, start, end);
    return beat;
}

}  // namespace

// Needs start < end, because the element at start supplies the key. A new entry has an empty span,
// which cannot match a range of at least one element, so a scene seen for the first time is always
// counted.
int ScreenplayBeatPageCounts::pagesOf(const ScriptDocument& document, qsizetype start, qsizetype end) {
    const auto& blocks = document.blocks();
    Entry& entry = byOpening_[blocks[start].id()];
    entry.used = true;
    // Elements are shared between versions of a script, so an unchanged scene compares by pointer.
    bool same = entry.span.size() == end - start;
    for (qsizetype i = 0; same && i < end - start; ++i) same = entry.span[i] == blocks[start + i];
    if (!same) {
        entry.span = blocks.mid(start, end - start);
        entry.pages = spanPages(document, start, end);
    }
    return entry.pages;
}

void ScreenplayBeatPageCounts::dropUnused() {
    for (auto it = byOpening_.begin(); it != byOpening_.end();) {
        if (!it->second.used) {
            it = byOpening_.erase(it);
        } else {
            // Clearing the mark makes the scene prove itself again: it is kept next time only if
            // pagesOf asks for it before then.
            it->second.used = false;
            ++it;
        }
    }
}

std::vector<ScreenplayBeat> buildScreenplayBeats(const ScriptDocument& document, ScreenplayBeatPageCounts* counts) {
    std::vector<qsizetype> starts;
    const auto& blocks = document.blocks();
    for (qsizetype i = 0; i < blocks.size(); ++i)
        if (isSceneOpening(blocks[i].type())) starts.push_back(i);
    std::vector<ScreenplayBeat> beats;
    beats.reserve(starts.size());
    // The last scene has no next opening and ends with the script. With openings at 2 and 5 in
    // nine blocks the spans are 2 to 4 and 5 to 8.
    for (std::size_t k = 0; k < starts.size(); ++k)
        beats.push_back(
            beatForSpan(document, starts[k], k + 1 < starts.size() ? starts[k + 1] : blocks.size(), counts));
    // Runs after every scene has been counted; before that, the scenes of this script would not be
    // marked yet and would lose their counts.
    if (counts) counts->dropUnused();
    return beats;
}

std::vector<ScreenplayBeat> filterScreenplayBeats(const std::vector<ScreenplayBeat>& beats,
                                                  const ScreenplayBeatFilter& filter) {
    std::vector<ScreenplayBeat> out;
    // The conditions add up. A tag together with unplannedOnly therefore lets nothing through,
    // since unplanned means neither tag nor summary.
    for (const ScreenplayBeat& beat : beats) {
        if (filter.status && *filter.status != beat.status) continue;
        if (filter.tag && beat.beatTag != filter.tag) continue;
        if (filter.unplannedOnly && (beat.beatTag || beat.summary)) continue;
        out.push_back(beat);
    }
    return out;
}

QStringList screenplayBeatTags(const std::vector<ScreenplayBeat>& beats) {
    std::set<QString> tags;  // QString orders by UTF-16 code units
    for (const ScreenplayBeat& beat : beats)
        if (beat.beatTag) tags.insert(*beat.beatTag);
    return QStringList(tags.begin(), tags.end());
}

ScriptBlock withMetadataValue(const ScriptBlock& block, const std::string& key, const QString& value) {
    // Metadata that is no object is replaced by an empty one, because setting a key needs an
    // object. Only the blank test trims: " x " is stored with its spaces unless the caller trims
    // it.
    nlohmann::ordered_json metadata =
        block.metadata().is_object() ? block.metadata() : nlohmann::ordered_json::object();
    if (value.trimmed().isEmpty()) metadata.erase(key);
    else metadata[key] = value.toStdString();
    ScriptBlockChanges changes;
    changes.metadata = makeScriptMetadata(std::move(metadata));
    return block.copyWith(changes);
}

}  // namespace tessarine_studio
