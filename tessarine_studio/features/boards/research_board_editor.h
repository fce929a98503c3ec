#pragma once

// ResearchBoardEditor: one research board in a workspace tab: the toolbar, the search, the
// canvas, saving by hand or after the autosave delay, pictures pasted or dropped onto it.
// Saves run one at a time and the newest content goes last; content that cannot be read
// opens an error view and is never saved over.

#include "features/boards/board_canvas_view.h"

#include "core/providers/live_reload_own_copies.h"
#include "core/registry/tab_content.h"
#include "core/state/provider_container.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace tessarine_studio {

class ResearchBoardEditor : public QWidget {
    Q_OBJECT
public:
    ResearchBoardEditor(ProviderContainer& container, tessarine_client::ResearchBoard board,
                        std::function<void()> onDeleted, QString tabId, QWidget* parent = nullptr);
    ~ResearchBoardEditor() override;

    // The tab passes each reloaded record; unsaved work is never replaced, and a record whose
    // text is what this editor last loaded or saved does not reload the canvas.
    void setBoard(const tessarine_client::ResearchBoard& board);
    const tessarine_client::ResearchBoard& board() const { return board_; }

    bool hasUnsavedChanges() const { return dirty_ || saving_; }
    // Saves unsaved work now; completes when every save under way has ended.
    QCoro::Task<void> flushPendingSaves();
    QCoro::Task<void> saveBoard(bool showSnackBar = true);
    QCoro::Task<void> pasteImage();
    QCoro::Task<void> dropFiles(QList<QUrl> urls, std::vector<QByteArray> data = {});

    BoardCanvasView* canvas() const { return canvas_; }
    QLabel* errorView() const { return errorView_; }
    QToolButton* saveButton() const { return saveButton_; }
    QCheckBox* autoSaveBox() const { return autoSave_; }
    QLabel* lastSavedLabel() const { return lastSavedLabel_; }
    int canvasGeneration() const { return generation_; }
    bool isDirty() const { return dirty_; }
    // Whether a stored text is this editor's own: the one it opened with or one it sent. The
    // server's notice of such a write changes nothing it shows.
    bool isOwnText(const std::optional<std::string>& stored) const;

    // The picture sources; tests replace them.
    std::function<std::optional<PickedImage>()> clipboardImage;
    std::function<std::optional<PickedImage>(QWidget*)> pickImage;

Q_SIGNALS:
    void savesIdle();
    void message(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void load(const tessarine_client::ResearchBoard& board);
    void buildCanvas();
    void onCanvasChanged();
    void startAutosaveTimer();
    void refreshBar();
    void showMessage(const QString& text);
    void captureThumbnail(bool force);
    QCoro::Task<void> saveThumbnailPath(QString path);
    QCoro::Task<std::optional<QString>> pickAndUpload();
    QHash<QString, QString> entityTitles() const;
    BoardCanvasServices canvasServices();

    ProviderContainer& container_;
    tessarine_client::ResearchBoard board_;
    std::function<void()> onDeleted_;
    QString tabId_;
    ResearchBoardContent content_;
    std::optional<QString> unreadable_;
    std::string lastText_;  // the content text last loaded or saved here
    OwnCopies<> ownTexts_;
    bool dirty_ = false;
    bool saving_ = false;
    bool pendingSave_ = false;
    bool pendingSnack_ = false;
    bool snapToGrid_ = false;
    int generation_ = 0;
    std::optional<QDateTime> lastSaved_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    QTimer* autosaveTimer_;
    QLabel* nameLabel_ = nullptr;
    QLabel* lastSavedLabel_ = nullptr;
    QLineEdit* search_ = nullptr;
    QCheckBox* autoSave_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QToolButton* snapButton_ = nullptr;
    QLabel* spinner_ = nullptr;
    QWidget* body_ = nullptr;
    QPointer<BoardCanvasView> canvas_;
    QLabel* errorView_ = nullptr;
};

// The content of a research-board tab: the editor for the board of the project's list, a
// loading text while it loads, "Research board not found" when the list does not hold it.
TabContent makeResearchBoardTabContent(ProviderContainer& container, tessarine_client::UuidValue projectId,
                                       tessarine_client::UuidValue boardId, QString tabId);

}  // namespace tessarine_studio
