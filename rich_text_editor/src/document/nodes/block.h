#pragma once

// The containers of the document tree: blocks of styled lines, and the root.

#include "document/nodes/node.h"

namespace rich_text_editor {

// Consecutive lines that share block attributes (lists, code, quotations, indents, ...).
class Block : public RichContainer {
public:
    Block() : RichContainer(NodeKind::Block) {}

    Node* newInstance() const override { return new Block(); }
    Delta toDelta() const override;
    std::string toString() const override;
    // Removes an empty block; merges with neighbouring blocks of equal style.
    void adjust() override;
};

// The top of the tree: lines and blocks.
class Root : public RichContainer {
public:
    Root() : RichContainer(NodeKind::Root) {}

    Node* newInstance() const override { return new Root(); }
    Delta toDelta() const override;
    std::string toString() const override;
};

}  // namespace rich_text_editor
