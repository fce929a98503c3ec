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
};
extern const NotifierProvider<BookFormatsNotifier> bookFormatsProvider;

}  // namespace tessarine_studio
