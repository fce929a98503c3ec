#pragma once

// One operation of a Delta: insert, retain or delete.

#include "delta/attribute_map.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>

namespace rich_text_editor {

// One Delta operation: an insert of text or of an embed value, a retain, or a delete.
// Lengths count UTF-16 code units; an embed counts 1.
class Operation {
public:
    enum class Type : std::uint8_t { Insert, Retain, Delete };

    static Operation insert(QString text, AttributeMap attributes = {});
    // Inserts a value that is not text (normally an embed object); its length is 1.
    static Operation insertData(Json data, AttributeMap attributes = {});
    static Operation retain(int length, AttributeMap attributes = {});
    static Operation remove(int length);

    Type type() const { return type_; }
    bool isInsert() const { return type_ == Type::Insert; }
    bool isRetain() const { return type_ == Type::Retain; }
    bool isDelete() const { return type_ == Type::Delete; }
    // "insert", "retain" or "delete".
    std::string_view key() const;
    int length() const { return length_; }

    // Insert data: text, or another JSON value (an embed object).
    bool isText() const { return type_ == Type::Insert && !data_; }
    bool isEmbed() const { return type_ == Type::Insert && data_; }
    const QString& text() const { return text_; }
    const Json& embedData() const;
    // The data as JSON (text as a JSON string); null for retains and deletes.
    Json data() const;

    const AttributeMap& attributes() const { return attributes_; }
    bool hasAttributes() const { return !attributes_.isEmpty(); }
    Operation withAttributes(AttributeMap attributes) const;
    // The part [from, from + length) of this operation (text is cut; others keep their data).
    Operation piece(int from, int length) const;

    Json toJson() const;
    // Reads one operation object; rejects what is not one with "Invalid data for Delta operation.".
    static Operation fromJson(const Json& object);

    bool operator==(const Operation& other) const;

private:
    friend class Delta;
    Operation(Type type, int length) : type_(type), length_(length) {}

    Type type_;
    int length_;
    QString text_;
    std::shared_ptr<const Json> data_;
    AttributeMap attributes_;
};

}  // namespace rich_text_editor
