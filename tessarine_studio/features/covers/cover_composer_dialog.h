#pragma once

// The modal "Cover Designer": the canvas of the whole wrap beside a rail of controls (add
// toolbar, spine count, element inspector, layers, paper and surface settings, pagination) or the
// template gallery. It ends with the validated design, a removal, or nothing.

#include "cover/cover_render.h"
#include "features/covers/cover_pagination_status.h"
#include "features/covers/cover_template_gallery.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class CoverComposerCanvas;
class CoverComposerController;
class CoverElementInspector;
class CoverLayersPanel;
class CoverTextField;
class PictureLoader;
class TessarineDialog;
class ToggleSwitch;

struct CoverComposerInput {
    std::optional<tessarine_export::cover::CoverComposition> composition;
    double trimWidthPt = 432;
    double trimHeightPt = 648;
    int pageCount = 0;
    tessarine_export::cover::PrintCoverReadingDirection readingDirection =
        tessarine_export::cover::PrintCoverReadingDirection::leftToRight;
    std::vector<tessarine_client::IllustrationAsset> assets;
    // Whether a blank cover gets the Classic starter; when not given, whether there is no design.
    std::optional<bool> starterTemplate;
    // Whether "Remove cover" is offered; when not given, whether there is a design. A caller that
    // always hands one in (the prose flow) says whether one is stored.
    std::optional<bool> removable;
    std::string title;
    std::optional<std::string> creator;
    std::optional<CoverPaginationStatus> paginationStatus;
    std::optional<tessarine_export::cover::CoverCompositionIssue> initialIssue;
    // A picture's address from its stored path.
    std::function<QString(const std::string&)> pictureAddress;
    // Pictures already in hand, by stored path (legacy covers not yet uploaded).
    std::vector<std::pair<std::string, QByteArray>> pictureBytes;
};

struct ApplyCoverComposerEditResult {
    tessarine_export::cover::CoverComposition composition;
};
struct RemoveCoverComposerEditResult {};
using CoverComposerEditResult = std::variant<ApplyCoverComposerEditResult, RemoveCoverComposerEditResult>;

class CoverComposerDialog : public QWidget {
    Q_OBJECT
public:
    explicit CoverComposerDialog(CoverComposerInput input, QWidget* parent = nullptr);
    ~CoverComposerDialog() override;

    // The dialog in its frame; `result` receives the outcome before it closes.
    static TessarineDialog* create(CoverComposerInput input, std::shared_ptr<std::optional<CoverComposerEditResult>> result,
                                   CoverComposerDialog** content = nullptr);
    static QCoro::Task<std::optional<CoverComposerEditResult>> show(QWidget* context, CoverComposerInput input);

    CoverComposerController& controller() const { return *controller_; }
    CoverComposerCanvas* canvas() const { return canvas_; }
    CoverElementInspector* inspector() const { return inspector_; }
    bool galleryShown() const { return gallery_; }
    tessarine_export::cover::CoverSurface currentSurface() const { return surface_; }
    const std::optional<QString>& message() const { return message_; }
    QPushButton* applyButton() const { return applyButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* removeButton() const { return removeButton_; }

    void apply();
    void confirmRemove();
    void applyTemplateSelection(const CoverTemplateSelection& selection);
    void showGallery();
    void setSurface(tessarine_export::cover::CoverSurface surface);
    // Runs the rail's pending refresh now (it follows the controller one event-loop turn later).
    void refreshRail();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void selectionChanged();
    void scheduleRefresh();
    void buildRail();
    QWidget* addToolbar();
    // The spine page count beside a book icon, or a running indicator while it is worked out.
    QWidget* paginationBanner(const QString& label);
    QWidget* documentControls();
    QWidget* paginationControls(QVBoxLayout* layout);
    void updateSurface(const tessarine_export::cover::CoverSurfaceStyle& style, bool checkpoint);
    void close(CoverComposerEditResult result);
    QString structureKey() const;

    CoverComposerInput input_;
    std::unique_ptr<CoverComposerController> controller_;
    PictureLoader* pictures_ = nullptr;
    CoverComposerCanvas* canvas_ = nullptr;
    QScrollArea* railArea_ = nullptr;
    QWidget* rail_ = nullptr;
    CoverElementInspector* inspector_ = nullptr;
    CoverLayersPanel* layers_ = nullptr;
    QToolButton* undo_ = nullptr;
    QToolButton* redo_ = nullptr;
    QComboBox* addSurface_ = nullptr;
    QToolButton* addArtwork_ = nullptr;
    QComboBox* paper_ = nullptr;
    ToggleSwitch* barcode_ = nullptr;
    QComboBox* surfaceArt_ = nullptr;
    QComboBox* paginationMode_ = nullptr;
    std::vector<CoverTextField*> documentFields_;
    CoverTextField* bleed_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    std::optional<std::string> lastSelection_;
    tessarine_export::cover::CoverSurface surface_ = tessarine_export::cover::CoverSurface::front;
    std::optional<QString> message_;
    bool gallery_ = false;
    bool refreshPending_ = false;
    bool closing_ = false;
    QString builtKey_;
    std::shared_ptr<std::optional<CoverComposerEditResult>> result_;
    TessarineDialog* frame_ = nullptr;
};

// A number as the document controls show it: whole, or four places without trailing zeros.
QString coverFormatNumber(double value);

}  // namespace tessarine_studio
