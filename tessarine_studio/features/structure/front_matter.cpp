/*
 * Fetches a book's matter pages, orders them, and sends page writes to the server. A fetch flows
 * from the client through orderBookMatterPages into frontMatterPagesProvider, and
 * bookMatterSectionsProvider watches that list and splits it by placement. A create, update or
 * delete that succeeds invalidates the fetched list of the page's book and then fires an event, so
 * the list and its split are built anew; a failed write is logged and rethrown with neither step.
 * The functions at the end hold the rules for page types: their order, texts, section, and which
 * of them a book may still be offered.
 */
#include "features/structure/front_matter.h"

#include "core/events/app_events.h"
#include "core/providers/client_provider.h"
#include "core/state/guarded.h"

#include "protocol/client.h"

#include <QtDebug>

#include <algorithm>

namespace tessarine_studio {

using namespace tessarine_client;

// Sorts a copy, so the caller's list keeps its order. Placement outranks the sort order: a back
// page with sort order 1 comes after a front page with sort order 9.
FrontMatterPages orderBookMatterPages(const FrontMatterPages& pages) {
    FrontMatterPages ordered = pages;
    std::stable_sort(ordered.begin(), ordered.end(), [](const FrontMatterPage& a, const FrontMatterPage& b) {
        // Placement becomes 0 or 1, so a value other than back ranks as front. The split in
        // bookMatterSectionsProvider makes the same choice, and the two must stay in step.
        const int pa = a.placement == BookMatterPlacement::back ? 1 : 0;
        const int pb = b.placement == BookMatterPlacement::back ? 1 : 0;
        if (pa != pb) return pa < pb;
        // Two front pages with sort orders 2 and 5 are settled here; if both have 2, the older one
        // goes first.
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
        // The id is the last tie-break: without it, pages with equal order and time would keep
        // whatever order they arrived in, which may differ between fetches.
        return a.id.toString() < b.id.toString();
    });
    return ordered;
}

const FutureProviderFamily<FrontMatterPages, UuidValue> frontMatterPagesProvider{
    "frontMatterPagesProvider", [](Ref ref, UuidValue bookId) -> QCoro::Task<FrontMatterPages> {
        const auto client = ref.read(clientProvider);
        // Nothing is caught here: a failed call leaves the coroutine as an exception and so
        // becomes the provider's error.
        const auto pages = co_await client->frontMatter.getPagesForBook(bookId);
        // The client's list is copied into FrontMatterPages and sorted before it is handed out, so
        // those who read the provider need not sort.
        co_return orderBookMatterPages(FrontMatterPages(pages.begin(), pages.end()));
    }};

const ProviderFamily<BookMatterSections, UuidValue> bookMatterSectionsProvider{
    "bookMatterSectionsProvider", [](Ref ref, UuidValue bookId) {
        // Watching ties the split to the fetch: when a write action invalidates the book's pages,
        // the sections are rebuilt too.
        const auto pages = ref.watch(frontMatterPagesProvider(bookId));
        BookMatterSections sections;
        // Loading and error are tested before the value is asked for, so a value still held from
        // an earlier fetch is not shown as current; the sections come back empty instead.
        const auto* loaded = pages.isLoading() || pages.hasError() ? nullptr : pages.valueOrNull();
        if (!loaded) return sections;
        // Pages are appended in sorted order, so each section stays sorted: front 1, front 2, back
        // 1 gives front {1, 2} and back {1}.
        for (const FrontMatterPage& page : orderBookMatterPages(*loaded))
            (page.placement == BookMatterPlacement::back ? sections.back : sections.front).push_back(page);
        return sections;
    }};

namespace {

// Joins the message and the error text without a separator, so the message must bring its own ":
// ". Without noquote() Qt would print the string in quotes with escapes.
void print(const char* message, const std::exception_ptr& error) {
    qWarning().noquote() << QString::fromUtf8(message) + errorText(error);
}

}  // namespace

// Returns the server's copy of the page, which is also what the event carries. The book to refresh
// is taken from the page passed in, so its bookId must be set.
QCoro::Task<FrontMatterPage> FrontMatterActions::createPage(ProviderContainer& scope, FrontMatterPage page,
                                                            QString bookTitle) {
    try {
        FrontMatterPage created = co_await scope.read(clientProvider)->frontMatter.createPage(page);
        // Invalidated before the event fires, so a listener that reads the pages does not get the
        // list from before the write.
        scope.invalidate(frontMatterPagesProvider(page.bookId));
        AppEvent::fire(scope, std::make_shared<FrontMatterPageCreatedEvent>(created, bookTitle));
        co_return created;
    } catch (...) {
        // Logged here and rethrown as it is: the caller still sees the original exception type and
        // has to handle it.
        print("Error creating front matter page: ", std::current_exception());
        throw;
    }
}

// Follows the path of createPage: call, invalidate, event, and the server's copy as the result.
// One book's list is refreshed, that of the bookId in the page passed in.
QCoro::Task<FrontMatterPage> FrontMatterActions::updatePage(ProviderContainer& scope, FrontMatterPage page,
                                                            QString bookTitle) {
    try {
        FrontMatterPage updated = co_await scope.read(clientProvider)->frontMatter.updatePage(page);
        scope.invalidate(frontMatterPagesProvider(page.bookId));
        AppEvent::fire(scope, std::make_shared<FrontMatterPageUpdatedEvent>(updated, bookTitle));
        co_return updated;
    } catch (...) {
        print("Error updating front matter page: ", std::current_exception());
        throw;
    }
}

// The server is sent the id alone. The rest of the page serves what follows: bookId picks the list
// to refresh, and title or type names the page in the event once it is gone.
QCoro::Task<bool> FrontMatterActions::deletePage(ProviderContainer& scope, FrontMatterPage page, QString bookTitle) {
    try {
        const bool deleted = co_await scope.read(clientProvider)->frontMatter.deletePage(page.id);
        // On a false answer the list stays as it is and no event fires, yet it is no error: the
        // caller learns of it through the return value.
        if (deleted) {
            scope.invalidate(frontMatterPagesProvider(page.bookId));
            // A page without a title goes by its type's stored name, so an untitled aboutAuthor
            // page is reported as "aboutAuthor". A title that is set but empty is used as it
            // stands.
            const QString name =
                page.title ? QString::fromStdString(*page.title) : frontMatterPageTypeName(page.pageType);
            AppEvent::fire(scope, std::make_shared<FrontMatterPageDeletedEvent>(name, bookTitle));
        }
        co_return deleted;
    } catch (...) {
        print("Error deleting front matter page: ", std::current_exception());
        throw;
    }
}

// Built once, on the first call, and returned by reference, which stays valid while the program
// runs. offeredPageTypes walks this list, so its order is the order of the offer, and a type left
// out here is not offered at all.
const std::vector<FrontMatterPageType>& frontMatterPageTypes() {
    using T = FrontMatterPageType;
    static const std::vector<T> types{T::titlePage,       T::copyright, T::dedication, T::epigraph,
                                      T::tableOfContents, T::foreword,  T::preface,    T::acknowledgements,
                                      T::introduction,    T::prologue,  T::epilogue,   T::afterword,
                                      T::aboutAuthor,     T::blank,     T::custom};
    return types;
}

QString frontMatterPageTypeLabel(FrontMatterPageType type) {
    using T = FrontMatterPageType;
    // Without a default case a compiler can warn when the enum gains a type that has no label
    // here. A value outside the enum drops out of the switch and gets "Custom".
    switch (type) {
        case T::titlePage:
            return QStringLiteral("Title Page");
        case T::copyright:
            return QStringLiteral("Copyright");
        case T::dedication:
            return QStringLiteral("Dedication");
        case T::epigraph:
            return QStringLiteral("Epigraph");
        case T::tableOfContents:
            return QStringLiteral("Table of Contents");
        case T::foreword:
            return QStringLiteral("Foreword");
        case T::preface:
            return QStringLiteral("Preface");
        case T::acknowledgements:
            return QStringLiteral("Acknowledgements");
        case T::introduction:
            return QStringLiteral("Introduction");
        case T::prologue:
            return QStringLiteral("Prologue");
        case T::epilogue:
            return QStringLiteral("Epilogue");
        case T::afterword:
            return QStringLiteral("Afterword");
        case T::aboutAuthor:
            return QStringLiteral("About the Author");
        case T::blank:
            return QStringLiteral("Blank Page");
        case T::custom:
            return QStringLiteral("Custom");
    }
    return QStringLiteral("Custom");
}

// Gives the enumerator's own spelling, "titlePage" where the label is "Title Page". These are the
// stored names, so changing one for display would break the match with what is already stored;
// display texts belong in frontMatterPageTypeLabel.
QString frontMatterPageTypeName(FrontMatterPageType type) {
    using T = FrontMatterPageType;
    switch (type) {
        case T::titlePage:
            return QStringLiteral("titlePage");
        case T::copyright:
            return QStringLiteral("copyright");
        case T::dedication:
            return QStringLiteral("dedication");
        case T::epigraph:
            return QStringLiteral("epigraph");
        case T::tableOfContents:
            return QStringLiteral("tableOfContents");
        case T::foreword:
            return QStringLiteral("foreword");
        case T::preface:
            return QStringLiteral("preface");
        case T::acknowledgements:
            return QStringLiteral("acknowledgements");
        case T::introduction:
            return QStringLiteral("introduction");
        case T::prologue:
            return QStringLiteral("prologue");
        case T::epilogue:
            return QStringLiteral("epilogue");
        case T::afterword:
            return QStringLiteral("afterword");
        case T::aboutAuthor:
            return QStringLiteral("aboutAuthor");
        case T::blank:
            return QStringLiteral("blank");
        case T::custom:
            return QStringLiteral("custom");
    }
    return QStringLiteral("custom");
}

// Blank and custom fit either section. Of the rest, epilogue, afterword and aboutAuthor belong at
// the back, and a type not named here counts as front matter.
bool pageTypeFitsSection(FrontMatterPageType type, bool backMatter) {
    using T = FrontMatterPageType;
    if (type == T::blank || type == T::custom) return true;
    const bool back = type == T::epilogue || type == T::afterword || type == T::aboutAuthor;
    // Equality covers both directions: an epilogue asked for the back gives true == true, a title
    // page asked for the back gives false == true and is refused.
    return back == backMatter;
}

// Example for the front section with existing {titlePage, epigraph} and an epigraph being edited:
// titlePage is left out as taken, epigraph stays because it is the edited type, and epilogue is
// dropped as back matter.
std::vector<FrontMatterPageType> offeredPageTypes(const std::vector<FrontMatterPageType>& existing, bool backMatter,
                                                  std::optional<FrontMatterPageType> editedType) {
    using T = FrontMatterPageType;
    std::vector<T> offered;
    for (T type : frontMatterPageTypes()) {
        // Let through before the test for taken types, so a book can hold several blank or custom
        // pages.
        if (type == T::blank || type == T::custom) {
            offered.push_back(type);
            continue;
        }
        if (!pageTypeFitsSection(type, backMatter)) continue;
        const bool taken = std::find(existing.begin(), existing.end(), type) != existing.end();
        // An empty editedType equals no type, so for a new page a taken type is left out without
        // exception.
        if (!taken || editedType == type) offered.push_back(type);
    }
    return offered;
}

}  // namespace tessarine_studio
