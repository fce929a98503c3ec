/*
 * Holds the editable layout of one comic book together with its selection, undo history and
 * saving. A typical edit takes a checkpoint, changes spreads_, sets dirty_ and calls
 * scheduleAutosave, which raises editRevision_ and hands a snapshot to autosave_. The snapshot
 * comes back through runSave to saveSnapshot, where comparing revisions shows whether newer edits
 * still need saving. The selection is stored as ids and turned into positions on use, so
 * reordering or undo does not leave a stale index. Coroutines hold a QPointer to the state and
 * test it after waiting, since the studio may close meanwhile. What is still unsaved at closing
 * goes to the recovery store, and offerRecovered brings it back.
 */
#include "features/comics/comic_studio_state.h"

#include "features/comics/comic_book_editing.h"

#include "core/state/guarded.h"

#include "protocol/json.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tessarine_studio {

using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::ComicElement;
using tessarine_client::ComicPanel;
using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;

const QString ComicStudioState::kConflictMessage =
    QStringLiteral("This comic changed elsewhere. Reload or overwrite before saving.");

namespace {

// Doubles as a marker: offersRetry recognises a failed save by this prefix, so a failed save's
// status has to start with it.
const QString kSaveFailed = QStringLiteral("Changes are still local. Save failed: ");

// A conflict is told from other failures by its wording alone, ignoring case. An error that lacks
// this phrase is handled as an ordinary failed save, without pausing autosave.
bool isConflict(const QString& error) { return error.toLower().contains(QLatin1String("changed elsewhere")); }

// Gives storage positions arranged by sortOrder, because pages need not be stored in that order.
// Pages stored with sortOrder 2, 0, 1 yield 1, 2, 0. Equal values keep their storage order, as the
// sort is stable.
std::vector<std::size_t> pageOrderBySortOrder(const ComicBookSpreads& spreads, std::size_t spread) {
    std::vector<std::size_t> order(spreads.pageCount(spread));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return spreads.page(spread, a).sortOrder < spreads.page(spread, b).sortOrder;
    });
    return order;
}

// The spread's pages in the given order, each numbered by its place.
void renumberPages(ComicBookSpreads& spreads, std::size_t spread, const std::vector<ComicBookPage>& pages) {
    while (spreads.pageCount(spread) > 0) spreads.removePage(spread, spreads.pageCount(spread) - 1);
    // The spread is empty by now, so position i is also its end. The pages must therefore be
    // copies made beforehand, not references into the spread. Gaps and duplicates in the old
    // numbers disappear: 0, 2, 2 becomes 0, 1, 2.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        ComicBookPage page = pages[i];
        page.sortOrder = static_cast<std::int64_t>(i);
        spreads.insertPage(spread, i, std::move(page));
    }
}

// Derives the layout from the current page count, so it has to run after pages were added or
// removed.
void setSpreadLayout(ComicBookSpreads& spreads, std::size_t spread) {
    ComicBookSpread header = spreads.spread(spread);
    header.layout = comicSpreadLayoutFor(spreads.pageCount(spread));
    spreads.replaceSpreadHeader(spread, std::move(header));
}

// Puts spreads in sortOrder, so that afterwards a position in spreads_ matches the reading of that
// number. Spreads with equal numbers keep the order in which they arrived. Pages inside a spread
// are not sorted here.
ComicBookSpreads sortedSpreads(RecordList<ComicBookSpread> spreads) {
    std::vector<ComicBookSpread> list(spreads.begin(), spreads.end());
    std::stable_sort(list.begin(), list.end(),
                     [](const ComicBookSpread& a, const ComicBookSpread& b) { return a.sortOrder < b.sortOrder; });
    RecordList<ComicBookSpread> out;
    for (auto& s : list) out.push_back(std::move(s));
    return ComicBookSpreads::fromRecords(std::move(out));
}

// Takes the page stored first, whatever its sortOrder. An index past the end or a spread without
// pages gives no id, which callers store directly as "no page selected".
std::optional<UuidValue> firstPageId(const ComicBookSpreads& spreads, std::size_t spread) {
    if (spread >= spreads.spreadCount() || spreads.pageCount(spread) == 0) return std::nullopt;
    return spreads.page(spread, 0).id;
}

