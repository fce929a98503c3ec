#pragma once

// The base of the document tree's nodes, and nodes found by position.

#include "delta/delta.h"
#include "document/embeddable.h"
#include "document/style.h"

#include <QString>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rich_text_editor {

class RichContainer;
class Node;

// What a leaf holds, and what is inserted into the tree: text or an embed.
using LeafValue = std::variant<QString, Embeddable>;

enum class NodeKind : std::uint8_t { Root, Block, Line, Text, Embed };

// A node found by position: the node and the offset inside it. Empty when no node was found.
struct ChildQuery {
    Node* node = nullptr;
    int offset = 0;
    bool isEmpty() const { return node == nullptr; }
};

// An entry of the document tree. Lengths count UTF-16 code units and are kept exact as the tree
// changes (a change propagates its difference to the ancestors), so offsets and lengths are
// always up to date without recomputation.
class Node {
public:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node() = default;

    NodeKind kind() const { return kind_; }
    bool isRoot() const { return kind_ == NodeKind::Root; }
    bool isBlock() const { return kind_ == NodeKind::Block; }
    bool isLine() const { return kind_ == NodeKind::Line; }
    bool isLeaf() const { return kind_ == NodeKind::Text || kind_ == NodeKind::Embed; }
    bool isText() const { return kind_ == NodeKind::Text; }
    bool isEmbed() const { return kind_ == NodeKind::Embed; }

    RichContainer* parent() const { return parent_; }
    Node* next() const { return next_; }
    Node* previous() const { return prev_; }
    const Style& style() const { return style_; }

    int length() const { return length_; }
    // Position inside the parent (0 when first or unmounted).
    int offset() const;
    // Position in the document.
    int documentOffset() const;
    bool isFirst() const { return prev_ == nullptr; }
    bool isLast() const { return next_ == nullptr; }
    bool containsOffset(int offset) const;

    // An empty node of the same kind (a text leaf keeps its text); the caller owns it.
    virtual Node* newInstance() const = 0;
    // newInstance() with this node's style.
    Node* clone() const;
    void applyStyle(const Style& style);
    void clearStyle();

    // Link `entry` (owned by no one) beside this node; this node's parent takes ownership.
    void insertBefore(Node* entry);
    void insertAfter(Node* entry);
    // Takes the node out of its parent; the caller owns it afterwards.
    void unlink();

    virtual QString toPlainText() const = 0;
    virtual Delta toDelta() const = 0;
    virtual void insert(int index, const LeafValue& data, const Style& style) = 0;
    // Applies `style` over [index, index + length); a null style does nothing.
    virtual void retain(int index, int length, const Style* style) = 0;
    virtual void deleteAt(int index, int length) = 0;
    virtual void adjust() {}
    // Diagnostic text form.
    virtual std::string toString() const = 0;

    // Nodes that leave the tree are deleted when the current operation has finished, so that
    // an algorithm may drop a node it is still standing on.
    static void dispose(Node* node);
    static void collectGarbage();

protected:
    explicit Node(NodeKind kind, int length = 0) : kind_(kind), length_(length) {}
    // Records a change of this node's own length and passes it up.
    void addLength(int delta);

private:
    friend class RichContainer;

    NodeKind kind_;
    RichContainer* parent_ = nullptr;
    Node* prev_ = nullptr;
    Node* next_ = nullptr;
    Style style_;
    int length_ = 0;
    mutable int slot_ = -1;
};

// A node with children in an ordered list. Large child lists get a position index (a Fenwick
// tree over the children's lengths) so that finding a child by offset stays logarithmic.
class RichContainer : public Node {
public:
    ~RichContainer() override;

    Node* first() const { return first_; }
    Node* last() const { return last_; }
    int childCount() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    bool isNotEmpty() const { return count_ != 0; }

    // The child made when inserting into an empty container: an empty line.
    virtual Node* defaultChild() const;
    void add(Node* node);
    void addFirst(Node* node);
    // Takes `node` out; the caller owns it afterwards.
    void remove(Node* node);

    ChildQuery queryChild(int offset, bool inclusive) const;
    // Moves every child to the end of `target` and tidies the seam.
    void moveChildToNewParent(RichContainer* target);

    void insert(int index, const LeafValue& data, const Style& style) override;
    void retain(int index, int length, const Style* style) override;
    void deleteAt(int index, int length) override;
    QString toPlainText() const override;

protected:
    explicit RichContainer(NodeKind kind, int length = 0) : Node(kind, length) {}

private:
    friend class Node;
    static constexpr int kIndexThreshold = 32;

    void linkBetween(Node* before, Node* entry, Node* after);
    void unlinkChild(Node* node);
    void childLengthChanged(Node* child, int delta);
    void ensureIndex() const;
    int prefix(int count) const;
    void fenwickAdd(int slot, int delta) const;
    ChildQuery findIndexed(int offset) const;

    Node* first_ = nullptr;
    Node* last_ = nullptr;
    int count_ = 0;
    mutable std::vector<Node*> slots_;
    mutable std::vector<int> tree_;
    mutable bool indexValid_ = false;
};

}  // namespace rich_text_editor
