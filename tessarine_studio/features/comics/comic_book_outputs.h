#pragma once

// The comic studio's outputs behind its title bar: the print PDF and the fixed-layout EPUB
// (previewed, then saved on request), the print cover (designed in the Cover Designer, previewed
// and saved) and the publication settings. Each run saves the book first, fetches only the
// pictures the book places (and its digital cover) and stops at blocking findings.

#include "features/export/fixed_layout_output_tools.h"

#include "cover/cover_render.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tessarine_export::fixed_layout {
struct ComicBookExportDocument;
}

namespace tessarine_studio {

class ComicStudioState;
class ProviderContainer;
struct FixedLayoutPrintCoverHost;

class ComicBookOutputs {
public:
    // `assets`: the project's illustrations in the studio's order.
    ComicBookOutputs(ProviderContainer& container, ComicStudioState& state, QWidget* context,
                     std::function<std::vector<tessarine_client::IllustrationAsset>()> assets);
    ~ComicBookOutputs();

    bool exporting() const { return exporting_; }
    FixedLayoutOutputMenu* makeMenu(bool exportMenu, QWidget* parent);
    QCoro::Task<void> run(FixedLayoutOutput output, bool allowExport);

    QCoro::Task<void> exportPdf(bool allowExport);
    QCoro::Task<void> exportEpub(bool allowExport);
    QCoro::Task<void> exportPrintCover(bool allowExport);
    QCoro::Task<void> editPrintCover(std::optional<tessarine_export::cover::CoverCompositionIssue> initialIssue);
    QCoro::Task<void> editPublicationSettings();

private:
    QCoro::Task<bool> saveFirst();
    // The placed pictures fetched and the book built as the writers read it; none when the studio
    // went meanwhile.
    QCoro::Task<std::shared_ptr<const tessarine_export::fixed_layout::ComicBookExportDocument>> prepare();
    // Saved, busy, the banner cleared; false when the run cannot start.
    QCoro::Task<bool> begin();
    void setExporting(bool on);
    void setStatus(std::optional<QString> status);
    std::string serverAddress() const;
    FixedLayoutPrintCoverHost coverHost();

    ProviderContainer& container_;
    QPointer<ComicStudioState> state_;
    QPointer<QWidget> context_;
    std::function<std::vector<tessarine_client::IllustrationAsset>()> assets_;
    FixedLayoutOutputMenu* menus_[2] = {nullptr, nullptr};
    bool exporting_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tessarine_studio
