#pragma once

// The script editor's state and its edits, without widgets.

#include "screenplay/script_document.h"
#include "screenplay/script_profile.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tessarine_export {

// Holds the script being edited, the focused element and 100 steps of undo. A plain object:
// every call changes its state synchronously and tells nobody; the view rebuilds afterwards.
class ScriptEditorController {
public:
    static constexpr int kUndoLimit = 100;

    // Makes the ids of new elements. The default gives random version-4 UUIDs: ids stay unique
    // however often one element is followed or duplicated, and the server can keep them.
    using IdGenerator = std::function<QString()>;

    explicit ScriptEditorController(ScriptDocument document, IdGenerator newId = {});

    const ScriptDocument& document() const { return document_; }
    const ScriptProfileRules& rules() const { return *rules_; }
    const std::optional<QString>& focusedBlockId() const { return focusedBlockId_; }
    int focusedIndex() const;
    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }

    void focusBlock(const QString& id);
    void moveFocus(int delta);
    void updateBlock(const QString& id, const ScriptBlock& block);
    void replaceText(const QString& id, const QString& text);
    void changeType(const QString& id, ScriptElementType type);
    void cycleTypeForward();
    void cycleTypeBackward();
    void insertNewBlockAfter(const QString& id);
    void insertBlockAt(int index, ScriptElementType type);
    void duplicateBlock(const QString& id);
    void removeBlock(const QString& id);
    void moveBlock(const QString& id, int delta);
    void moveScene(const QString& id, int toIndex);
    void undo();
    void redo();

private:
    struct Snapshot {
        ScriptDocument document;
        std::optional<QString> focusedBlockId;
    };

    int indexOf(const QString& id) const;
    void checkpoint();
    Snapshot snapshot() const;
    void restore(const Snapshot& snapshot);
    void setBlocks(ScriptBlocks blocks);

    ScriptDocument document_;
    const ScriptProfileRules* rules_;
    std::optional<QString> focusedBlockId_;
    std::deque<Snapshot> undoStack_;
    std::vector<Snapshot> redoStack_;
    IdGenerator newId_;
};

// A random version-4 UUID in lower case without braces.
QString newScriptBlockId();

}  // namespace tessarine_export
