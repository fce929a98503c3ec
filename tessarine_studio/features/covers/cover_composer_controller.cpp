/*
 * Holds the cover as one value and replaces it whole: an editing method copies composition_,
 * alters the copy and hands it to mutate, which records the earlier state and emits changed.
 * applyTemplate, undo and redo swap the composition themselves. A run of changes without a
 * checkpoint shares one baseline_, which commitGesture turns into a single history entry. Stacking
 * is kept per surface in sortOrder, counted from 0 at the bottom. Pointers from element() lead
 * into composition_, so they must not be used after a change.
 */
#include "features/covers/cover_composer_controller.h"

#include "cover/cover_errors.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <algorithm>

namespace tessarine_studio {

namespace cover = tessarine_export::cover;
using cover::CoverElement;
using cover::CoverSurface;

namespace {

bool sameSurface(const CoverElement& e, CoverSurface s) { return e.surface == s; }

// A frame wider than its surface leaves no room to move in: it keeps its place.
double keptOrClamped(double value, double upper, double kept) {
    // A negative upper bound must leave here, because std::clamp needs its lower bound to be no
    // greater than its upper one.
    if (upper < 0) return kept;
    // With a width of 0.8 the upper bound is 0.2: a value of 0.12 stays, and 0.21 is pulled back
    // to 0.2.
    return std::clamp(value, 0.0, upper);
}

}  // namespace

// Sorts positions rather than elements, so only sortOrder changes. Stacking numbers 5, 2, 2 in
// list order become 2, 0, 1: the stable sort lets equal numbers keep their list order.
std::vector<CoverElement> normalizedSurface(std::vector<CoverElement> elements, CoverSurface surface) {
    std::vector<std::size_t> onSurface;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (sameSurface(elements[i], surface)) onSurface.push_back(i);
    std::stable_sort(onSurface.begin(), onSurface.end(),
                     [&](std::size_t a, std::size_t b) { return elements[a].sortOrder < elements[b].sortOrder; });
    for (std::size_t rank = 0; rank < onSurface.size(); ++rank)
        elements[onSurface[rank]].sortOrder = static_cast<int>(rank);
    return elements;
}

// The initial composition is validated before anything else is built from it, so a refused one
// throws out of the constructor.
CoverComposerController::CoverComposerController(const Composition& initial, bool starterTemplate,
                                                 IdGenerator newElementId, QObject* parent)
    : QObject(parent),
      composition_(initial.validated()),
      // Compositions are values: a snapshot can be shared as it is.
      history_([](const Composition& c) { return c; }),
      starterTemplate_(starterTemplate),
      newElementId_(std::move(newElementId)) {}

// Gives null for no id and for an unknown id. The pointer leads into composition_.elements and
// lasts only until the composition is next replaced.
const CoverElement* CoverComposerController::element(const std::optional<std::string>& id) const {
    if (!id) return nullptr;
    for (const auto& e : composition_.elements)
        if (e.id == *id) return &e;
    return nullptr;
}

// Returns copies, so callers can reorder the stack freely before handing it to
// replaceOrderedSurface.
std::vector<CoverElement> CoverComposerController::elementsFor(Surface surface) const {
    std::vector<CoverElement> out;
    for (const auto& e : composition_.elements)
        if (sameSurface(e, surface)) out.push_back(e);
    std::stable_sort(out.begin(), out.end(),
                     [](const CoverElement& a, const CoverElement& b) { return a.sortOrder < b.sortOrder; });
    return out;
}

// An unknown id leaves the selection as it was, while an empty one clears it. Selecting what is
// already selected emits nothing.
void CoverComposerController::selectElement(const std::optional<std::string>& id) {
    if (id && !element(id)) return;
    if (id == selectedId_) return;
    selectedId_ = id;
    Q_EMIT changed();
}

// Emits nothing itself; undo and redo call it before their own changed signal, so listeners see a
// selection that exists.
void CoverComposerController::clearSelectionIfGone() {
    if (selectedId_ && !element(selectedId_)) selectedId_.reset();
}

// With a checkpoint, an open gesture is closed first and then the present state is recorded, so
// the gesture and the new change undo separately. Without one, only the first change of a gesture
// sets baseline_: forty moves of a drag keep the state from before the first.
void CoverComposerController::mutate(Composition next, bool checkpoint) {
    if (next == composition_) return;
    starterTemplate_ = false;
    if (checkpoint) {
        commitGesture();
        history_.checkpoint(composition_);
    } else if (!baseline_) {
        baseline_ = composition_;
    }
    composition_ = std::move(next);
    Q_EMIT changed();
}

void CoverComposerController::commitGesture() {
    if (!baseline_) return;
    history_.checkpoint(*baseline_);
    baseline_.reset();
    Q_EMIT changed();
}

// Validation comes first, so a throw leaves composition, history and selection untouched. The
// comparison uses the validated form, as that is what would be stored.
void CoverComposerController::updateComposition(const Composition& next, bool checkpoint) {
    Composition validated = next.validated();
    if (validated == composition_) return;
    mutate(std::move(validated), checkpoint);
    clearSelectionIfGone();
}

void CoverComposerController::updateElement(const CoverElement& changed, bool checkpoint) {
    Composition next = composition_;
    auto it = std::find_if(next.elements.begin(), next.elements.end(),
                           [&](const CoverElement& e) { return e.id == changed.id; });
    if (it == next.elements.end() || *it == changed) return;
    // The old surface is read before the element is overwritten. After a move between surfaces
    // both are renumbered: the one left closes its gap, and the other fits the newcomer in by the
    // sortOrder it brought, ties going by list position.
    const CoverSurface old = it->surface;
    *it = changed;
    if (old != changed.surface) {
        next.elements = normalizedSurface(std::move(next.elements), old);
        next.elements = normalizedSurface(std::move(next.elements), changed.surface);
    }
    mutate(std::move(next), checkpoint);
}

void CoverComposerController::addText(Surface surface) {
    CoverElement e;
    e.id = newElementId_();
    e.type = cover::CoverElementType::text;
    e.surface = surface;
    // The count is the next free number when the surface is numbered from 0 without gaps: three
    // elements hold 0, 1 and 2, and the new one gets 3, on top.
    e.sortOrder = static_cast<int>(elementsFor(surface).size());
    if (surface == CoverSurface::spine) {
        e.x = 0.05, e.y = 0.1, e.width = 0.9, e.height = 0.8, e.rotationDegrees = 90;
    } else {
        e.x = 0.1, e.y = 0.1, e.width = 0.8, e.height = 0.2, e.rotationDegrees = 0;
    }
    e.opacity = 1;
    e.locked = false;
    e.text = "Text";
    e.fontKey = "liberationSerif";
    e.fontSizePt = 24;
    e.lineHeight = 1.2;
    e.letterSpacingPt = 0;
    e.color = "#000000";
    e.alignment = cover::CoverTextAlignment::center;
    Composition next = composition_;
    next.elements.push_back(e);
    mutate(std::move(next), true);
    // Selected only once the element is in the composition. mutate has already emitted changed
    // with the former selection, so a second signal announces the new one.
    selectedId_ = e.id;
    Q_EMIT changed();
}

// The spine is refused before an id is drawn or the composition copied. Otherwise the picture goes
// on top of its surface, as in addText.
void CoverComposerController::addImage(Surface surface, const tessarine_client::IllustrationAsset& asset) {
    if (surface == CoverSurface::spine)
        throw cover::CoverArgumentError("surface", "Spine image elements are not supported.", cover::surfaceName(surface));
    CoverElement e;
    e.id = newElementId_();
    e.type = cover::CoverElementType::image;
    e.surface = surface;
    e.sortOrder = static_cast<int>(elementsFor(surface).size());
    e.x = 0.1, e.y = 0.1, e.width = 0.8, e.height = 0.8, e.rotationDegrees = 0;
    e.opacity = 1;
    e.assetId = asset.id.toString();
    e.crop = {};
    e.fit = cover::CoverImageFit::cover;
    e.altTextOverride = asset.altText;
    Composition next = composition_;
    next.elements.push_back(e);
    mutate(std::move(next), true);
    selectedId_ = e.id;
    Q_EMIT changed();
}

// The position in the given list decides the stacking, whatever sortOrder the elements carried.
// They move behind the other surfaces' elements in the composition's list, which changes no
// stacking, since elementsFor looks at one surface at a time.
void CoverComposerController::replaceOrderedSurface(Surface surface, std::vector<CoverElement> ordered) {
    for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i].sortOrder = static_cast<int>(i);
    Composition next = composition_;
    next.elements.clear();
    for (const auto& e : composition_.elements)
        if (!sameSurface(e, surface)) next.elements.push_back(e);
    for (auto& e : ordered) next.elements.push_back(std::move(e));
    mutate(std::move(next), true);
}

