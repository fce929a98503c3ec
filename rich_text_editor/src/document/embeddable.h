#pragma once

// Embedded objects of a document (images, rules and the like).

#include "delta/json.h"

#include <QString>

#include <string>

namespace rich_text_editor {

// An embedded object of a document: a type and its data. Counts 1 in offsets and lengths.
class Embeddable {
public:
    Embeddable(std::string type, Json data) : type_(std::move(type)), data_(std::move(data)) {}

    const std::string& type() const { return type_; }
    const Json& data() const { return data_; }

    // The one-key object {type: data}.
    Json toJson() const;
    // Type and data are the object's first key and value; the rest is ignored.
    static Embeddable fromJson(const Json& object);

    bool operator==(const Embeddable& other) const { return type_ == other.type_ && data_ == other.data_; }

private:
    std::string type_;
    Json data_;
};

// Embeds whose data is text.
struct BlockEmbed {
    static Embeddable image(const QString& source);
    static Embeddable video(const QString& source);
};

struct CustomBlockEmbed {
    // Decodes the JSON text of a one-key object whose value is text; TypeError otherwise.
    static Embeddable fromJsonString(const QString& text);
};

}  // namespace rich_text_editor
