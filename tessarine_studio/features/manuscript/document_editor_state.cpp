/*
 * Loads the scenes of one chapter or scene into rich-text controllers, tracks edits to them and
 * saves them, first to the server and, failing an answer, to an offline queue. A scene moves
 * through the id sets loading_, loaded_, dirty_ and saving_, while its SceneEntry holds the
 * controller, timers, counts and journal state. loadScene leads to installContent, which attaches
 * the listener; an edit then reaches onLocalChange, triggerAutosave and saveScene. The coroutines
 * check self and closed_ after a wait before they touch state again. close() must queue unsaved
 * text before it sets closed_, since most methods do nothing afterwards.
 */
#include "features/manuscript/document_editor_state.h"

#include "core/state/signal_wait.h"
#include "features/structure/parse_rich_document.h"
#include "features/manuscript/rich_spell_checker.h"
#include "features/manuscript/review/document_editor_tracking.h"

#include "controller/rich_controller.h"
#include "delta/json.h"
#include "document/document.h"

#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <limits>

namespace tessarine_studio {

namespace rte = rich_text_editor;
using manuscript_detail::SaveAttempt;

// Copies just the ids, number and titles. A chapter that arrives without its scene list gives an
// outline with no scenes, and such a chapter renders nothing.
ChapterOutline ChapterOutline::of(const tessarine_client::Chapter& chapter) {
    ChapterOutline outline;
    outline.id = chapter.id;
    outline.number = chapter.chapterNumber;
    outline.title = QString::fromStdString(chapter.title);
    if (chapter.scenes)
        for (const auto& scene : *chapter.scenes)
            outline.scenes.push_back({scene.id, QString::fromStdString(scene.title)});
    return outline;
}

// What the state keeps for one scene. It is held through a pointer in scenes_, so a reference to
// an entry stays good while other scenes are added.
struct DocumentEditorState::SceneEntry {
    std::unique_ptr<rte::RichController> controller;
    std::unique_ptr<RichSpellChecker> checker;
    // The document the subscription was made on. Code compares it with the controller's present
    // document before it cancels, so the number is not used against a document it does not belong
    // to.
    rte::Document* subscribedDocument = nullptr;
    int subscription = 0;
    QTimer timer;
    QTimer journalTimer;
    AutosaveSchedule schedule;
    quint64 journaled = 0;     // the change count the journal on disk holds
    bool journalOnDisk = false;
    // Text of a journal left by an earlier run that differs from the stored scene. While it is
    // set, writeJournal and saveScene leave the journal on disk alone.
    std::optional<QString> journalOffer;
    int words = 0;
    int lastSavedWords = 0;
    // words minus lastSavedWords, so it goes below zero when text was cut.
    int wordDiff = 0;
    int characters = 0;
    std::optional<QString> lastSaved;
    std::optional<QString> lastError;
    quint64 changes = 0;  // local changes since install; a save knows which it carried
    int retryMs = kFirstRetryMs;
    int loadRetryMs = kFirstRetryMs;
    // Set once a save had to go to the offline queue. Later saves of the scene follow it there, so
    // a newer text cannot reach the server ahead of an older one still queued.
    bool routeOffline = false;
    QString stored;              // the copy installed, or the text of the last save taken
    std::optional<QString> sent;  // the text of a save under way or not known to be taken
};

namespace {

// The Delta's JSON text, made on a worker: the snapshot is an immutable copy.
QFuture<QString> deltaJsonOnWorker(rte::Delta snapshot) {
    // QPromise can be moved but not copied, so the shared pointer lets a copyable task hold it. It
    // also keeps the promise alive until the worker has finished, even if the caller is gone by
    // then.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, snapshot = std::move(snapshot)] {
        promise->addResult(QString::fromStdString(rte::dumpJson(snapshot.toJson())));
        promise->finish();
    });
    return future;
}

// Serialises on the calling thread, for callers such as queueOffline that need the text at once
// and cannot wait for a worker.
QString deltaJson(const rte::Document& document) {
    return QString::fromStdString(rte::dumpJson(document.toDelta().toJson()));
}

// Monotonic time, so a change of the system clock neither delays a due save nor brings it forward.
qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs a save apart from the coroutine that waits for it. The attempt is shared, so an answer that
// comes after saveScene stopped waiting lands in the attempt and not in the editor's state. Both
// kinds of failure are caught, so finished() is emitted whatever the save does.
QCoro::Task<void> runAttempt(std::shared_ptr<SaveAttempt> attempt, QCoro::Task<std::optional<QDateTime>> save) {
    try {
        attempt->savedAt = co_await std::move(save);
    } catch (const std::exception& e) {
        attempt->error = QString::fromUtf8(e.what());
    } catch (...) {
        attempt->error = QStringLiteral("unknown error");
    }
    // Set before the signal, because a save may finish without suspending. finished() then fires
    // before saveScene listens, and saveScene reads done first to avoid waiting for a signal that
    // has passed.
    attempt->done = true;
    Q_EMIT attempt->finished();
}

}  // namespace

// Gives the wait until the save is due, counted from the first unsaved change. With a delay of
// 2000, a change at 1000 gives 2000, another at 2500 gives 500, and one at 4000 gives 0 rather
// than a negative wait.
qint64 AutosaveSchedule::onChange(qint64 nowMs, qint64 delayMs) {
    if (!unsavedSince_) unsavedSince_ = nowMs;
    return std::max<qint64>(0, *unsavedSince_ + delayMs - nowMs);
}

