/*
 * Serves two author lists through fetching notifiers: the public authors for the last search, and
 * the signed-in author's favourites. Both are renewed by invalidation: search() stores its filters
 * and toggle() writes to the server, then the provider is invalidated so that fetch() reads the
 * list anew. Two free helpers choose the genres shown for a profile and decide which link texts
 * count as web addresses.
 */
#include "features/social/author_directory_providers.h"

#include "features/social/discussion_providers.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"

namespace tessarine_studio {

using tessarine_client::AuthorProfile;
using tessarine_client::UuidValue;

namespace {

AuthorList listOf(const tessarine_client::RecordList<AuthorProfile>& records) {
    return AuthorList(records.begin(), records.end());
}

// Absent and empty both become nullopt, so a cleared search box sends no filter. Spaces are not
// trimmed.
std::optional<std::string> sent(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    return text->toStdString();
}

}  // namespace

const QStringList& directoryGenres() {
    static const QStringList genres = {
        QStringLiteral("Fantasy"),         QStringLiteral("Science Fiction"),  QStringLiteral("Romance"),
        QStringLiteral("Mystery"),         QStringLiteral("Thriller"),         QStringLiteral("Horror"),
        QStringLiteral("Historical Fiction"), QStringLiteral("Literary Fiction"), QStringLiteral("Young Adult"),
        QStringLiteral("Non-Fiction"),     QStringLiteral("Other"),
    };
    return genres;
}

void PublicAuthorsNotifier::search(const QString& query, const std::optional<QString>& genre) {
    // Both are stored before the invalidation, since the fetch that follows reads them.
    query_ = query;
    genre_ = genre;
    ref().container().invalidate(publicAuthorsProvider);
}

QCoro::Task<AuthorList> PublicAuthorsNotifier::fetch(Ref ref) {
    const std::optional<std::string> query = sent(query_);
    const std::optional<std::string> genre = sent(genre_);
    auto client = ref.read(clientProvider);
    co_return listOf(co_await client->social.getPublicAuthors(query, genre));
}

const NotifierProvider<PublicAuthorsNotifier> publicAuthorsProvider{"publicAuthorsProvider", {kUserDataTag}};

QCoro::Task<AuthorList> MyFavoritesNotifier::fetch(Ref ref) {
    std::optional<AuthorProfile> author;
    try {
        // A profile that fails to load counts as no author; a failure of the favourites call below
        // is not caught.
        author = co_await ref.read(authorProfileProvider.future());
    } catch (...) {
    }
    if (!author || !ref.mounted()) co_return AuthorList{};
    auto client = ref.read(clientProvider);
    co_return listOf(co_await client->social.getMyFavorites(author->id));
}

bool MyFavoritesNotifier::isFavorite(const UuidValue& id) const {
    if (const AuthorList* list = state().valueOrNull())
        for (const auto& a : *list)
            if (a.id == id) return true;
    return false;
}

QCoro::Task<void> MyFavoritesNotifier::toggle(UuidValue favoritedAuthorId) {
    ProviderContainer& container = ref().container();
    // Taken before the wait, because this notifier may be gone when the server answers; the
    // container is used afterwards only if it is not.
    const auto alive = lifetime();
    const auto profile = container.read(authorProfileProvider);
    if (profile.hasError() || !profile.valueOrNull()) co_return;
    const UuidValue me = profile.valueOrNull()->id;
    // Decided once, before the wait. With no list yet this is false, so the call adds a favourite.
    const bool remove = isFavorite(favoritedAuthorId);
    auto client = container.read(clientProvider);
    if (remove) co_await client->social.unfavoriteAuthor(me, favoritedAuthorId);
    else co_await client->social.favoriteAuthor(me, favoritedAuthorId);
    if (!alive.expired()) container.invalidate(myFavoritesProvider);
}

const NotifierProvider<MyFavoritesNotifier> myFavoritesProvider{"myFavoritesProvider", {kUserDataTag}};

QStringList uniqueGenres(const std::optional<tessarine_client::RecordList<tessarine_client::PublishedWork>>& works) {
    QStringList out;
    if (!works) return out;
    for (const auto& w : *works) {
        if (!w.genre) continue;
        const QString genre = QString::fromStdString(*w.genre);
        // contains() minds case: Fantasy, none, Fantasy, fantasy, Horror, Romance gives Fantasy,
        // fantasy, Horror, and Romance is not reached.
        if (!out.contains(genre)) out << genre;
        if (out.size() == 3) break;
    }
    return out;
}

std::optional<QUrl> openableLink(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // A bare domain without a scheme parses as a path, so its host is empty and it is refused.
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return std::nullopt;
    return url;
}

}  // namespace tessarine_studio
