/*
 * Keeps the working copy of one book in memory: the document record, its spreads, the selection,
 * the undo history and the save state. Layout edits take a checkpoint before they touch the
 * spreads and finish in markDirty, which raises the revision. A save has two halves: beginSave
 * hands out a snapshot, and saveSucceeded or saveFailed has to follow, because until then saving_
 * turns away further saves and adoptLoaded. After a conflict, reloadLatest replaces the local
 * copy, while keepMine retains it. The selection is held as ids, not pointers, so it outlives
 * lists that are replaced by undo, sorting or loading.
 */
#include "features/picture_books/picture_book_studio_model.h"

#include "protocol/errors.h"

#include <algorithm>
#include <cctype>

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::RecordList;

namespace {

// Works on its own copy, so the caller's list keeps its order. The sort is stable: pages that
// share a sortOrder stay in their stored order, and the same input gives the same result each
// time.
RecordList<tessarine_client::PictureBookPage> sortedPages(RecordList<tessarine_client::PictureBookPage> pages) {
    std::stable_sort(pages.begin(), pages.end(),
                     [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
    return pages;
}

// The layout as one JSON value in a fixed order, for comparing two copies.
Json canonicalLayout(const PictureBookSpreads& spreads) {
    // Creation times and parent ids are left out, so two copies that differ in nothing else count
    // as equal.
    Json out = Json::array();
    for (const auto& spread : sortedPictureBookSpreads(spreads)) {
        Json pages = Json::array();
        // A spread without a page list yields the same empty array as one whose list is empty; the
        // same holds for a page's elements below.
        if (spread.pages) {
            for (const auto& page : sortedPages(*spread.pages)) {
                Json elements = Json::array();
                if (page.elements)
                    for (const auto& e : sortedPictureBookElements(*page.elements))
                        elements.push_back({e.id.toString(), e.type, e.sortOrder, e.geometryJson, e.payloadJson});
                pages.push_back({page.id.toString(), page.sortOrder, page.backgroundColor, std::move(elements)});
            }
        }
        out.push_back({spread.id.toString(), spread.sortOrder, spread.layout, std::move(pages)});
    }
    return out;
}

// The update time differs after each save and the spreads are compared separately, so both are
// removed here. Whatever else toJson writes still counts as a difference.
Json documentWithoutTimes(const tessarine_client::PictureBookDocument& document) {
    Json json = document.toJson();
    json.erase("updatedAt");
    json.erase("spreads");
    return json;
}

}  // namespace

bool samePictureBookLayout(const PictureBookSpreads& a, const PictureBookSpreads& b) {
    return canonicalLayout(a) == canonicalLayout(b);
}

PictureBookStudioModel::PictureBookStudioModel(Document document, PictureBookSpreads spreads)
    : document_(std::move(document)), spreads_(sortedPictureBookSpreads(std::move(spreads))) {
    // Starts with the first spread and its first page selected; a book without spreads starts with
    // no selection.
    if (!spreads_.empty()) selectSpread(spreads_[0].id);
}

// ---- selection ---------------------------------------------------------------------------------

const PictureBookStudioModel::Spread* PictureBookStudioModel::selectedSpread() const {
    // The cast lets the const and the mutable lookup share one set of fallback rules; nothing is
    // modified on this path.
    return const_cast<PictureBookStudioModel*>(this)->mutableSelectedSpread();
}

// Falls back to the first spread when no id is set or the id matches none, so null means that the
// book has no spreads. The pointer goes into spreads_ and must not be used after that list has
// grown or been replaced.
PictureBookStudioModel::Spread* PictureBookStudioModel::mutableSelectedSpread() {
    if (spreads_.empty()) return nullptr;
    if (spreadId_)
        for (auto& spread : spreads_)
            if (spread.id == *spreadId_) return &spread;
    return &spreads_[0];
}

// The fallback is the same as for spreads: an id that belongs to a different spread leads to this
// spread's first page, and null means there is no page.
PictureBookStudioModel::Page* PictureBookStudioModel::mutablePageOf(Spread& spread) {
    if (!spread.pages || spread.pages->empty()) return nullptr;
    if (pageId_)
        for (auto& page : *spread.pages)
            if (page.id == *pageId_) return &page;
    return &(*spread.pages)[0];
}

const PictureBookStudioModel::Page* PictureBookStudioModel::selectedPage() const {
    auto* self = const_cast<PictureBookStudioModel*>(this);
    Spread* spread = self->mutableSelectedSpread();
    return spread ? self->mutablePageOf(*spread) : nullptr;
}

const PictureBookStudioModel::Element* PictureBookStudioModel::selectedElement() const {
    const Page* page = selectedPage();
    // Unlike spreads and pages, elements have no fallback: without a matching id on the selected
    // page nothing is selected.
    if (!page || !elementId_ || !page->elements) return nullptr;
    for (const auto& element : *page->elements)
        if (element.id == *elementId_) return &element;
    return nullptr;
}

std::optional<tessarine_client::UuidValue> PictureBookStudioModel::selectSpread(const UuidValue& spreadId) {
    // The id is stored even if no spread has it; lookups then fall back to the first spread, while
    // the returned page id is empty.
    spreadId_ = spreadId;
    pageId_.reset();
    elementId_.reset();
    for (const auto& spread : spreads_)
        if (spread.id == spreadId && spread.pages && !spread.pages->empty()) pageId_ = (*spread.pages)[0].id;
    return pageId_;
}

bool PictureBookStudioModel::selectPageById(const UuidValue& pageId) {
    for (const auto& spread : spreads_) {
        if (!spread.pages) continue;
        for (const auto& page : *spread.pages) {
            // The selection changes once the page has been found, so an unknown id leaves the old
            // selection in place.
            if (page.id != pageId) continue;
            spreadId_ = spread.id;
            pageId_ = pageId;
            elementId_.reset();
            return true;
        }
    }
    return false;
}

// Turns the lookups' fallbacks into stored ids after the spreads were replaced. The order matters:
// the page is sought within the repaired spread, and selectedElement then reads the repaired page
// id.
void PictureBookStudioModel::repairSelection() {
    Spread* spread = mutableSelectedSpread();
    spreadId_ = spread ? std::optional(spread->id) : std::nullopt;
    Page* page = spread ? mutablePageOf(*spread) : nullptr;
    pageId_ = page ? std::optional(page->id) : std::nullopt;
    if (selectedElement() == nullptr) elementId_.reset();
}

// ---- layout changes ----------------------------------------------------------------------------

void PictureBookStudioModel::checkpoint() {
    // Within a gesture the first change alone is recorded: a drag that calls changeElement fifty
    // times becomes one undo step, and a gesture without changes adds none.
    if (gesture_) {
        if (gestureCheckpointTaken_) return;
        gestureCheckpointTaken_ = true;
    }
    history_.checkpoint(spreads_);
}

void PictureBookStudioModel::beginGesture() {
    gesture_ = true;
    gestureCheckpointTaken_ = false;
}

void PictureBookStudioModel::endGesture() {
    gesture_ = false;
    gestureCheckpointTaken_ = false;
}

void PictureBookStudioModel::addSpread(int pages, const DateTime& now) {
    Spread spread;
    spread.documentId = document_.id;
    spread.sortOrder = static_cast<std::int64_t>(spreads_.size());
    spread.layout = *pictureBookSpreadLayout(PictureBookLayoutChange::addSpread, static_cast<std::size_t>(pages));
    spread.createdAt = now;
    // Creates the list even for zero pages, so the loop and the selection below can rely on it.
    spread.pages.emplace();
    for (int i = 0; i < pages; ++i) {
        Page page;
        page.spreadId = spread.id;
        page.sortOrder = i;
        page.backgroundColor = document_.defaultBackground;
        page.createdAt = now;
        spread.pages->push_back(std::move(page));
    }
    // The history must get the spreads as they were before the new one is added.
    checkpoint();
    // The ids are read before the spread is moved into the list.
    spreadId_ = spread.id;
    pageId_ = pages > 0 ? std::optional((*spread.pages)[0].id) : std::nullopt;
    elementId_.reset();
    spreads_.push_back(std::move(spread));
    markDirty();
}

void PictureBookStudioModel::appendSpreads(PictureBookSpreads added) {
    if (added.empty()) return;
    checkpoint();
    const auto existing = static_cast<std::int64_t>(spreads_.size());
    std::int64_t index = 0;
    for (auto& spread : added) {
        // Numbering goes on after the existing spreads: with two present, the added ones get 2, 3
        // and so on, whatever order values they came with.
        spread.sortOrder = existing + index++;
        spreads_.push_back(std::move(spread));
    }
    // The last added spread becomes the selected one, with its first page if it has any.
    const Spread& last = spreads_.back();
    spreadId_ = last.id;
    pageId_ = last.pages && !last.pages->empty() ? std::optional(last.pages->front().id) : std::nullopt;
    elementId_.reset();
    markDirty();
}

bool PictureBookStudioModel::addPage(const DateTime& now) {
    Spread* spread = mutableSelectedSpread();
    if (!spread) return false;
    Page page;
    page.spreadId = spread->id;
    page.sortOrder = spread->pages ? static_cast<std::int64_t>(spread->pages->size()) : 0;
    page.backgroundColor = document_.defaultBackground;
    page.createdAt = now;
    // Taken before the page list is created or extended, so undo brings back the spread with its
    // old layout value too.
    checkpoint();
    if (!spread->pages) spread->pages.emplace();
    pageId_ = page.id;
    elementId_.reset();
    spread->pages->push_back(std::move(page));
    // The layout is derived from the page count, so it has to come after the push.
    spread->layout = *pictureBookSpreadLayout(PictureBookLayoutChange::addPage, spread->pages->size());
    markDirty();
    return true;
}

bool PictureBookStudioModel::deleteSelectedPage() {
    Spread* spread = mutableSelectedSpread();
    const Page* page = selectedPage();
    if (!spread || !page) return false;
    // The id is copied because the pointer leads into the list that is replaced further down.
    const UuidValue pageId = page->id;
    // Editing a sorted copy makes the index i the page's place in reading order, even if the
    // stored list was unordered.
    auto pages = sortedPages(*spread->pages);
    const auto at = std::find_if(pages.begin(), pages.end(), [&](const Page& p) { return p.id == pageId; });
    if (at == pages.end()) return false;
    const auto i = static_cast<std::size_t>(at - pages.begin());
    checkpoint();
    pages.erase(at);
    std::int64_t order = 0;
    // Closes the gap: orders 0, 1, 2 without the middle page become 0, 1.
    for (auto& p : pages) p.sortOrder = order++;
    spread->layout = *pictureBookSpreadLayout(PictureBookLayoutChange::deleteSelectedPage, pages.size());
    if (pages.empty()) pageId_.reset();
    else pageId_ = pages[std::min(i, pages.size() - 1)].id;
    elementId_.reset();
    spread->pages = std::move(pages);
    markDirty();
    return true;
}

bool PictureBookStudioModel::addText(const DateTime& now) {
    Spread* spread = mutableSelectedSpread();
    Page* page = spread ? mutablePageOf(*spread) : nullptr;
    if (!page) return false;
    Element text;
    // The new text takes the element count as its order value, and it is selected below so that
    // updateText can act on it at once.
    text.pageId = page->id;
    text.type = "text";
    text.sortOrder = page->elements ? static_cast<std::int64_t>(page->elements->size()) : 0;
    text.geometryJson = tessarine_client::dumpJson(
        Json{{"x", 0.15}, {"y", 0.7}, {"width", 0.7}, {"height", 0.15}, {"rotationDegrees", 0.0}});
    text.payloadJson = tessarine_client::dumpJson(Json{{"delta", pictureBookPlainDelta("Type your story here")},
                                                       {"style", {{"fontSize", 24}}},
                                                       {"color", "#000000"},
                                                       {"alignment", "center"}});
    text.createdAt = now;
    checkpoint();
    if (!page->elements) page->elements.emplace();
    // Pins the page that the lookup may have reached through its fallback, so the new element is
    // found on it afterwards.
    pageId_ = page->id;
    elementId_ = text.id;
    page->elements->push_back(std::move(text));
    markDirty();
    return true;
}

// Replaces the element of the same id on the selected page as a whole, so the caller passes a
// complete element and not a partial one. The element also becomes the selected one.
bool PictureBookStudioModel::changeElement(const Element& element) {
    Spread* spread = mutableSelectedSpread();
    Page* page = spread ? mutablePageOf(*spread) : nullptr;
    if (!page) return false;
    checkpoint();
    if (page->elements)
        for (auto& e : *page->elements)
            if (e.id == element.id) e = element;
    elementId_ = element.id;
    markDirty();
    return true;
}

bool PictureBookStudioModel::updateText(const std::string& text) {
    const Element* element = selectedElement();
    if (!element || element->type != "text") return false;
    // Starts as a full copy, so id, geometry and order survive when the payload has to be written
    // anew.
    Element changed = *element;
    try {
        changed = PictureBookEditing::setPlainText(*element, text);
    } catch (const tessarine_client::FormatError&) {
        // The stored payload cannot be read: the text the author typed starts a fresh one.
        changed.payloadJson = tessarine_client::dumpJson(Json{{"delta", pictureBookPlainDelta(text)}});
    }
    // The checkpoint and the dirty mark come from changeElement; taking another checkpoint here
    // would cost the user an extra undo step.
    return changeElement(changed);
}

bool PictureBookStudioModel::moveLayer(int delta) {
    Spread* spread = mutableSelectedSpread();
    Page* page = spread ? mutablePageOf(*spread) : nullptr;
    const Element* selected = selectedElement();
    if (!page || !selected) return false;
    // Layers are moved in a sorted copy, so delta counts places in the drawing order and not in
    // the stored list.
    auto elements = sortedPictureBookElements(*page->elements);
    const UuidValue id = selected->id;
    const auto at = std::find_if(elements.begin(), elements.end(), [&](const Element& e) { return e.id == id; });
    const auto i = static_cast<std::int64_t>(at - elements.begin());
    // Limits the target to the ends: with three elements, index 1 and delta 5 give 2. An element
    // already at that end gives i == j, which returns before a checkpoint and so adds no empty
    // undo step.
    const auto j = std::clamp<std::int64_t>(i + delta, 0, static_cast<std::int64_t>(elements.size()) - 1);
    if (i == j) return false;
    Element moving = elements[static_cast<std::size_t>(i)];
    elements.erase(elements.begin() + i);
    // Since the element was erased first, j is its final index in both directions: moving A in A,
    // B, C by 1 gives B, A, C.
    elements.insert(elements.begin() + j, std::move(moving));
    checkpoint();
    std::int64_t order = 0;
    // Fresh numbers from 0 turn the new list order into the stored one and also resolve
    // duplicates.
    for (auto& e : elements) e.sortOrder = order++;
    page->elements = std::move(elements);
    markDirty();
    return true;
}

bool PictureBookStudioModel::deleteSelectedElement() {
    Spread* spread = mutableSelectedSpread();
    Page* page = spread ? mutablePageOf(*spread) : nullptr;
    const Element* selected = selectedElement();
    if (!page || !selected) return false;
    const UuidValue id = selected->id;
    checkpoint();
    for (auto it = page->elements->begin(); it != page->elements->end(); ++it) {
        if (it->id != id) continue;
        page->elements->erase(it);
        break;
    }
    elementId_.reset();
    markDirty();
    return true;
}

bool PictureBookStudioModel::undo() {
    // Ends a running gesture, so the next change takes its own checkpoint instead of being counted
    // with the one before the undo.
    endGesture();
    // The current spreads are handed over along with the request; an empty result means there is
    // no step left, and the working copy stays unchanged.
    auto previous = history_.undo(spreads_);
    if (!previous) return false;
    spreads_ = std::move(*previous);
    repairSelection();
    // Undoing is a change like others: it raises the revision, so the restored layout gets saved
    // too.
    markDirty();
    return true;
}

bool PictureBookStudioModel::redo() {
    endGesture();
    auto next = history_.redo(spreads_);
    if (!next) return false;
    spreads_ = std::move(*next);
    repairSelection();
    markDirty();
    return true;
}

void PictureBookStudioModel::replaceDocument(Document document) {
    // The history holds spreads alone, so undo does not bring back the previous document fields.
    document_ = std::move(document);
    markDirty();
}

void PictureBookStudioModel::restoreKept(Document document, PictureBookSpreads spreads) {
    // Records the spreads just loaded, so undo can return to that layout; the document fields are
    // not part of the step.
    checkpoint();
    document_ = std::move(document);
    spreads_ = sortedPictureBookSpreads(std::move(spreads));
    spreadId_.reset();
    pageId_.reset();
    elementId_.reset();
    repairSelection();
    markDirty();
}

// ---- saving ------------------------------------------------------------------------------------

std::string PictureBookStudioModel::statusLine() const {
    // A stored message goes first, so a conflict or failure text hides both the saving and the
    // unsaved state.
    if (status_) return *status_;
    if (saving_) return "Saving\u2026";
    return dirty_ ? "Unsaved changes" : "Saved";
}

bool PictureBookStudioModel::markDirty() {
    dirty_ = true;
    // Lets saveSucceeded tell whether something changed while a save was running.
    ++revision_;
    // A conflict message stays through further edits until it is resolved, whereas an ordinary
    // failure message gives way to the next change. The result is false during a conflict.
    if (!conflict_) status_.reset();
    return !conflict_;
}

std::optional<PictureBookStudioModel::SaveRequest> PictureBookStudioModel::beginSave() {
    if (!dirty_ || saving_) return std::nullopt;
    saving_ = true;
    // The request carries copies, so editing can go on while the save runs without altering what
    // is being sent.
    return SaveRequest{document_, copyPictureBookSpreads(spreads_), revision_};
}

bool PictureBookStudioModel::saveSucceeded(const SaveRequest& request, const Document& saved) {
    // Takes over the new time alone; the remaining fields may hold edits made since the snapshot.
    document_.updatedAt = saved.updatedAt;
    // If the snapshot had revision 5 and an edit made it 6, the copy stays dirty and the returned
    // true says that another save is due.
    if (revision_ == request.revision) dirty_ = false;
    status_.reset();
    conflict_ = false;
    saving_ = false;
    return dirty_;
}

bool PictureBookStudioModel::saveFailed(const std::string& error) {
    std::string lower = error;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // A conflict is recognised by its wording, compared in lower case. Changing that phrase where
    // the error is raised would turn conflicts into ordinary failures here.
    conflict_ = lower.find("changed elsewhere") != std::string::npos;
    status_ = conflict_ ? std::string("This book changed elsewhere. Resolve before saving.")
                        : "Changes are still local. Save failed: " + error;
    // dirty_ is left set, so the changes can be sent again by a later beginSave.
    saving_ = false;
    return false;
}

// conflict_ is left as it is, so during a conflict this message also survives further edits.
void PictureBookStudioModel::resolveFailed(const std::string& error) { status_ = "Conflict refresh failed: " + error; }

void PictureBookStudioModel::reloadLatest(Document document, PictureBookSpreads spreads) {
    // The old steps belong to the discarded copy; undoing into them would bring its layout back.
    history_.clear();
    endGesture();
    document_ = std::move(document);
    spreads_ = sortedPictureBookSpreads(std::move(spreads));
    dirty_ = false;
    conflict_ = false;
    status_.reset();
    spreadId_.reset();
    pageId_.reset();
    elementId_.reset();
    if (!spreads_.empty()) {
        spreadId_ = spreads_[0].id;
        if (spreads_[0].pages && !spreads_[0].pages->empty()) pageId_ = (*spreads_[0].pages)[0].id;
    }
}

void PictureBookStudioModel::keepMine(const Document& latest) {
    // The local content stays and dirty_ is untouched, so unsaved edits go out with the next
    // beginSave, now carrying the latest known time.
    document_.updatedAt = latest.updatedAt;
    conflict_ = false;
    status_.reset();
}

bool PictureBookStudioModel::adoptLoaded(const Document& document, const PictureBookSpreads& spreads) {
    // Loaded data must not overwrite local edits or the state a running save was taken from.
    if (dirty_ || saving_) return false;
    // A read that set out before the last save can arrive after it: the older copy would take
    // back what was just saved.
    if (document.updatedAt && document_.updatedAt && *document.updatedAt < *document_.updatedAt) return false;
    // The layouts are compared regardless of list order, the documents without their update time.
    if (samePictureBookLayout(spreads, spreads_) && documentWithoutTimes(document) == documentWithoutTimes(document_)) {
        document_.updatedAt = document.updatedAt;  // the echo of an own save: the history stays
        return false;
    }
    document_ = document;
    spreads_ = sortedPictureBookSpreads(spreads);
    // Steps recorded against the former spreads would undo the adopted changes as well.
    history_.clear();
    endGesture();
    // Keeps the user's place where the ids still exist in the new copy, in contrast to
    // reloadLatest, which goes back to the first spread.
    repairSelection();
    return true;
}

}  // namespace tessarine_studio