// The same reckoning as onChange, but it does not start a period: with no unsaved change on record
// there is nothing due and the result is empty.
std::optional<qint64> AutosaveSchedule::remaining(qint64 nowMs, qint64 delayMs) const {
    if (!unsavedSince_) return std::nullopt;
    return std::max<qint64>(0, *unsavedSince_ + delayMs - nowMs);
}

DocumentEditorState::DocumentEditorState(DocumentEditorConfig config, ManuscriptServices services, QObject* parent)
    : QObject(parent), config_(std::move(config)), services_(std::move(services)) {
    // Both are called without a check further on, so they need a default here. The other services
    // are tested for presence where they are used.
    if (!services_.now) services_.now = [] { return QDateTime::currentDateTime(); };
    if (!services_.autosaveDelaySeconds) services_.autosaveDelaySeconds = [] { return 2; };
    connect(this, &DocumentEditorState::changed, this, [this] { reportUnsaved(); });
}

// Connected to changed(), which fires on each keystroke, so the service is called just when the
// answer flips. Once closed_ is set the answer is false, which is how close() withdraws the
// report.
void DocumentEditorState::reportUnsaved() {
    const bool unsaved = !closed_ && !dirty_.empty();
    if (!services_.reportUnsaved || reportedUnsaved_ == unsaved) return;
    reportedUnsaved_ = unsaved;
    services_.reportUnsaved(unsaved);
}

DocumentEditorState::~DocumentEditorState() { close(); }

// Counts a review as an edit and saves at once instead of waiting for the autosave delay. If a
// save is already running, saveScene returns early, but the raised change count makes the running
// save arm another when it ends.
void DocumentEditorState::markReviewed(const SceneId& id) {
    SceneEntry& e = entry(id);
    if (!e.controller) return;
    dirty_.insert(id);
    ++e.changes;
    recount(e);
    e.wordDiff = e.words - e.lastSavedWords;
    Q_EMIT changed();
    (void)saveScene(id);
}

// Finds the scene's entry or makes it, wiring its two single-shot timers once. Use findEntry where
// a lookup must not create an entry.
DocumentEditorState::SceneEntry& DocumentEditorState::entry(const SceneId& id) {
    auto& slot = scenes_[id];
    if (!slot) {
        slot = std::make_unique<SceneEntry>();
        slot->timer.setSingleShot(true);
        connect(&slot->timer, &QTimer::timeout, this, [this, id] { (void)saveScene(id); });
        slot->journalTimer.setSingleShot(true);
        connect(&slot->journalTimer, &QTimer::timeout, this, [this, id] { writeJournal(id); });
    }
    return *slot;
}

const DocumentEditorState::SceneEntry* DocumentEditorState::findEntry(const SceneId& id) const {
    const auto it = scenes_.find(id);
    return it == scenes_.end() ? nullptr : it->second.get();
}

// Tells whether the given stored text is what this editor shows or is about to show. A scene
// waiting in held_ is compared with its held copy, and one not loaded yet counts as a match. For a
// loaded scene both the stored text and a save still unanswered match: with stored A and sent B, A
// and B give true and C gives false.
bool DocumentEditorState::showsStoredContent(const SceneId& id, const std::optional<QString>& content) const {
    if (closed_) return false;
    const auto rendered = renderedScenes();
    if (std::none_of(rendered.begin(), rendered.end(), [&](const SceneOutline& s) { return s.id == id; }))
        return false;
    const QString text = content.value_or(QString());
    for (const HeldInstall& held : held_)
        if (held.id == id) return held.content.value_or(QString()) == text;
    if (!loaded_.count(id)) return true;
    const SceneEntry* e = findEntry(id);
    return e && (e->stored == text || e->sent == text);
}

// The chapter's scenes in page order, cut down to one when the tab is for a single scene. Without
// a chapter the list is empty, even if a scene id is set.
std::vector<SceneOutline> DocumentEditorState::renderedScenes() const {
    std::vector<SceneOutline> out;
    if (!config_.chapter) return out;
    for (const SceneOutline& scene : config_.chapter->scenes)
        if (!config_.sceneId || scene.id == *config_.sceneId) out.push_back(scene);
    return out;
}

rte::RichController* DocumentEditorState::controllerFor(const SceneId& id) {
    if (closed_) return nullptr;
    SceneEntry& e = entry(id);
    if (!e.controller) {
        // Read-only until its content is installed: typing into the placeholder would be lost.
        e.controller = rte::RichController::basic();
        e.controller->setReadOnly(true);
    }
    return e.controller.get();
}

rte::RichController* DocumentEditorState::existingController(const SceneId& id) const {
    const SceneEntry* e = findEntry(id);
    return e ? e->controller.get() : nullptr;
}

// Makes the checker on first use. It needs an existing controller, since the checker refers to it;
// that is why close() disposes of checkers before controllers.
RichSpellChecker* DocumentEditorState::spellCheckerFor(const SceneId& id) {
    if (config_.readOnly || closed_) return nullptr;
    SceneEntry* e = scenes_.count(id) ? scenes_[id].get() : nullptr;
    if (!e || !e->controller) return nullptr;
    if (!e->checker) {
        e->checker = std::make_unique<RichSpellChecker>(*e->controller, services_.spellCheck);
        if (services_.spellUnderlinesEnabled) e->checker->setUnderlinesEnabled(services_.spellUnderlinesEnabled());
    }
    return e->checker.get();
}

