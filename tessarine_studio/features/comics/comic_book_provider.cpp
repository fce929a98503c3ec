/*
 * Loads comic books from the server through provider families and writes them through coroutines
 * that drop stale provider values afterwards. A write reads the client from the container, waits
 * for the server's answer, then invalidates the families whose records it changed, so the next
 * read asks the server again. The container comes in by reference and may be gone once a wait
 * ends, so each writer takes a lifetime token before its wait and checks it before touching the
 * container again. A failed call throws out of the wait and leaves the provider values as they
 * were.
 */
#include "features/comics/comic_book_provider.h"

#include "core/providers/client_provider.h"
#include "core/providers/creative_progress.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/session/auth_invalidation.h"
#include "core/state/container_lifetime.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"

#include <stdexcept>

namespace tessarine_studio {

using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookSpread;
using tessarine_client::IllustrationAsset;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;

const FutureProviderFamily<RecordList<ComicBookDocument>, ComicOptionalId> comicBookDocumentsProvider{
    "comicBookDocumentsProvider",
    [](Ref ref, ComicOptionalId projectId) -> QCoro::Task<RecordList<ComicBookDocument>> {
        if (!projectId) co_return RecordList<ComicBookDocument>{};
        const auto client = ref.read(clientProvider);
        co_return co_await client->comicBook.getDocumentsForProject(*projectId);
    },
    {kUserDataTag}};

// An empty result has two meanings: with no key nothing was asked, and with a key the server has
// no such book.
const FutureProviderFamily<std::optional<ComicBookDocument>, ComicOptionalId> comicBookDocumentProvider{
    "comicBookDocumentProvider",
    [](Ref ref, ComicOptionalId documentId) -> QCoro::Task<std::optional<ComicBookDocument>> {
        if (!documentId) co_return std::nullopt;
        const auto client = ref.read(clientProvider);
        co_return co_await client->comicBook.getDocument(*documentId);
    },
    {kUserDataTag}};

const FutureProviderFamily<RecordList<ComicBookSpread>, ComicOptionalId> comicBookSpreadsProvider{
    "comicBookSpreadsProvider",
    [](Ref ref, ComicOptionalId documentId) -> QCoro::Task<RecordList<ComicBookSpread>> {
        if (!documentId) co_return RecordList<ComicBookSpread>{};
        const auto client = ref.read(clientProvider);
        co_return co_await client->comicBook.getSpreads(*documentId);
    },
    {kUserDataTag}};

// Keyed by project and not by book, and read through the picture book endpoint. The comics of a
// project share one list, so a change made from one of them has to invalidate the project's key.
const FutureProviderFamily<RecordList<IllustrationAsset>, ComicOptionalId> comicBookAssetsProvider{
    "comicBookAssetsProvider",
    [](Ref ref, ComicOptionalId projectId) -> QCoro::Task<RecordList<IllustrationAsset>> {
        if (!projectId) co_return RecordList<IllustrationAsset>{};
        const auto client = ref.read(clientProvider);
        co_return co_await client->pictureBook.getAssetsForProject(*projectId);
    },
    {kUserDataTag}};

const Provider<ComicBookActionServices> comicBookActionServicesProvider{"comicBookActionServicesProvider", [](Ref) {
    ComicBookActionServices s;
    // The container is handed in at call time rather than captured, so the stored function holds
    // no reference that could outlive it.
    s.markSelfSaved = [](ProviderContainer& scope, const UuidValue& id) {
        scope.read(liveReloadProvider.notifier()).markSelfSaved(id);
    };
    return s;
}};

QCoro::Task<ComicBookDocument> ComicBookActions::createDocument(ProviderContainer& scope, ComicBookDocument document) {
    // The mark comes before the request because the live update can arrive earlier than the
    // answer. It uses the caller's id, so it matches only if the book is stored under the id it is
    // sent with.
    scope.read(comicBookActionServicesProvider).markSelfSaved(scope, document.id);
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    ComicBookDocument created = co_await client->comicBook.createDocument(document);
    if (lifetime.expired()) co_return created;
    // The key is taken from the server's record, not from the argument. A new book also makes
    // initialLoadProvider stale, which saveLayout leaves alone.
    scope.invalidate(comicBookDocumentsProvider(ComicOptionalId(created.projectId)));
    scope.invalidate(initialLoadProvider);
    co_return created;
}

QCoro::Task<ComicBookDocument> ComicBookActions::saveLayout(ProviderContainer& scope, ComicBookDocument document,
                                                            RecordList<ComicBookSpread> spreads) {
    // Its own save comes back on the project's stream; it is not another editor's change.
    scope.read(comicBookActionServicesProvider).markSelfSaved(scope, document.id);
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    ComicBookDocument saved = co_await client->comicBook.saveDocumentLayout(document, spreads);
    // The answer may come after the studio and its container went (a save sent as it closed).
    if (lifetime.expired()) co_return saved;
    // These three keys cover the book, its spreads and its project's list; values held for other
    // books stay.
    scope.invalidate(comicBookDocumentProvider(ComicOptionalId(saved.id)));
    scope.invalidate(comicBookSpreadsProvider(ComicOptionalId(saved.id)));
    scope.invalidate(comicBookDocumentsProvider(ComicOptionalId(saved.projectId)));
    // The target must equal the one ComicStudioView listens to, kind and id alike, or its goals
    // would not hear of the save.
    scope.invalidate(creativeProgressProvider(
        CreativeProgressTarget{tessarine_client::CreativeDocumentType::comicBook, saved.id}));
    co_return saved;
}

// Asks the client directly instead of the families, whose values may be older than another
// editor's save. The container is not used after the first wait, so no lifetime token is needed.
QCoro::Task<ComicBookLatest> ComicBookActions::fetchLatest(ProviderContainer& scope, UuidValue documentId) {
    const auto client = scope.read(clientProvider);
    auto document = co_await client->comicBook.getDocument(documentId);
    if (!document) throw std::logic_error("Comic book not found.");
    auto spreads = co_await client->comicBook.getSpreads(documentId);
    co_return ComicBookLatest{std::move(*document), std::move(spreads)};
}

// Bytes, name and id are taken by value, because the coroutine still needs them after its caller
// has moved on; projectId is read again once the upload is done.
QCoro::Task<IllustrationAsset> ComicBookActions::uploadIllustration(ProviderContainer& scope, QByteArray fileBytes,
                                                                    std::string fileName, UuidValue projectId) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    IllustrationAsset asset = co_await client->fileUpload.uploadPictureBookIllustration(fileBytes, fileName, projectId);
    if (lifetime.expired()) co_return asset;
    scope.invalidate(comicBookAssetsProvider(ComicOptionalId(projectId)));
    co_return asset;
}

