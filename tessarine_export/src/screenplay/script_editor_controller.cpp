/*
 * Edits a script by building a new block list for each change, while undo and redo keep whole
 * snapshots of document and focus. An edit first looks up its block and returns early if there is
 * nothing to do, then calls checkpoint, and only then changes focus and passes the new list to
 * setBlocks. That order matters: a checkpoint taken later would record the edited state, and one
 * taken before the early return would leave an empty undo step and discard redo.
 */
#include "screenplay/script_editor_controller.h"

#include <QUuid>

namespace tessarine_export {

QString newScriptBlockId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The rules are looked up from document_, not from the parameter, which has already been moved
// from; this needs document_ to be declared before rules_. The profile stays valid for rules_
// later, since setBlocks keeps it. An empty generator falls back to newScriptBlockId.
ScriptEditorController::ScriptEditorController(ScriptDocument document, IdGenerator newId)
    : document_(std::move(document)),
      rules_(&ScriptProfileRules::forProfile(document_.profile())),
      newId_(newId ? std::move(newId) : IdGenerator(&newScriptBlockId)) {
    if (!document_.blocks().isEmpty()) focusedBlockId_ = document_.blocks().front().id();
}

// Linear search giving the first match, or -1, which callers treat as "do nothing".
int ScriptEditorController::indexOf(const QString& id) const {
    const auto& blocks = document_.blocks();
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i].id() == id) return static_cast<int>(i);
    }
    return -1;
}

int ScriptEditorController::focusedIndex() const { return focusedBlockId_ ? indexOf(*focusedBlockId_) : -1; }

ScriptEditorController::Snapshot ScriptEditorController::snapshot() const {
    // The list is shared until either side changes it; the elements are never copied.
    return {document_, focusedBlockId_};
}

void ScriptEditorController::restore(const Snapshot& snapshot) {
    document_ = snapshot.document;
    focusedBlockId_ = snapshot.focusedBlockId;
}

// Records the state before an edit. At the limit the oldest step is dropped, and redo is cleared
// because its snapshots follow from a state the new edit departs from.
void ScriptEditorController::checkpoint() {
    if (static_cast<int>(undoStack_.size()) >= kUndoLimit) undoStack_.pop_front();
    undoStack_.push_back(snapshot());
    redoStack_.clear();
}

void ScriptEditorController::setBlocks(ScriptBlocks blocks) { document_ = document_.copyWithBlocks(std::move(blocks)); }

// Focus changes alone are not undo steps; an unknown id leaves the focus where it was.
void ScriptEditorController::focusBlock(const QString& id) {
    if (indexOf(id) >= 0) focusedBlockId_ = id;
}

void ScriptEditorController::moveFocus(int delta) {
    const int n = static_cast<int>(document_.blocks().size());
    if (n == 0) return;
    // Without a valid focus, counting starts at the first block.
    const int from = std::max(focusedIndex(), 0);
    // Wraps in both directions. The extra + n is needed because % keeps the sign in C++: with 5
    // blocks, from 0 and delta -1, -1 % 5 is -1, then -1 + 5 gives 4.
    const int to = ((from + delta) % n + n) % n;
    focusedBlockId_ = document_.blocks()[to].id();
}

// Unlike replaceText and changeType, this does not compare old and new, so even an identical block
// adds an undo step.
void ScriptEditorController::updateBlock(const QString& id, const ScriptBlock& block) {
    if (indexOf(id) < 0) return;
    checkpoint();
    ScriptBlocks blocks = document_.blocks();
    for (auto& b : blocks) {
        if (b.id() == id) b = block;
    }
    setBlocks(std::move(blocks));
}

void ScriptEditorController::replaceText(const QString& id, const QString& text) {
    const int i = indexOf(id);
    if (i < 0 || document_.blocks()[i].text() == text) return;
    checkpoint();
    ScriptBlocks blocks = document_.blocks();
    // Writing through the copied list detaches it from the one held by document_ and the snapshot,
    // so the recorded state keeps its old block.
    blocks[i] = blocks[i].copyWith({.text = text});
    setBlocks(std::move(blocks));
}

void ScriptEditorController::changeType(const QString& id, ScriptElementType type) {
    const int i = indexOf(id);
    if (i < 0 || document_.blocks()[i].type() == type) return;
    checkpoint();
    ScriptBlocks blocks = document_.blocks();
    blocks[i] = blocks[i].copyWith({.type = type});
    setBlocks(std::move(blocks));
}

void ScriptEditorController::cycleTypeForward() {
    const int i = focusedIndex();
    if (i < 0) return;
    const auto& block = document_.blocks()[i];
    // If the rules return the same type, changeType stops early and no undo step is made.
    changeType(block.id(), rules_->nextElement(block.type()));
}

void ScriptEditorController::cycleTypeBackward() {
    const int i = focusedIndex();
    if (i < 0) return;
    const auto& block = document_.blocks()[i];
    changeType(block.id(), rules_->previousElement(block.type()));
}

void ScriptEditorController::insertNewBlockAfter(const QString& id) {
    const int i = indexOf(id);
    if (i < 0) return;
    checkpoint();
    ScriptBlock block(newId_(), rules_->nextAfter(document_.blocks()[i].type()), QString());
    // The id must be read before the block is moved into the list, as the move empties the block's
    // body pointer.
    focusedBlockId_ = block.id();
    ScriptBlocks blocks = document_.blocks();
    blocks.insert(i + 1, std::move(block));
    setBlocks(std::move(blocks));
}

