/*
 * Runs the outputs of the picture-book studio: PDF, EPUB and print cover, each as preview or
 * export, plus an accessibility audit and the publication settings. A PDF or EPUB run saves open
 * edits, fetches the placed pictures, copies the book, checks it in the background, shows the
 * findings, then writes the file and previews it. These steps are coroutines, and while they wait
 * the studio may change or this object may go, so they hold a copy of alive_ and test it before
 * touching members again. Print-cover work is handed to a shared flow that reaches back through
 * callbacks.
 */
#include "features/picture_books/picture_book_outputs.h"

#include "features/covers/fixed_layout_print_cover_flow.h"
#include "features/export/export_io.h"
#include "features/export/fixed_layout_dialogs.h"
#include "features/fixed_layout/fixed_layout_outputs.h"
#include "features/fixed_layout/print_cover.h"
#include "features/picture_books/picture_book_studio_model.h"

#include "core/providers/client_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "protocol/client.h"

#include "fixed_layout/comic_book_models.h"
#include "fixed_layout/picture_book_accessibility_audit.h"
#include "fixed_layout/picture_book_epub_generator.h"
#include "pdf/font_bytes_loader.h"


namespace tessarine_studio {

using namespace tessarine_export::fixed_layout;
using tessarine_export::cover::CoverCompositionIssue;
using export_screens::inBackground;

namespace {

// Everything one run hands the writers, copied: the studio may change meanwhile.
struct BookInputs {
    tessarine_client::PictureBookDocument document;
    PictureBookSpreadList spreads;
    PictureBookAssets assets;
};

// The result holds no reference to the model, so background work can read it while editing goes
// on. Callers test host_.model() right before, with no suspension in between.
BookInputs inputsOf(const PictureBookStudioModel& model, const std::vector<tessarine_client::IllustrationAsset>& assets) {
    BookInputs in{model.document(), copyPictureBookSpreads(model.spreads()), {}};
    for (const auto& a : assets) in.assets.push_back(a);
    return in;
}

}  // namespace

PictureBookOutputs::PictureBookOutputs(Host host) : host_(std::move(host)) {}

// Coroutines still waiting hold their own copy of alive_, so the flag outlives this object and
// tells them, once resumed, to leave its members alone.
PictureBookOutputs::~PictureBookOutputs() { *alive_ = false; }

// The menu is kept in slot 1 for exports and slot 0 otherwise, where setExporting finds it; a
// second menu of the same sort takes over the slot.
FixedLayoutOutputMenu* PictureBookOutputs::makeMenu(bool exportMenu, QWidget* parent) {
    auto* menu = makeFixedLayoutOutputMenu(
        exportMenu, QStringLiteral("picture book"),
        [this](FixedLayoutOutput output, bool allowExport) { launch(QStringLiteral("PictureBookOutputs"), run(output, allowExport)); },
        parent);
    menus_[exportMenu ? 1 : 0] = menu;
    // A menu made during a run has to start out busy, because setExporting told only the menus
    // that existed at that time.
    menu->setBusy(exporting_);
    return menu;
}

QCoro::Task<void> PictureBookOutputs::run(FixedLayoutOutput output, bool allowExport) {
    switch (output) {
        case FixedLayoutOutput::pdf: co_await exportPdf(allowExport); break;
        case FixedLayoutOutput::epub: co_await exportEpub(allowExport); break;
        case FixedLayoutOutput::printCoverPdf: co_await exportPrintCover(allowExport); break;
    }
}

// The flag is set before the host is told, so a listener that reads it sees the new value. The
// three exports test it at their start and return if it is on.
void PictureBookOutputs::setExporting(bool on) {
    exporting_ = on;
    for (auto* menu : menus_)
        if (menu) menu->setBusy(on);
    if (host_.stateChanged) host_.stateChanged();
}

// An empty status clears the message; the PDF and EPUB runs use this so that an old failure does
// not stay on view.
void PictureBookOutputs::setStatus(std::optional<QString> status) {
    status_ = std::move(status);
    if (host_.stateChanged) host_.stateChanged();
}

std::string PictureBookOutputs::serverAddress() const {
    const auto client = host_.container.read(clientProvider);
    return client ? client->serverAddress() : std::string();
}

// True only if there is a model with nothing left to save. After saveNow the object may be gone,
// so *alive is tested before host_ is read, and the model is fetched again because the earlier
// pointer may be out of date. A model that is still dirty, after a failed save or a new edit,
// gives false and ends the run.
QCoro::Task<bool> PictureBookOutputs::saveFirst() {
    auto alive = alive_;
    PictureBookStudioModel* model = host_.model();
    if (!model) co_return false;
    if (model->dirty()) co_await host_.saveNow();
    co_return *alive && host_.model() && !host_.model()->dirty();
}

// Callers must have tested host_.model(), which is dereferenced at once. The model is read only
// before the suspension; after that the task works with its own lists.
QCoro::Task<PictureBookAssetBytes> PictureBookOutputs::fetchPlaced() {
    const PictureBookStudioModel& model = *host_.model();
    // Arguments named: a temporary alive across a suspension is destroyed twice by this compiler.
    std::vector<tessarine_client::IllustrationAsset> assets = host_.assets();
    std::set<std::string> wanted = pictureBookPlacedAssetIds(model.document(), model.spreads());
    std::string server = serverAddress();
    co_return co_await fetchFixedLayoutPictures(std::move(assets), std::move(wanted), std::move(server));
}

// Answers whether the run may go on: yes without a dialog if there are no findings, no if the
// object has gone or the user picked a finding to look at, otherwise as the dialog says. issues is
// held by value because it is needed again after the wait.
QCoro::Task<bool> PictureBookOutputs::confirmIssues(std::vector<PictureBookPreflightIssue> issues, bool allowExport,
                                                    bool epub) {
    if (issues.empty()) co_return true;
    auto alive = alive_;
    std::vector<FixedLayoutIssueRow> rows;
    // Rows keep the order of issues, so the index the dialog returns fits both. The last field is
    // true for every PDF finding, but for an EPUB only where the finding has a spread.
    for (const auto& i : issues)
        rows.push_back({i.blocking, QString::fromStdString(i.message), pictureBookIssueWhere(i, QStringLiteral("Document")),
                        i.spreadIndex >= 0 || !epub});
    const FixedLayoutIssueAnswer answer = co_await showFixedLayoutIssues(host_.widget, std::move(rows), allowExport, 520);
    if (!*alive) co_return false;
    if (answer.chosen) {
        selectPreflightIssue(issues[std::size_t(*answer.chosen)]);
        co_return false;
    }
    co_return answer.goOn;
}

// Looks the place up in the spreads as they are now, which may differ from the copy that was
// checked. If no place is found, the selection stays as it is.
void PictureBookOutputs::selectPreflightIssue(const PictureBookPreflightIssue& issue) {
    PictureBookStudioModel* model = host_.model();
    if (!model) return;
    const auto place = pictureBookIssuePlace(model->spreads(), issue);
    if (!place) return;
    // The spread is the fallback for a finding that names no page or whose page cannot be
    // selected.
    if (!place->pageId || !model->selectPageById(*place->pageId)) model->selectSpread(place->spreadId);
    model->selectElement(place->elementId);
    // false because only the selection moved; the calls that follow a changed document pass true.
    host_.afterChange(false);
}

// Preview and export take the same path; allowExport only reaches the two dialogs and the wording
// of a failure. Saving comes before the busy flag and the status reset, so a run that stops there
// leaves both untouched.
QCoro::Task<void> PictureBookOutputs::exportPdf(bool allowExport) {
    if (exporting_ || !host_.model()) co_return;
    auto alive = alive_;
    if (!co_await saveFirst()) co_return;
    setExporting(true);
    setStatus(std::nullopt);
    try {
        const PictureBookAssetBytes bytes = co_await fetchPlaced();
        // The fetch has suspended, so the object and the model are both tested again before the
        // book is copied.
        if (!*alive || !host_.model()) co_return;
        // The check and the writer share this one copy, so the findings fit the written file
        // whatever is edited in between. Neither closure captures this.
        auto in = std::make_shared<BookInputs>(inputsOf(*host_.model(), host_.assets()));
        std::function<std::vector<PictureBookPreflightIssue>()> check = [in, bytes] {
            return PictureBookPdfGenerator::preflight(bytes, in->assets, in->document, in->spreads);
        };
        // The writer is handed these findings: the pictures are not decoded a second time.
        auto issues = std::make_shared<const std::vector<PictureBookPreflightIssue>>(
            co_await inBackground<std::vector<PictureBookPreflightIssue>>(std::move(check)));
        if (!*alive) co_return;
        if (co_await confirmIssues(*issues, allowExport, false) && *alive) {
            // A bleed of 0 gives no crop marks; a positive one turns them on.
            const bool cropMarks = in->document.bleedPt > 0;
            std::function<QByteArray()> write = [in, bytes, cropMarks, issues] {
                // The loader is built inside the job, so it lives through the generate call that
                // is given its address. The captured issues keeps the findings alive for the same
                // call.
                const tessarine_export::RootBundleFontLoader fonts;
                return PictureBookPdfGenerator::generate(bytes, in->assets, in->document, cropMarks, in->spreads, &fonts,
                                                         std::nullopt, nullptr, issues.get());
            };
            const QByteArray pdf = co_await inBackground<QByteArray>(std::move(write));
            if (!*alive) co_return;
            const QString name = fixedLayoutFileName(in->document.title, QStringLiteral("picture-book"), QStringLiteral(".pdf"));
            FixedLayoutPreview preview{QStringLiteral("Print preview"), QStringLiteral("Export PDF"),
                                       QStringLiteral("Save picture book PDF"), QStringLiteral("pdf"), name, pdf, nullptr};
            const bool saved = co_await previewAndSave(host_.widget, std::move(preview), allowExport);
            if (saved && *alive) host_.showMessage(QStringLiteral("Picture book PDF exported."));
        }
    } catch (...) {
        if (*alive)
            setStatus((allowExport ? QStringLiteral("Export failed: ") : QStringLiteral("Preview failed: ")) +
                      errorText(std::current_exception()));
    }
    // Placed after the try block, so a finished run, one declined at the findings and one that
    // threw all release the menus here.
    if (*alive) setExporting(false);
}

// Follows the same steps as exportPdf with the EPUB check and writer, so a change to the order or
// to the alive tests in one concerns the other.
QCoro::Task<void> PictureBookOutputs::exportEpub(bool allowExport) {
    if (exporting_ || !host_.model()) co_return;
    auto alive = alive_;
    if (!co_await saveFirst()) co_return;
    setExporting(true);
    setStatus(std::nullopt);
    try {
        const PictureBookAssetBytes bytes = co_await fetchPlaced();
        if (!*alive || !host_.model()) co_return;
        auto in = std::make_shared<BookInputs>(inputsOf(*host_.model(), host_.assets()));
        std::function<std::vector<PictureBookPreflightIssue>()> check = [in, bytes] {
            return PictureBookEpubGenerator::preflight(bytes, in->assets, in->document, in->spreads);
        };
        auto issues = std::make_shared<const std::vector<PictureBookPreflightIssue>>(
            co_await inBackground<std::vector<PictureBookPreflightIssue>>(std::move(check)));
        if (!*alive) co_return;
        if (co_await confirmIssues(*issues, allowExport, true) && *alive) {
            // The background job returns a single value, so the archive and the page data for the
            // preview travel together.
            struct Made {
                QByteArray epub;
                std::shared_ptr<const ComicBookExportDocument> pages;
            };
            // The archive is made for a preview too: its failure is the preview's.
            std::function<Made()> write = [in, bytes, issues] {
                const tessarine_export::RootBundleFontLoader fonts;
                Made m;
                m.epub = PictureBookEpubGenerator::generate(bytes, in->assets, in->document, in->spreads, &fonts,
                                                            nullptr, issues.get());
                // Built from the same copy and pictures as the archive, so preview and file stem
                // from one state of the book.
                m.pages = std::make_shared<const ComicBookExportDocument>(
                    PictureBookEpubGenerator::_toExportDocument(bytes, in->assets, in->document, in->spreads));
                return m;
            };
            const Made made = co_await inBackground<Made>(std::move(write));
            if (!*alive) co_return;
            const QString name = fixedLayoutFileName(in->document.title, QStringLiteral("picture-book"), QStringLiteral(".epub"));
            FixedLayoutPreview preview{QStringLiteral("Picture-book EPUB preview"), QStringLiteral("Export EPUB"),
                                       QStringLiteral("Save fixed-layout picture-book EPUB"), QStringLiteral("epub"), name,
                                       made.epub, made.pages};
            const bool saved = co_await previewAndSave(host_.widget, std::move(preview), allowExport);
            if (saved && *alive) host_.showMessage(QStringLiteral("Picture-book EPUB exported."));
        }
    } catch (...) {
        if (*alive)
            setStatus((allowExport ? QStringLiteral("EPUB export failed: ") : QStringLiteral("EPUB preview failed: ")) +
                      errorText(std::current_exception()));
    }
    if (*alive) setExporting(false);
}

// Unlike the exports it neither saves first nor marks the menus busy: it reports on the book as it
// stands, unsaved edits included.
QCoro::Task<void> PictureBookOutputs::showAccessibilityAudit() {
    if (!host_.model()) co_return;
    auto alive = alive_;
    try {
        const PictureBookAssetBytes bytes = co_await fetchPlaced();
        if (!*alive || !host_.model()) co_return;
        auto in = std::make_shared<BookInputs>(inputsOf(*host_.model(), host_.assets()));
        std::function<PictureBookAccessibilityAuditResult()> check = [in, bytes] {
            return PictureBookAccessibilityAudit::run(bytes, in->assets, in->document, in->spreads);
        };
        const auto audit = co_await inBackground<PictureBookAccessibilityAuditResult>(std::move(check));
        if (!*alive) co_return;
        std::vector<FixedLayoutIssueRow> rows;
        for (const auto& f : audit.findings)
            rows.push_back({false, QString::fromStdString(f.message), pictureBookIssueWhere(f, QStringLiteral("Cover")), false});
        // The two counts are added: 2 from the first and 1 for the cover are passed on as 3.
        co_await showFixedLayoutAudit(host_.widget, audit.missingAltTextCount() + audit.missingCoverAltTextCount(),
                                      std::move(rows));
    } catch (...) {
        if (*alive) setStatus(QStringLiteral("Accessibility audit failed: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> PictureBookOutputs::editPublicationSettings() {
    PictureBookStudioModel* model = host_.model();
    if (!model) co_return;
    auto alive = alive_;
    // This reference points into the model, so it is read only before the dialog is awaited.
    const auto& d = model->document();
    FixedLayoutPublicationMetadata metadata{d.creator, d.language, d.publisher, d.isbn, d.publicationDate, d.coverAssetId};
    const std::string server = serverAddress();
    // Captures the server address by value and not this, so the dialog can call it without relying
    // on this object. A path that yields no address is passed on as stored.
    std::function<QString(const tessarine_client::IllustrationAsset&)> address = [server](const auto& a) {
        return export_screens::storedImageAddress(a.storagePath, server).value_or(QString::fromStdString(a.storagePath));
    };
    std::vector<tessarine_client::IllustrationAsset> assets = host_.assets();
    const auto result =
        co_await showFixedLayoutPublicationSettings(host_.widget, std::move(metadata), std::move(assets), std::move(address));
    if (!result || !*alive || !host_.model()) co_return;
    // Copied afresh after the dialog, so edits made to other fields while it was open are kept;
    // only the six publication fields are overwritten.
    auto document = host_.model()->document();
    document.creator = result->creator;
    document.language = result->language;
    document.publisher = result->publisher;
    document.isbn = result->isbn;
    document.publicationDate = result->publicationDate;
    document.coverAssetId = result->coverAssetId;
    host_.model()->replaceDocument(std::move(document));
    host_.afterChange(true);
}

// The callbacks that use the model ask for it on each call, so they see its current state, but
// they dereference it untested: a model must be there whenever the flow calls them. alive is
// handed over because they also capture this and are of no use once the object has gone.
FixedLayoutPrintCoverHost PictureBookOutputs::coverHost() {
    FixedLayoutPrintCoverHost host;
    host.widget = host_.widget;
    host.alive = alive_;
    host.storedCover = [this] { return host_.model()->document().printCoverJson; };
    // An empty value removes the stored cover. The document is copied, changed and put back whole,
    // then reported as a change.
    host.storeCover = [this](std::optional<std::string> text) {
        auto document = host_.model()->document();
        document.printCoverJson = std::move(text);
        host_.model()->replaceDocument(std::move(document));
        host_.afterChange(true);
    };
    host.designerInput = [this] {
        const PictureBookStudioModel& model = *host_.model();
        const auto& d = model.document();
        CoverComposerInput input;
        input.trimWidthPt = d.trimWidthPt;
        input.trimHeightPt = d.trimHeightPt;
        input.pageCount = pictureBookPageCount(model.spreads());
        input.assets = host_.assets();
        input.title = d.title;
        input.creator = d.creator;
        const std::string server = serverAddress();
        input.pictureAddress = [server](const std::string& path) {
            return export_screens::storedImageAddress(path, server).value_or(QString::fromStdString(path));
        };
        return input;
    };
    // Takes a fresh copy of the book on each call, so the rendered cover follows edits made since
    // the last one.
    host.renderDocument = [this](const FixedLayoutAssetBytes& bytes) {
        const BookInputs in = inputsOf(*host_.model(), host_.assets());
        return pictureBookCoverRenderDocument(bytes, in.assets, in.document, in.spreads);
    };
    host.saveFirst = [this] { return saveFirst(); };
    host.setExporting = [this](bool on) { setExporting(on); };
    host.setStatus = [this](std::optional<QString> status) { setStatus(std::move(status)); };
    host.assets = host_.assets;
    host.serverAddress = [this] { return serverAddress(); };
    host.title = [this] { return host_.model()->document().title; };
    host.fallbackName = QStringLiteral("picture-book");
    host.exported = host_.showMessage;
    return host;
}

// Does not look at exporting_, so the cover can be edited while an export runs.
QCoro::Task<void> PictureBookOutputs::editPrintCover(std::optional<CoverCompositionIssue> initialIssue) {
    if (!host_.model()) co_return;
    FixedLayoutPrintCoverHost host = coverHost();
    co_await editFixedLayoutPrintCover(std::move(host), std::move(initialIssue));
}

// Tests only the busy flag and the model itself. Saving, the busy state and messages are left to
// the flow, which gets the callbacks for them from coverHost.
QCoro::Task<void> PictureBookOutputs::exportPrintCover(bool allowExport) {
    if (exporting_ || !host_.model()) co_return;
    FixedLayoutPrintCoverHost host = coverHost();
    co_await exportFixedLayoutPrintCover(std::move(host), allowExport);
}

}  // namespace tessarine_studio
