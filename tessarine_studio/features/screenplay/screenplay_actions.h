#pragma once

// ScreenplayActions: the one way the studio changes screenplay records. Every operation is one
// server call followed by cache writes and provider refreshes; only a blocks save also works
// offline, where it patches the cached document and queues the save with the revision token of
// the copy it replaced.

#include "core/local/operation_queue.h"
#include "core/state/provider.h"

#include "protocol/definitions/screenplay_records.h"
#include "protocol/uuid_value.h"

#include "screenplay/script_document.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessarine_studio {

class ProviderContainer;

// What the facade takes from the rest of the studio; tests give recording stand-ins.
struct ScreenplayActionServices {
    std::function<void(ProviderContainer&, const tessarine_client::UuidValue&)> markSelfSaved;
    // Appends to the write queue; completes when the entry is stored.
    std::function<void(ProviderContainer&, OperationEntry)> enqueue;
    std::function<tessarine_client::DateTime()> now;
};
// By default: the live-reload marks, the write queue and the system clock.
extern const Provider<ScreenplayActionServices> screenplayActionServicesProvider;

// The project id of a document first saved offline, before this device ever read it.
inline constexpr const char* kPlaceholderScreenplayProjectId = "00000000-0000-0000-0000-000000000000";

// An import whose document was created but whose script could not be stored under it.
class ScreenplayImportSaveError : public std::runtime_error {
public:
    ScreenplayImportSaveError(tessarine_client::ScreenplayDocument created, const std::string& reason)
        : std::runtime_error(reason), created_(std::move(created)) {}
    const tessarine_client::ScreenplayDocument& created() const { return created_; }

private:
    tessarine_client::ScreenplayDocument created_;
};

class ScreenplayActions {
public:
    using Blocks = tessarine_client::RecordList<tessarine_client::ScreenplayBlock>;
    using UuidValue = tessarine_client::UuidValue;

    // Saves of one document run one at a time; a save that a newer one replaces while it waits
    // is not sent and answers the document as the newer save leaves it.
    static QCoro::Task<tessarine_client::ScreenplayDocument> saveBlocks(ProviderContainer& scope, Blocks blocks,
                                                                        UuidValue documentId);
    static QCoro::Task<tessarine_client::ScreenplayDocument> createDocument(ProviderContainer& scope,
                                                                            UuidValue projectId, std::string title);
    // A failure after the document was created is a ScreenplayImportSaveError.
    static QCoro::Task<tessarine_client::ScreenplayDocument> importFountain(ProviderContainer& scope,
                                                                            UuidValue projectId,
                                                                            tessarine_export::ScriptDocument script,
                                                                            std::string title);
    static QCoro::Task<tessarine_client::ScreenplayDocument> importFdx(ProviderContainer& scope, UuidValue projectId,
                                                                       std::map<std::string, std::string> resolutions,
                                                                       std::string xml);
    static QCoro::Task<tessarine_client::ScreenplaySeason> createSeason(ProviderContainer& scope, std::string name,
                                                                        UuidValue projectId, std::int64_t sortOrder);
    static QCoro::Task<tessarine_client::ScreenplaySeason> updateSeason(ProviderContainer& scope, std::string name,
                                                                        UuidValue projectId, UuidValue seasonId);
    static QCoro::Task<void> deleteSeason(ProviderContainer& scope, UuidValue projectId, UuidValue seasonId);
    static QCoro::Task<tessarine_client::ScreenplaySeason> moveSeason(ProviderContainer& scope, UuidValue projectId,
                                                                      UuidValue seasonId, std::int64_t toSortOrder);
    static QCoro::Task<tessarine_client::ScreenplayDocument> createEpisodeDocument(
        ProviderContainer& scope, std::string code, UuidValue projectId, UuidValue seasonId, std::int64_t sortOrder,
        std::string title);
    struct EpisodeFields {
        std::string code;
        std::string title;
        std::string status;
        std::string logline;
        std::string storyNotes;
        std::string productionNotes;
    };
    static QCoro::Task<tessarine_client::ScreenplayEpisode> updateEpisode(ProviderContainer& scope, UuidValue episodeId,
                                                                          UuidValue projectId, EpisodeFields fields);
    static QCoro::Task<void> deleteEpisode(ProviderContainer& scope, UuidValue episodeId, UuidValue projectId);
    static QCoro::Task<tessarine_client::ScreenplayEpisode> moveEpisode(ProviderContainer& scope, UuidValue episodeId,
                                                                        UuidValue projectId, std::int64_t toSortOrder);
    // No text clears the title page.
    static QCoro::Task<tessarine_client::ScreenplayDocument> saveTitlePage(ProviderContainer& scope,
                                                                           UuidValue documentId,
                                                                           std::optional<std::string> titlePageJson);
    static QCoro::Task<tessarine_client::ScreenplayBibleEntry> upsertBibleEntry(ProviderContainer& scope,
                                                                                std::string body, std::string kind,
                                                                                std::string name, UuidValue projectId);
};

// The offline entry of a blocks save: payload {documentId, blocksJson, now[, expectedRevisionToken]}.
OperationEntry screenplaySaveEntry(const tessarine_client::UuidValue& documentId,
                                   const ScreenplayActions::Blocks& blocks, const tessarine_client::DateTime& now,
                                   const std::optional<std::string>& expectedRevisionToken);

}  // namespace tessarine_studio
