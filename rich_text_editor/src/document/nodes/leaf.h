#pragma once

// The leaves of the document tree: runs of text and embeds.

#include "document/nodes/node.h"

namespace rich_text_editor {

class Line;

// A run of text with one style, or one embed.
class Leaf : public Node {
public:
    // An Embeddable gives an Embed, text a RichText; both with an empty style.
    static Leaf* create(const LeafValue& value);

    Line* line() const;
    virtual LeafValue value() const = 0;
    Leaf* nextLeaf() const { return static_cast<Leaf*>(next()); }
    Leaf* previousLeaf() const { return static_cast<Leaf*>(previous()); }

    Delta toDelta() const override;
    void insert(int index, const LeafValue& data, const Style& style) override;
    void retain(int index, int length, const Style* style) override;
    void deleteAt(int index, int length) override;
    void adjust() override;

    // Applies a non-empty style, then tidies up with the neighbours.
    void format(const Style& style);
    // Splits at `index` and returns the leaf that starts there (none at the end of the line).
    Leaf* splitAt(int index);
    // Exactly the leaf covering [index, index + length).
    Leaf* isolate(int index, int length);
    // Appends this leaf's insert to `delta`.
    void appendTo(Delta& delta) const;

protected:
    using Node::Node;
};

class RichText : public Leaf {
public:
    explicit RichText(QString text = {})
        : Leaf(NodeKind::Text, static_cast<int>(text.size())), text_(std::move(text)) {}

    const QString& text() const { return text_; }
    void setText(QString text);
    LeafValue value() const override { return text_; }
    Node* newInstance() const override { return new RichText(text_); }
    QString toPlainText() const override { return text_; }
    std::string toString() const override;

private:
    QString text_;
};

class Embed : public Leaf {
public:
    explicit Embed(Embeddable value) : Leaf(NodeKind::Embed, 1), value_(std::move(value)) {}

    const Embeddable& embeddable() const { return value_; }
    LeafValue value() const override { return value_; }
    Node* newInstance() const override { return new Embed(value_); }
    QString toPlainText() const override { return QString(QChar(0xFFFC)); }
    std::string toString() const override;

private:
    Embeddable value_;
};

}  // namespace rich_text_editor