// Gives each scene a controller first, so the page has something to show while the text is on its
// way. Scenes in loading_ are skipped, which also covers those waiting in held_.
void DocumentEditorState::loadRenderedScenes() {
    for (const SceneOutline& scene : renderedScenes()) {
        controllerFor(scene.id);
        if (!loaded_.count(scene.id) && !loading_.count(scene.id)) (void)loadScene(scene.id, false);
    }
}

// Reads a scene and installs it, holds it back, or asks again after a failure. The id is taken by
// value because the coroutine outlives the caller's reference.
QCoro::Task<void> DocumentEditorState::loadScene(SceneId id, bool fresh) {
    QPointer<DocumentEditorState> self(this);
    loading_.insert(id);
    std::optional<QString> content;
    std::optional<QString> failure;
    try {
        if (services_.loadSceneContent) {
            auto task = services_.loadSceneContent(id, fresh);
            content = co_await std::move(task);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // The object may have been destroyed during the wait, so self is tested before closed_, which
    // is a member.
    if (!self || closed_) co_return;
    loading_.erase(id);
    // A scene the editor holds edits of keeps them: the copy just read may predate its save.
    if (loaded_.count(id) || dirty_.count(id) || saving_.count(id)) co_return;
    if (failure) {
        // Installing an empty document here would let a save overwrite the stored scene, so
        // the scene stays read-only and is asked for again.
        qWarning().noquote() << "Error loading scene:" << *failure;
        SceneEntry& e = entry(id);
        // The wait doubles with each failure up to kLastRetryMs, and installContent sets it back
        // to the first value. The retry checks the sets again, as another load may have brought
        // the scene in meanwhile.
        const int delay = e.loadRetryMs;
        e.loadRetryMs = std::min(e.loadRetryMs * 2, kLastRetryMs);
        QTimer::singleShot(delay, this, [this, id, fresh] {
            if (!closed_ && !loaded_.count(id) && !loading_.count(id)) (void)loadScene(id, fresh);
        });
        co_return;
    }
    if (holdInstalls_ && !mayShowOnFirstScreen(id)) {
        // Still loading as far as anyone can tell: read-only, and not asked for again.
        loading_.insert(id);
        held_.push_back({id, content});
        co_return;
    }
    installContent(id, content);
}

// About two screens of prose: a scene below this much text cannot show on the first screen.
constexpr int kFirstScreenCharacters = 6000;

// Adds up the text above the scene, in page order. With scenes of 2500, 3000 and 1000 characters,
// the third may show, as 5500 lies above it; a fourth may not, as 6500 does. A scene above that is
// not loaded has an unknown length, so the answer is then false.
bool DocumentEditorState::mayShowOnFirstScreen(const SceneId& id) const {
    int above = 0;
    for (const SceneOutline& scene : renderedScenes()) {
        if (scene.id == id) return true;
        const rte::RichController* c = existingController(scene.id);
        if (!loaded_.count(scene.id) || !c) return false;
        above += c->document().length();
        if (above >= kFirstScreenCharacters) return false;
    }
    return true;
}

void DocumentEditorState::holdInstallsBelowFirstScreen() {
    if (!closed_) holdInstalls_ = true;
}

// Stops holding and installs what was held, one scene per turn of the event loop, so input and
// painting get a chance between installs. drainScheduled_ keeps a second call from starting a
// second chain.
void DocumentEditorState::releaseHeldInstalls() {
    holdInstalls_ = false;
    if (held_.empty() || drainScheduled_ || closed_) return;
    drainScheduled_ = true;
    QPointer<DocumentEditorState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->installNextHeld();
    });
}

void DocumentEditorState::installNextHeld() {
    drainScheduled_ = false;
    if (closed_ || held_.empty()) return;
    // The scene highest on the page goes first.
    const auto rendered = renderedScenes();
    // A scene's place on the page. One that is no longer rendered ranks last and is dropped below
    // without being installed.
    auto rank = [&](const SceneId& id) {
        for (std::size_t i = 0; i < rendered.size(); ++i)
            if (rendered[i].id == id) return i;
        return rendered.size();
    };
    auto next = std::min_element(held_.begin(), held_.end(),
                                 [&](const HeldInstall& a, const HeldInstall& b) { return rank(a.id) < rank(b.id); });
    HeldInstall install = std::move(*next);
    held_.erase(next);
    // Must go whether or not the scene is installed, or later loads would skip it as still under
    // way.
    loading_.erase(install.id);
    if (rank(install.id) < rendered.size() && !loaded_.count(install.id) && !dirty_.count(install.id) &&
        !saving_.count(install.id))
        installContent(install.id, install.content);
    // The scenes left over go through a new timer, not a loop, which keeps it to one install per
    // turn.
    if (!held_.empty()) releaseHeldInstalls();
}

// The ids must leave loading_ too: setTarget loads the new target's scenes next and passes over
// those it believes are loading.
void DocumentEditorState::dropHeldInstalls() {
    for (const HeldInstall& install : held_) loading_.erase(install.id);
    held_.clear();
}

