/*
 * Runs the comic's outputs as coroutines that share one busy flag and one status banner. A PDF or
 * EPUB run saves the book, fetches its pictures, builds an immutable export document, checks it in
 * the background, asks about the findings, then writes and previews the result. Print cover work
 * goes to a shared flow through a host of callbacks. The studio can close during any wait, so each
 * coroutine copies the shared alive flag or a guarded state pointer first and tests it before
 * touching members again.
 */
#include "features/comics/comic_book_outputs.h"

#include "features/comics/comic_book_export_adapter.h"
#include "features/comics/comic_studio_state.h"
#include "features/covers/fixed_layout_print_cover_flow.h"
#include "features/export/export_io.h"
#include "features/export/fixed_layout_dialogs.h"
#include "features/fixed_layout/fixed_layout_outputs.h"

#include "core/providers/client_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "protocol/client.h"

#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/comic_book_pdf_generator.h"
#include "fixed_layout/comic_book_preflight.h"
#include "pdf/font_bytes_loader.h"

namespace tessarine_studio {

using namespace tessarine_export::fixed_layout;
using export_screens::inBackground;
using tessarine_export::cover::CoverCompositionIssue;

namespace {

using ComicSpreadRecords = tessarine_client::RecordList<tessarine_client::ComicBookSpread>;

// Copies the studio's vector into the list type that the document builders take.
FixedLayoutAssets assetList(const std::vector<tessarine_client::IllustrationAsset>& assets) {
    FixedLayoutAssets out;
    for (const auto& a : assets) out.push_back(a);
    return out;
}

// The findings before a comic output: no row can be chosen; the print ones name "Page unknown"
// for a finding without a page.
QCoro::Task<bool> confirm(QWidget* context, std::vector<ComicBookIssue> issues, bool allowExport, bool epub) {
    // Without findings no dialog appears and the run goes on at once. Otherwise the dialog's goOn
    // answer decides, and allowExport is passed on to it.
    if (issues.empty()) co_return true;
    std::vector<FixedLayoutIssueRow> rows;
    for (const auto& i : issues)
        rows.push_back({i.isError(), QString::fromStdString(i.message), comicIssueWhere(i, epub), false});
    co_return (co_await showFixedLayoutIssues(context, std::move(rows), allowExport, 540)).goOn;
}

}  // namespace

// The container is held by plain reference and must outlive this object. The state and the widget
// are held through QPointer, which turns null when they are destroyed.
ComicBookOutputs::ComicBookOutputs(ProviderContainer& container, ComicStudioState& state, QWidget* context,
                                   std::function<std::vector<tessarine_client::IllustrationAsset>()> assets)
    : container_(container), state_(&state), context_(context), assets_(std::move(assets)) {}

// Suspended coroutines own a share of this flag, so they can still read it after the object is
// gone; testing a member instead would read freed memory.
ComicBookOutputs::~ComicBookOutputs() { *alive_ = false; }

FixedLayoutOutputMenu* ComicBookOutputs::makeMenu(bool exportMenu, QWidget* parent) {
    auto* menu = makeFixedLayoutOutputMenu(
        exportMenu, QStringLiteral("comic book"),
        [this](FixedLayoutOutput output, bool allowExport) { launch(QStringLiteral("ComicBookOutputs"), run(output, allowExport)); },
        parent);
    // Slot 1 holds the export menu and slot 0 the other one. Making a second menu of the same kind
    // replaces the first here, so only the newest follows the busy state.
    menus_[exportMenu ? 1 : 0] = menu;
    // A menu made while an output is running must start out busy, since setExporting reached only
    // the menus known at that time.
    menu->setBusy(exporting_);
    return menu;
}

// allowExport separates an export from a mere preview: it is handed on to the dialogs and picks
// the wording of the failure message.
QCoro::Task<void> ComicBookOutputs::run(FixedLayoutOutput output, bool allowExport) {
    switch (output) {
        case FixedLayoutOutput::pdf: co_await exportPdf(allowExport); break;
        case FixedLayoutOutput::epub: co_await exportEpub(allowExport); break;
        case FixedLayoutOutput::printCoverPdf: co_await exportPrintCover(allowExport); break;
    }
}

void ComicBookOutputs::setExporting(bool on) {
    exporting_ = on;
    for (auto* menu : menus_)
        if (menu) menu->setBusy(on);
}

void ComicBookOutputs::setStatus(std::optional<QString> status) {
    if (state_) state_->showStatus(std::move(status));
}

// The client is read anew on each call, so a changed connection is picked up; without a client the
// address is empty.
std::string ComicBookOutputs::serverAddress() const {
    const auto client = container_.read(clientProvider);
    return client ? client->serverAddress() : std::string();
}

QCoro::Task<bool> ComicBookOutputs::saveFirst() {
    if (!state_) co_return false;
    // The local guarded pointer matters because this object may be destroyed during the save;
    // after the wait only the local is read, never a member.
    QPointer<ComicStudioState> state = state_;
    if (state->isDirty()) co_await state->save();
    // Success is judged by the state and not by the save call: a book that is still dirty
    // afterwards stops the output. A book that was clean from the start passes without saving.
    co_return state && !state->isDirty();
}

QCoro::Task<bool> ComicBookOutputs::begin() {
    if (exporting_ || !state_) co_return false;
    auto alive = alive_;
    // The order matters: the alive flag is tested right after the wait and before setExporting
    // touches members. When the save does not succeed, the busy flag and the banner stay as they
    // were.
    if (!co_await saveFirst() || !*alive) co_return false;
    setExporting(true);
    setStatus(std::nullopt);
    co_return true;
}

// Expects to be called straight after begin() succeeded, because the state is used without a test
// until the first wait.
QCoro::Task<std::shared_ptr<const ComicBookExportDocument>> ComicBookOutputs::prepare() {
    auto alive = alive_;
    // Arguments named: a temporary alive across a suspension is destroyed twice by this compiler.
    std::vector<tessarine_client::IllustrationAsset> assets = assets_();
    // The wanted ids are collected before the fetch, so illustrations that the book does not use
    // cost no download.
    std::set<std::string> wanted = comicBookPlacedAssetIds(state_->document(), state_->spreads().toRecords());
    std::string server = serverAddress();
    const auto bytes = co_await fetchFixedLayoutPictures(std::move(assets), std::move(wanted), std::move(server));
    if (!*alive || !state_) co_return std::shared_ptr<const ComicBookExportDocument>();
    // Document, spreads and illustrations are read again after the fetch, so the book shows the
    // state as it is now. The result is shared and const, which lets the background steps use it
    // without reaching into this object.
    co_return std::make_shared<const ComicBookExportDocument>(
        buildComicBookExportDocument(bytes, assetList(assets_()), state_->document(), state_->spreads().toRecords()));
}

QCoro::Task<void> ComicBookOutputs::exportPdf(bool allowExport) {
    auto alive = alive_;
    // Stands outside the try block, so an error thrown while saving goes to the caller and is not
    // shown as a failed export.
    if (!co_await begin()) co_return;
    try {
        const auto book = co_await prepare();
        if (!book || !*alive) co_return;
        // Captures the book by value and not `this`, so the check can finish in the background
        // even if the studio closes meanwhile.
        std::function<std::vector<ComicBookIssue>()> check = [book] { return ComicBookPreflight::run(*book); };
        // The writer is handed these findings: the pictures are not decoded a second time.
        auto issues = std::make_shared<const std::vector<ComicBookIssue>>(
            co_await inBackground<std::vector<ComicBookIssue>>(std::move(check)));
        if (!*alive) co_return;
        QWidget* context = context_;
        // The alive flag is tested again after the dialog, as the studio may have closed while it
        // was open. A refusal skips the writing and falls through to the reset at the end.
        if (co_await confirm(context, *issues, allowExport, false) && *alive) {
            // Bleed is drawn only when the book has some: 9 points give true, 0 gives false.
            const bool bleed = book->bleedPt > 0;
            // The lambda holds its own share of the findings, which keeps the raw pointer given to
            // the generator valid for as long as it runs.
            std::function<QByteArray()> write = [book, bleed, issues] {
                const tessarine_export::RootBundleFontLoader fonts;
                return ComicBookPdfGenerator::generate(*book, fonts, bleed, std::nullopt, nullptr, issues.get());
            };
            const QByteArray pdf = co_await inBackground<QByteArray>(std::move(write));
            if (!*alive) co_return;
            FixedLayoutPreview preview{QStringLiteral("Comic print preview"), QStringLiteral("Export PDF"),
                                       QStringLiteral("Save comic book PDF"), QStringLiteral("pdf"),
                                       fixedLayoutFileName(book->title, QStringLiteral("comic-book"), QStringLiteral(".pdf")),
                                       pdf, nullptr};
            co_await previewAndSave(context, std::move(preview), allowExport);
        }
    } catch (...) {
        // The message goes to the studio's banner, so it is dropped when the studio is already
        // gone.
        if (*alive)
            setStatus((allowExport ? QStringLiteral("Export failed: ") : QStringLiteral("Preview failed: ")) +
                      errorText(std::current_exception()));
    }
    // Reached after success, a refusal and a caught failure alike, and only once the preview has
    // closed, so the menus stay busy throughout.
    if (*alive) setExporting(false);
}

// Same course as exportPdf, but with the EPUB's own preflight and with the flag that makes the
// findings name their places in EPUB terms.
QCoro::Task<void> ComicBookOutputs::exportEpub(bool allowExport) {
    auto alive = alive_;
    if (!co_await begin()) co_return;
    try {
        const auto book = co_await prepare();
        if (!book || !*alive) co_return;
        std::function<std::vector<ComicBookIssue>()> check = [book] { return ComicBookEpubPreflight::run(*book); };
        auto issues = std::make_shared<const std::vector<ComicBookIssue>>(
            co_await inBackground<std::vector<ComicBookIssue>>(std::move(check)));
        if (!*alive) co_return;
        QWidget* context = context_;
        if (co_await confirm(context, *issues, allowExport, true) && *alive) {
            // The archive is made for a preview too: its failure is the preview's.
            std::function<QByteArray()> write = [book, issues] {
                const tessarine_export::RootBundleFontLoader fonts;
                return ComicBookEpubGenerator::generate(*book, fonts, nullptr, issues.get());
            };
            const QByteArray epub = co_await inBackground<QByteArray>(std::move(write));
            if (!*alive) co_return;
            // Unlike the PDF preview, which gets a null pointer in the last field, this one also
            // receives the book.
            FixedLayoutPreview preview{QStringLiteral("Fixed-layout EPUB preview"), QStringLiteral("Export EPUB"),
                                       QStringLiteral("Save fixed-layout comic EPUB"), QStringLiteral("epub"),
                                       fixedLayoutFileName(book->title, QStringLiteral("comic-book"), QStringLiteral(".epub")),
                                       epub, book};
            co_await previewAndSave(context, std::move(preview), allowExport);
        }
    } catch (...) {
        if (*alive)
            setStatus((allowExport ? QStringLiteral("EPUB export failed: ") : QStringLiteral("EPUB preview failed: ")) +
                      errorText(std::current_exception()));
    }
    if (*alive) setExporting(false);
}

// The callbacks hold `this` and most use the state without testing it, so the flow may call them
// only while the flag in host.alive is true and the state exists.
FixedLayoutPrintCoverHost ComicBookOutputs::coverHost() {
    FixedLayoutPrintCoverHost host;
    host.widget = context_;
    host.alive = alive_;
    host.storedCover = [this] { return state_->document().printCoverJson; };
    host.storeCover = [this](std::optional<std::string> text) {
        // Copies the current document, changes the one field and puts the whole back, so other
        // settings keep their latest values.
        auto document = state_->document();
        document.printCoverJson = std::move(text);
        state_->replaceDocument(std::move(document));
    };
    host.designerInput = [this] {
        const auto& d = state_->document();
        CoverComposerInput input;
        input.trimWidthPt = d.trimWidthPt;
        input.trimHeightPt = d.trimHeightPt;
        input.pageCount = comicBookPageCount(state_->spreads().toRecords());
        // Any stored text other than "rightToLeft" counts as left to right.
        input.readingDirection = d.readingDirection == "rightToLeft"
                                     ? tessarine_export::cover::PrintCoverReadingDirection::rightToLeft
                                     : tessarine_export::cover::PrintCoverReadingDirection::leftToRight;
        input.assets = assets_();
        input.title = d.title;
        input.creator = d.creator;
        const std::string server = serverAddress();
        // Captures the address by value, so the designer can resolve pictures without calling back
        // into this object. When no address can be formed, the stored path itself is used.
        input.pictureAddress = [server](const std::string& path) {
            return export_screens::storedImageAddress(path, server).value_or(QString::fromStdString(path));
        };
        return input;
    };
    host.renderDocument = [this](const FixedLayoutAssetBytes& bytes) {
        return comicBookCoverRenderDocument(bytes, assetList(assets_()), state_->document(), state_->spreads().toRecords());
    };
    host.saveFirst = [this] { return saveFirst(); };
    host.setExporting = [this](bool on) { setExporting(on); };
    host.setStatus = [this](std::optional<QString> status) { setStatus(std::move(status)); };
    host.assets = assets_;
    host.serverAddress = [this] { return serverAddress(); };
    host.title = [this] { return state_->document().title; };
    host.fallbackName = QStringLiteral("comic-book");
    return host;
}

QCoro::Task<void> ComicBookOutputs::editPrintCover(std::optional<CoverCompositionIssue> initialIssue) {
    // Needed because the host's callbacks use the state directly.
    if (!state_) co_return;
    FixedLayoutPrintCoverHost host = coverHost();
    co_await editFixedLayoutPrintCover(std::move(host), std::move(initialIssue));
}

QCoro::Task<void> ComicBookOutputs::exportPrintCover(bool allowExport) {
    // Does not go through begin(): the saving and the busy flag are left to the flow, which gets
    // them as host.saveFirst and host.setExporting.
    if (exporting_ || !state_) co_return;
    FixedLayoutPrintCoverHost host = coverHost();
    co_await exportFixedLayoutPrintCover(std::move(host), allowExport);
}

QCoro::Task<void> ComicBookOutputs::editPublicationSettings() {
    if (!state_) co_return;
    auto alive = alive_;
    // This reference points into the state and is used only before the dialog opens; a change to
    // the document during the wait could leave it stale.
    const auto& d = state_->document();
    FixedLayoutPublicationMetadata metadata{d.creator, d.language, d.publisher, d.isbn, d.publicationDate, d.coverAssetId};
    const std::string server = serverAddress();
    std::function<QString(const tessarine_client::IllustrationAsset&)> address = [server](const auto& a) {
        return export_screens::storedImageAddress(a.storagePath, server).value_or(QString::fromStdString(a.storagePath));
    };
    std::vector<tessarine_client::IllustrationAsset> assets = assets_();
    QWidget* context = context_;
    const auto result =
        co_await showFixedLayoutPublicationSettings(context, std::move(metadata), std::move(assets), std::move(address));
    // No result means that the dialog was dismissed, and the document stays as it is.
    if (!result || !*alive || !state_) co_return;
    // The document is read afresh after the dialog, so changes made meanwhile to other fields
    // survive; only the six publication fields are overwritten. The change goes into the state and
    // is not saved here.
    auto document = state_->document();
    document.creator = result->creator;
    document.language = result->language;
    document.publisher = result->publisher;
    document.isbn = result->isbn;
    document.publicationDate = result->publicationDate;
    document.coverAssetId = result->coverAssetId;
    state_->replaceDocument(std::move(document));
}

}  // namespace tessarine_studio
