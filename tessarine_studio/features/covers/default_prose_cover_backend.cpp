/*
 * Carries out the cover work against the server, the network and the PDF renderers. Server calls
 * take the client from the provider container first and then wait on one or more requests;
 * rendering packs its input into a function that runs in the background. The container is held by
 * reference next to a weak lifetime token, and the reference may be used only while that token has
 * not expired. Failures reach the awaiting caller as exceptions, except in a download, where a
 * failed request gives an empty result.
 */
#include "features/covers/default_prose_cover_backend.h"

#include "core/providers/book_formats_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/state/container_lifetime.h"
#include "core/state/provider_container.h"
#include "features/covers/cover_surface_rasterizer.h"
#include "features/export/export_io.h"
#include "features/export/root_bundle_font_loader.h"
#include "format/theme_choices.h"
#include "protocol/client.h"

#include <algorithm>
#include <stdexcept>

namespace tessarine_studio {

using tessarine_client::Book;
using tessarine_client::Chapter;
using tessarine_client::Draft;
using tessarine_client::FrontMatterPage;
using tessarine_client::IllustrationAsset;

// The token is weak, so this object notices the end of the container without delaying it.
DefaultProseCoverBackend::DefaultProseCoverBackend(ProviderContainer& container)
    : container_(container), alive_(containerLifetime(container)) {}

// The way to the container for the methods that read from it. In a coroutine the exception appears
// when the task is awaited; resolveFormat() throws it directly.
ProviderContainer& DefaultProseCoverBackend::container() const {
    if (alive_.expired()) throw std::runtime_error("The studio has closed.");
    return container_;
}

QCoro::Task<std::vector<Chapter>> DefaultProseCoverBackend::loadChapters(Draft draft) {
    // The client is fetched before the first wait and kept in a local, so nothing is read from the
    // container after the coroutine resumes. The other server calls follow the same order.
    const auto client = container().read(clientProvider);
    const auto listed = co_await client->projects.getChaptersAndScenesForDraft(draft.id);
    co_return std::vector<Chapter>(listed.begin(), listed.end());
}

QCoro::Task<std::vector<FrontMatterPage>> DefaultProseCoverBackend::loadFrontMatter(Book book) {
    const auto client = container().read(clientProvider);
    const auto listed = co_await client->frontMatter.getPagesForBook(book.id);
    std::vector<FrontMatterPage> pages(listed.begin(), listed.end());
    // Stable, so pages with the same sortOrder keep the order in which the server listed them.
    std::stable_sort(pages.begin(), pages.end(),
                     [](const FrontMatterPage& a, const FrontMatterPage& b) { return a.sortOrder < b.sortOrder; });
    co_return pages;
}

QCoro::Task<std::vector<IllustrationAsset>> DefaultProseCoverBackend::loadAssets(Book book) {
    const auto client = container().read(clientProvider);
    // Pictures are asked for by project, so the books of one project get the same list.
    const auto listed = co_await client->pictureBook.getAssetsForProject(book.projectId);
    co_return std::vector<IllustrationAsset>(listed.begin(), listed.end());
}

// Flattens the chapters into one list of scene ids and fetches the texts in batches. A chapter
// whose scenes are not set adds nothing, and without ids the result is empty and no request is
// made.
QCoro::Task<tessarine_export::SceneContents> DefaultProseCoverBackend::loadSceneContent(std::vector<Chapter> chapters) {
    const auto client = container().read(clientProvider);
    std::vector<tessarine_client::UuidValue> ids;
    for (const Chapter& c : chapters)
        if (c.scenes)
            for (const auto& s : *c.scenes) ids.push_back(s.id);
    // Eight requests in flight at a time: a 300-scene book neither waits on one answer after
    // another nor floods the server.
    constexpr std::size_t kInFlight = 8;
    tessarine_export::SceneContents contents;
    // 20 scenes run as 0 to 7, 8 to 15 and 16 to 19; min() cuts the last batch short.
    for (std::size_t first = 0; first < ids.size(); first += kInFlight) {
        const std::size_t end = std::min(ids.size(), first + kInFlight);
        std::vector<QCoro::Task<std::optional<std::string>>> pending;
        pending.reserve(end - first);
        // A QCoro task starts when it is called, so this loop sends the whole batch before the
        // next loop waits for the first answer. Awaiting right here would make the requests run
        // one by one.
        for (std::size_t i = first; i < end; ++i) pending.push_back(client->projects.getSceneContent(ids[i]));
        // pending counts from 0 in each batch, hence i - first. Answers are filed under their
        // scene's id, and a failed request ends the whole load.
        for (std::size_t i = first; i < end; ++i) contents[ids[i]] = co_await std::move(pending[i - first]);
    }
    co_return contents;
}

QCoro::Task<Book> DefaultProseCoverBackend::reloadBook(Book book) {
    const auto client = container().read(clientProvider);
    // Looks the book up by its id in its project's current listing, so the result carries the
    // server's state and not that of the copy passed in.
    const auto listed = co_await client->projects.getBooksForProject(book.projectId);
    for (const Book& b : listed) {
        if (b.id != book.id) continue;
        Book current = b;
        // The listing leaves out the drafts, and so may the screen's copy (Edit Book's has none).
        if (!current.drafts) current.drafts = co_await client->projects.getDraftsForBook(book.id);
        co_return current;
    }
    throw std::runtime_error("The book no longer exists.");
}

tessarine_export::BookFormatSettings DefaultProseCoverBackend::resolveFormat(const Book& book) {
    const auto& formats = container().read(bookFormatsProvider);
    // The same formats serve both steps: they decide the book's default key and then resolve that
    // key to settings.
    return tessarine_export::resolveThemeSpec(tessarine_export::defaultThemeKey(book, formats), formats);
}

QCoro::Task<std::optional<QByteArray>> DefaultProseCoverBackend::download(std::string path) {
    const auto client = container().read(clientProvider);
    const std::string server = client ? client->serverAddress() : std::string();
    const std::optional<std::string> stored = path;
    // An address built from the stored path and the server comes first; when there is none, the
    // path itself is used as the address.
    std::optional<QString> address = export_screens::storedImageAddress(stored, server);
    if (!address) address = QString::fromStdString(path);
    // A picture that cannot be fetched becomes an empty result, so the caller can go on without
    // it. A closed studio still throws, because the container is read before this block.
    try {
        const export_screens::HttpBody body = co_await export_screens::httpGet(*address);
        co_return body.bytes;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<IllustrationAsset> DefaultProseCoverBackend::uploadLegacyCover(Book book, QByteArray bytes,
                                                                         std::string fileName) {
    const auto client = container().read(clientProvider);
    co_return co_await client->fileUpload.uploadPictureBookIllustration(bytes, fileName, book.projectId);
}

QCoro::Task<tessarine_export::ProsePdfResult> DefaultProseCoverBackend::generateInterior(cover::ProseInteriorInput input) {
    // The input is copied into the function, so the worker does not depend on this coroutine's
    // parameters.
    auto work = std::function<tessarine_export::ProsePdfResult()>([input] {
        const RootBundleFontLoader fonts;
        tessarine_export::PdfGenerator::Options options;
        // The options hold only a pointer to the loader, so both live inside the worker function
        // until the PDF is made.
        options.fonts = &fonts;
        // A missing author stays missing and does not turn into an empty name.
        const std::optional<QString> author =
            input.author ? std::optional<QString>(QString::fromStdString(*input.author)) : std::nullopt;
        return tessarine_export::PdfGenerator::generateResult(author, input.book, input.chapters, input.format,
                                                              input.frontMatterPages, false, input.parts,
                                                              input.sceneBreakImage, input.sceneContents, std::nullopt,
                                                              options);
    });
    co_return co_await export_screens::inBackground<tessarine_export::ProsePdfResult>(work);
}

QCoro::Task<QByteArray> DefaultProseCoverBackend::generateSurface(cover::CoverRenderDocument document,
                                                                  cover::CoverSurface surface) {
    auto work = std::function<QByteArray()>([document, surface] {
        // Each job makes its own font loader, so jobs running side by side share none.
        const RootBundleFontLoader fonts;
        return cover::CoverCompositionPdfGenerator::generateSurface(document, surface, fonts);
    });
    co_return co_await export_screens::inBackground<QByteArray>(work);
}

QCoro::Task<QByteArray> DefaultProseCoverBackend::generateWrap(cover::CoverRenderDocument document) {
    auto work = std::function<QByteArray()>([document] {
        const RootBundleFontLoader fonts;
        return cover::CoverCompositionPdfGenerator::generateWrap(document, fonts);
    });
    co_return co_await export_screens::inBackground<QByteArray>(work);
}

QCoro::Task<QByteArray> DefaultProseCoverBackend::rasterize(QByteArray pdf) {
    co_return co_await CoverSurfaceRasterizer::rasterize(pdf);
}

QCoro::Task<Book> DefaultProseCoverBackend::saveCover(Book book, std::optional<std::string> printCoverJson,
                                                     std::optional<QByteArray> frontPng,
                                                     std::optional<QByteArray> backPng, double trimWidthPt,
                                                     double trimHeightPt) {
    const auto client = container().read(clientProvider);
    // The timestamp comes from the book passed in, so an older copy sends its older time.
    const std::optional<tessarine_client::DateTime> expected = book.updatedAt;
    // Sizes go before the pictures here, unlike in this method's own parameters. Front and back
    // have the same type, so swapping them would still compile.
    co_return co_await client->coverComposition.saveProseCover(book.id, printCoverJson, expected, trimWidthPt,
                                                                trimHeightPt, frontPng, backPng);
}

QCoro::Task<void> DefaultProseCoverBackend::onSaved(Book book) {
    // The save is already done at this point, so a closed studio ends the call quietly; going
    // through container() would report a failure instead.
    if (alive_.expired()) co_return;
    container_.invalidate(initialLoadProvider);
    container_.invalidate(projectListProvider);
    container_.invalidate(projectFullListProvider);
    container_.invalidate(projectBooksProvider(OptionalId(book.projectId)));
    co_return;
}

std::optional<std::string> DefaultProseCoverBackend::authorName() {
    const auto* profile = currentAuthor();
    // No profile and a profile without a pen name both count as no author.
    if (!profile || !profile->penName) return std::nullopt;
    return *profile->penName;
}

}  // namespace tessarine_studio
