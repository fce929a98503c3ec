/*
 * Provides the steps that lead from an output menu to a saved file: the menu button, the file
 * name, the fetched pictures and the preview with its optional save. A menu passes on the chosen
 * output together with a flag that says whether export is allowed. That flag later decides whether
 * the preview offers export and whether anything may be saved.
 */
#include "features/export/fixed_layout_output_tools.h"

#include "features/export/export_io.h"
#include "features/export/export_rules.h"
#include "features/export/fixed_layout_previews.h"
#include "ui/components/material_icon.h"

#include "fixed_layout/comic_book_models.h"

#include <QMenu>
#include <QPointer>

namespace tessarine_studio {

FixedLayoutOutputMenu::FixedLayoutOutputMenu(bool exportMenu, const QString& tooltip, const QStringList& labels,
                                             std::function<void(FixedLayoutOutput)> onSelected, QWidget* parent)
    : QToolButton(parent), exportMenu_(exportMenu) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setAutoRaise(true);
    setIconSize(QSize(20, 20));
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    const QColor primary = palette().color(QPalette::Highlight);
    const char* icons[] = {"picture_as_pdf", "menu_book", "book"};
    // The position in labels becomes the enum value, so labels, icons and FixedLayoutOutput must
    // keep the same order. Index 1, for example, is epub with the "menu_book" icon.
    for (int i = 0; i < 3 && i < labels.size(); ++i) {
        const auto output = static_cast<FixedLayoutOutput>(i);
        menu->addAction(materialIcon(QString::fromLatin1(icons[i]), 18, primary), labels[i], this,
                        [onSelected, output] { onSelected(output); });
    }
    setMenu(menu);
    // The button has no icon until this call, which also leaves it enabled.
    setBusy(false);
}

// Disabling the button is what keeps the menu closed during a run. Only the export menu changes
// its icon, and the preview menu keeps the eye.
void FixedLayoutOutputMenu::setBusy(bool busy) {
    setEnabled(!busy);
    const QColor ink = palette().color(QPalette::WindowText);
    if (exportMenu_) setIcon(busy ? materialIcon(QStringLiteral("hourglass_top"), 20, palette().color(QPalette::Highlight))
                                  : materialIcon(QStringLiteral("share"), 20, ink));
    else setIcon(materialIcon(QStringLiteral("visibility"), 20, ink));
}

FixedLayoutOutputMenu* makeFixedLayoutOutputMenu(bool exportMenu, const QString& noun,
                                                 std::function<void(FixedLayoutOutput, bool)> run, QWidget* parent) {
    const QStringList labels =
        exportMenu ? QStringList{QStringLiteral("Print PDF"), QStringLiteral("Fixed-layout EPUB"), QStringLiteral("Print cover PDF")}
                   : QStringList{QStringLiteral("Preview PDF"), QStringLiteral("Preview EPUB"),
                                 QStringLiteral("Preview print cover PDF")};
    return new FixedLayoutOutputMenu(
        exportMenu, (exportMenu ? QStringLiteral("Export ") : QStringLiteral("Preview ")) + noun, labels,
        [run = std::move(run), exportMenu](FixedLayoutOutput output) { run(output, exportMenu); }, parent);
}

QString fixedLayoutFileName(const std::string& title, const QString& fallback, const QString& suffix) {
    const QString stem = export_screens::fileStem(QString::fromStdString(title));
    // If fileStem leaves nothing of the title, a fallback of "comic" with ".pdf" gives
    // "comic.pdf".
    return (stem.isEmpty() ? fallback : stem) + suffix;
}

QCoro::Task<std::unordered_map<std::string, QByteArray>> fetchFixedLayoutPictures(
    std::vector<tessarine_client::IllustrationAsset> assets, std::set<std::string> wanted, std::string serverAddress) {
    std::unordered_map<std::string, QByteArray> out;
    for (const auto& asset : assets) {
        const std::string id = asset.id.toString();
        // Skips unwanted assets and ids already fetched, so a repeated id costs no second request.
        if (!wanted.contains(id) || out.contains(id)) continue;
        const auto address = export_screens::storedImageAddress(asset.storagePath, serverAddress);
        if (!address) continue;
        try {
            // The right side is evaluated first, so a failed request throws before out[id] creates
            // an entry. A missing key thus means no picture, and a later asset with the same id is
            // tried again.
            out[id] = (co_await export_screens::httpGet(*address)).bytes;
        } catch (...) {
            // Left out: the checks report the picture as unavailable.
        }
    }
    co_return out;
}

QCoro::Task<bool> previewAndSave(QWidget* context, FixedLayoutPreview preview, bool allowExport) {
    // The widget can be destroyed while the preview is open. The guard then becomes null and the
    // save is skipped instead of using a dangling parent.
    QPointer<QWidget> guard(context);
    // Without permission to export the preview gets an empty label, and the flag is tested again
    // after it closes.
    const QString exportLabel = allowExport ? preview.exportLabel : QString();
    const bool chosen =
        preview.epub ? co_await FixedLayoutPreviewDialog::showEpub(context, preview.title, exportLabel, preview.epub)
                     : co_await FixedLayoutPreviewDialog::showPdf(context, preview.title, exportLabel, preview.bytes,
                                                                  preview.fileName);
    // A preview never saves.
    if (!chosen || !allowExport || !guard) co_return false;
    co_return export_screens::saveBytesAs(guard, preview.saveTitle, preview.bytes, preview.extension, preview.fileName)
        .has_value();
}

}  // namespace tessarine_studio
