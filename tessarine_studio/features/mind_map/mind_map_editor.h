#pragma once

// MindMapEditor: one mind map in a workspace tab: the toolbar, the canvas, saving by hand, after
// the autosave delay and when flushed, PNG and Mermaid export, rename, delete, branch to note
// and opening linked records. Content that cannot be read opens an error view and is never
// saved over.

#include "features/mind_map/mind_map_canvas_view.h"
#include "features/mind_map/mind_map_save_chain.h"

#include "core/providers/live_reload_own_copies.h"
#include "core/registry/tab_content.h"
#include "core/state/autosave_timer.h"
#include "core/state/provider_container.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QToolButton;

namespace tessarine_studio {

class MindMapEditor : public QWidget {
    Q_OBJECT
public:
    MindMapEditor(ProviderContainer& container, tessarine_client::MindMap map, std::function<void()> onDeleted,
                  QString tabId, QWidget* parent = nullptr);
    ~MindMapEditor() override;

    // The tab passes each reloaded record. Unsaved work is never replaced; a record whose
    // content reads as what the canvas holds keeps the canvas (and its undo history). Another
    // map in the same editor first saves what the old one had unsaved.
    void setMap(const tessarine_client::MindMap& map);
    const tessarine_client::MindMap& map() const { return map_; }

    bool hasUnsavedChanges() const { return dirty_ || saving_; }
    // Saves unsaved work now; completes when every save under way has ended.
    QCoro::Task<void> flushPendingSaves();
    QCoro::Task<void> saveMindMap(bool showSnackBar = true);
    QCoro::Task<void> exportAsPng();
    QCoro::Task<void> exportAsMermaid();
    QCoro::Task<void> rename();
    QCoro::Task<void> createOutlineNote(QString title, std::string delta);
    // Opens the node's linked record; nothing for a kind no tab opens or an id that is no UUID.
    void openLinkedEntity(const MindMapNode& node);

    MindMapCanvasView* canvas() const { return canvas_; }
    QLabel* errorView() const { return errorView_; }
    QToolButton* saveButton() const { return saveButton_; }
    QCheckBox* autoSaveBox() const { return autoSave_; }
    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* lastSavedLabel() const { return lastSavedLabel_; }
    int contentVersion() const { return version_; }
    bool isDirty() const { return dirty_; }
    const MindMapContent& content() const { return content_; }
    // Whether a stored text is this editor's own: the one it opened with or one it sent (a save,
    // a rename, a thumbnail). The server's notice of such a write changes nothing it shows.
    bool isOwnText(const std::optional<std::string>& stored) const;

Q_SIGNALS:
    void savesIdle();
    void message(const QString& text);

private:
    void load(const tessarine_client::MindMap& map);
    void followChain();
    void buildCanvas();
    void onCanvasChanged();
    void startAutosaveTimer();
    void refreshBar();
    void showMessage(const QString& text);
    void captureThumbnail(bool force);
    // The record with the canvas's content, as a save sends it.
    tessarine_client::MindMap recordToSave() const;
    QCoro::Task<bool> writeExport(QString title, QString suggested, QString extension, QByteArray bytes);

    ProviderContainer& container_;
    tessarine_client::MindMap map_;
    std::function<void()> onDeleted_;
    QString tabId_;
    MindMapContent content_;
    std::optional<QString> unreadable_;
    std::string lastText_;  // the content text last loaded or saved here
    OwnCopies<> ownTexts_;
    bool dirty_ = false;
    bool saving_ = false;
    int activeSaves_ = 0;
    int version_ = 0;
    std::optional<QDateTime> lastSaved_;
    std::shared_ptr<MindMapSaveChain> chain_;
    QMetaObject::Connection chainChanges_;

    std::unique_ptr<AutosaveTimer> autosaveTimer_;
    QLabel* nameLabel_ = nullptr;
    QLabel* lastSavedLabel_ = nullptr;
    QCheckBox* autoSave_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QLabel* spinner_ = nullptr;
    QWidget* body_ = nullptr;
    QPointer<MindMapCanvasView> canvas_;
    QLabel* errorView_ = nullptr;
};

// The content of a mind-map tab: the editor for the map of the project's list, a loading text
// while it loads, "Mind map not found" when the list does not hold it.
TabContent makeMindMapTabContent(ProviderContainer& container, tessarine_client::UuidValue projectId,
                                 tessarine_client::UuidValue mapId, QString tabId);

}  // namespace tessarine_studio
