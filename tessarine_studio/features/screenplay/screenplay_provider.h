#pragma once

// The screenplay studio's read side. Each family is keyed by an optional id; no id gives the
// empty result without a server call.

#include "core/local/cache_keys.h"
#include "core/local/operation_queue.h"
#include "core/registry/kind_live.h"
#include "core/state/provider.h"

#include "protocol/definitions/screenplay_records.h"
#include "protocol/uuid_value.h"

#include <optional>

namespace tessarine_studio {

namespace CK {
inline constexpr Key screenplayDocument{"screenplay_document_"};
}  // namespace CK

using OptionalId = std::optional<tessarine_client::UuidValue>;

// A document with its blocks: from the server, written to its cache entry; the cached copy when
// the server cannot be reached, and also while the write queue holds a save of the document (the
// server's copy is then older than the author's).
extern const FutureProviderFamily<std::optional<tessarine_client::ScreenplayDocument>, OptionalId>
    screenplayDocumentProvider;
// The project's seasons with their episodes; not cached.
extern const FutureProviderFamily<tessarine_client::RecordList<tessarine_client::ScreenplaySeason>, OptionalId>
    screenplaySeasonsProvider;
// A season's episodes; not cached.
extern const FutureProviderFamily<tessarine_client::RecordList<tessarine_client::ScreenplayEpisode>, OptionalId>
    seasonBoardProvider;
// The project's series bible; not cached.
extern const FutureProviderFamily<tessarine_client::RecordList<tessarine_client::ScreenplayBibleEntry>, OptionalId>
    screenplayBibleEntriesProvider;

// Whether one of the entries is a blocks save of the document.
bool holdsScreenplaySave(const SharedEntries& entries, const tessarine_client::UuidValue& documentId);

// A change elsewhere drops what this client holds of it; this client's own saves were marked and
// never arrive here. Documents, seasons, episodes and bible entries are announced apart.
KindLive screenplayDocumentLive();
KindLive screenplaySeasonLive();
KindLive screenplayEpisodeLive();
KindLive screenplayBibleEntryLive();

}  // namespace tessarine_studio
