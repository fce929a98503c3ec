#pragma once

// A screenplay document's tab: the script editor with the tool rail beside it. It loads the
// server document into one editor controller, saves the script back (500 ms after the last
// change, at once for structural edits), and carries the document's commands: save now, title
// page, episode details, export and imports.
//
// No edit is lost to the tab: closing it or switching project flushes a pending save, and a
// newer server version never replaces a script with unsaved changes (live reload asks instead).

#include "features/screenplay/screenplay_imports.h"
#include "features/screenplay/screenplay_studio_model.h"

#include "core/providers/live_reload_own_copies.h"
#include "core/registry/tab_content.h"
#include "core/state/autosave_timer.h"

#include "protocol/definitions/screenplay_records.h"
#include "protocol/uuid_value.h"

#include "screenplay/script_editor_controller.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

class QLabel;
class QStackedWidget;

namespace tessarine_studio {

class ProviderConsumer;
class ProviderContainer;
class ConsumerRef;
class ScreenplayBeatBoard;
class ScreenplayDocumentPanel;
class ScreenplayGoalsPanel;
class ScreenplayRightToolbar;
class ScreenplayReviewPanel;
class ScriptEditor;
class ScriptInspector;
class ScriptOutline;
class SeasonBoard;
class SeriesBiblePanel;

class ScreenplayWorkspace : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSaveDelayMs = 500;

    ScreenplayWorkspace(ProviderContainer& container, tessarine_client::UuidValue documentId,
                        QWidget* parent = nullptr);
    ~ScreenplayWorkspace() override;

    // ---- state ----
    tessarine_export::ScriptEditorController* controller() const { return controller_.get(); }
    const QString& controllerKey() const { return controllerKey_; }
    ScreenplaySaveStatus saveStatus() const { return status_; }
    bool hasUnsavedChanges() const;
    // The server version that arrived while the script had unsaved changes, not yet shown.
    bool holdsNewerServerVersion() const { return held_; }
    const std::optional<tessarine_client::ScreenplayDocument>& loadedDocument() const { return document_; }
    const tessarine_client::UuidValue& documentId() const { return documentId_; }
    // The message shown in place of the editor (loading failed, document gone); empty otherwise.
    QString errorMessage() const;
    bool isSavePending() const { return timer_->isActive(); }
    // Whether the providers' copy of the document holds what this tab opened with or saved:
    // the server's notice of such a write changes nothing it shows.
    bool showsOwnCopy() const;

    // ---- views ----
    ScriptEditor* editor() const { return editor_; }
    ScreenplayRightToolbar* toolbar() const { return toolbar_; }
    ScreenplayBeatBoard* beatBoard() const { return beats_; }
    ScreenplayDocumentPanel* documentPanel() const { return documentPanel_; }
    ScreenplayGoalsPanel* goalsPanel() const { return goals_; }
    ScriptInspector* inspector() const { return inspector_; }
    ScriptOutline* outline() const { return outline_; }
    SeasonBoard* seasonBoard() const { return seasonBoard_; }
    SeriesBiblePanel* biblePanel() const { return bible_; }
    ScreenplayReviewPanel* reviewPanel() const { return review_; }

    // ---- commands ----
    void scheduleSave();
    void saveNow();
    QCoro::Task<void> save();
    // Saves what is unsaved and waits for every save under way.
    QCoro::Task<void> flush();
    void selectElement(const QString& id);
    void changeBeatStatus(const QString& id, ScreenplayBeatStatus status);
    // Writes the beat's tag and summary (blank removes the key).
    void setBeatDetails(const QString& blockId, const QString& tag, const QString& summary);
    QCoro::Task<void> editBeatDetails(ScreenplayBeat beat);
    QCoro::Task<void> editTitlePage();
    QCoro::Task<void> editEpisodeDetails();
    QCoro::Task<void> importScript(ScreenplayImportKind kind);
    // The export dialog's save callback: asks for a path and writes the content there.
    QCoro::Task<void> saveExport(QString content, QString format);
    void openExport();

    // The open document's episode, when it belongs to one.
    std::optional<tessarine_client::ScreenplayEpisode> openEpisode() const { return episode_; }

Q_SIGNALS:
    void saveEnded();

private:
    void render(ConsumerRef& ref);
    void showLoaded(const tessarine_client::ScreenplayDocument& document);
    void adoptController(const tessarine_client::ScreenplayDocument& document);
    void buildLoadedView();
    void rebuildEditor();
    void onEditorChanged();
    void refreshPanels();
    void setStatus(ScreenplaySaveStatus status);
    void showMessage(const QString& text);
    std::optional<QString> selectedId() const;

    ProviderContainer& container_;
    tessarine_client::UuidValue documentId_;
    std::unique_ptr<ProviderConsumer> consumer_;
    std::unique_ptr<tessarine_export::ScriptEditorController> controller_;
    QString controllerKey_;
    std::optional<tessarine_client::ScreenplayDocument> document_;
    QString documentKey_;  // the identity of the server copy document_ came from
    std::optional<tessarine_client::ScreenplayEpisode> episode_;
    std::optional<tessarine_client::DateTime> lastSavedAt_;
    std::unordered_map<QString, tessarine_client::DateTime> createdAt_;
    tessarine_export::ScriptDocument lastSeen_;
    // The script and the title page's text of the copies this tab opened with or saved.
    OwnCopies<std::pair<tessarine_export::ScriptDocument, std::optional<std::string>>> ownCopies_;
    ScreenplaySaveStatus status_ = ScreenplaySaveStatus::saved;
    bool held_ = false;
    int inFlight_ = 0;
    std::unique_ptr<AutosaveTimer> timer_ = makeQtAutosaveTimer();

    QStackedWidget* pages_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* loaded_ = nullptr;
    QWidget* editorHost_ = nullptr;
    ScriptEditor* editor_ = nullptr;
    ScreenplayRightToolbar* toolbar_ = nullptr;
    ScriptInspector* inspector_ = nullptr;
    QStackedWidget* inspectorPages_ = nullptr;
    ScreenplayGoalsPanel* goals_ = nullptr;
    ScriptOutline* outline_ = nullptr;
    ScreenplayBeatBoard* beats_ = nullptr;
    SeasonBoard* seasonBoard_ = nullptr;
    SeriesBiblePanel* bible_ = nullptr;
    ScreenplayReviewPanel* review_ = nullptr;
    ScreenplayDocumentPanel* documentPanel_ = nullptr;
};

// What a screenplayDocument tab holds: the workspace and its unsaved work.
TabContent makeScreenplayDocumentTabContent(ProviderContainer& container, tessarine_client::UuidValue documentId);

}  // namespace tessarine_studio
