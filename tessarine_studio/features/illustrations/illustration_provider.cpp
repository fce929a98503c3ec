/*
 * Reads three per-project lists from the server and invalidates the matching one after each write.
 * The reads are provider families keyed by an optional project id, while the writes take the
 * client from the container, await one call and then invalidate the list it affects. The container
 * may be gone by the time a call returns, so each write takes a lifetime token before the await
 * and checks it before using scope again. A call that throws leaves the coroutine at the await, so
 * nothing is invalidated and the exception reaches whoever awaits the action.
 */
#include "features/illustrations/illustration_provider.h"

#include "core/providers/client_provider.h"
#include "core/session/auth_invalidation.h"
#include "core/state/container_lifetime.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"

namespace tessarine_studio {

using tessarine_client::CharacterSheet;
using tessarine_client::IllustrationAsset;
using tessarine_client::IllustrationGenerationResult;
using tessarine_client::StyleBible;
using tessarine_client::UuidValue;

const FutureProviderFamily<StyleBibleList, IllustrationProjectKey> styleBiblesProvider{
    "styleBiblesProvider",
    [](Ref ref, IllustrationProjectKey projectId) -> QCoro::Task<StyleBibleList> {
        // An empty key ends here with an empty list, before the client is even read, so a screen
        // without a project can use the same provider.
        if (!projectId) co_return StyleBibleList{};
        const auto client = ref.read(clientProvider);
        co_return co_await client->illustration.listStyleBibles(*projectId);
    },
    {kUserDataTag}};

const FutureProviderFamily<CharacterSheetList, IllustrationProjectKey> characterSheetsProvider{
    "characterSheetsProvider",
    [](Ref ref, IllustrationProjectKey projectId) -> QCoro::Task<CharacterSheetList> {
        if (!projectId) co_return CharacterSheetList{};
        const auto client = ref.read(clientProvider);
        co_return co_await client->illustration.listCharacterSheets(*projectId);
    },
    {kUserDataTag}};

const FutureProviderFamily<IllustrationDraftList, IllustrationProjectKey> illustrationDraftsProvider{
    "illustrationDraftsProvider",
    [](Ref ref, IllustrationProjectKey projectId) -> QCoro::Task<IllustrationDraftList> {
        if (!projectId) co_return IllustrationDraftList{};
        const auto client = ref.read(clientProvider);
        // The server call returns the project's assets whatever their status, and the selection
        // happens here.
        IllustrationDraftList assets = co_await client->pictureBook.getAssetsForProject(*projectId);
        IllustrationDraftList drafts;
        // Matching assets are moved out, which is fine because the source list is not used again.
        // Order is kept: draft, approved, draft yields the first and third. The comparison is
        // exact, so a status spelled "Draft" would be left out.
        for (auto& asset : assets)
            if (asset.status == "draft") drafts.push_back(std::move(asset));
        co_return drafts;
    },
    {kUserDataTag}};

// The request is taken by value, so it lives in the coroutine's frame across the await. The
// container is only a reference and has no such protection, hence the token below.
QCoro::Task<IllustrationGenerationResult> IllustrationGenerationActions::generate(ProviderContainer& scope,
                                                                                  IllustrationGenerationRequest r) {
    const auto client = scope.read(clientProvider);
    // These give the arguments that this action leaves unset their exact optional types; the
    // request has no fields for them.
    const std::optional<std::string> noNegativePrompt;
    const std::optional<tessarine_client::AiPlatform> noPlatform;
    const std::optional<UuidValue> noScene;
    // Must be taken before the await, while scope is still known to be alive; asking for it
    // afterwards would already use the reference it is meant to guard.
    const auto lifetime = containerLifetime(scope);
    IllustrationGenerationResult result =
        co_await client->illustration.generate(r.projectId, r.prompt, r.aspectRatio, r.count, noNegativePrompt,
                                               noPlatform, r.characterSheetIds, r.styleBibleIds, r.referenceAssetIds,
                                               noScene);
    // The server has done the work by now, so the result is still returned when the container is
    // gone; only the refresh is skipped.
    if (lifetime.expired()) co_return result;
    // Only this project's entry is invalidated. The id is wrapped because the family's key type is
    // the optional, not the plain id.
    scope.invalidate(illustrationDraftsProvider(IllustrationProjectKey(r.projectId)));
    co_return result;
}

// The asset id comes first here, but the client call takes the project id first. Both have the
// same type, so the compiler will not notice a swap.
QCoro::Task<IllustrationGenerationResult> IllustrationGenerationActions::variant(ProviderContainer& scope,
                                                                                 UuidValue assetId, UuidValue projectId) {
    const auto client = scope.read(clientProvider);
    const std::optional<std::int64_t> noSeed;
    const auto lifetime = containerLifetime(scope);
    IllustrationGenerationResult result = co_await client->illustration.variant(projectId, assetId, noSeed);
    if (lifetime.expired()) co_return result;
    scope.invalidate(illustrationDraftsProvider(IllustrationProjectKey(projectId)));
    co_return result;
}

// The server call needs only the asset id. The project id just selects which draft list to
// invalidate, so a wrong one would leave the approved picture in the cached drafts of its real
// project.
QCoro::Task<IllustrationAsset> IllustrationGenerationActions::approveAsset(ProviderContainer& scope, UuidValue assetId,
                                                                           UuidValue projectId) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    IllustrationAsset approved = co_await client->illustration.approveAsset(assetId);
    if (lifetime.expired()) co_return approved;
    scope.invalidate(illustrationDraftsProvider(IllustrationProjectKey(projectId)));
    co_return approved;
}