void ScriptEditorController::insertBlockAt(int index, ScriptElementType type) {
    checkpoint();
    const int n = static_cast<int>(document_.blocks().size());
    ScriptBlock block(newId_(), type, QString());
    focusedBlockId_ = block.id();
    ScriptBlocks blocks = document_.blocks();
    // Out-of-range positions are clamped: in a list of 4, index -3 inserts at 0 and index 99
    // appends at 4. This also works on an empty script.
    blocks.insert(std::clamp(index, 0, n), std::move(block));
    setBlocks(std::move(blocks));
}

void ScriptEditorController::duplicateBlock(const QString& id) {
    const int i = indexOf(id);
    if (i < 0) return;
    checkpoint();
    // Type, text and metadata carry over, but the id must be new, because lookups by id stop at
    // the first match.
    ScriptBlock copy = document_.blocks()[i].copyWith({.id = newId_()});
    focusedBlockId_ = copy.id();
    ScriptBlocks blocks = document_.blocks();
    blocks.insert(i + 1, std::move(copy));
    setBlocks(std::move(blocks));
}

void ScriptEditorController::removeBlock(const QString& id) {
    const int i = indexOf(id);
    if (i < 0) return;
    checkpoint();
    ScriptBlocks blocks = document_.blocks();
    blocks.removeAt(i);
    if (blocks.isEmpty()) {
        focusedBlockId_.reset();
    } else {
        // Focus goes to the block that moved into the gap, or to the new last one. Removing index
        // 2 of 3 leaves 2 blocks, and min(2, 1) focuses index 1.
        focusedBlockId_ = blocks[std::min<qsizetype>(i, blocks.size() - 1)].id();
    }
    setBlocks(std::move(blocks));
}

void ScriptEditorController::moveBlock(const QString& id, int delta) {
    const int p = indexOf(id);
    const int n = static_cast<int>(document_.blocks().size());
    // A move past either end is ignored, not clamped or wrapped.
    if (delta == 0 || p < 0 || p + delta < 0 || p + delta > n - 1) return;
    checkpoint();
    ScriptBlocks blocks = document_.blocks();
    ScriptBlock block = blocks.takeAt(p);
    // The index applies to the list without the block, which makes p + delta its final position.
    // In A B C D, moving B by 2 leaves A C D, and inserting at 3 gives A C D B.
    blocks.insert(p + delta, block);
    focusedBlockId_ = id;
    setBlocks(std::move(blocks));
}

// Moves a scene, meaning its opening block and everything up to the next opening, so that it ends
// up as scene number toIndex. The id must be that of an opening block. Blocks before the first
// opening belong to no scene and stay in front. The blocks reference stays valid until setBlocks
// replaces the document.
void ScriptEditorController::moveScene(const QString& id, int toIndex) {
    const auto& blocks = document_.blocks();
    const int n = static_cast<int>(blocks.size());
    std::vector<int> openings;
    for (int i = 0; i < n; ++i) {
        if (isSceneOpening(blocks[i].type())) openings.push_back(i);
    }
    const int sceneCount = static_cast<int>(openings.size());
    int from = -1;
    for (int k = 0; k < sceneCount; ++k) {
        if (blocks[openings[k]].id() == id) {
            from = k;
            break;
        }
    }
    if (from < 0 || toIndex < 0 || toIndex >= sceneCount || toIndex == from) return;
    checkpoint();
    const int begin = openings[from];
    const int end = from + 1 < sceneCount ? openings[from + 1] : n;
    ScriptBlocks scene = blocks.mid(begin, end - begin);
    ScriptBlocks rest;
    rest.reserve(n - scene.size());
    rest.append(blocks.mid(0, begin));
    rest.append(blocks.mid(end));
    // Positions of the other scenes in the shortened list: openings after the scene shift back.
    const auto openingInRest = [&](int k) { return k < from ? openings[k] : openings[k] - (end - begin); };
    int insertAt;
    if (toIndex < from) {
        insertAt = openingInRest(toIndex);
    } else {
        // Moving later means landing before the scene that follows the target, or at the end. With
        // openings 0, 3, 5 in 8 blocks, moving scene 0 to 1 removes 3 blocks, so the opening at 5
        // becomes 2 and the scene goes in there.
        insertAt = toIndex + 1 < sceneCount ? openingInRest(toIndex + 1) : static_cast<int>(rest.size());
    }
    for (int i = 0; i < scene.size(); ++i) rest.insert(insertAt + i, scene[i]);
    focusedBlockId_ = scene.front().id();
    setBlocks(std::move(rest));
}

void ScriptEditorController::undo() {
    if (undoStack_.empty()) return;
    // The current state is saved before it is overwritten, so redo can return to it, focus
    // included.
    redoStack_.push_back(snapshot());
    Snapshot previous = std::move(undoStack_.back());
    undoStack_.pop_back();
    restore(previous);
}

void ScriptEditorController::redo() {
    if (redoStack_.empty()) return;
    // Pushes directly, since checkpoint would clear the redo stack being read. No limit check is
    // needed: undo and redo only pass steps between the stacks, so their total does not grow.
    undoStack_.push_back(snapshot());
    Snapshot next = std::move(redoStack_.back());
    redoStack_.pop_back();
    restore(next);
}

}  // namespace tessarine_export
