#pragma once

// What the world-node editor holds apart from its widgets: the node as last loaded or saved, the
// edits of its name, template, template fields, tags and notes, the scenes that mention it, the
// autosave and the saves.
//
// Only edits count as changes (moving the caret in the notes is none). A save asked for while one
// runs follows it with the newest content; saves hold the node's values, not this state, so they
// end after the tab has gone. Handed another node, the editor saves the old node's edits first.

#include "core/providers/live_reload_own_copies.h"
#include "core/state/autosave_timer.h"
#include "core/state/save_lane.h"

#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/world_building_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rich_text_editor {
class RichController;
}

namespace tessarine_studio {

class ProviderContainer;

class WorldNodeEditorState : public QObject {
    Q_OBJECT
public:
    using UpdateNode = std::function<QCoro::Task<tessarine_client::WorldNode>(tessarine_client::WorldNode)>;

    // `update` defaults to WorldBuilderActions::updateNode, `timer` to a QTimer.
    WorldNodeEditorState(ProviderContainer& container, tessarine_client::UuidValue nodeId, QString tabId,
                         UpdateNode update = {}, std::unique_ptr<AutosaveTimer> timer = {});
    ~WorldNodeEditorState() override;

    const tessarine_client::UuidValue& nodeId() const { return nodeId_; }
    const QString& tabId() const { return tabId_; }
    const std::optional<tessarine_client::WorldNode>& node() const { return node_; }
    bool isFolder() const { return node_ && node_->type == tessarine_client::WorldNodeType::folder; }
    const QString& name() const { return name_; }
    const std::vector<std::string>& tags() const { return tags_; }
    const tessarine_client::StringMap& extraFields() const { return extraFields_; }
    const std::vector<tessarine_client::WorldNodeTemplate>& templates() const { return templates_; }
    const std::optional<tessarine_client::WorldNodeTemplate>& selectedTemplate() const { return selected_; }
    const std::vector<tessarine_client::Scene>& mentionedScenes() const { return scenes_; }
    rich_text_editor::RichController& notes() { return *notes_; }
    bool isDirty() const { return dirty_; }
    bool isSaving() const { return inFlight_ > 0; }
    bool hasUnsavedChanges() const { return dirty_ || inFlight_ > 0; }

    // Loads the node from the project's list; without a project or such a node nothing changes.
    QCoro::Task<void> load();
    // Another node: the edits of this one are saved first, then the other is loaded.
    QCoro::Task<void> setNodeId(tessarine_client::UuidValue nodeId);
    QCoro::Task<void> loadTemplatesForType(tessarine_client::WorldNodeType type,
                                           std::optional<tessarine_client::UuidValue> templateId);

    // Edits; each counts as a change.
    void setName(const QString& name);
    void setTags(std::vector<std::string> tags);
    void selectTemplate(std::optional<tessarine_client::UuidValue> templateId);
    void setFieldValue(const std::string& fieldName, const std::string& value);

    // The node as it would be saved now.
    tessarine_client::WorldNode buildUpdatedNode() const;
    // Saves now; a failure reaches the caller and the changes stay unsaved.
    QCoro::Task<void> saveNode();
    // The workspace closes the tab or changes the project.
    QCoro::Task<void> flushPendingSaves();
    // Whether a stored copy of the node is this editor's own: what it shows of the node is as it
    // opened with or saved it. The server's notice of such a write changes nothing it shows.
    bool isOwnCopy(const tessarine_client::WorldNode& stored) const;

Q_SIGNALS:
    void loaded();
    void templatesChanged();
    void scenesChanged();
    void dirtyChanged();
    void savingChanged();
    void tagsChanged();

private:
    void markDirty();
    void scheduleAutosave();
    void setDirty(bool dirty);
    void listenToNotes();
    QCoro::Task<void> loadMentionedScenes();

    ProviderContainer& container_;
    tessarine_client::UuidValue nodeId_;
    QString tabId_;
    UpdateNode update_;
    std::unique_ptr<AutosaveTimer> timer_;
    std::unique_ptr<rich_text_editor::RichController> notes_;
    int notesSubscription_ = 0;
    std::optional<tessarine_client::WorldNode> node_;
    QString name_;
    std::vector<std::string> tags_;
    tessarine_client::StringMap extraFields_;
    std::vector<tessarine_client::WorldNodeTemplate> templates_;
    std::optional<tessarine_client::WorldNodeTemplate> selected_;
    std::vector<tessarine_client::Scene> scenes_;
    std::shared_ptr<SaveLane<void>> lane_ = SaveLane<void>::create();
    // The notes as loaded or last handed to a save: document changes reach the listener one
    // event-loop turn late, so a flush compares against it to miss none.
    std::string notesBaseline_;
    OwnCopies<> ownCopies_;
    bool dirty_ = false;
    bool loading_ = false;
    int inFlight_ = 0;
    std::uint64_t edits_ = 0;  // counts changes, so a save knows whether one came meanwhile
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tessarine_studio
