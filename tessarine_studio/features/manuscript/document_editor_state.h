#pragma once

// The manuscript editor's state: one scene, or a chapter as a page of scenes, each scene with its
// own controller, spell checker, change counter and autosave timer. Every edit that reaches a
// loaded scene is saved on its own, at most the author's delay after the first edit no save has
// carried, however steadily the author types; between saves a journal on disk keeps the text
// typed, which the next run offers back. A failed save keeps the scene "Not saved" and retries;
// flushing awaits every save and queues what the server has not taken.
// No widgets here: DocumentEditor draws this state.

#include "features/manuscript/spell_check_service.h"

#include "protocol/uuid_value.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace rich_text_editor {
class RichController;
struct DocChange;
}  // namespace rich_text_editor

namespace tessarine_client {
struct Chapter;
}

namespace tessarine_studio {

class RichSpellChecker;
struct TrackedChange;
struct SceneTracking;
using SceneId = tessarine_client::UuidValue;

struct SceneOutline {
    SceneId id;
    QString title;
    friend bool operator==(const SceneOutline&, const SceneOutline&) = default;
};

// What the editor needs of the chapter record: its scenes in the record's order.
struct ChapterOutline {
    SceneId id;
    qint64 number = 0;
    QString title;
    std::vector<SceneOutline> scenes;
    static ChapterOutline of(const tessarine_client::Chapter& chapter);
    friend bool operator==(const ChapterOutline&, const ChapterOutline&) = default;
};

struct DocumentEditorConfig {
    std::optional<SceneId> sceneId;  // none: the whole chapter
    std::optional<ChapterOutline> chapter;
    std::optional<QString> tabId;
    bool readOnly = false;
    bool trackChanges = false;
};

// What the editor asks of the rest of the studio; tests give fakes.
struct ManuscriptServices {
    // The scene's stored content; `fresh` asks the server again rather than taking a held copy.
    // A read under way when the stored copy is dropped gives the copy read after it.
    std::function<QCoro::Task<std::optional<QString>>(SceneId, bool fresh)> loadSceneContent;
    // Saves online, or queues offline when the studio is offline; throws on failure. Gives the
    // time the server recorded, or none.
    std::function<QCoro::Task<std::optional<QDateTime>>(SceneId, QString json, int words, int wordDiff, int characters)>
        saveSceneContent;
    // Writes the save into the offline queue at once (a server that does not answer).
    std::function<void(SceneId, QString json, int words, int wordDiff, int characters)> queueSceneContent;
    // Completes once what was queued so far is on disk: a queued save counts as saved only then.
    std::function<QCoro::Task<void>()> queuedWritesOnDisk;
    // The journal of unsaved edits: the scene's text as typed, written between saves (the bytes
    // are made by the writer), cleared once a save has carried it, read when the scene opens.
    std::function<void(SceneId, std::function<std::string()> makeJson)> writeJournal;
    std::function<void(SceneId)> clearJournal;
    std::function<std::optional<QString>(SceneId)> readJournal;
    // Whether this editor holds edits not saved yet (the top bar says so too).
    std::function<void(bool)> reportUnsaved;
    // Seconds of pause before a scene saves itself.
    std::function<int()> autosaveDelaySeconds;
    std::function<QDateTime()> now;
    // After a successful save: refresh project counts, providers and sibling tabs. Not awaited.
    std::function<void(SceneId)> afterSave;
    // Spell checks of the scenes' checkers (default: the shared service).
    std::function<QCoro::Task<std::vector<SpellRange>>(QString)> spellCheck;
    // Whether the offline queue still holds a save of the scene (saves of a scene that once went
    // to the queue keep going there until it has been replayed, so the replay never overwrites
    // a newer save).
    std::function<bool(SceneId)> hasQueuedSave;
    // Whether the offline queue holds any write, of any record: nothing is "all saved" then.
    std::function<bool()> hasQueuedWrites;
    std::function<bool()> spellUnderlinesEnabled;
    // The name tracked changes are marked with (default "Author").
    std::function<QString()> trackingAuthor;
};

struct SceneStatus {
    int words = 0;
    int wordDiff = 0;
    int characters = 0;
    std::optional<QString> lastSaved;
    bool dirty = false;
    bool saving = false;
    bool loading = false;
    std::optional<QString> lastError;  // of the last failed save, while the scene stays dirty
    bool queued = false;               // a save of it, or another write, waits in the offline queue
};

// When a scene saves itself: the author's delay after its first change that no save has carried,
// so steady typing is saved as often as that, and a pause is not waited for.
class AutosaveSchedule {
public:
    // A local change at `nowMs`: how long until the save is due.
    qint64 onChange(qint64 nowMs, qint64 delayMs);
    // A save took every change made so far.
    void onSaveStarted() { unsavedSince_.reset(); }
    // After a save: how long until the changes made since are due, or none.
    std::optional<qint64> remaining(qint64 nowMs, qint64 delayMs) const;

private:
    std::optional<qint64> unsavedSince_;
};

struct SelectionInfo {
    std::optional<int> start;
    std::optional<int> length;
    std::optional<QString> text;
    friend bool operator==(const SelectionInfo&, const SelectionInfo&) = default;
};

namespace manuscript_detail {
// One save call, raced against a timeout.
class SaveAttempt : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<QDateTime> savedAt;
    std::optional<QString> error;
Q_SIGNALS:
    void finished();
};
}  // namespace manuscript_detail