// Malformed text counts the same as absent text, so an element with an unreadable panel id ends up
// without an owner instead of raising an error.
std::optional<UuidValue> parseId(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    try {
        return UuidValue::parse(*text);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// Two pages make a facing spread; 0, 1, 3 or more are custom.
std::string comicSpreadLayoutFor(std::size_t pages) { return pages == 2 ? "facing" : "custom"; }

// The callbacks keep a plain pointer to the container, so the container must outlive the returned
// services and any copy of them. The confirm and chooseConflict callbacks are not set here, and
// the state calls them without testing them.
ComicStudioServices comicStudioServices(ProviderContainer& container) {
    ComicStudioServices s;
    ProviderContainer* scope = &container;
    s.saveLayout = [scope](ComicBookDocument document, RecordList<ComicBookSpread> spreads) {
        return ComicBookActions::saveLayout(*scope, std::move(document), std::move(spreads));
    };
    s.fetchLatest = [scope](UuidValue id) { return ComicBookActions::fetchLatest(*scope, std::move(id)); };
    s.recovery = std::make_shared<const LayoutRecoveryStore>();
    return s;
}

ComicStudioState::ComicStudioState(ComicBookDocument document, RecordList<ComicBookSpread> spreads,
                                   ComicStudioServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      document_(std::move(document)),
      spreads_(sortedSpreads(std::move(spreads))),
      history_([](const ComicBookSpreads& s) { return s; }) {
    // The autosave callback holds a guarded pointer instead of this, so a save that starts after
    // the state is gone ends in runSave without touching it.
    QPointer<ComicStudioState> self(this);
    autosave_ = std::make_unique<ComicAutosave>([self](ComicSnapshot s) { return runSave(self, std::move(s)); },
                                                services_.makeTimer ? services_.makeTimer() : makeQtAutosaveTimer());
    if (spreads_.spreadCount() > 0) {
        selectedSpreadId_ = spreads_.spread(0).id;
        selectedPageId_ = firstPageId(spreads_, 0);
    }
}

ComicStudioState::~ComicStudioState() {
    // dirty_ is cleared once the newest revision is stored or the latest server layout is taken,
    // so a clean state leaves nothing to keep or send.
    if (!dirty_) return;
    // On disk first, as a scene's unsaved text goes to the offline queue: whatever becomes of the
    // save below, the next opening of the book finds the layout.
    keepUnsaved();
    // A save still running, a conflict left open, or a save that failed with nothing changed
    // since (a failure waits for the next change): what it holds waits on disk.
    if (!services_.saveLayout || autosave_->isInFlight() || autosave_->isPaused() || autosave_->lastError()) return;
    // Whatever the timer still held leaves at once. The save outlives the studio; once the server
    // has the layout the copy on disk goes, unless a later closing of the book kept another.
    const QString id = QString::fromStdString(document_.id.toString());
    // The lambda captures nothing: what the coroutine needs is passed as parameters, which are
    // moved into its frame. Captures would belong to the temporary closure and be gone at the
    // first suspension, and members of the state cannot be used because it is being destroyed.
    launch(QStringLiteral("ComicStudioState"),
           [](decltype(services_.saveLayout) save,
              std::shared_ptr<const LayoutRecoveryStore> recovery, ComicBookDocument document,
              RecordList<ComicBookSpread> spreads, QString id, std::string kept) -> QCoro::Task<void> {
               auto saving = save(std::move(document), std::move(spreads));
               co_await std::move(saving);
               // Reached only if the save did not throw, so a failed save leaves the copy on disk.
               // Comparing the whole text tells whether the stored copy is still the one kept by
               // this closing.
               if (recovery && recovery->load(QLatin1String(kRecoveryKind), id) == kept)
                   recovery->discard(QLatin1String(kRecoveryKind), id);
           }(services_.saveLayout, services_.recovery, document_, spreads_.toRecords(), id, recoveryText()));
}

// ---- selection -------------------------------------------------------------------------------------

std::optional<std::size_t> ComicStudioState::spreadIndex() const {
    // With no spreads there is no index; otherwise there is one even if the selected id is unset
    // or no longer found, for instance after an undo removed that spread. The fallback is then the
    // first spread.
    if (spreads_.spreadCount() == 0) return std::nullopt;
    if (selectedSpreadId_)
        for (std::size_t i = 0; i < spreads_.spreadCount(); ++i)
            if (spreads_.spread(i).id == *selectedSpreadId_) return i;
    return 0;
}

// Looks inside the current spread only. A selected page that is not there falls back to position
// 0, so an empty result means no spreads or a spread without pages.
std::optional<std::size_t> ComicStudioState::pageIndex() const {
    const auto spread = spreadIndex();
    if (!spread || spreads_.pageCount(*spread) == 0) return std::nullopt;
    if (selectedPageId_)
        for (std::size_t i = 0; i < spreads_.pageCount(*spread); ++i)
            if (spreads_.page(*spread, i).id == *selectedPageId_) return i;
    return 0;
}

// The pointer leads into spreads_, so it must not be used after the page is replaced or across a
// wait. Copy out ids or values that are needed later.
const ComicBookPage* ComicStudioState::page() const {
    const auto spread = spreadIndex();
    const auto index = pageIndex();
    return spread && index ? &spreads_.page(*spread, *index) : nullptr;
}

// Searches through all spreads for the exact selected id, without the fallback that page() has.
// With no page id set, page() may still return the first page while this returns nothing. A record
// that cannot be read also gives nothing.
std::optional<ComicPageData> ComicStudioState::pageData() const {
    if (!selectedPageId_) return std::nullopt;
    for (std::size_t s = 0; s < spreads_.spreadCount(); ++s)
        for (std::size_t p = 0; p < spreads_.pageCount(s); ++p) {
            const ComicBookPage& record = spreads_.page(s, p);
            if (record.id != *selectedPageId_) continue;
            try {
                return ComicPageData::fromStorage(record);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    return std::nullopt;
}

// Returns a copy taken from the decoded page, where ids are text; panel() returns the stored
// record instead.
std::optional<ComicPanelData> ComicStudioState::panelData() const {
    const auto data = pageData();
    if (!data || !selectedPanelId_) return std::nullopt;
    const std::string wanted = selectedPanelId_->toString();
    for (const auto& p : data->panels)
        if (p.id == wanted) return p;
    return std::nullopt;
}

// Searches the current page only, so the id of an element on another page gives null. The same
// lifetime applies as for the pointer from page().
const ComicElement* ComicStudioState::element() const {
    const ComicBookPage* current = page();
    if (!current || !selectedElementId_ || !current->elements) return nullptr;
    for (const auto& e : *current->elements)
        if (e.id == *selectedElementId_) return &e;
    return nullptr;
}

const ComicPanel* ComicStudioState::panel() const {
    const ComicBookPage* current = page();
    if (!current || !selectedPanelId_ || !current->panels) return nullptr;
    for (const auto& p : *current->panels)
        if (p.id == *selectedPanelId_) return &p;
    return nullptr;
}

// Moves to the spread's first page and drops the panel and element. An unknown id is stored all
// the same, leaving no page id, and spreadIndex then falls back to the first spread.
void ComicStudioState::selectSpread(const UuidValue& id) {
    selectedSpreadId_ = id;
    selectedPageId_.reset();
    for (std::size_t i = 0; i < spreads_.spreadCount(); ++i)
        if (spreads_.spread(i).id == id) selectedPageId_ = firstPageId(spreads_, i);
    selectedPanelId_.reset();
    selectedElementId_.reset();
    Q_EMIT stateChanged();
}

// Leaves the selected spread alone. For a page in another spread, call selectSpread first and this
// second, because selectSpread resets the page.
void ComicStudioState::selectPage(const UuidValue& id) {
    selectedPageId_ = id;
    selectedPanelId_.reset();
    selectedElementId_.reset();
    Q_EMIT stateChanged();
}

void ComicStudioState::selectPanel(const UuidValue& id) {
    selectedPanelId_ = id;
    selectedElementId_.reset();
    Q_EMIT stateChanged();
}

void ComicStudioState::selectElement(const UuidValue& id) {
    selectedElementId_ = id;
    // Cleared before the lookup, so the panel selection follows the element: its owner if it has
    // one, otherwise none. The element is looked up on the current page, which must already be
    // selected.
    selectedPanelId_.reset();
    if (const ComicElement* e = element()) selectedPanelId_ = e->panelId;
    Q_EMIT stateChanged();
}

void ComicStudioState::setDrawingMode(bool on) {
    drawingMode_ = on;
    Q_EMIT stateChanged();
}

void ComicStudioState::setShowGuides(bool on) {
    showGuides_ = on;
    Q_EMIT stateChanged();
}

// ---- history and saving ----------------------------------------------------------------------------

ComicSnapshot ComicStudioState::snapshot() const { return ComicSnapshot{document_, editRevision_, spreads_}; }

// A retry is offered for an ordinary failed save with edits still unsaved. While autosave is
// paused the conflict must be resolved instead, and a failed conflict refresh has a different
// prefix, so neither qualifies.
bool ComicStudioState::offersRetry() const {
    return dirty_ && !autosave_->isPaused() && statusMessage_ && statusMessage_->startsWith(kSaveFailed);
}

void ComicStudioState::setStatus(std::optional<QString> message) {
    statusMessage_ = std::move(message);
    Q_EMIT stateChanged();
}

// Has to be called before spreads_ changes, since it records the spreads as they are now. The
// document record is not part of the history, so undo does not restore its fields.
void ComicStudioState::checkpoint() { history_.checkpoint(spreads_); }

// For edits made outside the methods that schedule their own save. Unlike those, it also clears an
// old status message.
void ComicStudioState::changed() {
    dirty_ = true;
    // The conflict's banner stays until the author resolves it: nothing is saved meanwhile.
    if (!autosave_->isPaused()) statusMessage_.reset();
    scheduleAutosave();
}

void ComicStudioState::replaceDocument(tessarine_client::ComicBookDocument document) {
    document_ = std::move(document);
    changed();
}

// The revision rises before the snapshot is taken, so the snapshot carries its own number and
// saveSnapshot can tell whether anything came after it.
void ComicStudioState::scheduleAutosave() {
    ++editRevision_;
    autosave_->schedule(snapshot());
    Q_EMIT stateChanged();
}

// Takes the pointer as a parameter, so it can be tested before a member is reached. Errors from
// saveSnapshot pass through to autosave_.
QCoro::Task<void> ComicStudioState::runSave(QPointer<ComicStudioState> self, ComicSnapshot s) {
    if (!self) co_return;
    auto saving = self->saveSnapshot(std::move(s));
    co_await std::move(saving);
}

// Reports failure to autosave_ by throwing, after setting the status. Returning normally means
// that the server has this snapshot, even if newer edits are still waiting.
QCoro::Task<void> ComicStudioState::saveSnapshot(ComicSnapshot s) {
    QPointer<ComicStudioState> self(this);
    std::optional<ComicBookDocument> saved;
    QString error;
    try {
        auto saving = services_.saveLayout(s.document, s.spreads.toRecords());
        saved = co_await std::move(saving);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    // No member may be used from here if the state is gone. The outcome is still passed on: an
    // error is thrown, a success just ends.
    if (!self) {
        if (!saved) throw std::runtime_error(error.toStdString());
        co_return;
    }
    if (saved) {
        document_ = *saved;
        // If revision 5 was sent and an edit during the save made it 6, the numbers differ: dirty_
        // stays set and revision 6 is scheduled below. If it is still 5, nothing is left to save.
        if (editRevision_ == s.revision) dirty_ = false;
        statusMessage_.reset();
        // Changes made during the save go next, on the record the server just returned.
        if (editRevision_ != s.revision) autosave_->schedule(ComicSnapshot{*saved, editRevision_, spreads_});
        Q_EMIT stateChanged();
        co_return;
    }
    const bool conflict = isConflict(error);
    // Hands over the spreads as they are now, not as they were sent, so edits made while the save
    // ran are part of what waits for the resolution.
    if (conflict) autosave_->pauseForConflict(ComicSnapshot{s.document, editRevision_, spreads_});
    statusMessage_ = conflict ? kConflictMessage : kSaveFailed + error;
    Q_EMIT stateChanged();
    // Thrown last, after the status is set and signalled, because nothing after it runs.
    throw std::runtime_error(error.toStdString());
}

QCoro::Task<void> ComicStudioState::save() {
    // saving_ is shared with resolveConflict, so a manual save and a conflict resolution do not
    // overlap. Without unsaved changes there is nothing to send.
    if (saving_ || !dirty_) co_return;
    QPointer<ComicStudioState> self(this);
    saving_ = true;
    // There can be unsaved changes with no snapshot waiting, as after a failed save. Scheduling
    // one gives flush something to send; a snapshot already waiting is used as it is.
    if (!autosave_->pending()) scheduleAutosave();
    Q_EMIT stateChanged();
    auto flushing = autosave_->flush();
    co_await std::move(flushing);
    if (!self) co_return;
    saving_ = false;
    // The failure is read from autosave_ after the flush. A paused autosave means a conflict,
    // which has its own message and no retry.
    if (const auto& error = autosave_->lastError())
        statusMessage_ = autosave_->isPaused() ? kConflictMessage : kSaveFailed + *error;
    Q_EMIT stateChanged();
}

// Replaces the local state with the server's and drops unsaved edits. The history goes too, since
// undo would otherwise bring back spreads from before the reload. No signal is sent here;
// resolveConflict sends it when it finishes.
void ComicStudioState::takeLatest(const ComicBookLatest& latest) {
    autosave_->discardConflict();
    history_.clear();
    document_ = latest.document;
    spreads_ = sortedSpreads(latest.spreads);
    dirty_ = false;
    statusMessage_.reset();
    selectedSpreadId_.reset();
    selectedPageId_.reset();
    if (spreads_.spreadCount() > 0) {
        selectedSpreadId_ = spreads_.spread(0).id;
        selectedPageId_ = firstPageId(spreads_, 0);
    }
    selectedPanelId_.reset();
    selectedElementId_.reset();
}

// Fetches the server's version first and asks afterwards, so a failed fetch changes nothing but
// the status. If the question is dismissed, the conflict stays open and the local layout is kept.
QCoro::Task<void> ComicStudioState::resolveConflict() {
    if (saving_) co_return;
    QPointer<ComicStudioState> self(this);
    saving_ = true;
    Q_EMIT stateChanged();
    try {
        auto fetching = services_.fetchLatest(document_.id);
        const ComicBookLatest latest = co_await std::move(fetching);
        if (!self) co_return;
        auto asking = services_.chooseConflict(false);
        const auto choice = co_await std::move(asking);
        if (self && choice == ComicConflictChoice::reload) {
            takeLatest(latest);
        } else if (self && choice == ComicConflictChoice::overwrite) {
            // Local content wins, but the timestamp comes from the fetched record. It is set
            // before snapshot() so that the resolving save carries it.
            document_.updatedAt = latest.document.updatedAt;
            auto resolving = autosave_->resolveConflict(snapshot());
            co_await std::move(resolving);
            if (self) {
                // The resolving save can fail as well; its error is read from autosave_, not
                // caught below.
                if (const auto& error = autosave_->lastError()) statusMessage_ = kSaveFailed + *error;
                else statusMessage_.reset();
            }
        }
    } catch (...) {
        if (self) statusMessage_ = QStringLiteral("Conflict refresh failed: ") + errorText(std::current_exception());
    }
    if (!self) co_return;
    // Reached after success, failure and a dismissed question alike. Leaving saving_ set would
    // block later calls to save and resolveConflict.
    saving_ = false;
    Q_EMIT stateChanged();
}

// Restoring counts as an edit: it gets a new revision and is saved like one. The panel selection
// is dropped because the panel may not exist in the restored spreads; spread and page ids stay,
// with the fallbacks in spreadIndex and pageIndex covering those that vanished.
void ComicStudioState::undo() {
    auto restored = history_.undo(spreads_);
    if (!restored) return;
    spreads_ = std::move(*restored);
    dirty_ = true;
    selectedPanelId_.reset();
    scheduleAutosave();
}

void ComicStudioState::redo() {
    auto restored = history_.redo(spreads_);
    if (!restored) return;
    spreads_ = std::move(*restored);
    dirty_ = true;
    selectedPanelId_.reset();
    scheduleAutosave();
}

// The keys must match those read in offerRecovered. The destructor also compares this text with
// the stored copy, so equal content has to give equal text.
std::string ComicStudioState::recoveryText() const {
    Json kept = Json::object();
    kept["document"] = document_.toJson();
    kept["spreads"] = spreads_.toJson();
    return tessarine_client::dumpJson(kept);
}

QCoro::Task<void> ComicStudioState::flushForClose() {
    QPointer<ComicStudioState> self(this);
    // After a running save, with the record it returned; a conflict or a failure keeps the rest.
    auto settling = autosave_->settle();
    co_await std::move(settling);
    // If the wait ended with everything stored, dirty_ is already false and nothing is written.
    if (self) keepUnsaved();
}

// Does nothing without unsaved changes or a store. A failed write is only logged, so closing goes
// on.
void ComicStudioState::keepUnsaved() {
    if (!dirty_ || !services_.recovery) return;
    if (!services_.recovery->keep(QLatin1String(kRecoveryKind), QString::fromStdString(document_.id.toString()),
                                  recoveryText()))
        qWarning("ComicStudioState: the unsaved layout could not be kept on disk.");
}

// To be called once the server's layout is loaded, as the kept copy is weighed against it. Without
// a store or a kept copy it ends without asking.
QCoro::Task<void> ComicStudioState::offerRecovered() {
    if (!services_.recovery) co_return;
    const QString id = QString::fromStdString(document_.id.toString());
    const auto kept = services_.recovery->load(QLatin1String(kRecoveryKind), id);
    if (!kept) co_return;
    ComicBookDocument document;
    RecordList<ComicBookSpread> spreads;
    try {
        const Json json = tessarine_client::parseJson(*kept);
        document = ComicBookDocument::fromJson(json.at("document"));
        spreads = RecordList<ComicBookSpread>::decode(json.at("spreads"));
    } catch (const std::exception& e) {
        // Left on disk: a file that cannot be read is never replaced by nothing.
        qWarning("ComicStudioState: a kept layout cannot be read: %s", e.what());
        co_return;
    }
    // The kept text names its own document; a copy of a different one is neither offered nor
    // removed.
    if (document.id != document_.id) co_return;
    QPointer<ComicStudioState> self(this);
    auto asking = services_.chooseConflict(true);
    const auto choice = co_await std::move(asking);
    // Dismissing the question keeps the copy on disk, so it can be offered again at the next
    // opening.
    if (!self || !choice) co_return;
    // An actual choice uses the copy up: reload drops it in favour of the server's layout, and the
    // other choice carries it on in memory.
    services_.recovery->discard(QLatin1String(kRecoveryKind), id);
    if (*choice == ComicConflictChoice::reload) co_return;
    // Kept: the local layout goes over what the server holds now.
    const auto updatedAt = document_.updatedAt;
    // Lets undo go back from the recovered spreads to those loaded from the server.
    checkpoint();
    document_ = std::move(document);
    document_.updatedAt = updatedAt;
    spreads_ = sortedSpreads(std::move(spreads));
    selectedSpreadId_.reset();
    selectedPageId_.reset();
    if (spreads_.spreadCount() > 0) {
        selectedSpreadId_ = spreads_.spread(0).id;
        selectedPageId_ = firstPageId(spreads_, 0);
    }
    selectedPanelId_.reset();
    selectedElementId_.reset();
    changed();
    // The disk copy is already gone, so the layout is sent now instead of waiting for the timer.
    auto flushing = autosave_->flush();
    co_await std::move(flushing);
}

// ---- spreads and pages -----------------------------------------------------------------------------

void ComicStudioState::addSpread() {
    checkpoint();
    const DateTime now = DateTime::now();
    ComicBookSpread spread;
    spread.documentId = document_.id;
    // Numbers start at 0, so with three spreads the new one gets 3 and comes last.
    spread.sortOrder = static_cast<std::int64_t>(spreads_.spreadCount());
    spread.createdAt = now;
    ComicBookPage page;
    page.spreadId = spread.id;
    page.sortOrder = 0;
    page.backgroundColor = document_.defaultBackground;
    page.createdAt = now;
    spread.pages.emplace();
    spread.pages->push_back(page);
    // The ids are read before the spread is moved into spreads_ below; the new spread and its
    // blank page become the selection.
    selectedSpreadId_ = spread.id;
    selectedPageId_ = page.id;
    selectedPanelId_.reset();
    selectedElementId_.reset();
    spreads_.insertSpread(spreads_.spreadCount(), std::move(spread));
    dirty_ = true;
    scheduleAutosave();
}

void ComicStudioState::appendSpreads(tessarine_client::RecordList<ComicBookSpread> spreads) {
    // An empty list ends here, so it adds no undo step and triggers no save.
    if (spreads.empty()) return;
    checkpoint();
    const std::size_t existing = spreads_.spreadCount();
    for (std::size_t i = 0; i < spreads.size(); ++i) {
        ComicBookSpread spread = spreads[i];
        // Incoming numbers are replaced and the list order is kept: two spreads appended to an
        // existing two become 2 and 3. The count is taken before the loop because it grows with
        // each insertion.
        spread.sortOrder = static_cast<std::int64_t>(existing + i);
        spreads_.insertSpread(spreads_.spreadCount(), std::move(spread));
    }
    const std::size_t last = spreads_.spreadCount() - 1;
    selectedSpreadId_ = spreads_.spread(last).id;
    selectedPageId_ = firstPageId(spreads_, last);
    selectedPanelId_.reset();
    selectedElementId_.reset();
    dirty_ = true;
    scheduleAutosave();
}

// Adds a blank page at the end of the current spread; without spreads it does nothing.
void ComicStudioState::addPage() {
    const auto spread = spreadIndex();
    if (!spread) return;
    checkpoint();
    ComicBookPage page;
    page.spreadId = spreads_.spread(*spread).id;
    page.sortOrder = static_cast<std::int64_t>(spreads_.pageCount(*spread));
    page.backgroundColor = document_.defaultBackground;
    page.createdAt = DateTime::now();
    selectedPageId_ = page.id;
    spreads_.insertPage(*spread, spreads_.pageCount(*spread), std::move(page));
    // Runs after the insertion because it counts pages: going from one page to two gives "facing",
    // from two to three "custom".
    setSpreadLayout(spreads_, *spread);
    selectedPanelId_.reset();
    selectedElementId_.reset();
    dirty_ = true;
    scheduleAutosave();
}

QCoro::Task<void> ComicStudioState::deleteSelectedSpread() {
    const auto spread = spreadIndex();
    if (!spread) co_return;
    // The id is kept instead of the index, since spreads can be reordered or added while the
    // question is open.
    const UuidValue id = spreads_.spread(*spread).id;
    QPointer<ComicStudioState> self(this);
    auto asking = services_.confirm(QStringLiteral("Delete selected spread?"),
                                    QStringLiteral("Every page and placed element in this spread will be removed."));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed) co_return;
    // Taken after the confirmation, so declining leaves no empty undo step.
    checkpoint();
    for (std::size_t i = 0; i < spreads_.spreadCount(); ++i)
        if (spreads_.spread(i).id == id) {
            spreads_.removeSpread(i);
            break;
        }
    // Closes the gap left by the removal: deleting the middle of 0, 1, 2 leaves 0, 2, which
    // becomes 0, 1. addSpread relies on this when it uses the count as the next number.
    for (std::size_t i = 0; i < spreads_.spreadCount(); ++i) {
        ComicBookSpread header = spreads_.spread(i);
        header.sortOrder = static_cast<std::int64_t>(i);
        spreads_.replaceSpreadHeader(i, std::move(header));
    }
    selectedSpreadId_.reset();
    selectedPageId_.reset();
    if (spreads_.spreadCount() > 0) {
        selectedSpreadId_ = spreads_.spread(0).id;
        selectedPageId_ = firstPageId(spreads_, 0);
    }
    selectedPanelId_.reset();
    selectedElementId_.reset();
    dirty_ = true;
    scheduleAutosave();
}

// Removal is the one action that asks first, so it is awaited; the others finish before this
// returns.
QCoro::Task<void> ComicStudioState::handlePageAction(ComicPageAction action) {
    switch (action) {
    case ComicPageAction::duplicate:
        duplicateSelectedPage();
        break;
    case ComicPageAction::moveEarlier:
        moveSelectedPage(-1);
        break;
    case ComicPageAction::moveLater:
        moveSelectedPage(1);
        break;
    case ComicPageAction::remove: {
        auto removing = deleteSelectedPage();
        co_await std::move(removing);
        break;
    }
    }
}

void ComicStudioState::duplicateSelectedPage() {
    const auto spread = spreadIndex();
    const auto index = pageIndex();
    if (!spread || !index) return;
    checkpoint();
    const auto order = pageOrderBySortOrder(spreads_, *spread);
    // The selected page's place in reading order, which can differ from its storage index. With
    // sortOrder 2, 0, 1 and storage index 2 selected, the order is 1, 2, 0 and the place is 1, so
    // the copy goes in at 2, right after its source.
    const auto at = static_cast<std::size_t>(std::find(order.begin(), order.end(), *index) - order.begin());
    std::vector<ComicBookPage> pages;
    for (std::size_t i : order) pages.push_back(spreads_.page(*spread, i));
    ComicBookPage copy = ComicBookEditing::duplicatePage(spreads_.page(*spread, *index),
                                                         static_cast<std::int64_t>(at + 1), spreads_.spread(*spread).id);
    // Read before the copy is moved into the list; the duplicate becomes the selected page.
    selectedPageId_ = copy.id;
    pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(at + 1), std::move(copy));
    renumberPages(spreads_, *spread, pages);
    setSpreadLayout(spreads_, *spread);
    selectedPanelId_.reset();
    selectedElementId_.reset();
    dirty_ = true;
    scheduleAutosave();
}

void ComicStudioState::moveSelectedPage(int step) {
    const auto spread = spreadIndex();
    const auto index = pageIndex();
    if (!spread || !index) return;
    const auto order = pageOrderBySortOrder(spreads_, *spread);
    const auto i = static_cast<std::int64_t>(std::find(order.begin(), order.end(), *index) - order.begin());
    // Keeps the target within the spread. With three pages, moving the last one later gives 3,
    // clamped to 2, which equals its place, so the method ends without an undo step.
    const std::int64_t j = std::clamp<std::int64_t>(i + step, 0, static_cast<std::int64_t>(order.size()) - 1);
    if (j == i) return;
    checkpoint();
    std::vector<ComicBookPage> pages;
    for (std::size_t k : order) pages.push_back(spreads_.page(*spread, k));
    ComicBookPage moved = pages[static_cast<std::size_t>(i)];
    pages.erase(pages.begin() + i);
    // j is the final place, counted after the erase. Moving A from 0 to 1 in A, B, C leaves B, C
    // and then gives B, A, C. The page stays selected because its id does not change.
    pages.insert(pages.begin() + j, std::move(moved));
    renumberPages(spreads_, *spread, pages);
    dirty_ = true;
    scheduleAutosave();
}

QCoro::Task<void> ComicStudioState::deleteSelectedPage() {
    const auto spread = spreadIndex();
    const auto index = pageIndex();
    if (!spread || !index) co_return;
    // Both ids are noted before the question, and the spread is looked up again afterwards. If it
    // has vanished meanwhile, nothing is changed.
    const UuidValue spreadId = spreads_.spread(*spread).id;
    const UuidValue pageId = spreads_.page(*spread, *index).id;
    QPointer<ComicStudioState> self(this);
    auto asking = services_.confirm(QStringLiteral("Delete selected page?"),
                                    QStringLiteral("Its panels, artwork placements, and lettering will be removed."));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed) co_return;
    std::optional<std::size_t> s;
    for (std::size_t i = 0; i < spreads_.spreadCount(); ++i)
        if (spreads_.spread(i).id == spreadId) s = i;
    if (!s) co_return;
    checkpoint();
    std::vector<ComicBookPage> pages;
    for (std::size_t i = 0; i < spreads_.pageCount(*s); ++i)
        if (spreads_.page(*s, i).id != pageId) pages.push_back(spreads_.page(*s, i));
    renumberPages(spreads_, *s, pages);
    setSpreadLayout(spreads_, *s);
    // Deleting the only page leaves an empty spread in place and no page selected.
    selectedPageId_ = firstPageId(spreads_, *s);
    selectedPanelId_.reset();
    selectedElementId_.reset();
    dirty_ = true;
    scheduleAutosave();
}

void ComicStudioState::moveSpread(std::size_t from, std::size_t to) {
    // Both positions must exist and differ; otherwise nothing happens and no undo step is made.
    // The moved spread ends at position to, and the renumbering below makes sortOrder follow the
    // new positions.
    if (from >= spreads_.spreadCount() || to >= spreads_.spreadCount() || from == to) return;
    checkpoint();
    spreads_.moveSpread(from, to);
    for (std::size_t i = 0; i < spreads_.spreadCount(); ++i) {
        ComicBookSpread header = spreads_.spread(i);
        header.sortOrder = static_cast<std::int64_t>(i);
        spreads_.replaceSpreadHeader(i, std::move(header));
    }
    dirty_ = true;
    scheduleAutosave();
}

// Runs the change at once on a copy and then puts the copy back, so pointers from page() or
// element() still hold inside the callback but not after this returns. It takes no checkpoint and
// schedules no save; that is up to the caller.
void ComicStudioState::changeCurrentPage(const std::function<void(ComicBookPage&)>& change) {
    const auto spread = spreadIndex();
    const auto index = pageIndex();
    if (!spread || !index) return;
    ComicBookPage page = spreads_.page(*spread, *index);
    change(page);
    spreads_.replacePage(*spread, *index, std::move(page));
}

void ComicStudioState::applyTemplate(ComicPanelTemplate which) {
    const ComicBookPage* current = page();
    if (!current) return;
    checkpoint();
    const ComicPageData data = ComicPageData::fromStorage(*current);
    const auto direction = readingDirectionFromText(document_.readingDirection);
    RecordList<ComicElement> elements = current->elements ? *current->elements : RecordList<ComicElement>{};
    // Elements are detached from the old panels, using each panel's frame, because those panels
    // are replaced below and their ids will no longer exist on the page.
    for (const auto& p : data.panels)
        elements = ComicBookEditing::detachPanelElements(elements, p.frame, UuidValue::parse(p.id));
    RecordList<ComicPanel> panels;
    const DateTime now = DateTime::now();
    for (const auto& t : ComicPanelTemplates::create(which, direction)) {
        ComicPanel panel;
        panel.id = UuidValue::parse(t.id);
        panel.pageId = current->id;
        panel.sortOrder = t.sortOrder;
        panel.readingOrder = t.readingOrder;
        panel.geometryJson = tessarine_client::dumpJson(t.geometryJson());
        panel.styleJson = tessarine_client::dumpJson(t.style.toJson());
        panel.createdAt = now;
        panels.push_back(std::move(panel));
    }
    // Has to come before the panels are moved into the page, while the first id can still be read.
    selectedPanelId_ = panels.empty() ? std::nullopt : std::optional<UuidValue>(panels[0].id);
    changeCurrentPage([&](ComicBookPage& page) {
        page.panels = std::move(panels);
        page.elements = std::move(elements);
    });
    dirty_ = true;
    scheduleAutosave();
}

// ---- panels and elements ---------------------------------------------------------------------------

void ComicStudioState::insertElement(ComicElementType kind, const std::optional<UuidValue>& assetId,
                                     const std::optional<QString>& scriptText) {
    const ComicBookPage* current = page();
    if (!current) return;
    // Artwork is nothing without an asset, so the request is dropped before a checkpoint is taken.
    if (kind == ComicElementType::artwork && !assetId) return;
    checkpoint();
    const auto orders = ComicBookEditing::nextElementOrders(current->elements ? *current->elements
                                                                              : RecordList<ComicElement>{});
    Json payload;
    if (kind == ComicElementType::artwork) {
        payload = Json::object();
        payload["assetId"] = assetId->toString();
        payload["crop"] = NormalizedCrop{}.toJson();
    } else {
        // Indexed by the numeric value of the kind, so the entries must follow the order of
        // ComicElementType, and a new kind needs an entry here.
        static const char* const kDefaults[] = {"", "Dialogue", "Meanwhile\u2026", "BOOM", "Title"};
        const std::string text = scriptText ? scriptText->toStdString() : kDefaults[static_cast<int>(kind)];
        std::optional<std::string> lineId;
        // A line id is generated when the text comes from the script; default text carries none.
        if (scriptText) lineId = UuidValue::random().toString();
        payload = comicScriptLinePayload(kind, text, lineId);
    }
    ComicElement e;
    e.pageId = current->id;
    // The new element belongs to the selected panel, or to no panel if none is selected.
    e.panelId = selectedPanelId_;
    e.type = std::string(comicElementStorageName(kind));
    e.sortOrder = orders.sortOrder;
    e.readingOrder = orders.readingOrder;
    // Starts at 0.15 with width 0.7 and so ends at 0.85, which centres it horizontally on a scale
    // of 0 to 1; vertically it runs from 0.12 to 0.40.
    e.geometryJson = R"({"x":0.15,"y":0.12,"width":0.7,"height":0.28,"rotationDegrees":0})";
    e.payloadJson = tessarine_client::dumpJson(payload);
    e.createdAt = DateTime::now();
    selectedElementId_ = e.id;
    changeCurrentPage([&](ComicBookPage& page) {
        if (!page.elements) page.elements.emplace();
        page.elements->push_back(std::move(e));
    });
    dirty_ = true;
    scheduleAutosave();
}

// Writes the edited values into the selected element, keeping its id, type and creation time. It
// takes no checkpoint, so a caller that wants an undo step takes one first, as changeElementOwner
// does.
void ComicStudioState::updateElement(const ComicElementData& data) {
    const ComicElement* selected = element();
    if (!selected) return;
    const UuidValue id = selected->id;
    changeCurrentPage([&](ComicBookPage& page) {
        for (auto& e : *page.elements) {
            if (e.id != id) continue;
            e.panelId = parseId(data.panelId);
            e.sortOrder = data.sortOrder;
            e.readingOrder = data.readingOrder;
            // The frame is clamped before it is stored, so a value out of range does not reach the
            // record.
            e.geometryJson = tessarine_client::dumpJson(
                comicGeometryJson(data.frame.clamp(), data.rotationDegrees, data.numberKinds));
            e.payloadJson = tessarine_client::dumpJson(data.payloadJson());
        }
    });
    dirty_ = true;
    scheduleAutosave();
}

// Moves the selected element to another panel, or out of its panel when no id is given. If the
// page or the element cannot be decoded, nothing changes.
void ComicStudioState::changeElementOwner(const std::optional<std::string>& panelId) {
    const auto data = pageData();
    const ComicElement* selected = element();
    if (!data || !selected) return;
    ComicElementData element;
    try {
        element = ComicElementData::fromRecord(*selected);
    } catch (const std::exception&) {
        return;
    }
    // These point into data, which stays alive to the end of the method. Null stands for no owner,
    // and also for an id not found on the page.
    const ComicPanelData* oldOwner = nullptr;
    const ComicPanelData* newOwner = nullptr;
    for (const auto& p : data->panels) {
        if (element.panelId && p.id == *element.panelId) oldOwner = &p;
        if (panelId && p.id == *panelId) newOwner = &p;
    }
    checkpoint();
    updateElement(ComicBookEditing::reparentElementOwner(element, oldOwner, newOwner));
    selectedPanelId_ = parseId(panelId);
    Q_EMIT stateChanged();
}

void ComicStudioState::moveSelectedElementLayer(int step) {
    const ComicBookPage* current = page();
    const ComicElement* selected = element();
    if (!current || !selected) return;
    std::vector<const ComicElement*> sorted;
    for (const auto& e : *current->elements) sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ComicElement* a, const ComicElement* b) { return a->sortOrder < b->sortOrder; });
    // Compares addresses, which works because element() returns a pointer into the same list that
    // sorted points to.
    const auto it = std::find(sorted.begin(), sorted.end(), selected);
    if (it == sorted.end()) return;
    const auto position = static_cast<std::int64_t>(it - sorted.begin());
    // Stepping past the top or bottom is clamped to the element's own place, and the method then
    // ends without an undo step.
    const std::int64_t target = std::clamp<std::int64_t>(position + step, 0, static_cast<std::int64_t>(sorted.size()) - 1);
    if (target == position) return;
    checkpoint();
    // Copied in layer order, so that target, a place in the sorted order, is also a position in
    // this list.
    RecordList<ComicElement> list;
    for (const ComicElement* e : sorted) list.push_back(*e);
    const UuidValue id = selected->id;
    auto moved = ComicBookEditing::moveElementLayer(list, id, target);
    changeCurrentPage([&](ComicBookPage& page) { page.elements = std::move(moved); });
    dirty_ = true;
    scheduleAutosave();
}

QCoro::Task<void> ComicStudioState::removeElement() {
    if (!page() || !selectedElementId_) co_return;
    // Noted before the question, so the element that was asked about is the one removed, even if
    // the selection changes while the dialog is open.
    const UuidValue id = *selectedElementId_;
    QPointer<ComicStudioState> self(this);
    auto asking = services_.confirm(QStringLiteral("Delete comic element?"),
                                    QStringLiteral("This element will be removed from the page."));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed || !page()) co_return;
    checkpoint();
    changeCurrentPage([&](ComicBookPage& page) {
        RecordList<ComicElement> kept;
        for (const auto& e : *page.elements)
            if (e.id != id) kept.push_back(e);
        page.elements = std::move(kept);
    });
    selectedElementId_.reset();
    dirty_ = true;
    scheduleAutosave();
}

