#pragma once

// The picture book studio's outputs behind its title bar: the print PDF and the fixed-layout EPUB
// (previewed, then saved on request), the print cover (designed in the Cover Designer, previewed
// and saved), the publication settings and the accessibility audit. Each run saves the book first,
// fetches only the pictures the book places (and its digital cover) and stops at blocking findings.

#include "features/export/fixed_layout_output_tools.h"

#include "cover/cover_render.h"
#include "fixed_layout/picture_book_pdf_generator.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tessarine_studio {

class PictureBookStudioModel;
struct FixedLayoutPrintCoverHost;
class ProviderContainer;

class PictureBookOutputs {
public:
    struct Host {
        ProviderContainer& container;
        QWidget* widget = nullptr;                      // dialogs' context; gone when the studio closes
        std::function<PictureBookStudioModel*()> model;  // null until loaded
        std::function<std::vector<tessarine_client::IllustrationAsset>()> assets;
        std::function<QCoro::Task<void>()> saveNow;
        std::function<void(bool changed)> afterChange;   // the book or the selection changed
        std::function<void(const QString&)> showMessage;  // a short confirmation
        std::function<void()> stateChanged;               // busy flag or status changed
    };
    explicit PictureBookOutputs(Host host);
    ~PictureBookOutputs();

    bool exporting() const { return exporting_; }
    const std::optional<QString>& status() const { return status_; }
    void clearStatus() { status_.reset(); }

    // The title bar's menus; `exportMenu` false for the preview menu.
    FixedLayoutOutputMenu* makeMenu(bool exportMenu, QWidget* parent);
    QCoro::Task<void> run(FixedLayoutOutput output, bool allowExport);

    QCoro::Task<void> exportPdf(bool allowExport);
    QCoro::Task<void> exportEpub(bool allowExport);
    QCoro::Task<void> exportPrintCover(bool allowExport);
    QCoro::Task<void> editPrintCover(std::optional<tessarine_export::cover::CoverCompositionIssue> initialIssue);
    QCoro::Task<void> editPublicationSettings();
    QCoro::Task<void> showAccessibilityAudit();
    // The finding's spread, page and element selected; nothing for a finding about the book.
    void selectPreflightIssue(const tessarine_export::fixed_layout::PictureBookPreflightIssue& issue);

private:
    // Saves what is unsaved; false when something still is (a failed save shows its own message).
    QCoro::Task<bool> saveFirst();
    void setExporting(bool on);
    void setStatus(std::optional<QString> status);
    std::string serverAddress() const;
    QCoro::Task<tessarine_export::fixed_layout::PictureBookAssetBytes> fetchPlaced();
    // The findings' dialog; true to go on. A chosen finding selects its place and stops.
    QCoro::Task<bool> confirmIssues(std::vector<tessarine_export::fixed_layout::PictureBookPreflightIssue> issues,
                                    bool allowExport, bool epub);
    FixedLayoutPrintCoverHost coverHost();

    Host host_;
    FixedLayoutOutputMenu* menus_[2] = {nullptr, nullptr};
    bool exporting_ = false;
    std::optional<QString> status_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tessarine_studio
