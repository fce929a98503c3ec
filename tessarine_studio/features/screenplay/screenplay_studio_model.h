#pragma once

// What the screenplay studio works out without widgets: which server version a controller was
// built from, element metadata on the server, the blocks a save sends, import titles, export
// bytes, save status labels and the beats of a script.

#include "protocol/definitions/screenplay_records.h"
#include "protocol/uuid_value.h"

#include "screenplay/script_document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine_studio {

// "<updatedAt or id>:<block count or null>": a reload with the same key keeps the editor's
// controller, its focus and its undo history.
QString screenplayControllerKey(const tessarine_client::ScreenplayDocument& document);

// The metadata object of a block, keys in stored order; anything but a JSON object reads as an
// empty object.
nlohmann::ordered_json decodeScreenplayMetadata(const std::optional<std::string>& text);

// The blocks a save sends: each element keeps its id and the creation time it was loaded with
// (now for an element made since), so review threads on a block keep their target.
tessarine_client::RecordList<tessarine_client::ScreenplayBlock> screenplayBlocksForSave(
    const tessarine_export::ScriptDocument& script, const tessarine_client::UuidValue& documentId,
    const std::unordered_map<QString, tessarine_client::DateTime>& loadedCreatedAt,
    const tessarine_client::DateTime& now);

// The title of an imported script: the name without one of the endings (any case) at its end;
// the fallback when what is left is blank; otherwise what is left, untrimmed.
QString screenplayImportTitle(const QString& fileName, const QStringList& endings, const QString& fallback);

// The bytes of an exported file: Base64 decoded for "pdf" and "docx", UTF-8 for the rest; none
// when Base64 content is not valid Base64.
std::optional<QByteArray> screenplayExportBytes(const QString& content, const QString& format);

enum class ScreenplaySaveStatus { saved, unsaved, saving, failed };
QString screenplaySaveStatusLabel(ScreenplaySaveStatus status);

// ---- beats ----------------------------------------------------------------------------------------

enum class ScreenplayBeatStatus { outline, draft, revised, finalised };
inline constexpr ScreenplayBeatStatus kScreenplayBeatStatuses[] = {
    ScreenplayBeatStatus::outline, ScreenplayBeatStatus::draft, ScreenplayBeatStatus::revised,
    ScreenplayBeatStatus::finalised};

QString screenplayBeatStatusLabel(ScreenplayBeatStatus status);         // "Final"
QString screenplayBeatStatusMetadataText(ScreenplayBeatStatus status);  // "final"
// Exact texts: "final" and "finalised" are Final; anything unknown (or none) is Outline.
ScreenplayBeatStatus screenplayBeatStatusOf(const nlohmann::ordered_json* value);

struct ScreenplayBeat {
    QString blockId;
    QString title;
    std::optional<QString> beatTag;
    std::optional<QString> summary;
    ScreenplayBeatStatus status = ScreenplayBeatStatus::outline;
    int pageCount = 1;
    friend bool operator==(const ScreenplayBeat&, const ScreenplayBeat&) = default;
};

struct ScreenplayBeatFilter {
    std::optional<ScreenplayBeatStatus> status;
    std::optional<QString> tag;
    bool unplannedOnly = false;
};

// The page counts of scenes already counted, kept by the scene's opening element: a scene whose
// elements are the same ones is not paginated again, so a keystroke counts one scene.
class ScreenplayBeatPageCounts {
public:
    int pagesOf(const tessarine_export::ScriptDocument& document, qsizetype start, qsizetype end);
    // Forgets the scenes not asked for since the last call.
    void dropUnused();

private:
    struct Entry {
        tessarine_export::ScriptBlocks span;
        int pages = 1;
        bool used = false;
    };
    std::unordered_map<QString, Entry> byOpening_;
};

// One beat per scene-opening element, in script order; elements before the first belong to none.
std::vector<ScreenplayBeat> buildScreenplayBeats(const tessarine_export::ScriptDocument& document,
                                                 ScreenplayBeatPageCounts* counts = nullptr);
std::vector<ScreenplayBeat> filterScreenplayBeats(const std::vector<ScreenplayBeat>& beats,
                                                  const ScreenplayBeatFilter& filter);
// Distinct tags, sorted by character codes.
QStringList screenplayBeatTags(const std::vector<ScreenplayBeat>& beats);

// The element with the key set to the value, or removed when the value is blank.
tessarine_export::ScriptBlock withMetadataValue(const tessarine_export::ScriptBlock& block, const std::string& key,
                                                const QString& value);

}  // namespace tessarine_studio