// Replaces the scene's document with the stored text and resets its save state. Missing or empty
// content becomes an empty document. The caller must have made sure the scene has no edits,
// because its dirty mark is erased here.
void DocumentEditorState::installContent(const SceneId& id, const std::optional<QString>& content) {
    SceneEntry& e = entry(id);
    controllerFor(id);
    std::shared_ptr<rte::Document> document = (content && !content->isEmpty())
                                                  ? std::shared_ptr<rte::Document>(parseRichDocument(*content))
                                                  : std::make_shared<rte::Document>();
    // The old listener goes before the swap and the new one comes after it, so putting in stored
    // text is not counted as an edit.
    if (e.subscribedDocument == &e.controller->document()) e.controller->changes().cancel(e.subscription);
    e.subscribedDocument = nullptr;
    e.controller->setDocument(std::move(document));
    e.controller->setReadOnly(config_.readOnly);
    loaded_.insert(id);
    dirty_.erase(id);
    e.stored = content.value_or(QString());
    e.sent.reset();
    e.changes = 0;
    e.journaled = 0;
    e.lastError.reset();
    e.loadRetryMs = kFirstRetryMs;
    // Counts come before lastSavedWords takes them over, so the difference starts from the
    // installed text.
    recount(e);
    e.lastSavedWords = e.words;
    e.wordDiff = 0;
    e.schedule.onSaveStarted();
    setupDocumentListeners(id);
    offerJournal(id);

    const auto rendered = renderedScenes();
    // The first scene on the page takes the focus if none has it, whatever order the loads finish
    // in.
    if (!focusedScene_ && (rendered.empty() || rendered.front().id == id)) {
        focusedScene_ = id;
        bindSpellChecker(id);
        Q_EMIT focusedSceneChanged();
    }
    std::optional<std::pair<int, int>> highlight;
    if (pendingHighlight_ && pendingHighlight_->sceneId == id && pendingHighlight_->offset) {
        highlight = std::make_pair(*pendingHighlight_->offset, pendingHighlight_->length.value_or(1));
        pendingHighlight_.reset();
    }
    Q_EMIT sceneInstalled(id);
    Q_EMIT changed();
    QPointer<DocumentEditorState> self(this);
    // Put off to the next turn so that directly connected receivers of sceneInstalled have run
    // before they are asked to scroll or select. A highlight wins over the plain scroll to the
    // tab's scene.
    QTimer::singleShot(0, this, [this, self, id, highlight] {
        if (!self || closed_) return;
        ++trackChangesRevision_;
        Q_EMIT trackChangesRevisionChanged();
        if (highlight) selectAndScrollToAnchor(highlight->first, highlight->second, id);
        else if (config_.sceneId) Q_EMIT scrollToSceneRequested(id);
    });
}

void DocumentEditorState::recount(SceneEntry& e) {
    const QString& text = e.controller->document().toPlainText();
    e.words = countWords(text);
    e.characters = countCharacters(text);
}

// Listens on the controller's present document, so it has to be called again after each
// setDocument. Silent changes are passed over and make nothing dirty.
void DocumentEditorState::setupDocumentListeners(const SceneId& id) {
    SceneEntry& e = entry(id);
    if (e.subscribedDocument == &e.controller->document()) e.controller->changes().cancel(e.subscription);
    e.subscribedDocument = &e.controller->document();
    e.subscription = e.controller->changes().listen([this, id](const rte::DocChange& change) {
        if (change.source == rte::ChangeSource::Silent || closed_) return;
        onLocalChange(id);
    });
    setupTrackChangesListener(id);
}

// Counts are brought up to date before changed() goes out, because receivers read them through
// statusOf.
void DocumentEditorState::onLocalChange(const SceneId& id) {
    SceneEntry& e = entry(id);
    dirty_.insert(id);
    ++e.changes;
    recount(e);
    e.wordDiff = e.words - e.lastSavedWords;
    Q_EMIT changed();
    triggerAutosave(id);
}

// Seconds to milliseconds, with a negative setting taken as zero: 2 gives 2000, -1 gives 0.
int DocumentEditorState::autosaveDelayMs() const { return std::max(0, services_.autosaveDelaySeconds()) * 1000; }

// With an explicit delay the timer is restarted whatever it was doing, which saveScene uses for
// retries. Without one the schedule decides.
void DocumentEditorState::triggerAutosave(const SceneId& id, std::optional<int> delayMs) {
    if (closed_) return;
    SceneEntry& e = entry(id);
    if (delayMs) {
        e.timer.start(*delayMs);
        return;
    }
    // Further keystrokes do not push the save back: it is due the delay after the first one.
    armDueSave(id, e.schedule.onChange(steadyMs(), autosaveDelayMs()));
    // Left alone while it runs, so steady typing still writes a journal at intervals instead of
    // pushing it back with each key.
    if (!e.journalTimer.isActive() && services_.writeJournal) e.journalTimer.start(kJournalDelayMs);
}

// Moves the save forward but not back. With 500 ms left, a request for 2000 changes nothing; with
// a retry 8000 ms away, a request for 2000 replaces it.
void DocumentEditorState::armDueSave(const SceneId& id, qint64 dueInMs) {
    SceneEntry& e = entry(id);
    if (e.timer.isActive() && e.timer.remainingTime() <= dueInMs) return;
    e.timer.start(int(std::min<qint64>(dueInMs, std::numeric_limits<int>::max())));
}

// Hands the present text to the journal unless the scene is clean or this change count was already
// journaled.
void DocumentEditorState::writeJournal(const SceneId& id) {
    SceneEntry* e = scenes_.count(id) ? scenes_[id].get() : nullptr;
    // A journal the author has not answered yet stays as the last run left it.
    if (closed_ || !e || !e->controller || !services_.writeJournal || e->journalOffer) return;
    if (!dirty_.count(id) || e->journaled == e->changes) return;
    // The snapshot is an immutable copy; its JSON is made by the writer.
    services_.writeJournal(
        id, [snapshot = e->controller->document().toDelta()] { return rte::dumpJson(snapshot.toJson()); });
    e->journaled = e->changes;
    e->journalOnDisk = true;
}

