#pragma once

// What the note editor holds apart from its widgets: the rich text of one note, whether it has
// changes no save has taken, its save status, the autosave and the saves themselves.
//
// Only changes of the document count as edits (moving the caret is none). A save asked for while
// one runs (the timer, a flush) follows it with the newest content; the saves hold the note's
// values, not this state, so they end even after the tab has closed.

#include "core/providers/live_reload_own_copies.h"
#include "core/state/autosave_timer.h"
#include "core/state/save_lane.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace rich_text_editor {
class Document;
class RichController;
}  // namespace rich_text_editor

namespace tessarine_studio {

class ProviderContainer;

enum class NoteSaveStatus { saved, unsaved, saving };

class NoteEditorState : public QObject {
    Q_OBJECT
public:
    using SaveNote = std::function<QCoro::Task<tessarine_client::Note>(tessarine_client::Note)>;
    // Uploads a picture of the boundary and gives its stored path to the callback; never fails.
    using CaptureThumbnail = std::function<void(QString noteId, QPointer<QWidget> boundary,
                                                std::function<void(const QString&)>, bool force)>;

    // `save` defaults to NoteActions::updateNote, `timer` to a QTimer, `capture` to the
    // thumbnail service.
    NoteEditorState(ProviderContainer& container, tessarine_client::Note note, SaveNote save = {},
                    std::unique_ptr<AutosaveTimer> timer = {}, CaptureThumbnail capture = {});
    ~NoteEditorState() override;

    rich_text_editor::RichController& controller() { return *controller_; }
    const tessarine_client::Note& note() const { return note_; }
    // A newer record of the note (the list was reloaded): its name and the base of later saves;
    // the text being edited stays.
    void setNote(tessarine_client::Note note);
    NoteSaveStatus status() const { return status_; }
    bool isDirty() const { return dirty_; }
    bool isSaving() const { return inFlight_ > 0; }
    bool hasUnsavedChanges() const { return dirty_ || inFlight_ > 0; }
    // The area the thumbnail pictures.
    void setThumbnailBoundary(QWidget* boundary) { boundary_ = boundary; }

    // Saves the changes now (the timer's step). Failures are kept as unsaved changes.
    QCoro::Task<void> save();
    // The workspace closes the tab or changes the project: saves at once, with a fresh thumbnail,
    // and completes when the saves have ended.
    QCoro::Task<void> flushPendingSaves();
    // The note's content as it is now, as Delta JSON text.
    std::string contentJson() const;
    // Whether a stored text is this editor's own: the one it opened with or one it sent. The
    // server's notice of such a write changes nothing it shows.
    bool isOwnText(const std::optional<std::string>& stored) const;

Q_SIGNALS:
    void statusChanged();
    void noteChanged();

private:
    void onDocumentChanged();
    void setStatus(NoteSaveStatus status);
    // What follows a successful save: a thumbnail, one forced past the throttle, or none.
    enum class Thumbnail { capture, forced, none };
    QCoro::Task<void> runSave(Thumbnail thumbnail);
    void captureThumbnail(bool force);
    // Sends the note with its new thumbnail path.
    QCoro::Task<void> saveThumbnailPath();

    ProviderContainer& container_;
    tessarine_client::Note note_;
    SaveNote saveNote_;
    std::unique_ptr<AutosaveTimer> timer_;
    CaptureThumbnail capture_;
    std::unique_ptr<rich_text_editor::RichController> controller_;
    int changeSubscription_ = 0;
    std::shared_ptr<SaveLane<void>> lane_ = SaveLane<void>::create();
    QPointer<QWidget> boundary_;
    // The content as loaded or last handed to a save: document changes reach the listener one
    // event-loop turn late, so a flush compares against it to miss none.
    std::string baseline_;
    OwnCopies<> ownTexts_;
    bool dirty_ = false;
    int inFlight_ = 0;
    NoteSaveStatus status_ = NoteSaveStatus::saved;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The note's text as a document: Delta JSON, else the text itself (never fails).
std::shared_ptr<rich_text_editor::Document> noteDocument(const std::optional<std::string>& content);

}  // namespace tessarine_studio
