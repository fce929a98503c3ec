#pragma once

// The comic studio's read side and its one write facade. Comic books are read and written on the
// server only: no cache, no offline queue; every failure reaches the caller.

#include "core/registry/kind_live.h"
#include "core/state/provider.h"

#include "protocol/definitions/comic_book_records.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"
#include "protocol/uuid_value.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

namespace tessarine_studio {

class ProviderContainer;

using ComicOptionalId = std::optional<tessarine_client::UuidValue>;

// Each family gives the empty value for no key, without a server call.
extern const FutureProviderFamily<tessarine_client::RecordList<tessarine_client::ComicBookDocument>, ComicOptionalId>
    comicBookDocumentsProvider;
extern const FutureProviderFamily<std::optional<tessarine_client::ComicBookDocument>, ComicOptionalId>
    comicBookDocumentProvider;
extern const FutureProviderFamily<tessarine_client::RecordList<tessarine_client::ComicBookSpread>, ComicOptionalId>
    comicBookSpreadsProvider;
extern const FutureProviderFamily<tessarine_client::RecordList<tessarine_client::IllustrationAsset>, ComicOptionalId>
    comicBookAssetsProvider;

// What the facade takes from the rest of the studio; tests give recording stand-ins.
struct ComicBookActionServices {
    // Marks the book as saved by this client, so its own live update is not taken for another's.
    std::function<void(ProviderContainer&, const tessarine_client::UuidValue&)> markSelfSaved;
};
extern const Provider<ComicBookActionServices> comicBookActionServicesProvider;

struct ComicBookLatest {
    tessarine_client::ComicBookDocument document;
    tessarine_client::RecordList<tessarine_client::ComicBookSpread> spreads;  // in the server's order
};

struct ComicBookActions {
    static QCoro::Task<tessarine_client::ComicBookDocument> createDocument(
        ProviderContainer& scope, tessarine_client::ComicBookDocument document);
    static QCoro::Task<tessarine_client::ComicBookDocument> saveLayout(
        ProviderContainer& scope, tessarine_client::ComicBookDocument document,
        tessarine_client::RecordList<tessarine_client::ComicBookSpread> spreads);
    // Fails with "Comic book not found." when the server has no such book.
    static QCoro::Task<ComicBookLatest> fetchLatest(ProviderContainer& scope, tessarine_client::UuidValue documentId);
    static QCoro::Task<tessarine_client::IllustrationAsset> uploadIllustration(ProviderContainer& scope,
                                                                               QByteArray fileBytes,
                                                                               std::string fileName,
                                                                               tessarine_client::UuidValue projectId);
    static QCoro::Task<tessarine_client::IllustrationAsset> updateAssetAltText(
        ProviderContainer& scope, tessarine_client::IllustrationAsset asset, std::string altText);
    static QCoro::Task<void> deleteAsset(ProviderContainer& scope, tessarine_client::IllustrationAsset asset);
};

// A comic book changed elsewhere: the project's list and the project drop what they hold.
KindLive comicBookDocumentLive();

}  // namespace tessarine_studio