// Looks for text that an earlier run journaled and did not get saved. A journal that cannot be
// read makes no offer, and the scene opens as stored.
void DocumentEditorState::offerJournal(const SceneId& id) {
    SceneEntry& e = entry(id);
    e.journalOffer.reset();
    // Only an editor that may replace the text wholesale can take it back.
    if (!services_.readJournal || !canReviewChanges()) return;
    std::optional<QString> journal;
    try {
        journal = services_.readJournal(id);
    } catch (...) {
        return;
    }
    if (!journal) return;
    // The same text as stored: the last run's save got there after all.
    if (journal->isEmpty() || deltaJson(*parseRichDocument(*journal)) == deltaJson(e.controller->document())) {
        if (services_.clearJournal) services_.clearJournal(id);
        return;
    }
    e.journalOffer = *journal;
    Q_EMIT journalOfferChanged();
}

bool DocumentEditorState::hasJournalOffer(const SceneId& id) const {
    const SceneEntry* e = findEntry(id);
    return e && e->journalOffer.has_value();
}

// The focused scene's offer comes first, then the highest on the page, so offers are dealt with
// one at a time.
std::optional<SceneId> DocumentEditorState::journalOfferScene() const {
    const auto focused = focusedSceneId();
    if (focused && hasJournalOffer(*focused)) return focused;
    for (const SceneOutline& scene : renderedScenes())
        if (hasJournalOffer(scene.id)) return scene.id;
    return std::nullopt;
}

void DocumentEditorState::restoreJournal(const SceneId& id) {
    SceneEntry* e = scenes_.count(id) ? scenes_[id].get() : nullptr;
    if (closed_ || !e || !e->journalOffer) return;
    const QString journal = *e->journalOffer;
    // Cleared before the text goes back, so the restored text is journaled and saved like an edit.
    // The save then finds journaled below changes, writes over the old journal, and clears it once
    // the text is taken.
    e->journalOffer.reset();
    Q_EMIT journalOfferChanged();
    restoreSceneContent(journal, id);
}

void DocumentEditorState::discardJournal(const SceneId& id) {
    SceneEntry* e = scenes_.count(id) ? scenes_[id].get() : nullptr;
    if (closed_ || !e || !e->journalOffer) return;
    e->journalOffer.reset();
    if (services_.clearJournal) services_.clearJournal(id);
    Q_EMIT journalOfferChanged();
}

// Saves one scene: counts and snapshot first, then journal, server or queue, and last the
// bookkeeping. Edits may arrive during each wait, so the result is applied to the text that was
// sent and not to the text now shown.
QCoro::Task<void> DocumentEditorState::saveScene(SceneId id) {
    QPointer<DocumentEditorState> self(this);
    if (closed_ || !scenes_.count(id)) co_return;
    SceneEntry* e = scenes_[id].get();
    // Stopped even when a save is already running. That save arms the timer again when it ends if
    // edits came in meanwhile.
    e->timer.stop();
    if (!dirty_.count(id) || saving_.count(id)) co_return;
    // Marks the save before the first wait, so a second call for the scene returns above and two
    // saves of it do not overlap.
    saving_.insert(id);
    Q_EMIT changed();
    if (!e->controller) {
        saving_.erase(id);
        Q_EMIT changed();
        Q_EMIT savesSettled();
        co_return;
    }
    // Taken in the same stretch as the snapshot below, with no wait between, so the counts sent
    // belong to the text sent.
    const int words = e->words;
    const int diff = e->wordDiff;
    const int characters = e->characters;
    const quint64 sent = e->changes;
    e->schedule.onSaveStarted();
    QFuture<QString> serialised = deltaJsonOnWorker(e->controller->document().toDelta());
    const QString json = co_await serialised;
    if (!self || closed_) co_return;
    e = scenes_[id].get();
    e->sent = json;
    // The journal is never older than what a save carried: a journal offered after a crash
    // can then never take back words a save had kept.
    if (services_.writeJournal && !e->journalOffer && e->journaled < sent) {
        services_.writeJournal(id, [json] { return json.toStdString(); });
        e->journaled = sent;
        e->journalOnDisk = true;
    }

    // The queue no longer holds this scene's save, so saves may go straight to the server again.
    if (e->routeOffline && services_.hasQueuedSave && !services_.hasQueuedSave(id)) e->routeOffline = false;
    std::optional<QDateTime> savedAt;
    std::optional<QString> error;
    bool queued = false;
    if (!e->routeOffline) {
        auto attempt = std::make_shared<SaveAttempt>();
        if (services_.saveSceneContent) {
            (void)runAttempt(attempt, services_.saveSceneContent(id, json, words, diff, characters));
        } else {
            attempt->done = true;
            attempt->error = QStringLiteral("no server");
        }
        if (!attempt->done) (void)(co_await SignalOrTimeout(attempt.get(), &SaveAttempt::finished, saveAnswerTimeout_));
        if (!self || closed_) co_return;
        e = scenes_[id].get();
        if (attempt->done) {
            savedAt = attempt->savedAt;
            error = attempt->error;
        } else {
            // Silence is not treated as an error: the server may or may not have the text. sent
            // therefore stays set, and showsStoredContent accepts either version.
            queued = true;
        }
    } else {
        queued = true;
    }
    if (queued) {
        // No answer from the server: the save goes to the offline queue on disk now, and so do
        // the scene's later saves until the queue has been replayed.
        try {
            if (!services_.queueSceneContent) throw std::runtime_error("no offline queue");
            services_.queueSceneContent(id, json, words, diff, characters);
            e->routeOffline = true;
        } catch (const std::exception& ex) {
            error = QString::fromUtf8(ex.what());
        }
    }

    // Called saved only once the journal of this text (and a queued save) is on disk too.
    if (!error && services_.queuedWritesOnDisk) {
        co_await services_.queuedWritesOnDisk();
        if (!self || closed_) co_return;
        e = scenes_[id].get();
    }
    saving_.erase(id);
    if (error) {
        qWarning().noquote() << QStringLiteral("Error saving scene: ") + *error;
        e->lastError = *error;
        // Retried while the scene stays dirty; an edit saves sooner.
        triggerAutosave(id, e->retryMs);
        e->retryMs = std::min(e->retryMs * 2, kLastRetryMs);
    } else {
        // Uses the count sent, not the present one. If 120 words were sent and 5 more typed during
        // the save, wordDiff below comes out as 5.
        e->lastSavedWords = words;
        if (!queued) {
            e->stored = json;
            e->sent.reset();
        }
        e->lastError.reset();
        e->retryMs = kFirstRetryMs;
        e->lastSaved = formatDateTime(savedAt ? *savedAt : services_.now());
        // The scene is clean just when no edit came in since the snapshot. Otherwise it stays
        // dirty and its journal stays on disk.
        if (e->changes == sent) {
            dirty_.erase(id);
            e->journalTimer.stop();
            if (e->journalOnDisk && services_.clearJournal) services_.clearJournal(id);
            e->journalOnDisk = false;
        } else if (const auto due = e->schedule.remaining(steadyMs(), autosaveDelayMs())) {
            // Typed while the save was out: those edits are due the delay after the first.
            armDueSave(id, *due);
        } else {
            triggerAutosave(id);
        }
        if (services_.afterSave) {
            try {
                services_.afterSave(id);
            } catch (...) {
                // Counts and refreshes are best effort.
            }
        }
    }
    e->wordDiff = e->words - e->lastSavedWords;
    Q_EMIT changed();
    // Sent on failure as well, because flushDirtyScenes waits for saves to end, not to succeed.
    Q_EMIT savesSettled();
}