void CoverComposerController::duplicateSelected() {
    const CoverElement* selected = selectedElement();
    if (!selected) return;
    // A copy, because the pointer leads into composition_, which replaceOrderedSurface replaces
    // while the surface is still needed.
    const CoverElement original = *selected;
    std::vector<CoverElement> stack = elementsFor(original.surface);
    const auto at = std::find_if(stack.begin(), stack.end(), [&](const CoverElement& e) { return e.id == original.id; });
    CoverElement copy = original;
    copy.id = newElementId_();
    copy.x = keptOrClamped(original.x + 0.02, 1 - original.width, original.x);
    copy.y = keptOrClamped(original.y + 0.02, 1 - original.height, original.y);
    // Directly above the original; the elements higher up are renumbered by replaceOrderedSurface.
    stack.insert(at + 1, copy);
    replaceOrderedSurface(original.surface, std::move(stack));
    selectedId_ = copy.id;
    Q_EMIT changed();
}

void CoverComposerController::removeSelected() {
    const CoverElement* selected = selectedElement();
    if (!selected) return;
    const std::string id = selected->id;
    const CoverSurface surface = selected->surface;
    Composition next = composition_;
    std::erase_if(next.elements, [&](const CoverElement& e) { return e.id == id; });
    // Closes the gap. If 0 were removed from 0, 1, 2 without this, the next added element would
    // get 2, the count, and tie with the top one.
    next.elements = normalizedSurface(std::move(next.elements), surface);
    mutate(std::move(next), true);
    selectedId_.reset();
    Q_EMIT changed();
}

