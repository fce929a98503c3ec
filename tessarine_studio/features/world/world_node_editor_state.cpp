/*
 * Loads one world node into editable fields, collects edits and writes them back. load() fills the
 * fields from the project's list; the setters and the notes listener end in markDirty(), which
 * counts the edit, registers with the workspace's guard and starts the autosave timer. saveNode()
 * builds a record from the fields, hands it to the save lane and then compares the edit counter to
 * decide whether the state is clean. Members may be gone after a wait, so coroutines that go on
 * using them test a weak copy of alive_ first.
 */
#include "features/world/world_node_editor_state.h"

#include "core/preferences/display_preferences.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "features/manuscript/world_node_mention_wiring.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/world/note_editor_state.h"
#include "features/world/world_builder_provider.h"

#include "controller/rich_controller.h"
#include "document/document.h"

#include "protocol/date_time.h"
#include "protocol/definitions/project_record.h"
#include "protocol/json.h"

namespace tessarine_studio {

using tessarine_client::UuidValue;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeTemplate;
using tessarine_client::WorldNodeType;
namespace rte = rich_text_editor;

namespace {

std::optional<UuidValue> currentProjectId(ProviderContainer& c) {
    const auto* project = c.read(initialLoadProvider).valueOrNull();
    if (project && *project) return (*project)->id;
    return std::nullopt;
}

// What the editor shows of a node and writes back, as text; a missing list, map or text reads
// as an empty one, as the editor takes them.
std::string shownText(const WorldNode& node) {
    // Parent, sort order and timestamps stay out, so a stored copy that differs from a save only
    // in updatedAt gives the same text.
    tessarine_client::Json shown = tessarine_client::Json::object();
    shown["name"] = node.name;
    shown["type"] = node.toJson()["type"];
    if (node.type != WorldNodeType::folder) {
        shown["notes"] = node.notes.value_or(std::string());
        shown["tags"] = node.tags.value_or(std::vector<std::string>{});
        shown["templateId"] = node.templateId ? node.templateId->toString() : std::string();
        tessarine_client::Json fields = tessarine_client::Json::object();
        if (node.extraFields)
            for (const auto& [key, value] : *node.extraFields) fields[key] = value;
        shown["extraFields"] = std::move(fields);
    }
    return tessarine_client::dumpJson(shown);
}

}  // namespace

WorldNodeEditorState::WorldNodeEditorState(ProviderContainer& container, UuidValue nodeId, QString tabId,
                                           UpdateNode update, std::unique_ptr<AutosaveTimer> timer)
    : container_(container),
      nodeId_(std::move(nodeId)),
      tabId_(std::move(tabId)),
      update_(std::move(update)),
      timer_(timer ? std::move(timer) : makeQtAutosaveTimer()),
      notes_(std::make_unique<rte::RichController>(std::make_shared<rte::Document>())) {
    // The default captures the container and not this, because a queued save may run after the
    // state is destroyed; the container has to outlive it.
    if (!update_)
        update_ = [&container](WorldNode n) { return WorldBuilderActions::updateNode(container, std::move(n)); };
    listenToNotes();
}

// The timer callback and the notes listener both hold a raw this, so they are cut off here. Saves
// in the lane go on, since their jobs own copies of the values.
WorldNodeEditorState::~WorldNodeEditorState() {
    timer_->stop();
    notes_->changes().cancel(notesSubscription_);
}

void WorldNodeEditorState::listenToNotes() {
    // Document changes only: a caret move is no edit.
    notesSubscription_ = notes_->changes().listen([this](const rte::DocChange&) { markDirty(); });
}

QCoro::Task<void> WorldNodeEditorState::load() {
    const std::weak_ptr<int> alive = alive_;
    std::optional<UuidValue> projectId = currentProjectId(container_);
    if (!projectId) {
        const auto project = co_await container_.read(initialLoadProvider.future());
        if (alive.expired() || !project) co_return;
        projectId = project->id;
    }
    const auto nodes = co_await container_.read(worldNodesProvider(*projectId).future());
    if (alive.expired()) co_return;
    const WorldNode* found = nullptr;
    for (const WorldNode& n : nodes)
        if (n.id == nodeId_) found = &n;
    if (!found) co_return;

    loading_ = true;
    node_.reset();  // records with extra fields are built anew, never copy-assigned
    node_.emplace(*found);
    ownCopies_.reset(shownText(*found));
    name_ = QString::fromStdString(found->name);
    // Document changes are announced one event-loop turn late, when loading_ is already false
    // again. Cancelling before setDocument() keeps the new document from being reported as an
    // edit.
    notes_->changes().cancel(notesSubscription_);
    notes_->setDocument(noteDocument(found->notes));
    // Taken from the document, not from found->notes: the flush compares this same serialisation,
    // and a stored text that is merely spaced differently would look edited.
    notesBaseline_ = tessarine_client::dumpJson(notes_->document().toDelta().toJson());
    listenToNotes();
    tags_ = found->tags.value_or(std::vector<std::string>{});
    extraFields_ = found->extraFields.value_or(tessarine_client::StringMap{});
    const bool folder = found->type == WorldNodeType::folder;
    // The loads at the end are skipped for a folder, so what an earlier node left has to be
    // cleared here.
    if (folder) {
        scenes_.clear();
        templates_.clear();
        selected_.reset();
    }
    loading_ = false;
    setDirty(false);
    container_.read(worldBuildingGuardProvider.notifier()).markClean();
    Q_EMIT loaded();
    if (!folder) {
        launch(QStringLiteral("WorldNodeEditor"), loadMentionedScenes());
        launch(QStringLiteral("WorldNodeEditor"), loadTemplatesForType(found->type, found->templateId));
    }
}

QCoro::Task<void> WorldNodeEditorState::setNodeId(UuidValue nodeId) {
    if (nodeId == nodeId_) co_return;
    const std::weak_ptr<int> alive = alive_;
    if (dirty_ && node_) {
        // The old node's edits go first; the lane holds its values, so loading may go on.
        timer_->stop();
        const WorldNode old = buildUpdatedNode();
        const UpdateNode update = update_;
        launch(QStringLiteral("WorldNodeEditor"),
               lane_->save([update, old]() -> QCoro::Task<void> { (void)co_await update(old); }));
    }
    nodeId_ = std::move(nodeId);
    // Without a node markDirty() and saveNode() return at once, so nothing typed while the other
    // node loads is written under either id.
    node_.reset();
    setDirty(false);
    co_await load();
}

QCoro::Task<void> WorldNodeEditorState::loadTemplatesForType(WorldNodeType type, std::optional<UuidValue> templateId) {
    const auto projectId = currentProjectId(container_);
    if (!projectId) co_return;
    const std::weak_ptr<int> alive = alive_;
    std::vector<WorldNodeTemplate> all;
    try {
        all = co_await WorldBuilderActions::getTemplates(container_, *projectId);
    } catch (...) {
        co_return;  // the template controls stay as they were
    }
    if (alive.expired()) co_return;
    templates_.clear();
    for (const auto& t : all)
        if (t.type == type) templates_.push_back(t);
    // Example with templates A and B: a stored B selects B, a stored id that is not listed selects
    // A, and a node without a template gets A too. This is no edit, as markDirty() isn't called,
    // but the next save writes the selected id.
    if (templateId) {
        const WorldNodeTemplate* match = nullptr;
        for (const auto& t : templates_)
            if (t.id == templateId) match = &t;
        if (match) selected_ = *match;
        else if (!templates_.empty()) selected_ = templates_.front();
    } else {
        if (templates_.empty()) selected_.reset();
        else selected_ = templates_.front();
    }
    Q_EMIT templatesChanged();
}

QCoro::Task<void> WorldNodeEditorState::loadMentionedScenes() {
    if (!node_) co_return;
    const std::weak_ptr<int> alive = alive_;
    std::vector<tessarine_client::Scene> scenes;
    try {
        scenes = co_await WorldBuilderActions::getMentionedScenes(container_, node_->id);
    } catch (...) {
        scenes.clear();
    }
    if (alive.expired()) co_return;
    scenes_ = std::move(scenes);
    Q_EMIT scenesChanged();
}

void WorldNodeEditorState::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    markDirty();
}

