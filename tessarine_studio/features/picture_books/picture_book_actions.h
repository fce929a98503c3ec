#pragma once

// The write facade of picture books and their read side. Picture books are neither cached nor
// queued: every read and write goes to the server and a failure reaches the caller.

#include "core/state/provider.h"

#include "protocol/definitions/illustration_assets_and_generation_history.h"
#include "protocol/definitions/picture_book_records.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace tessarine_studio {

class ProviderContainer;

using PictureBookDocumentList = tessarine_client::RecordList<tessarine_client::PictureBookDocument>;
using PictureBookSpreadList = tessarine_client::RecordList<tessarine_client::PictureBookSpread>;
using IllustrationAssetList = tessarine_client::RecordList<tessarine_client::IllustrationAsset>;
using OptionalUuid = std::optional<tessarine_client::UuidValue>;

// Keyed by project id; empty without a key.
extern const FutureProviderFamily<PictureBookDocumentList, OptionalUuid> pictureBookDocumentsProvider;
// Keyed by document id; none without a key or when the server has no such book.
extern const FutureProviderFamily<std::optional<tessarine_client::PictureBookDocument>, OptionalUuid>
    pictureBookDocumentProvider;
extern const FutureProviderFamily<PictureBookSpreadList, OptionalUuid> pictureBookSpreadsProvider;
// Keyed by project id.
extern const FutureProviderFamily<IllustrationAssetList, OptionalUuid> pictureBookAssetsProvider;

struct PictureBookLatest {
    tessarine_client::PictureBookDocument document;
    PictureBookSpreadList spreads;
};

struct PictureBookActions {
    static QCoro::Task<tessarine_client::PictureBookDocument> createDocument(
        ProviderContainer& scope, tessarine_client::PictureBookDocument document);
    // The saved document; its book, spreads, the project's books, the current project and the
    // book's progress are read anew afterwards.
    static QCoro::Task<tessarine_client::PictureBookDocument> saveLayout(ProviderContainer& scope,
                                                                         tessarine_client::PictureBookDocument document,
                                                                         PictureBookSpreadList spreads);
    // Fails with "Picture book not found." when the server has no such book.
    static QCoro::Task<PictureBookLatest> fetchLatest(ProviderContainer& scope, tessarine_client::UuidValue documentId);
    static QCoro::Task<tessarine_client::IllustrationAsset> uploadIllustration(ProviderContainer& scope,
                                                                               QByteArray fileBytes,
                                                                               std::string fileName,
                                                                               tessarine_client::UuidValue projectId);
    static QCoro::Task<tessarine_client::IllustrationAsset> updateAssetAltText(
        ProviderContainer& scope, tessarine_client::IllustrationAsset asset, std::string altText);
    static QCoro::Task<void> deleteAsset(ProviderContainer& scope, tessarine_client::IllustrationAsset asset);
};

}  // namespace tessarine_studio