class DocumentEditorState : public QObject {
    Q_OBJECT
public:
    // A save that has had no answer for this long is written to the offline queue.
    static constexpr std::chrono::milliseconds kSaveAnswerTimeout{8000};
    // How long a flush waits for the server before it queues what is left.
    static constexpr std::chrono::milliseconds kFlushCap{10000};
    static constexpr int kFirstRetryMs = 2000;
    static constexpr int kLastRetryMs = 60000;

    DocumentEditorState(DocumentEditorConfig config, ManuscriptServices services, QObject* parent = nullptr);
    ~DocumentEditorState() override;

    const DocumentEditorConfig& config() const { return config_; }
    // The scenes the page shows, in order.
    std::vector<SceneOutline> renderedScenes() const;
    // Starts loading every rendered scene that is not installed yet.
    void loadRenderedScenes();
    // Until releaseHeldInstalls(), a scene whose content arrives is installed only while the
    // scenes above it are installed and short enough that it may show on the first screen;
    // the others wait (loading, read-only), so the page's first frame builds only what it shows.
    void holdInstallsBelowFirstScreen();
    // Installs the held scenes in page order, one per turn of the event loop.
    void releaseHeldInstalls();
    bool holdsInstalls() const { return holdInstalls_; }
    // A new target: saves dirty scenes, reinstalls the clean ones from fresh content.
    void setTarget(std::optional<SceneId> sceneId, std::optional<ChapterOutline> chapter);
    void setReadOnly(bool readOnly);

    rich_text_editor::RichController* controllerFor(const SceneId& id);  // made on first use
    rich_text_editor::RichController* existingController(const SceneId& id) const;
    RichSpellChecker* spellCheckerFor(const SceneId& id);  // none when read-only or no controller
    bool isLoaded(const SceneId& id) const { return loaded_.count(id) > 0; }
    // Whether the page shows the scene from this stored copy, or will: the copy is the one it
    // installed or last saved (edits made since are the author's own), the text of its save
    // under way, or the scene is still to be read (a read gives the newest copy). False for a
    // scene the page does not show.
    bool showsStoredContent(const SceneId& id, const std::optional<QString>& content) const;

    std::optional<SceneId> focusedSceneId() const;
    void onSceneFocused(const SceneId& id);
    RichSpellChecker* activeSpellChecker() const { return activeSpellChecker_; }
    int trackChangesRevision() const { return trackChangesRevision_; }

    // Public operations.
    // Of the focused scene, or of the scene named.
    std::optional<QString> getPlainText(std::optional<SceneId> sceneId = std::nullopt) const;
    SelectionInfo getCurrentSelection() const;
    std::optional<QString> getSceneContentJson(std::optional<SceneId> sceneId = std::nullopt) const;
    bool insertGeneratedText(const QString& text, bool replace);
    void restoreSceneContent(const QString& json, std::optional<SceneId> sceneId = std::nullopt);
    void selectAndScrollToAnchor(int offset, int length, std::optional<SceneId> sceneId = std::nullopt);
    void setPendingHighlight(const SceneId& sceneId, std::optional<int> offset, std::optional<int> length);
    bool hasUnsavedChanges() const { return !dirty_.empty(); }

    // Tracked changes of a scene, in document order; empty without a controller.
    std::vector<TrackedChange> getTrackedChanges(const SceneId& sceneId) const;
    // Accept and reject act only in an editor that may edit freely (neither read-only nor
    // tracking), and only on a change that still stands as listed; a stale one just refreshes.
    bool canReviewChanges() const { return !config_.readOnly && !config_.trackChanges; }
    void acceptChange(const SceneId& sceneId, const TrackedChange& change);
    void rejectChange(const SceneId& sceneId, const TrackedChange& change);
    void acceptAllChanges(const SceneId& sceneId);
    void rejectAllChanges(const SceneId& sceneId);

    // Saves every dirty scene and waits for them, at most `cap`; what the server has not taken by
    // then is written to the offline queue before this returns.
    QCoro::Task<void> flushDirtyScenes(std::chrono::milliseconds cap = kFlushCap);
    QCoro::Task<void> saveScene(SceneId id);
    void saveFocusedSceneNow();

    SceneStatus statusOf(const std::optional<SceneId>& id) const;
    SceneStatus focusedStatus() const { return statusOf(focusedSceneId()); }

