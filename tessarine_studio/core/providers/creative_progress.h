#pragma once

// Progress of a visual document (screenplay, comic book, picture book) against the targets its
// author set: the snapshot the server counts, keyed by document, and the write of new targets.

#include "core/state/provider.h"

#include "protocol/definitions/creative_progress_review_and_revision_records.h"
#include "protocol/record_enums.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace tessarine_studio {

class ProviderContainer;

// The key of one document's progress.
struct CreativeProgressTarget {
    tessarine_client::CreativeDocumentType documentType{};
    tessarine_client::UuidValue documentId;
    friend bool operator==(const CreativeProgressTarget&, const CreativeProgressTarget&) = default;
};

}  // namespace tessarine_studio

template <>
struct std::hash<tessarine_studio::CreativeProgressTarget> {
    std::size_t operator()(const tessarine_studio::CreativeProgressTarget& t) const noexcept {
        return std::hash<tessarine_client::UuidValue>()(t.documentId) * 31u + static_cast<std::size_t>(t.documentType);
    }
};

namespace tessarine_studio {

// The document's snapshot from creativeProgress.getCreativeProgress; invalidate a member to read
// it again (after a save of the document, say).
extern const FutureProviderFamily<tessarine_client::CreativeProgressSnapshot, CreativeProgressTarget>
    creativeProgressProvider;

struct CreativeProgressActions {
    // Sends the targets (none clears one), then drops the document's snapshot, the project list
    // and the project word count; the server's new snapshot. A failure reaches the caller.
    static QCoro::Task<tessarine_client::CreativeProgressSnapshot> updateTargets(
        ProviderContainer& scope, CreativeProgressTarget target, tessarine_client::CreativeUnitKind unitKind,
        std::optional<std::int64_t> unitTarget, std::optional<std::int64_t> wordTarget);
};

}  // namespace tessarine_studio
