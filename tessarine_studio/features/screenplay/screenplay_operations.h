#pragma once

// The screenplays' offline writes: the stored name, which queues on disk hold, the save's
// payload, and the types the screenplay kinds carry.

#include "core/state/provider.h"

#include "protocol/date_time.h"
#include "protocol/definitions/screenplay_records.h"
#include "protocol/json.h"
#include "protocol/uuid_value.h"

#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

struct OperationEntry;
struct OperationType;

// Providers holding a screenplay document carry this tag: a replayed save, or the server's script
// taken in a conflict, makes them reload.
inline constexpr ProviderTag kScreenplayDocumentTag{"screenplayDocument"};

namespace ScreenplayOp {
inline constexpr char saveScreenplayBlocks[] = "saveScreenplayBlocks";
}  // namespace ScreenplayOp

// A queued save of a script's blocks. The revision token names the server copy the blocks were
// made from: a document changed elsewhere since is not overwritten unasked.
struct ScreenplaySave {
    tessarine_client::UuidValue documentId;
    tessarine_client::RecordList<tessarine_client::ScreenplayBlock> blocks;
    std::optional<tessarine_client::DateTime> now;  // none in queues written before it was carried
    std::optional<std::string> expectedRevisionToken;

    // {"documentId", "blocksJson", "now"[, "expectedRevisionToken"]}.
    tessarine_client::Json toPayload() const;
    // Raises tessarine_client::TypeError for a missing or mistyped key.
    static ScreenplaySave fromPayload(const tessarine_client::Json& payload);
    // The document an entry saves; none for another type or a payload without a readable id.
    static std::optional<tessarine_client::UuidValue> documentOf(const OperationEntry& entry);
};

std::vector<OperationType> screenplayOperationTypes();

}  // namespace tessarine_studio
