#pragma once

// What the comic and picture book outputs share on screen: the two menus of the title bar, the
// pictures fetched for one run, the file name, and the preview that leads to the save.

#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine_export::fixed_layout {
struct ComicBookExportDocument;
}

namespace tessarine_studio {

// The three outputs of both studios, in menu order.
enum class FixedLayoutOutput { pdf, epub, printCoverPdf };

// A compact menu button with the three outputs. While busy it cannot be opened; the export menu
// then shows a progress sign for its icon.
class FixedLayoutOutputMenu : public QToolButton {
public:
    FixedLayoutOutputMenu(bool exportMenu, const QString& tooltip, const QStringList& labels,
                          std::function<void(FixedLayoutOutput)> onSelected, QWidget* parent = nullptr);
    void setBusy(bool busy);

private:
    bool exportMenu_;
};

// The studio's preview ("Preview <noun>", its "Preview …" entries) or export menu ("Export
// <noun>", "Print PDF", "Fixed-layout EPUB", "Print cover PDF"); `run` gets the output chosen and
// whether export is allowed (from the export menu).
FixedLayoutOutputMenu* makeFixedLayoutOutputMenu(bool exportMenu, const QString& noun,
                                                 std::function<void(FixedLayoutOutput, bool allowExport)> run,
                                                 QWidget* parent);

// The title without < > : " / \ | ? * and control characters, trimmed; `fallback` when nothing is
// left; then `suffix` (".pdf", "-print-cover.pdf").
QString fixedLayoutFileName(const std::string& title, const QString& fallback, const QString& suffix);

// One GET after another, in the library's order, of the pictures whose id is in `wanted`; a
// picture that cannot be fetched is left out without a word (the checks name it).
QCoro::Task<std::unordered_map<std::string, QByteArray>> fetchFixedLayoutPictures(
    std::vector<tessarine_client::IllustrationAsset> assets, std::set<std::string> wanted, std::string serverAddress);

// A preview of the output and, when the author chose export there, the save: the file dialog
// with `saveTitle`, the name proposed and only `extension`. True when a file was written.
struct FixedLayoutPreview {
    QString title;
    QString exportLabel;
    QString saveTitle;
    QString extension;
    QString fileName;
    QByteArray bytes;  // what is saved
    // The EPUB's pages; none for a PDF, which shows `bytes`.
    std::shared_ptr<const tessarine_export::fixed_layout::ComicBookExportDocument> epub;
};
QCoro::Task<bool> previewAndSave(QWidget* context, FixedLayoutPreview preview, bool allowExport);

}  // namespace tessarine_studio
