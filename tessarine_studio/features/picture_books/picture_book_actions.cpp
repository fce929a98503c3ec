/*
 * The providers here read picture book data through the shared client, and the actions write
 * through it and then invalidate the providers whose answers the write has changed. Each write
 * takes the client and a lifetime token before its first co_await, and looks at the token
 * afterwards, because the container may be gone when the answer comes. In that case the answer is
 * still returned and only the invalidations are left out. A call that throws skips them as well,
 * and the exception goes to the caller.
 */
#include "features/picture_books/picture_book_actions.h"

#include "core/providers/client_provider.h"
#include "core/providers/creative_progress.h"
#include "core/providers/project_providers.h"
#include "core/session/auth_invalidation.h"
#include "core/state/container_lifetime.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"

#include <stdexcept>

namespace tessarine_studio {

using tessarine_client::IllustrationAsset;
using tessarine_client::PictureBookDocument;
using tessarine_client::UuidValue;

const FutureProviderFamily<PictureBookDocumentList, OptionalUuid> pictureBookDocumentsProvider{
    "pictureBookDocumentsProvider",
    [](Ref ref, OptionalUuid projectId) -> QCoro::Task<PictureBookDocumentList> {
        // With no project there is nothing to ask for, so the answer is an empty list and no
        // request is sent.
        if (!projectId) co_return PictureBookDocumentList{};
        const auto client = ref.read(clientProvider);
        co_return co_await client->pictureBook.getDocumentsForProject(*projectId);
    },
    {kUserDataTag}};

const FutureProviderFamily<std::optional<PictureBookDocument>, OptionalUuid> pictureBookDocumentProvider{
    "pictureBookDocumentProvider",
    [](Ref ref, OptionalUuid documentId) -> QCoro::Task<std::optional<PictureBookDocument>> {
        // A reader gets the same empty value for no id as for a document the server does not find.
        if (!documentId) co_return std::nullopt;
        const auto client = ref.read(clientProvider);
        co_return co_await client->pictureBook.getDocument(*documentId);
    },
    {kUserDataTag}};

const FutureProviderFamily<PictureBookSpreadList, OptionalUuid> pictureBookSpreadsProvider{
    "pictureBookSpreadsProvider",
    [](Ref ref, OptionalUuid documentId) -> QCoro::Task<PictureBookSpreadList> {
        if (!documentId) co_return PictureBookSpreadList{};
        const auto client = ref.read(clientProvider);
        co_return co_await client->pictureBook.getSpreads(*documentId);
    },
    {kUserDataTag}};

const FutureProviderFamily<IllustrationAssetList, OptionalUuid> pictureBookAssetsProvider{
    "pictureBookAssetsProvider",
    [](Ref ref, OptionalUuid projectId) -> QCoro::Task<IllustrationAssetList> {
        if (!projectId) co_return IllustrationAssetList{};
        const auto client = ref.read(clientProvider);
        co_return co_await client->pictureBook.getAssetsForProject(*projectId);
    },
    {kUserDataTag}};

QCoro::Task<PictureBookDocument> PictureBookActions::createDocument(ProviderContainer& scope,
                                                                    PictureBookDocument document) {
    const auto client = scope.read(clientProvider);
    // Taken while the container is surely alive; after the co_await, scope may refer to one that
    // is gone.
    const auto lifetime = containerLifetime(scope);
    PictureBookDocument created = co_await client->pictureBook.createDocument(document);
    if (lifetime.expired()) co_return created;
    // The list is keyed by project, so only the list of this document's project is dropped. The
    // key comes from the document as it was sent, not from the answer.
    scope.invalidate(pictureBookDocumentsProvider(OptionalUuid(document.projectId)));
    scope.invalidate(initialLoadProvider);
    co_return created;
}

QCoro::Task<PictureBookDocument> PictureBookActions::saveLayout(ProviderContainer& scope, PictureBookDocument document,
                                                                PictureBookSpreadList spreads) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    PictureBookDocument saved = co_await client->pictureBook.saveDocumentLayout(document, spreads);
    // The answer may come after the studio and its container went (a save sent as it closed).
    if (lifetime.expired()) co_return saved;
    // A layout save touches the document and its spreads together, so both are dropped, along with
    // the project's list that also holds the document.
    scope.invalidate(pictureBookDocumentProvider(OptionalUuid(document.id)));
    scope.invalidate(pictureBookSpreadsProvider(OptionalUuid(document.id)));
    scope.invalidate(pictureBookDocumentsProvider(OptionalUuid(document.projectId)));
    scope.invalidate(initialLoadProvider);
    // Progress is keyed by document type and id, so other documents keep theirs.
    scope.invalidate(creativeProgressProvider(
        CreativeProgressTarget{tessarine_client::CreativeDocumentType::pictureBook, document.id}));
    co_return saved;
}

// Asks the server directly instead of reading the providers, so a cached answer is never returned.
// No lifetime token is needed, as scope is not used after the first co_await.
QCoro::Task<PictureBookLatest> PictureBookActions::fetchLatest(ProviderContainer& scope, UuidValue documentId) {
    const auto client = scope.read(clientProvider);
    std::optional<PictureBookDocument> document = co_await client->pictureBook.getDocument(documentId);
    // A missing document becomes an exception, so the caller always gets a full pair, and the
    // spreads are not asked for.
    if (!document) throw std::runtime_error("Picture book not found.");
    PictureBookSpreadList spreads = co_await client->pictureBook.getSpreads(documentId);
    co_return PictureBookLatest{std::move(*document), std::move(spreads)};
}

QCoro::Task<IllustrationAsset> PictureBookActions::uploadIllustration(ProviderContainer& scope, QByteArray fileBytes,
                                                                      std::string fileName, UuidValue projectId) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    // The bytes and the name are taken by value, so they live in the coroutine's frame for as long
    // as the upload runs.
    IllustrationAsset asset = co_await client->fileUpload.uploadPictureBookIllustration(fileBytes, fileName, projectId);
    if (lifetime.expired()) co_return asset;
    scope.invalidate(pictureBookAssetsProvider(OptionalUuid(projectId)));
    co_return asset;
}

QCoro::Task<IllustrationAsset> PictureBookActions::updateAssetAltText(ProviderContainer& scope, IllustrationAsset asset,
                                                                      std::string altText) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    IllustrationAsset updated = co_await client->pictureBook.updateAssetAltText(asset.id, altText);
    if (lifetime.expired()) co_return updated;
    // Alt text is part of the asset, so the project's asset list is the only thing to load again.
    scope.invalidate(pictureBookAssetsProvider(OptionalUuid(asset.projectId)));
    co_return updated;
}

QCoro::Task<void> PictureBookActions::deleteAsset(ProviderContainer& scope, IllustrationAsset asset) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    co_await client->pictureBook.deleteAsset(asset.id);
    if (lifetime.expired()) co_return;
    // The asset is this coroutine's own copy, so its project id can still be read after the
    // delete.
    scope.invalidate(pictureBookAssetsProvider(OptionalUuid(asset.projectId)));
}

}  // namespace tessarine_studio
