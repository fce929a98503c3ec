/*
 * Runs the two print cover flows of a fixed-layout book: designing the cover, and checking,
 * previewing and saving it as a PDF. Both read the stored JSON first and offer a new design when
 * it cannot be read. Exporting then saves the book, fetches the pictures, checks the composition
 * in the background, lets the user decide on the findings, and writes the wrap. The host is a
 * bundle of callbacks copied into each coroutine; its widget may go away during a wait, so
 * *host.alive is tested before the host is used again.
 */
#include "features/covers/fixed_layout_print_cover_flow.h"

#include "features/export/export_io.h"
#include "features/export/fixed_layout_dialogs.h"
#include "features/export/fixed_layout_output_tools.h"
#include "features/fixed_layout/fixed_layout_outputs.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "pdf/font_bytes_loader.h"

#include <QLabel>
#include <QPushButton>

namespace tessarine_studio {

using tessarine_export::cover::CoverComposition;
using tessarine_export::cover::CoverCompositionIssue;
using tessarine_export::cover::CoverRenderDocument;

namespace {

QCoro::Task<void> design(FixedLayoutPrintCoverHost host, std::optional<CoverComposition> stored,
                         std::optional<CoverCompositionIssue> initialIssue) {
    CoverComposerInput input = host.designerInput();
    input.composition = std::move(stored);
    input.initialIssue = std::move(initialIssue);
    const auto result = co_await CoverComposerDialog::show(host.widget, std::move(input));
    // No result means the designer was left without a decision, so the stored cover stays as it
    // is.
    if (!result || !*host.alive) co_return;
    // An applied design is stored as JSON; any other result clears the stored cover.
    if (const auto* applied = std::get_if<ApplyCoverComposerEditResult>(&*result))
        host.storeCover(FixedLayoutPrintCoverValue{applied->composition}.toJsonString());
    else host.storeCover(std::nullopt);
}

// "The stored print cover cannot be read: …" with "New design"; true when the designer ran.
QCoro::Task<bool> offerNewCover(FixedLayoutPrintCoverHost host, QString error) {
    auto* text = new QLabel(QStringLiteral("The stored print cover cannot be read: ") + error);
    text->setObjectName(QStringLiteral("unreadableCover"));
    text->setWordWrap(true);
    auto* keep = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* fresh = new DialogActionButton(QStringLiteral("New design"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("Print cover"), text,
                                       QList<QWidget*>{keep, TessarineDialog::actionGap(12), fresh}, 480);
    QObject::connect(keep, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(0); });
    QObject::connect(fresh, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(1); });
    const auto answer = co_await showTessarineDialog(host.widget, dialog, true);
    // Only "New design" goes on. Any other answer leaves the unreadable text stored, and even then
    // it is replaced only if the designer returns a result.
    if (answer != 1 || !*host.alive) co_return false;
    // Named variables and not temporaries, for the reason given at the picture fetch in the export
    // below.
    std::optional<CoverComposition> none;
    std::optional<CoverCompositionIssue> noIssue;
    co_await design(host, std::move(none), std::move(noIssue));
    co_return true;
}

// The stored design; an error text when it cannot be read.
std::optional<FixedLayoutPrintCoverValue> readStored(const FixedLayoutPrintCoverHost& host, QString* error) {
    // An empty return has two meanings: with an error text the cover is unreadable, without one
    // there is no cover. Callers therefore test the error first.
    try {
        return FixedLayoutPrintCoverValue::fromJsonString(host.storedCover());
    } catch (...) {
        *error = errorText(std::current_exception());
        return std::nullopt;
    }
}

// The findings' dialog; true to go on. A chosen finding opens the designer on it and stops.
QCoro::Task<bool> confirm(FixedLayoutPrintCoverHost host, std::vector<CoverCompositionIssue> issues, bool allowExport) {
    if (issues.empty()) co_return true;
    // The rows keep the order of the issues, so the index of the chosen row is also the index of
    // its issue.
    std::vector<FixedLayoutIssueRow> rows;
    for (const auto& i : issues)
        rows.push_back({i.severity == tessarine_export::cover::PrintCoverIssueSeverity::error,
                        QString::fromStdString(i.message), coverIssueWhere(i), true});
    const FixedLayoutIssueAnswer answer = co_await showFixedLayoutIssues(host.widget, std::move(rows), allowExport, 540);
    if (!*host.alive) co_return false;
    if (answer.chosen) {
        CoverCompositionIssue chosen = issues[std::size_t(*answer.chosen)];
        // The answer is false even if the designer stored a correction: the export has to be
        // started again, and then works from the new cover.
        co_await editFixedLayoutPrintCover(host, std::move(chosen));
        co_return false;
    }
    co_return answer.goOn;
}

}  // namespace

