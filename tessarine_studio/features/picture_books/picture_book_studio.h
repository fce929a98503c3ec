#pragma once

// The picture book studio: the tab that loads one book and edits a working copy of it, saved as
// a whole 900 ms after the last change. Title bar with the save state and the studio's actions,
// the spread rail, the canvas and the right-hand rail with the goals and the selection.

#include "features/fixed_layout/layout_editor_close.h"
#include "features/picture_books/picture_book_canvas.h"
#include "features/picture_books/picture_book_studio_model.h"

#include "core/registry/tab_content.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLayout;
class QLabel;
class QTimer;
class QToolButton;
class QStackedWidget;

namespace tessarine_studio {

class IllustrationAssetBrowser;
class PictureBookIllustrations;
class PictureBookOutputs;
class VisualReferencesPanel;
class CreativeGoalsPanel;
class EditorRightToolbar;
class LayoutRecoveryStore;
class PictureLoader;
class PictureBookCanvas;
class PictureBookInspector;
class PartSelection;
class ProviderConsumer;
class ProviderContainer;
class SpreadThumbnailRail;

class PictureBookStudio : public QWidget, public LayoutEditorClosing {
    Q_OBJECT
public:
    PictureBookStudio(ProviderContainer& container, tessarine_client::UuidValue documentId, QWidget* parent = nullptr,
                      std::shared_ptr<const LayoutRecoveryStore> recovery = {});
    ~PictureBookStudio() override;

    // Null until the book has loaded.
    PictureBookStudioModel* model() const { return model_.get(); }
    PictureBookCanvas* canvas() const { return canvas_; }
    PictureBookInspector* inspector() const { return inspector_; }
    PictureBookOutputs* outputs() const { return outputs_.get(); }
    SpreadThumbnailRail* rail() const { return rail_; }
    EditorRightToolbar* rightRail() const { return rightRail_; }
    // Null while the book's progress loads.
    CreativeGoalsPanel* goalsPanel() const { return goalsPanel_; }
    QString statusText() const;
    QString loadMessage() const;
    QToolButton* action(const QString& tooltip) const;
    // The title bar's actions, left to right.
    const std::vector<QToolButton*>& actions() const { return actions_; }
    IllustrationAssetBrowser* library() const { return library_; }
    VisualReferencesPanel* references() const { return references_; }

    // Saves at once what is unsaved; completes when that save (and one already running) ended.
    QCoro::Task<void> flush();
    bool hasUnsavedChanges() const override { return model_ && model_->dirty(); }
    // Closing: the running save ends, the rest is saved, and what could not be is kept on disk
    // for the next opening of the book.
    QCoro::Task<void> flushForClose() override;
    void keepUnsaved() override;

    void zoomCanvas(double factor);
    void resetCanvasZoom();

Q_SIGNALS:
    // A save or a conflict resolution ended (whatever its outcome).
    void saveEnded();

private:
    void render();
    void buildLoaded(const tessarine_client::PictureBookDocument& document, const PictureBookSpreads& spreads);
    void showMessage(const QString& text);
    void refresh();
    void afterChange(bool changed);
    void scheduleSave();
    QCoro::Task<void> save();
    QCoro::Task<void> resolveConflict();
    QCoro::Task<void> deleteSelectedPage();
    QCoro::Task<void> deleteSelectedElement();
    QCoro::Task<void> editSettings();
    void showTitleInTab();
    void publishPage(const std::optional<tessarine_client::UuidValue>& pageId);
    QCoro::Task<void> offerRecovered();
    // The working copy as it is kept on disk.
    std::string unsavedLayout() const;
    // The picture of an asset, through the library's loader when given, else the pages' one.
    QImage pictureOf(const tessarine_client::IllustrationAsset& asset, bool* failed, PictureLoader* loader = nullptr);

    ProviderContainer& container_;
    tessarine_client::UuidValue documentId_;
    std::unique_ptr<ProviderConsumer> consumer_;
    std::unique_ptr<PictureBookStudioModel> model_;
    PictureBookAssetIndex assets_;
    QStackedWidget* stack_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* loaded_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* status_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QToolButton* guidesButton_ = nullptr;
    // What the two buttons' icons show now: drawn again only when that changes.
    std::optional<bool> guidesIconOn_;
    std::optional<bool> saveIconConflict_;
    std::vector<QToolButton*> actions_;
    SpreadThumbnailRail* rail_ = nullptr;
    QStackedWidget* canvasArea_ = nullptr;
    QWidget* empty_ = nullptr;
    PictureBookCanvas* canvas_ = nullptr;
    PictureBookInspector* inspector_ = nullptr;
    EditorRightToolbar* rightRail_ = nullptr;
    QWidget* goals_ = nullptr;
    QLabel* goalsLoading_ = nullptr;
    CreativeGoalsPanel* goalsPanel_ = nullptr;
    QTimer* autosave_ = nullptr;
    QPointer<PartSelection> pageSelection_;
    bool showGuides_ = true;
    bool dialogOpen_ = false;
    std::shared_ptr<const LayoutRecoveryStore> recovery_;
    PictureLoader* pictures_ = nullptr;
    PictureLoader* thumbnails_ = nullptr;
    std::unique_ptr<PictureBookIllustrations> illustrations_;
    IllustrationAssetBrowser* library_ = nullptr;
    VisualReferencesPanel* references_ = nullptr;
    void showLibrary();
    void buildOutputs(QLayout* row, QWidget* bar);
    std::vector<tessarine_client::IllustrationAsset> libraryAssets() const;
    std::unique_ptr<PictureBookOutputs> outputs_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

TabContent makePictureBookTabContent(ProviderContainer& container, const tessarine_client::UuidValue& documentId);

}  // namespace tessarine_studio
