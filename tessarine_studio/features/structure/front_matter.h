#pragma once

// A book's front and back matter pages: fetched and ordered, split into the two sections, and
// written through FrontMatterActions. Pages live on the server only: no cache, no offline queue.

#include "core/state/provider.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace tessarine_studio {

using FrontMatterPages = std::vector<tessarine_client::FrontMatterPage>;

// Front before back, then sort order, creation time and the id's text.
FrontMatterPages orderBookMatterPages(const FrontMatterPages& pages);

struct BookMatterSections {
    FrontMatterPages front;
    FrontMatterPages back;
};

// The book's pages in order; a failure is the provider's error.
extern const FutureProviderFamily<FrontMatterPages, tessarine_client::UuidValue> frontMatterPagesProvider;
// The pages split by placement; both empty while the pages load or after they failed.
extern const ProviderFamily<BookMatterSections, tessarine_client::UuidValue> bookMatterSectionsProvider;

class FrontMatterActions {
public:
    static QCoro::Task<tessarine_client::FrontMatterPage> createPage(ProviderContainer& scope,
                                                                     tessarine_client::FrontMatterPage page,
                                                                     QString bookTitle);
    static QCoro::Task<tessarine_client::FrontMatterPage> updatePage(ProviderContainer& scope,
                                                                     tessarine_client::FrontMatterPage page,
                                                                     QString bookTitle);
    // The server's answer: false when there was no such page (nothing changes then).
    static QCoro::Task<bool> deletePage(ProviderContainer& scope, tessarine_client::FrontMatterPage page,
                                        QString bookTitle);
};

// The page types, their labels and which section each fits.
const std::vector<tessarine_client::FrontMatterPageType>& frontMatterPageTypes();
QString frontMatterPageTypeLabel(tessarine_client::FrontMatterPageType type);
// The type's stored name ("titlePage", "aboutAuthor", …).
QString frontMatterPageTypeName(tessarine_client::FrontMatterPageType type);
bool pageTypeFitsSection(tessarine_client::FrontMatterPageType type, bool backMatter);
// What the page dialog offers: blank and custom always; another type when it fits the section
// and the book has none of it yet, or it is the edited page's own type.
std::vector<tessarine_client::FrontMatterPageType> offeredPageTypes(
    const std::vector<tessarine_client::FrontMatterPageType>& existing, bool backMatter,
    std::optional<tessarine_client::FrontMatterPageType> editedType);

}  // namespace tessarine_studio