QCoro::Task<void> editFixedLayoutPrintCover(FixedLayoutPrintCoverHost host, std::optional<CoverCompositionIssue> initialIssue) {
    QString error;
    const auto stored = readStored(host, &error);
    if (!error.isEmpty()) {
        // The finding to open on is dropped here, since it has no place in a new design.
        co_await offerNewCover(host, error);
        co_return;
    }
    std::optional<CoverComposition> composition;
    if (stored) composition = stored->composition;
    co_await design(host, std::move(composition), std::move(initialIssue));
}

QCoro::Task<void> exportFixedLayoutPrintCover(FixedLayoutPrintCoverHost host, bool allowExport) {
    // With nothing stored, the designer opens instead of an error, and the export does not resume
    // after it.
    if (!host.storedCover()) {
        std::optional<CoverCompositionIssue> noIssue;
        co_await editFixedLayoutPrintCover(host, std::move(noIssue));
        co_return;
    }
    QString error;
    const auto cover = readStored(host, &error);
    if (!error.isEmpty()) {
        co_await offerNewCover(host, error);
        co_return;
    }
    // Runs before the exporting state is set, so a refused save can simply leave with nothing to
    // reset.
    if (!co_await host.saveFirst() || !*host.alive) co_return;
    // From here on, a live host has to reach setExporting(false) at the end. The early returns
    // below are taken only once the host is gone; a declined finding falls through to the end.
    host.setExporting(true);
    host.setStatus(std::nullopt);
    try {
        if (!cover) throw std::invalid_argument("The stored print cover is blank.");
        const std::vector<std::string> used = cover->composition.assetIds();
        // Arguments named: a temporary alive across a suspension is destroyed twice by this compiler.
        std::vector<tessarine_client::IllustrationAsset> assets = host.assets();
        // A set, so a picture used on both front and back is asked for once.
        std::set<std::string> wanted(used.begin(), used.end());
        std::string server = host.serverAddress();
        const auto bytes = co_await fetchFixedLayoutPictures(std::move(assets), std::move(wanted), std::move(server));
        if (!*host.alive) co_return;
        auto render = host.renderDocument(bytes);
        if (!render) throw std::invalid_argument("The stored print cover is blank.");
        // Shared by the check and the later PDF job, so each function copies only a pointer and
        // the document lives as long as either needs it.
        auto document = std::make_shared<CoverRenderDocument>(std::move(*render));
        std::function<std::vector<CoverCompositionIssue>()> check = [document] {
            return tessarine_export::cover::CoverCompositionPreflight::run(*document);
        };
        auto issues = co_await export_screens::inBackground<std::vector<CoverCompositionIssue>>(std::move(check));
        if (!*host.alive) co_return;
        // With no findings confirm() is true at once. The host is tested again because the
        // findings' dialog may have outlasted it.
        if (co_await confirm(host, std::move(issues), allowExport) && *host.alive) {
            std::function<QByteArray()> write = [document] {
                const tessarine_export::RootBundleFontLoader fonts;
                return tessarine_export::cover::CoverCompositionPdfGenerator::generateWrap(*document, fonts);
            };
            const QByteArray pdf = co_await export_screens::inBackground<QByteArray>(std::move(write));
            if (!*host.alive) co_return;
            const QString name = fixedLayoutFileName(host.title(), host.fallbackName, QStringLiteral("-print-cover.pdf"));
            FixedLayoutPreview preview{QStringLiteral("Print cover preview"), QStringLiteral("Export print cover"),
                                       QStringLiteral("Save print cover PDF"), QStringLiteral("pdf"), name, pdf, nullptr};
            const bool saved = co_await previewAndSave(host.widget, std::move(preview), allowExport);
            // Leaving the preview without saving reports nothing, and the exported callback is
            // optional.
            if (saved && *host.alive && host.exported) host.exported(QStringLiteral("Print cover PDF exported."));
        }
    } catch (...) {
        // Any failure above ends up here as a status text: a blank cover in preview mode reads
        // "Print cover preview failed: The stored print cover is blank."
        if (*host.alive)
            host.setStatus((allowExport ? QStringLiteral("Print cover export failed: ")
                                        : QStringLiteral("Print cover preview failed: ")) +
                           errorText(std::current_exception()));
    }
    if (*host.alive) host.setExporting(false);
}

}  // namespace tessarine_studio