void ComicStudioState::updateReadingOrder(const ComicPageData& wanted) {
    const ComicBookPage* current = page();
    if (!current) return;
    // Computed before the checkpoint, so an exception here would leave neither an undo step nor a
    // change. Only the panels and elements of the result are used; other fields of the page stay
    // as they are.
    ComicBookPage ordered = ComicBookEditing::applyReadingOrder(*current, wanted);
    checkpoint();
    changeCurrentPage([&](ComicBookPage& page) {
        page.panels = std::move(ordered.panels);
        page.elements = std::move(ordered.elements);
    });
    dirty_ = true;
    scheduleAutosave();
}

// Finds the page by id in any spread, so it need not be the selected one. With an unknown id
// nothing happens and drawing mode stays on; otherwise one panel is added and drawing mode ends.
void ComicStudioState::createPanel(const UuidValue& pageId, ComicPanel panel) {
    for (std::size_t s = 0; s < spreads_.spreadCount(); ++s)
        for (std::size_t p = 0; p < spreads_.pageCount(s); ++p) {
            if (spreads_.page(s, p).id != pageId) continue;
            checkpoint();
            ComicBookPage page = spreads_.page(s, p);
            selectedPanelId_ = panel.id;
            if (!page.panels) page.panels.emplace();
            page.panels->push_back(std::move(panel));
            spreads_.replacePage(s, p, std::move(page));
            drawingMode_ = false;
            dirty_ = true;
            scheduleAutosave();
            return;
        }
}

