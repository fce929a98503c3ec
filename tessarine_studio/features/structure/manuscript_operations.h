#pragma once

// The manuscript's offline writes (scenes, chapters, drafts, books and parts): their stored
// names, which queues on disk hold, the scene save's payload, and the types the structure
// feature registers.

#include "protocol/json.h"
#include "protocol/uuid_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

struct OperationEntry;
struct OperationType;

namespace ManuscriptOp {
inline constexpr char saveSceneContent[] = "saveSceneContent";
inline constexpr char renameScene[] = "renameScene";
inline constexpr char renameChapter[] = "renameChapter";
inline constexpr char renameDraft[] = "renameDraft";
inline constexpr char renameBook[] = "renameBook";
inline constexpr char deleteScene[] = "deleteScene";
inline constexpr char deleteChapter[] = "deleteChapter";
inline constexpr char deleteDraft[] = "deleteDraft";
inline constexpr char deleteBook[] = "deleteBook";
inline constexpr char createScene[] = "createScene";
inline constexpr char createChapter[] = "createChapter";
inline constexpr char createDraft[] = "createDraft";
inline constexpr char createBook[] = "createBook";
inline constexpr char reorderScene[] = "reorderScene";
inline constexpr char createPart[] = "createPart";
inline constexpr char renamePart[] = "renamePart";
inline constexpr char deletePart[] = "deletePart";
inline constexpr char assignChapterToPart[] = "assignChapterToPart";
inline constexpr char reorderParts[] = "reorderParts";
}  // namespace ManuscriptOp

// A queued save of a scene's text. The baseline is the scene's last-updated stamp the text was
// written against: a server copy changed since is not overwritten unasked.
struct SceneSave {
    tessarine_client::UuidValue sceneId;
    std::string content;
    std::int64_t wordCount = 0;
    std::int64_t wordCountDiff = 0;
    std::int64_t characterCount = 0;
    std::optional<std::string> baseline;

    // {"sceneId", "content", "wordCount", "wordCountDiff", "characterCount"[, "baseline"]}.
    tessarine_client::Json toPayload() const;
    // Raises tessarine_client::TypeError for a missing or mistyped key.
    static SceneSave fromPayload(const tessarine_client::Json& payload);
    // The scene an entry saves; none for another type or a payload without a readable id.
    static std::optional<tessarine_client::UuidValue> sceneOf(const OperationEntry& entry);
};

std::vector<OperationType> manuscriptOperationTypes();

}  // namespace tessarine_studio
