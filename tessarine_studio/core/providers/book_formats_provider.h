#pragma once
// Book formats provider (core): the author's saved book formats.

#include "core/state/provider.h"

#include "protocol/definitions/book_format.h"

#include <vector>

namespace tessarine_studio {

// The author's saved book formats; empty until loaded.
class BookFormatsNotifier : public Notifier<std::vector<tessarine_client::BookFormat>> {
public:
    std::vector<tessarine_client::BookFormat> build() override { return {}; }
    // Loads the current author's formats from the server. Nothing happens while no author is
    // known, and a failure leaves the list as it was.
    QCoro::Task<void> load();
    // Writes through the server, then loads the list again (a failed reload keeps the old list).
    // A server failure passes to the caller unchanged and reloads nothing; without a signed-in
    // author each fails with "Not signed in." and sends nothing.
    QCoro::Task<tessarine_client::BookFormat> save(tessarine_client::BookFormat format);
    QCoro::Task<tessarine_client::BookFormat> saveCopy(tessarine_client::UuidValue sourceFormatId);
    QCoro::Task<void> remove(tessarine_client::UuidValue formatId);
};
extern const NotifierProvider<BookFormatsNotifier> bookFormatsProvider;

}  // namespace tessarine_studio
