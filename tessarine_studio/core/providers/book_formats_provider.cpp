#include "core/providers/book_formats_provider.h"

#include "core/providers/current_author.h"
#include "core/providers/client_provider.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

namespace tessarine_studio {

const NotifierProvider<BookFormatsNotifier> bookFormatsProvider{"bookFormatsProvider"};

QCoro::Task<void> BookFormatsNotifier::load() {
    const auto* profile = currentAuthor();
    if (!profile) co_return;
    const auto authorId = profile->id;
    const Ref ref = this->ref();
    try {
        auto client = ref.read(clientProvider);
        auto formats = co_await client->bookFormat.listMyFormats(authorId);
        if (!ref.mounted()) co_return;
        setState(std::vector<tessarine_client::BookFormat>(formats.begin(), formats.end()));
    } catch (...) {
        // The formats are a convenience of the export screens; the list stays as it was.
    }
}

}  // namespace tessarine_studio
