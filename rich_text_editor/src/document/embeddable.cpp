/*
 * Converts embeds to and from their one-key JSON form, with the type as key, and builds image,
 * video and custom embeds on top of it. Custom text is parsed first, then goes through the same
 * object conversion before its data is checked to be text.
 */
#include "document/embeddable.h"

#include "delta/errors.h"

namespace rich_text_editor {

Json Embeddable::toJson() const {
    Json json = Json::object();
    json[type_] = data_;
    return json;
}

Embeddable Embeddable::fromJson(const Json& object) {
    if (!object.is_object()) throw TypeError("An embed must be a JSON object: " + dumpJson(object));
    if (object.empty()) throw StateError("An embed object needs a type: {}");
    auto first = object.begin();
    return Embeddable(first.key(), first.value());
}

Embeddable BlockEmbed::image(const QString& source) { return Embeddable("image", source.toStdString()); }

Embeddable BlockEmbed::video(const QString& source) { return Embeddable("video", source.toStdString()); }

Embeddable CustomBlockEmbed::fromJsonString(const QString& text) {
    // The last argument makes bad JSON come back as a discarded value instead of a parser
    // exception, so the caller gets a TypeError.
    Json decoded = Json::parse(text.toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object()) {
        throw TypeError("A custom embed must be the JSON text of an object: " + text.toStdString());
    }
    Embeddable embed = Embeddable::fromJson(decoded);
    if (!embed.data().is_string()) {
        throw TypeError("The data of a custom embed must be text: " + text.toStdString());
    }
    return embed;
}

}  // namespace rich_text_editor
