#pragma once

// A line of the document tree.

#include "document/nodes/node.h"

namespace rich_text_editor {

class Block;
class Leaf;
struct OffsetValue;

// One line: leaves followed by a newline, which is not a node. Its style holds the attributes of
// its newline; a line with block attributes (other than header) sits in a Block.
class Line : public RichContainer {
public:
    Line() : RichContainer(NodeKind::Line, 1) {}

    Node* newInstance() const override { return new Line(); }
    Block* block() const;
    // The line after this one in document order, entering blocks.
    Line* nextLine() const;
    bool hasEmbed() const;
    Leaf* firstLeaf() const;

    Delta toDelta() const override;
    void appendTo(Delta& delta) const;
    QString toPlainText() const override;
    std::string toString() const override;

    void insert(int index, const LeafValue& data, const Style& style) override;
    void retain(int index, int length, const Style* style) override;
    void deleteAt(int index, int length) override;

    // Range queries from this line on (offset inside the line).
    Style collectStyle(int offset, int length) const;
    std::vector<Style> collectAllStyles(int offset, int length) const;
    std::vector<OffsetValue> collectAllStylesWithOffsets(int offset, int length) const;
    std::vector<OffsetValue> collectAllIndividualStylesAndEmbed(int offset, int length, int beg = 0) const;
    QString getPlainText(int offset, int length) const;

private:
    void insertSafe(int index, const LeafValue& data, const Style& style);
    Line* getNextLine(int index);
    void format(const Style& style);
    void applyBlockStyles(const Style& style);
    void wrap(Block* block);
    void unwrap();
    // This line's part of a retain; returns what is left for the following lines.
    int retainHere(int index, int length, const Style& style);
    // This line's part of collectStyle: the common style and the keys it excluded.
    Style ownCollectStyle(int offset, int length, std::vector<std::string>& excluded) const;
};

}  // namespace rich_text_editor