QCoro::Task<IllustrationAsset> ComicBookActions::updateAssetAltText(ProviderContainer& scope, IllustrationAsset asset,
                                                                    std::string altText) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    // Sends the id and the new text alone, so other edits in the caller's asset are not saved by
    // this call.
    IllustrationAsset updated = co_await client->pictureBook.updateAssetAltText(asset.id, altText);
    if (lifetime.expired()) co_return updated;
    scope.invalidate(comicBookAssetsProvider(ComicOptionalId(asset.projectId)));
    co_return updated;
}

QCoro::Task<void> ComicBookActions::deleteAsset(ProviderContainer& scope, IllustrationAsset asset) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    (void)co_await client->pictureBook.deleteAsset(asset.id);
    if (lifetime.expired()) co_return;
    scope.invalidate(comicBookAssetsProvider(ComicOptionalId(asset.projectId)));
}

KindLive comicBookDocumentLive() {
    // The handler gets a book's id but not its project, so the list family is invalidated as a
    // whole, while the book and its spreads are dropped by key.
    return KindLive{QStringLiteral("Comic book"),
                    [](ProviderContainer& c, const UuidValue& id) {
                        c.invalidate(comicBookDocumentsProvider);
                        c.invalidate(comicBookDocumentProvider(ComicOptionalId(id)));
                        c.invalidate(comicBookSpreadsProvider(ComicOptionalId(id)));
                        c.invalidate(initialLoadProvider);
                    },
                    {}};
}

}  // namespace tessarine_studio
