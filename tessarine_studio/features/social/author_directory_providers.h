#pragma once

// The directory of public authors and the signed-in author's favourites, read straight from the
// server and read again after each search or toggle; and what the directory shows of a profile:
// its genres, and which of its links may be opened at all.

#include "core/state/fetch_notifier.h"
#include "core/state/provider.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace tessarine_studio {

using AuthorList = std::vector<tessarine_client::AuthorProfile>;

// The genres the filter offers, in order.
const QStringList& directoryGenres();

// The public authors for the last search, in the server's order. The search text and genre live
// for the run; each search reads the list again, and the answer of an older one is dropped.
class PublicAuthorsNotifier : public FetchNotifier<AuthorList> {
public:
    void search(const QString& query, const std::optional<QString>& genre);
    const QString& query() const { return query_; }
    const std::optional<QString>& genre() const { return genre_; }

protected:
    QCoro::Task<AuthorList> fetch(Ref ref) override;
    QString owner() const override { return QStringLiteral("PublicAuthorsNotifier"); }

private:
    QString query_;
    std::optional<QString> genre_;
};
extern const NotifierProvider<PublicAuthorsNotifier> publicAuthorsProvider;

// The signed-in author's favourites (empty without an author). A toggle favours or unfavours by
// the last list that arrived, then reads the list again; a failure reaches the caller and
// changes nothing.
class MyFavoritesNotifier : public FetchNotifier<AuthorList> {
public:
    QCoro::Task<void> toggle(tessarine_client::UuidValue favoritedAuthorId);
    bool isFavorite(const tessarine_client::UuidValue& id) const;

protected:
    QCoro::Task<AuthorList> fetch(Ref ref) override;
    QString owner() const override { return QStringLiteral("MyFavoritesNotifier"); }
};
extern const NotifierProvider<MyFavoritesNotifier> myFavoritesProvider;

// The genres of the works in their order, each once (exactly as written), works without one left
// out, at most three.
QStringList uniqueGenres(const std::optional<tessarine_client::RecordList<tessarine_client::PublishedWork>>& works);

// The address a profile link may open: http or https with a host; none for anything else
// (javascript:, file:, a text that is no address).
std::optional<QUrl> openableLink(const QString& text);

}  // namespace tessarine_studio