void CoverComposerController::moveElement(const std::string& id, int delta) {
    const CoverElement* found = element(id);
    if (!found || delta == 0) return;
    std::vector<CoverElement> stack = elementsFor(found->surface);
    const auto index = static_cast<int>(
        std::find_if(stack.begin(), stack.end(), [&](const CoverElement& e) { return e.id == id; }) - stack.begin());
    // A step past either end stops there: index 1 of three elements with a delta of 5 goes to 2.
    // An unchanged index adds no undo step.
    const int target = std::clamp(index + delta, 0, static_cast<int>(stack.size()) - 1);
    if (target == index) return;
    const CoverSurface surface = found->surface;
    CoverElement moving = stack[static_cast<std::size_t>(index)];
    stack.erase(stack.begin() + index);
    // The target is the final index, even though the stack is one shorter now: A, B, C with A
    // going to 2 becomes B, C and then B, C, A.
    stack.insert(stack.begin() + target, std::move(moving));
    replaceOrderedSurface(surface, std::move(stack));
    selectElement(id);
}

void CoverComposerController::toggleLock(const std::string& id) {
    const CoverElement* found = element(id);
    if (!found) return;
    CoverElement flipped = *found;
    flipped.locked = !flipped.locked;
    updateElement(flipped, true);
    selectElement(id);
}

// Does not go through mutate, which would drop a result equal to the present cover. Validation
// precedes the checkpoint, so a refused template adds no history entry of its own.
void CoverComposerController::applyTemplate(const Composition& composition) {
    commitGesture();
    Composition validated = composition.validated();
    history_.checkpoint(composition_);
    composition_ = std::move(validated);
    selectedId_.reset();
    starterTemplate_ = false;
    Q_EMIT changed();
}

void CoverComposerController::undo() {
    // An open gesture becomes a history entry first, so this undo takes back that gesture and not
    // the step before it.
    commitGesture();
    std::optional<Composition> previous = history_.undo(composition_);
    if (!previous) return;
    composition_ = std::move(*previous);
    starterTemplate_ = false;
    clearSelectionIfGone();
    Q_EMIT changed();
}

void CoverComposerController::redo() {
    // The current composition is handed over with the request; with nothing to redo, the cover,
    // the selection and the starter mark stay as they are.
    std::optional<Composition> next = history_.redo(composition_);
    if (!next) return;
    composition_ = std::move(*next);
    starterTemplate_ = false;
    clearSelectionIfGone();
    Q_EMIT changed();
}

}  // namespace tessarine_studio