QCoro::Task<void> IllustrationGenerationActions::rejectAsset(ProviderContainer& scope, UuidValue assetId,
                                                             UuidValue projectId) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    // There is no result to hand back, so success shows only as a normal return; a refusal arrives
    // as an exception and leaves the draft list untouched.
    co_await client->illustration.rejectAsset(assetId);
    if (lifetime.expired()) co_return;
    scope.invalidate(illustrationDraftsProvider(IllustrationProjectKey(projectId)));
}

QCoro::Task<CharacterSheet> IllustrationReferenceActions::saveCharacterSheet(
    ProviderContainer& scope, UuidValue projectId, CharacterSheet sheet,
    tessarine_client::RecordList<tessarine_client::VisualTrait> traits) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    // What comes back is the server's saved record, not the sheet passed in, so callers should
    // carry on with the returned one. The traits travel beside the sheet as a separate argument.
    CharacterSheet saved = co_await client->illustration.saveCharacterSheet(projectId, sheet, traits);
    if (lifetime.expired()) co_return saved;
    scope.invalidate(characterSheetsProvider(IllustrationProjectKey(projectId)));
    co_return saved;
}

// Takes the project id before the sheet id, the reverse of deleteStyleBible below; check the order
// when copying a call from one to the other.
QCoro::Task<void> IllustrationReferenceActions::deleteCharacterSheet(ProviderContainer& scope, UuidValue projectId,
                                                                     UuidValue sheetId) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    co_await client->illustration.deleteCharacterSheet(projectId, sheetId);
    if (lifetime.expired()) co_return;
    scope.invalidate(characterSheetsProvider(IllustrationProjectKey(projectId)));
}

QCoro::Task<StyleBible> IllustrationReferenceActions::saveStyleBible(ProviderContainer& scope, StyleBible bible,
                                                                     UuidValue projectId) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    // The project id is the last parameter of this action but the first argument of the client
    // call.
    StyleBible saved = co_await client->illustration.saveStyleBible(projectId, bible);
    if (lifetime.expired()) co_return saved;
    scope.invalidate(styleBiblesProvider(IllustrationProjectKey(projectId)));
    co_return saved;
}

QCoro::Task<void> IllustrationReferenceActions::deleteStyleBible(ProviderContainer& scope, UuidValue bibleId,
                                                                 UuidValue projectId) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    // The ids swap places on the way to the client, as in variant. The invalidation must use the
    // project id, since the style bible lists are keyed by project.
    co_await client->illustration.deleteStyleBible(projectId, bibleId);
    if (lifetime.expired()) co_return;
    scope.invalidate(styleBiblesProvider(IllustrationProjectKey(projectId)));
}

}  // namespace tessarine_studio
