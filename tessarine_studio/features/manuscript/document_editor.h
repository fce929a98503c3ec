#pragma once

// The scene and chapter editor: the formatting toolbar over the focused scene, the page of scene
// blocks, and the status bar. Its state (DocumentEditorState) holds the scenes and their saves.

#include "features/manuscript/document_editor_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QProgressBar;
class QToolButton;

namespace rich_text_editor {
class RichEditor;
class RichSimpleToolbar;
class RichController;
}  // namespace rich_text_editor

namespace tessarine_studio {

struct DocumentEditorHooks {
    std::function<void(const QString& worldNodeId)> openWorldNode;
    // The footnote prompt; none when cancelled. Defaults to the modal dialog.
    std::function<std::optional<QString>(QWidget* parent, const QString& initial)> promptFootnote;
    // Shows a footnote; defaults to the viewer dialog.
    std::function<void(QWidget* parent, const QString& text)> showFootnote;
    // Flips distraction-free writing and gives the new mode; none hides the toggle.
    std::function<bool()> toggleDistractionFree;
    std::function<void(DocumentEditorState&)> onRegister;
    std::function<void(DocumentEditorState&)> onUnregister;
    bool showSceneNames = true;
};

class DocumentEditor : public QWidget {
    Q_OBJECT
public:
    DocumentEditor(DocumentEditorConfig config, ManuscriptServices services, DocumentEditorHooks hooks = {},
                   QWidget* parent = nullptr);
    ~DocumentEditor() override;

    DocumentEditorState& state() { return *state_; }
    bool hasUnsavedChanges() const { return state_->hasUnsavedChanges(); }
    // Saves every dirty scene and waits (about 10 s at most); the rest goes to the offline queue.
    QCoro::Task<void> flushDirtyScenes() { return state_->flushDirtyScenes(); }

    rich_text_editor::RichEditor* sceneEditor(const SceneId& id) const;
    rich_text_editor::RichSimpleToolbar* toolbar() const { return toolbar_; }
    QLabel* statusLabel() const { return statusText_; }
    QLabel* wordsLabel() const { return words_; }
    QLabel* lastSavedLabel() const { return lastSaved_; }
    void setSpellUnderlinesEnabled(bool enabled);
    // Shows the toggle for the mode now in force.
    void setDistractionFree(bool on);
    QToolButton* distractionFreeButton() const { return distractionFree_; }
    // The notice that offers back text the last run typed and did not save.
    QWidget* journalBar() const { return journalBar_; }
    // Runs the footnote button on the focused scene.
    void insertFootnote();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    void refreshStatus();
    void refreshJournalBar();
    void followFocusedScene();
    rich_text_editor::RichController& toolbarController();

    std::unique_ptr<DocumentEditorState> state_;
    DocumentEditorHooks hooks_;
    std::unique_ptr<rich_text_editor::RichController> emptyController_;
    rich_text_editor::RichSimpleToolbar* toolbar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* sheet_ = nullptr;
    QVBoxLayout* sheetLayout_ = nullptr;
    struct Block {
        QWidget* block = nullptr;
        rich_text_editor::RichEditor* editor = nullptr;
        QLabel* loading = nullptr;
    };
    std::map<SceneId, Block> blocks_;
    QLabel* words_ = nullptr;
    QLabel* lastSaved_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QLabel* dot_ = nullptr;
    QLabel* statusText_ = nullptr;
    QToolButton* distractionFree_ = nullptr;
    QWidget* journalBar_ = nullptr;
};

class ProviderContainer;
// The editor a scene or chapter tab shows, wired to the studio's providers and write queue (the
// tab factory registers this for the "scene" and "chapter" kinds).
std::unique_ptr<DocumentEditor> makeDocumentEditor(ProviderContainer& container, DocumentEditorConfig config,
                                                   DocumentEditorHooks hooks = {}, QWidget* parent = nullptr);

}  // namespace tessarine_studio
