#pragma once

// AI illustration and visual references on the server: the project's style bibles, character
// sheets and drafts, and the writes that make drafts, approve or reject them and save or delete
// references. No offline path: every call needs the server and its failure reaches the caller.

#include "core/state/provider.h"

#include "protocol/definitions/character_sheets_and_style_bibles.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

class ProviderContainer;

using IllustrationProjectKey = std::optional<tessarine_client::UuidValue>;
using StyleBibleList = tessarine_client::RecordList<tessarine_client::StyleBible>;
using CharacterSheetList = tessarine_client::RecordList<tessarine_client::CharacterSheet>;
using IllustrationDraftList = tessarine_client::RecordList<tessarine_client::IllustrationAsset>;

// Keyed by project id; empty without one (no server call).
extern const FutureProviderFamily<StyleBibleList, IllustrationProjectKey> styleBiblesProvider;
extern const FutureProviderFamily<CharacterSheetList, IllustrationProjectKey> characterSheetsProvider;
// The project's assets whose status is "draft", in the server's order.
extern const FutureProviderFamily<IllustrationDraftList, IllustrationProjectKey> illustrationDraftsProvider;

struct IllustrationGenerationRequest {
    tessarine_client::UuidValue projectId;
    std::string prompt;
    std::string aspectRatio;
    int count = 1;
    std::vector<tessarine_client::UuidValue> characterSheetIds;
    std::vector<tessarine_client::UuidValue> styleBibleIds;
    std::vector<tessarine_client::UuidValue> referenceAssetIds;
};

// Each reloads the project's drafts once its call succeeded.
struct IllustrationGenerationActions {
    static QCoro::Task<tessarine_client::IllustrationGenerationResult> generate(ProviderContainer& scope,
                                                                                IllustrationGenerationRequest request);
    static QCoro::Task<tessarine_client::IllustrationGenerationResult> variant(ProviderContainer& scope,
                                                                               tessarine_client::UuidValue assetId,
                                                                               tessarine_client::UuidValue projectId);
    static QCoro::Task<tessarine_client::IllustrationAsset> approveAsset(ProviderContainer& scope,
                                                                         tessarine_client::UuidValue assetId,
                                                                         tessarine_client::UuidValue projectId);
    static QCoro::Task<void> rejectAsset(ProviderContainer& scope, tessarine_client::UuidValue assetId,
                                         tessarine_client::UuidValue projectId);
};

// Each reloads the project's list of its kind once its call succeeded.
struct IllustrationReferenceActions {
    static QCoro::Task<tessarine_client::CharacterSheet> saveCharacterSheet(
        ProviderContainer& scope, tessarine_client::UuidValue projectId, tessarine_client::CharacterSheet sheet,
        tessarine_client::RecordList<tessarine_client::VisualTrait> traits);
    static QCoro::Task<void> deleteCharacterSheet(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                                  tessarine_client::UuidValue sheetId);
    static QCoro::Task<tessarine_client::StyleBible> saveStyleBible(ProviderContainer& scope,
                                                                    tessarine_client::StyleBible bible,
                                                                    tessarine_client::UuidValue projectId);
    static QCoro::Task<void> deleteStyleBible(ProviderContainer& scope, tessarine_client::UuidValue bibleId,
                                              tessarine_client::UuidValue projectId);
};

}  // namespace tessarine_studio