void DocumentEditorState::saveFocusedSceneNow() {
    if (const auto id = focusedSceneId()) (void)saveScene(*id);
}

// Puts the present text in the offline queue without waiting for the server. The dirty mark goes
// after the queue call, so if that throws the scene stays dirty and keeps its journal.
void DocumentEditorState::queueOffline(const SceneId& id) {
    SceneEntry* e = scenes_.count(id) ? scenes_[id].get() : nullptr;
    if (!e || !e->controller || !services_.queueSceneContent) return;
    try {
        const QString json = deltaJson(e->controller->document());
        services_.queueSceneContent(id, json, e->words, e->wordDiff, e->characters);
        e->sent = json;
        e->routeOffline = true;
        e->lastSavedWords = e->words;
        e->wordDiff = 0;
        e->lastError.reset();
        e->lastSaved = formatDateTime(services_.now());
        e->timer.stop();
        dirty_.erase(id);
        // The queue holds the text now: its journal goes behind it.
        e->journalTimer.stop();
        if (e->journalOnDisk && services_.clearJournal) services_.clearJournal(id);
        e->journalOnDisk = false;
    } catch (const std::exception& ex) {
        qWarning().noquote() << QStringLiteral("Error saving scene: ") + QString::fromUtf8(ex.what());
    }
}

// Starts a save for each dirty scene and waits under one deadline shared by them. A save that
// fails leaves saving_ and ends its part of the wait; its scene is still dirty and goes to the
// queue below.
QCoro::Task<void> DocumentEditorState::flushDirtyScenes(std::chrono::milliseconds cap) {
    QPointer<DocumentEditorState> self(this);
    if (closed_) co_return;
    const auto deadline = std::chrono::steady_clock::now() + cap;
    // A copy, since a save takes its scene out of dirty_ when it ends.
    const std::set<SceneId> snapshot = dirty_;
    for (const SceneId& id : snapshot) (void)saveScene(id);
    while (self && !closed_ && !saving_.empty()) {
        // Worked out anew each round, as savesSettled tells of one save and others may still be
        // out.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        (void)(co_await SignalOrTimeout(this, &DocumentEditorState::savesSettled, left));
    }
    if (!self || closed_) co_return;
    // Whatever the server has not taken by now goes to the queue on disk.
    queueUnsaved();
    if (services_.queuedWritesOnDisk) co_await services_.queuedWritesOnDisk();
}

// Falls back from the scene last focused to the tab's own scene, then to the first on the page.
// Empty when nothing is rendered and no scene is set.
std::optional<SceneId> DocumentEditorState::focusedSceneId() const {
    if (focusedScene_) return focusedScene_;
    if (config_.sceneId) return config_.sceneId;
    const auto rendered = renderedScenes();
    if (!rendered.empty()) return rendered.front().id;
    return std::nullopt;
}

void DocumentEditorState::onSceneFocused(const SceneId& id) {
    if (focusedScene_ == id) return;
    focusedScene_ = id;
    bindSpellChecker(id);
    Q_EMIT focusedSceneChanged();
    Q_EMIT changed();
}