void WorldNodeEditorState::setTags(std::vector<std::string> tags) {
    if (tags == tags_) return;
    tags_ = std::move(tags);
    Q_EMIT tagsChanged();
    markDirty();
}

// An id that isn't in templates_ clears the selection, just as nullopt does. extraFields_ is left
// alone, so values entered under the previous template are still saved.
void WorldNodeEditorState::selectTemplate(std::optional<UuidValue> templateId) {
    std::optional<WorldNodeTemplate> chosen;
    if (templateId)
        for (const auto& t : templates_)
            if (t.id == templateId) chosen = t;
    selected_ = std::move(chosen);
    Q_EMIT templatesChanged();
    markDirty();
}

void WorldNodeEditorState::setFieldValue(const std::string& fieldName, const std::string& value) {
    extraFields_[fieldName] = value;
    markDirty();
}

void WorldNodeEditorState::setDirty(bool dirty) {
    if (dirty == dirty_) return;
    dirty_ = dirty;
    Q_EMIT dirtyChanged();
}

void WorldNodeEditorState::markDirty() {
    if (loading_ || !node_) return;
    // Counted even when the state is already dirty, because saveNode() relies on it to notice
    // edits made during its wait.
    ++edits_;
    if (!dirty_) {
        setDirty(true);
        // The guard's save holds this state only weakly: once the tab is gone it waits for the
        // saves already on their way (the workspace flushed them) and fails nothing.
        const std::weak_ptr<int> alive = alive_;
        const std::shared_ptr<SaveLane<void>> lane = lane_;
        auto* self = this;
        container_.read(worldBuildingGuardProvider.notifier()).markDirty([alive, lane, self]() -> QCoro::Task<void> {
            if (!alive.expired()) {
                co_await self->saveNode();
                co_return;
            }
            auto waited = lane->idle();
            co_await std::move(waited);
        });
    }
    scheduleAutosave();
}

