#include "features/world/note_editor_state.h"

#include "core/preferences/display_preferences.h"
#include "core/services/thumbnail_service.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "features/structure/parse_rich_document.h"
#include "features/world/note_provider.h"

#include "controller/rich_controller.h"
#include "delta/delta.h"
#include "document/document.h"

#include "protocol/json.h"

namespace tessarine_studio {

using tessarine_client::Note;
namespace rte = rich_text_editor;

namespace {

// A list of operations that each insert something; anything else is the author's own text.
bool isDeltaText(const std::string& text) {
    try {
        const auto ops = tessarine_client::parseJson(text);
        if (!ops.is_array() || ops.empty()) return false;
        for (const auto& op : ops)
            if (!op.is_object() || !op.contains("insert")) return false;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::shared_ptr<rte::Document> noteDocument(const std::optional<std::string>& content) {
    if (!content || content->empty()) return std::make_shared<rte::Document>();
    if (isDeltaText(*content))
        return std::shared_ptr<rte::Document>(parseRichDocument(QString::fromStdString(*content)));
    QString text = QString::fromStdString(*content);
    if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    rte::Delta delta;
    delta.insert(std::move(text));
    return std::shared_ptr<rte::Document>(rte::Document::fromDelta(delta));
}

NoteEditorState::NoteEditorState(ProviderContainer& container, Note note, SaveNote save,
                                 std::unique_ptr<AutosaveTimer> timer, CaptureThumbnail capture)
    : container_(container),
      note_(std::move(note)),
      saveNote_(std::move(save)),
      timer_(timer ? std::move(timer) : makeQtAutosaveTimer()),
      capture_(std::move(capture)),
      controller_(std::make_unique<rte::RichController>(noteDocument(note_.content))) {
    if (!saveNote_) saveNote_ = [&container](Note n) { return NoteActions::updateNote(container, std::move(n)); };
    if (!capture_)
        capture_ = [](QString id, QPointer<QWidget> boundary, std::function<void(const QString&)> done, bool force) {
            launch(QStringLiteral("ThumbnailService"),
                   ThumbnailService::instance().capture(std::move(id), boundary, std::move(done), force));
        };
    baseline_ = contentJson();
    ownTexts_.reset(note_.content.value_or(std::string()));
    // Loaded before listening, so loading never counts as an edit.
    changeSubscription_ = controller_->changes().listen([this](const rte::DocChange&) { onDocumentChanged(); });
}

NoteEditorState::~NoteEditorState() {
    timer_->stop();
    controller_->changes().cancel(changeSubscription_);
}

void NoteEditorState::setNote(Note note) {
    // A text from elsewhere: what this editor wrote before is no longer what is stored.
    if (!isOwnText(note.content)) ownTexts_.clear();
    note_ = std::move(note);
    Q_EMIT noteChanged();
}

bool NoteEditorState::isOwnText(const std::optional<std::string>& stored) const {
    return ownTexts_.holds(stored.value_or(std::string()));
}

std::string NoteEditorState::contentJson() const {
    return tessarine_client::dumpJson(controller_->document().toDelta().toJson());
}

void NoteEditorState::setStatus(NoteSaveStatus status) {
    if (status == status_) return;
    status_ = status;
    Q_EMIT statusChanged();
}

void NoteEditorState::onDocumentChanged() {
    dirty_ = true;
    setStatus(NoteSaveStatus::unsaved);
    const int seconds = container_.read(autoSaveDelayProvider);
    timer_->start(std::chrono::seconds(seconds), [this] { launch(QStringLiteral("NoteEditor"), save()); });
}

QCoro::Task<void> NoteEditorState::save() { co_await runSave(Thumbnail::capture); }

QCoro::Task<void> NoteEditorState::flushPendingSaves() {
    timer_->stop();
    if (!dirty_ && contentJson() != baseline_) dirty_ = true;  // typed just now, not yet announced
    if (dirty_) {
        co_await runSave(Thumbnail::forced);
        co_return;
    }
    // Nothing new: wait for the save under way, if any.
    auto waited = lane_->idle();
    co_await std::move(waited);
}

QCoro::Task<void> NoteEditorState::runSave(Thumbnail thumbnail) {
    if (!dirty_) co_return;
    timer_->stop();
    dirty_ = false;
    ++inFlight_;
    setStatus(NoteSaveStatus::saving);
    Note value = note_;
    value.content = contentJson();
    baseline_ = *value.content;
    ownTexts_.note(*value.content);
    const SaveNote saveNote = saveNote_;
    const std::weak_ptr<int> alive = alive_;
    std::exception_ptr failure;
    // The job is made in a statement of its own: no closure temporary lives across the wait.
    auto saving = lane_->save([saveNote, value]() -> QCoro::Task<void> { (void)co_await saveNote(value); });
    try {
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired()) co_return;  // the tab is gone; the save itself has ended
    --inFlight_;
    if (failure) {
        dirty_ = true;  // kept for the next save; the author sees "Unsaved changes"
    } else if (thumbnail != Thumbnail::none) {
        captureThumbnail(thumbnail == Thumbnail::forced);
    }
    if (inFlight_ == 0) setStatus(dirty_ ? NoteSaveStatus::unsaved : NoteSaveStatus::saved);
}

void NoteEditorState::captureThumbnail(bool force) {
    if (!boundary_) return;
    const std::weak_ptr<int> alive = alive_;
    capture_(
        QString::fromStdString(note_.id.toString()), boundary_,
        [this, alive](const QString& path) {
            if (alive.expired()) return;
            note_.thumbnailPath = path.toStdString();
            launch(QStringLiteral("NoteEditor"), saveThumbnailPath());
        },
        force);
}

QCoro::Task<void> NoteEditorState::saveThumbnailPath() {
    // The save that records the picture sends the text as it stands now. Edits made since the
    // last save go with it, so it is their save too, and the status and the dirty mark say so.
    if (!dirty_ && contentJson() != baseline_) dirty_ = true;
    if (dirty_) {
        co_await runSave(Thumbnail::none);
        co_return;
    }
    Note value = note_;
    value.content = baseline_;
    ownTexts_.note(baseline_);
    const SaveNote saveNote = saveNote_;
    auto saving = lane_->save([saveNote, value]() -> QCoro::Task<void> { (void)co_await saveNote(value); });
    co_await std::move(saving);
}

}  // namespace tessarine_studio