// Signals just when the checker really changes. Read-only mode or no scene gives none.
void DocumentEditorState::bindSpellChecker(const std::optional<SceneId>& id) {
    RichSpellChecker* next = (config_.readOnly || !id) ? nullptr : spellCheckerFor(*id);
    if (next == activeSpellChecker_) return;
    activeSpellChecker_ = next;
    Q_EMIT activeSpellCheckerChanged();
}

std::optional<QString> DocumentEditorState::getPlainText(std::optional<SceneId> sceneId) const {
    const auto id = sceneId ? sceneId : focusedSceneId();
    const auto* c = id ? existingController(*id) : nullptr;
    if (!c) return std::nullopt;
    return c->document().toPlainText();
}

// Offsets cover the selection as made, while the text is trimmed. In "ab cd ef" a selection from 2
// to 6 gives start 2, length 4 and the text "cd", so the length may exceed the text's size.
SelectionInfo DocumentEditorState::getCurrentSelection() const {
    const auto id = focusedSceneId();
    const auto* c = id ? existingController(*id) : nullptr;
    if (!c) return {};
    const int start = c->selection().start();
    const int end = c->selection().end();
    if (start < 0 || end < 0 || start == end) return {};
    const QString& text = c->document().toPlainText();
    const int s = std::clamp(start, 0, int(text.size()));
    const int e = std::clamp(end, 0, int(text.size()));
    if (s >= e) return {};
    return {s, e - s, text.mid(s, e - s).trimmed()};
}

std::optional<QString> DocumentEditorState::getSceneContentJson(std::optional<SceneId> sceneId) const {
    const auto id = sceneId ? sceneId : focusedSceneId();
    const auto* c = id ? existingController(*id) : nullptr;
    if (!c) return std::nullopt;
    return deltaJson(c->document());
}

// Puts text in the focused scene and the caret behind it. With 4 to 9 selected, replace takes out
// 5 characters at 4; without replace the text goes in at 9 and the selection stays. Refuses a
// scene not loaded yet.
bool DocumentEditorState::insertGeneratedText(const QString& text, bool replace) {
    const auto id = focusedSceneId();
    auto* c = id ? existingController(*id) : nullptr;
    if (!c || config_.readOnly || !loaded_.count(*id)) return false;
    const rte::TextSelection& selection = c->selection();
    int at = 0;
    int replaced = 0;
    if (selection.start() < 0 || selection.end() < 0) {
        // Without a selection the text goes at the end, before the newline that closes the
        // document: at 10 for a length of 11.
        at = std::max(0, c->document().length() - 1);
    } else if (replace) {
        at = selection.start();
        replaced = selection.end() - selection.start();
    } else {
        at = selection.end();
    }
    c->replaceText(at, replaced, text, rte::TextSelection::collapsed(at + int(text.size())));
    Q_EMIT focusRequested(*id);
    return true;
}

void DocumentEditorState::restoreSceneContent(const QString& json, std::optional<SceneId> sceneId) {
    const auto id = sceneId ? sceneId : focusedSceneId();
    // A tracking editor may not replace the text wholesale: the server would refuse it.
    if (!id || !canReviewChanges() || !existingController(*id) || !loaded_.count(*id)) return;
    SceneEntry& e = entry(*id);
    if (e.subscribedDocument == &e.controller->document()) e.controller->changes().cancel(e.subscription);
    e.subscribedDocument = nullptr;
    e.controller->setDocument(std::shared_ptr<rte::Document>(parseRichDocument(json)));
    setupDocumentListeners(*id);
    // The listener was off during the swap and did not see it, so the edit is recorded by hand.
    // Without this the restored text would not be saved.
    dirty_.insert(*id);
    ++e.changes;
    recount(e);
    e.wordDiff = e.words - e.lastSavedWords;
    Q_EMIT changed();
    triggerAutosave(*id);
}

// Clamps the range to the document, so an anchor made on a longer text still lands: offset 95 and
// length 10 in a document of 100 select 95 to 100.
void DocumentEditorState::selectAndScrollToAnchor(int offset, int length, std::optional<SceneId> sceneId) {
    const auto id = sceneId ? sceneId : focusedSceneId();
    auto* c = id ? existingController(*id) : nullptr;
    if (!c) return;
    Q_EMIT scrollToSceneRequested(*id);
    const int docLength = c->document().length();
    const int start = std::clamp(offset, 0, docLength);
    const int end = std::clamp(offset + length, start, docLength);
    c->updateSelection(rte::TextSelection::range(start, end));
    Q_EMIT focusRequested(*id);
}

// Selects nothing by itself. installContent picks it up when the scene's text goes in, since the
// offsets mean nothing before that.
void DocumentEditorState::setPendingHighlight(const SceneId& sceneId, std::optional<int> offset,
                                              std::optional<int> length) {
    pendingHighlight_ = PendingHighlight{sceneId, offset, length};
}