void WorldNodeEditorState::scheduleAutosave() {
    const int seconds = container_.read(autoSaveDelayProvider);
    timer_->start(std::chrono::seconds(seconds), [this] {
        // With a save still running nothing is started here; when that save succeeds and edits
        // came meanwhile, it sets the timer again.
        if (dirty_ && inFlight_ == 0) launch(QStringLiteral("WorldNodeEditor"), saveNode());
    });
}

// Needs node_ to be set; the callers test it. It starts from an empty record, so a field not
// assigned here isn't carried over from the loaded node.
WorldNode WorldNodeEditorState::buildUpdatedNode() const {
    WorldNode out;
    const WorldNode& base = *node_;
    out.id = base.id;
    out.projectId = base.projectId;
    out.parentId = base.parentId;
    out.type = base.type;
    out.sortOrder = base.sortOrder;
    out.createdAt = base.createdAt;
    out.name = name_.toStdString();
    if (base.type != WorldNodeType::folder) {
        out.notes = tessarine_client::dumpJson(notes_->document().toDelta().toJson());
        out.tags = tags_;
        if (selected_ && selected_->id) out.templateId = selected_->id;
        out.extraFields.emplace(extraFields_);  // constructed: the ordered map cannot be copy-assigned
    }
    out.updatedAt = tessarine_client::DateTime::now();
    return out;
}

QCoro::Task<void> WorldNodeEditorState::saveNode() {
    if (!node_) co_return;
    timer_->stop();
    const WorldNode value = buildUpdatedNode();
    // Set before the wait, so a flush during the save doesn't take notes already on their way for
    // new ones. After a failure dirty_ is still set, so the next flush saves them.
    if (value.notes) notesBaseline_ = *value.notes;
    // Noted before the write starts, since the server's notice may come in before the write's own
    // answer.
    ownCopies_.note(shownText(value));
    const std::uint64_t editsAtStart = edits_;
    const UpdateNode update = update_;
    const std::weak_ptr<int> alive = alive_;
    // Kept as a local reference: the last lines use the container even when this is gone.
    ProviderContainer& container = container_;
    ++inFlight_;
    // Two overlapping saves take inFlight_ through 1, 2, 1, 0, and the signal comes only at the
    // first 1 and at 0.
    if (inFlight_ == 1) Q_EMIT savingChanged();
    std::exception_ptr failure;
    // The job is made in a statement of its own: no closure temporary lives across the wait.
    auto saving = lane_->save([update, value]() -> QCoro::Task<void> { (void)co_await update(value); });
    try {
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive.expired()) {
        --inFlight_;
        if (!failure) {
            node_.reset();
            node_.emplace(value);
            if (const auto workspace = container.read(workspaceControllerProvider))
                workspace->updateTabTitle(tabId_, QString::fromStdString(value.name));
            // Example: the save starts at edits_ 3 and a keystroke makes it 4. The two differ, so
            // the state stays dirty and the timer starts; without the keystroke it becomes clean.
            if (edits_ == editsAtStart) {
                setDirty(false);
                container.read(worldBuildingGuardProvider.notifier()).markClean();
            } else {
                scheduleAutosave();  // a change came during the save: it is saved after the delay
            }
        }
        if (inFlight_ == 0) Q_EMIT savingChanged();
    }
    if (!failure) container.invalidate(linkedWorldNodesProvider);
    if (failure) std::rethrow_exception(failure);
}

// The id is compared apart because shownText() leaves it out: two empty nodes of the same name and
// type have the same text.
bool WorldNodeEditorState::isOwnCopy(const WorldNode& stored) const {
    return stored.id == nodeId_ && ownCopies_.holds(shownText(stored));
}

QCoro::Task<void> WorldNodeEditorState::flushPendingSaves() {
    timer_->stop();
    if (node_ && !isFolder() && tessarine_client::dumpJson(notes_->document().toDelta().toJson()) != notesBaseline_)
        markDirty();  // typed just now, not yet announced
    if (dirty_ && node_) {
        co_await saveNode();
        co_return;
    }
    // Nothing is unsaved, but a save launched earlier, such as that of the node shown before
    // setNodeId(), may still be running.
    auto waited = lane_->idle();
    co_await std::move(waited);
}

}  // namespace tessarine_studio