    // "All changes saved", "Unsaved changes (+3)", "Not saved", or while its save waits in the
    // offline queue "Saved on this computer — waiting for the server".
    static QString statusText(const SceneStatus& status);
    // The offline queue changed: a queued save of a scene may have reached the server.
    void offlineQueueChanged();
    static QString formatDateTime(const std::optional<QDateTime>& time);

    // The server's time of the scene's last update (ISO 8601) becomes its last-saved text; none,
    // or a text that is no time, clears it.
    void showServerStamp(const SceneId& id, const std::optional<std::string>& stamp);

    // Writes every scene with unsaved edits to the offline queue on disk at once (no waiting).
    void queueUnsaved();

    // Text of a scene's journal that its stored copy lacks: what the last run typed and did
    // not save. Offered until restored or discarded.
    bool hasJournalOffer(const SceneId& id) const;
    std::optional<SceneId> journalOfferScene() const;
    void restoreJournal(const SceneId& id);
    void discardJournal(const SceneId& id);
    // How long after an edit the journal is written.
    static constexpr int kJournalDelayMs = 300;
    // Queues what is still unsaved (a keystroke is never dropped with its editor), then stops
    // timers and listeners and releases every per-scene object.
    void close();
    bool isClosed() const { return closed_; }

    // Tests: shorten the timeouts.
    void setSaveAnswerTimeout(std::chrono::milliseconds timeout) { saveAnswerTimeout_ = timeout; }

Q_SIGNALS:
    // Anything the editor draws changed (counts, sets, focus).
    void changed();
    void sceneInstalled(const tessarine_client::UuidValue& id);
    void focusedSceneChanged();
    void activeSpellCheckerChanged();
    void trackChangesRevisionChanged();
    void scrollToSceneRequested(const tessarine_client::UuidValue& id);
    void focusRequested(const tessarine_client::UuidValue& id);
    void savesSettled();
    void journalOfferChanged();

private:
    struct SceneEntry;
    SceneEntry& entry(const SceneId& id);
    const SceneEntry* findEntry(const SceneId& id) const;
    QCoro::Task<void> loadScene(SceneId id, bool fresh);
    void installContent(const SceneId& id, const std::optional<QString>& content);
    // Whether the scene may show on the first screen: every scene above it is installed and
    // together they hold less than a screenful of text.
    bool mayShowOnFirstScreen(const SceneId& id) const;
    void installNextHeld();
    // Forgets held content (a new target reads every clean scene again).
    void dropHeldInstalls();
    void setupDocumentListeners(const SceneId& id);
    void onLocalChange(const SceneId& id);
    void triggerAutosave(const SceneId& id, std::optional<int> delayMs = std::nullopt);
    // Arms the scene's save for when its oldest unsaved change is due (sooner than a pending
    // retry, never later than a pending save).
    void armDueSave(const SceneId& id, qint64 dueInMs);
    int autosaveDelayMs() const;
    void writeJournal(const SceneId& id);
    void offerJournal(const SceneId& id);
    void reportUnsaved();
    void recount(SceneEntry& e);
    void bindSpellChecker(const std::optional<SceneId>& id);
    void queueOffline(const SceneId& id);
    // Tracking (review/document_editor_tracking.cpp).
    void setupTrackChangesListener(const SceneId& id);
    void onTrackedDocChange(const SceneId& id, const rich_text_editor::DocChange& change);
    void reviewChange(const SceneId& id, const TrackedChange& change, bool accept);
    void reviewAll(const SceneId& id, bool accept);
    void cancelTracking();
    // After an accept or reject: the scene is unsaved and saves at once.
    void markReviewed(const SceneId& id);

    DocumentEditorConfig config_;
    ManuscriptServices services_;
    std::map<SceneId, std::unique_ptr<SceneEntry>> scenes_;
    std::set<SceneId> loaded_;
    std::set<SceneId> loading_;
    std::set<SceneId> dirty_;
    std::set<SceneId> saving_;
    std::optional<SceneId> focusedScene_;
    RichSpellChecker* activeSpellChecker_ = nullptr;
    int trackChangesRevision_ = 0;
    std::map<SceneId, std::unique_ptr<SceneTracking>> tracking_;
    bool applyingTrackedChanges_ = false;
    struct PendingHighlight {
        SceneId sceneId;
        std::optional<int> offset;
        std::optional<int> length;
    };
    std::optional<PendingHighlight> pendingHighlight_;
    std::chrono::milliseconds saveAnswerTimeout_ = kSaveAnswerTimeout;
    bool closed_ = false;
    std::optional<bool> reportedUnsaved_;
    bool holdInstalls_ = false;
    bool drainScheduled_ = false;
    struct HeldInstall {
        SceneId id;
        std::optional<QString> content;
    };
    std::vector<HeldInstall> held_;
};

}  // namespace tessarine_studio