// Swaps in the record with the same id and signals the change. No checkpoint, revision or autosave
// happens here; checkpoint() before and changed() after provide those.
void ComicStudioState::updatePanel(const ComicPanel& panel) {
    if (!page()) return;
    changeCurrentPage([&](ComicBookPage& page) {
        for (auto& p : *page.panels)
            if (p.id == panel.id) p = panel;
    });
    Q_EMIT stateChanged();
}

void ComicStudioState::updatePanelData(const ComicPanelData& data) {
    const ComicPanel* selected = panel();
    // Data for a panel that is no longer the selected one is ignored, so a late edit cannot land
    // on another panel.
    if (!selected || selected->id.toString() != data.id) return;
    // A frame or turn from outside the inspector's ranges is kept within what the page can show.
    const double rotation = std::isfinite(data.rotationDegrees) ? std::clamp(data.rotationDegrees, -180.0, 180.0) : 0;
    ComicPanel changed = *selected;
    changed.geometryJson = tessarine_client::dumpJson(comicGeometryJson(data.frame.clamp(), rotation, data.numberKinds));
    changed.styleJson = tessarine_client::dumpJson(data.style.toJson());
    updatePanel(changed);
}

// The panel is taken by value, so the coroutine owns it while the question is open and the
// caller's record may change or vanish.
QCoro::Task<void> ComicStudioState::deletePanel(ComicPanel panel) {
    const auto data = pageData();
    if (!page() || !data) co_return;
    const std::string wanted = panel.id.toString();
    const auto found = std::find_if(data->panels.begin(), data->panels.end(),
                                    [&](const ComicPanelData& p) { return p.id == wanted; });
    if (found == data->panels.end()) co_return;
    // The frame is fixed before the question, because detaching the elements later needs it once
    // the panel is gone.
    const NormalizedRect frame = found->frame;
    QPointer<ComicStudioState> self(this);
    auto asking = services_.confirm(QStringLiteral("Delete panel?"),
                                    QStringLiteral("Artwork and lettering in this panel will be detached."));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed || !page()) co_return;
    checkpoint();
    changeCurrentPage([&](ComicBookPage& page) {
        std::vector<ComicPanel> rest;
        for (const auto& p : *page.panels)
            if (p.id != panel.id) rest.push_back(p);
        std::stable_sort(rest.begin(), rest.end(),
                         [](const ComicPanel& a, const ComicPanel& b) { return a.sortOrder < b.sortOrder; });
        RecordList<ComicPanel> panels;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            // Both numbers are set to the layer position, so reading order now equals layer order.
            // Removing the middle of 0, 1, 2 leaves 0, 1.
            rest[i].sortOrder = rest[i].readingOrder = static_cast<std::int64_t>(i);
            panels.push_back(rest[i]);
        }
        page.panels = std::move(panels);
        // Detaches the deleted panel's elements instead of deleting them, then renumbers the
        // elements of the page.
        page.elements = renumberElementsByLayer(ComicBookEditing::detachPanelElements(*page.elements, frame, panel.id));
    });
    selectedPanelId_.reset();
    selectedElementId_.reset();
    dirty_ = true;
    scheduleAutosave();
}

}  // namespace tessarine_studio