// Points the editor at another scene or chapter. If the ids are unchanged, just the outline is
// replaced, so new titles or scenes do not disturb the open text.
void DocumentEditorState::setTarget(std::optional<SceneId> sceneId, std::optional<ChapterOutline> chapter) {
    const bool same = sceneId == config_.sceneId &&
                      (chapter ? std::optional<SceneId>(chapter->id) : std::nullopt) ==
                          (config_.chapter ? std::optional<SceneId>(config_.chapter->id) : std::nullopt);
    config_.chapter = std::move(chapter);
    if (same) return;
    config_.sceneId = sceneId;
    dropHeldInstalls();
    // Comes before the loop below, so scenes with edits are already in saving_ and keep their
    // documents.
    for (const SceneId& id : std::set<SceneId>(dirty_)) (void)saveScene(id);
    // Clean scenes are installed again from a fresh copy; scenes with edits keep their text.
    for (const SceneId& id : std::set<SceneId>(loaded_)) {
        if (dirty_.count(id) || saving_.count(id)) continue;
        loaded_.erase(id);
        // Read-only until the fresh copy is in, because installing it would wipe out what was
        // typed meanwhile.
        if (auto* c = existingController(id)) c->setReadOnly(true);
    }
    focusedScene_.reset();
    if (activeSpellChecker_) {
        activeSpellChecker_ = nullptr;
        Q_EMIT activeSpellCheckerChanged();
    }
    for (const SceneOutline& scene : renderedScenes()) {
        controllerFor(scene.id);
        if (!loaded_.count(scene.id) && !loading_.count(scene.id)) (void)loadScene(scene.id, true);
    }
    if (config_.sceneId) Q_EMIT scrollToSceneRequested(*config_.sceneId);
    Q_EMIT changed();
}

void DocumentEditorState::setReadOnly(bool readOnly) {
    if (config_.readOnly == readOnly) return;
    config_.readOnly = readOnly;
    // Scenes still loading are left out: their placeholders stay read-only, and installContent
    // applies the new mode to them.
    for (const SceneId& id : loaded_)
        if (auto* c = existingController(id)) c->setReadOnly(readOnly);
    bindSpellChecker(focusedScene_);
    Q_EMIT changed();
}

// A scene with no entry gives zero counts and loading. queued is also true when some other write
// is waiting, not just this scene's.
SceneStatus DocumentEditorState::statusOf(const std::optional<SceneId>& id) const {
    SceneStatus status;
    if (!id) return status;
    if (const SceneEntry* e = findEntry(*id)) {
        status.words = e->words;
        status.wordDiff = e->wordDiff;
        status.characters = e->characters;
        status.lastSaved = e->lastSaved;
        status.lastError = e->lastError;
    }
    status.dirty = dirty_.count(*id) > 0;
    status.saving = saving_.count(*id) > 0;
    status.loading = !loaded_.count(*id);
    status.queued = (services_.hasQueuedWrites && services_.hasQueuedWrites()) ||
                    (services_.hasQueuedSave && services_.hasQueuedSave(*id));
    return status;
}

// Tested in order, so an error shows just while the scene is dirty and no save is running. A
// difference of 12 reads "+12" and 0 reads "+0"; a negative number brings its own sign.
QString DocumentEditorState::statusText(const SceneStatus& status) {
    if (!status.dirty && status.queued) return QStringLiteral("Saved on this computer — waiting for the server");
    if (!status.dirty) return QStringLiteral("All changes saved");
    if (status.lastError && !status.saving) return QStringLiteral("Not saved");
    const QString sign = status.wordDiff < 0 ? QString() : QStringLiteral("+");
    return QStringLiteral("Unsaved changes (") + sign + QLocale().toString(status.wordDiff) + QStringLiteral(")");
}

void DocumentEditorState::offlineQueueChanged() {
    if (!closed_) Q_EMIT changed();
}

QString DocumentEditorState::formatDateTime(const std::optional<QDateTime>& time) {
    if (!time || !time->isValid()) return QString();
    return time->toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

// Shows the server's time of last save. A missing or unreadable stamp clears the one shown.
void DocumentEditorState::showServerStamp(const SceneId& id, const std::optional<std::string>& stamp) {
    if (closed_) return;
    std::optional<QDateTime> time;
    if (stamp) {
        QDateTime parsed = QDateTime::fromString(QString::fromStdString(*stamp), Qt::ISODateWithMs);
        if (parsed.isValid()) time = parsed;
    }
    SceneEntry& e = entry(id);
    const QString text = formatDateTime(time);
    e.lastSaved = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    Q_EMIT changed();
}

void DocumentEditorState::queueUnsaved() {
    if (closed_) return;
    // A copy, since queueOffline erases from dirty_. Scenes being saved are included, as their
    // answer may not come in time.
    std::set<SceneId> left = dirty_;
    left.insert(saving_.begin(), saving_.end());
    for (const SceneId& id : left) queueOffline(id);
    if (!left.empty()) Q_EMIT changed();
}

// Safe to call twice, as the destructor calls it again. Running coroutines see closed_ and stop at
// their next check.
void DocumentEditorState::close() {
    if (closed_) return;
    queueUnsaved();
    closed_ = true;
    reportUnsaved();
    held_.clear();
    cancelTracking();
    for (auto& [id, e] : scenes_) {
        e->timer.stop();
        e->journalTimer.stop();
        if (e->controller && e->subscribedDocument == &e->controller->document())
            e->controller->changes().cancel(e->subscription);
        e->subscribedDocument = nullptr;
    }
    if (activeSpellChecker_) activeSpellChecker_ = nullptr;
    // Checkers refer to the controllers, so they are disposed of in a loop of their own before a
    // controller goes.
    for (auto& [id, e] : scenes_) {
        if (e->checker) e->checker->dispose();
    }
    for (auto& [id, e] : scenes_) {
        e->checker.reset();
        if (e->controller) e->controller->dispose();
    }
}

}  // namespace tessarine_studio
