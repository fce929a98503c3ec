#pragma once

// The print cover of a comic or a picture book, as both studios run it: the Cover Designer opened
// on the stored design (or a new one), and the wrap PDF checked, previewed and saved. A stored
// design that cannot be read is said as such, with a new design offered; the stored text changes
// only when a new design is applied or the cover removed.

#include "features/covers/cover_composer_dialog.h"
#include "features/fixed_layout/print_cover.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace tessarine_studio {

struct FixedLayoutPrintCoverHost {
    QWidget* widget = nullptr;                     // dialogs' context
    std::shared_ptr<bool> alive;                   // false once the studio is gone
    std::function<std::optional<std::string>()> storedCover;  // the book's printCoverJson
    std::function<void(std::optional<std::string>)> storeCover;  // replaces it, with the change notice
    // The designer's book: trim, page count, reading direction, library, title and creator.
    std::function<CoverComposerInput()> designerInput;
    std::function<std::optional<tessarine_export::cover::CoverRenderDocument>(const FixedLayoutAssetBytes&)> renderDocument;
    std::function<QCoro::Task<bool>()> saveFirst;  // false: something is still unsaved
    std::function<void(bool)> setExporting;
    std::function<void(std::optional<QString>)> setStatus;
    std::function<std::vector<tessarine_client::IllustrationAsset>()> assets;
    std::function<std::string()> serverAddress;
    std::function<std::string()> title;
    QString fallbackName;               // "comic-book", "picture-book"
    std::function<void(const QString&)> exported;  // after a save; null: nothing said
};

QCoro::Task<void> editFixedLayoutPrintCover(FixedLayoutPrintCoverHost host,
                                            std::optional<tessarine_export::cover::CoverCompositionIssue> initialIssue);
// Without a stored cover the designer opens instead and nothing is exported.
QCoro::Task<void> exportFixedLayoutPrintCover(FixedLayoutPrintCoverHost host, bool allowExport);

}  // namespace tessarine_studio
