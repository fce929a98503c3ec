/*
 * Keeps the list of the author's book formats in step with the server. Each write takes the
 * author's id, sends the change, and then runs load(), which replaces the whole list; the list is
 * never edited in place. Writes report their failures, whereas load() swallows its own.
 */
#include "core/providers/book_formats_provider.h"

#include "core/providers/current_author.h"
#include "core/providers/client_provider.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <stdexcept>

namespace tessarine_studio {

const NotifierProvider<BookFormatsNotifier> bookFormatsProvider{"bookFormatsProvider"};

QCoro::Task<void> BookFormatsNotifier::load() {
    const auto* profile = currentAuthor();
    if (!profile) co_return;
    const auto authorId = profile->id;
    // Copied into the coroutine so that the check after the await does not touch the notifier,
    // which may be gone by then.
    const Ref ref = this->ref();
    try {
        auto client = ref.read(clientProvider);
        auto formats = co_await client->bookFormat.listMyFormats(authorId);
        // Publishing is allowed only while mounted; a late answer is dropped.
        if (!ref.mounted()) co_return;
        setState(std::vector<tessarine_client::BookFormat>(formats.begin(), formats.end()));
    } catch (...) {
        // The formats are a convenience of the export screens; the list stays as it was.
    }
}

namespace {

// Returns the id by value, so it stays valid across the awaits of the writes even if the current
// author is replaced.
tessarine_client::UuidValue signedInAuthor() {
    const auto* profile = currentAuthor();
    if (!profile) throw std::runtime_error("Not signed in.");
    return profile->id;
}

}  // namespace

QCoro::Task<tessarine_client::BookFormat> BookFormatsNotifier::save(tessarine_client::BookFormat format) {
    const auto authorId = signedInAuthor();
    const Ref ref = this->ref();
    auto client = ref.read(clientProvider);
    auto saved = co_await client->bookFormat.saveFormat(authorId, format);
    // Since load() catches its own errors, a failed reload cannot make a format that was stored
    // look like a failed save.
    if (ref.mounted()) co_await load();
    co_return saved;
}

QCoro::Task<tessarine_client::BookFormat> BookFormatsNotifier::saveCopy(tessarine_client::UuidValue sourceFormatId) {
    const auto authorId = signedInAuthor();
    const Ref ref = this->ref();
    auto client = ref.read(clientProvider);
    auto copy = co_await client->bookFormat.saveCopy(authorId, sourceFormatId);
    if (ref.mounted()) co_await load();
    co_return copy;
}

QCoro::Task<void> BookFormatsNotifier::remove(tessarine_client::UuidValue formatId) {
    const auto authorId = signedInAuthor();
    const Ref ref = this->ref();
    auto client = ref.read(clientProvider);
    co_await client->bookFormat.deleteFormat(authorId, formatId);
    // The deleted format leaves the list only through this reload; if it fails, the old entry
    // stays visible.
    if (ref.mounted()) co_await load();
}

}  // namespace tessarine_studio
