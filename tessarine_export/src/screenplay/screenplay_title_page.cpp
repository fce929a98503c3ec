/*
 * Converts title page data between its stored JSON text and its fields, and supplies the title and
 * key names for a title page made of key and value pairs. One table of members drives both reading
 * and writing. Reading is forgiving about absent text and strict about kinds, falling back to an
 * empty page; writing trims the values and leaves out blank ones.
 */
#include "screenplay/screenplay_title_page.h"

#include "screenplay/script_text.h"

#include <array>

namespace tessarine_export {

namespace {

using Field = std::optional<QString> ScreenplayTitlePageData::*;
// Pairs a JSON key with the field it fills. A new entry is read and written without further code,
// and the table's order is the order of the keys in the output.
struct Member {
    const char* key;
    Field field;
};
constexpr std::array<Member, 5> kMembers = {{
    {"title", &ScreenplayTitlePageData::title},
    {"credit", &ScreenplayTitlePageData::credit},
    {"contact", &ScreenplayTitlePageData::contact},
    {"draftDate", &ScreenplayTitlePageData::draftDate},
    {"revisionLabel", &ScreenplayTitlePageData::revisionLabel},
}};

}  // namespace

const ScreenplayTitlePageData& ScreenplayTitlePageData::empty() {
    static const ScreenplayTitlePageData value;
    return value;
}

ScreenplayTitlePageData ScreenplayTitlePageData::fromJson(const std::optional<QString>& text) {
    if (!text) return {};
    const QByteArray utf8 = text->toUtf8();
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next.
    const auto parsed = nlohmann::json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return {};
    ScreenplayTitlePageData page;
    for (const auto& member : kMembers) {
        const auto it = parsed.find(member.key);
        // A null member counts as absent, unlike a member of another kind: {"title":null} keeps
        // the rest of the page, {"title":5} does not. Keys outside the table are ignored and so
        // are not written back.
        if (it == parsed.end() || it->is_null()) continue;
        // One member of the wrong kind discards the whole title page.
        if (!it->is_string()) return {};
        page.*member.field = QString::fromStdString(it->get_ref<const std::string&>());
    }
    return page;
}

nlohmann::ordered_json ScreenplayTitlePageData::toJson() const {
    auto object = nlohmann::ordered_json::object();
    for (const auto& member : kMembers) {
        if (const auto v = value(this->*member.field)) object[member.key] = v->toStdString();
    }
    return object;
}

std::optional<QString> ScreenplayTitlePageData::toStoredText() const {
    const auto object = toJson();
    // A page with nothing to say is stored as no text rather than "{}"; fromJson reads both as an
    // empty page.
    if (object.empty()) return std::nullopt;
    return QString::fromStdString(object.dump());
}

// Blank and absent are the same here, which is how toJson comes to drop a field holding only
// spaces.
std::optional<QString> ScreenplayTitlePageData::value(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    QString trimmed = trimmedText(*text);
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// Works on its own copy of the fields. The first key matching "Title" in any case gets the new
// value and keeps its spelling and place; without one, the title goes in front. A blank title
// changes nothing.
ScriptTitleFields titleFieldsWithTitle(ScriptTitleFields fields, const QString& title) {
    const QStringView t = trimmedView(title);
    if (t.isEmpty()) return fields;
    for (auto& field : fields) {
        if (field.key.compare(u"Title", Qt::CaseInsensitive) == 0) {
            field.value = t.toString();
            return fields;
        }
    }
    fields.prepend({QStringLiteral("Title"), t.toString()});
    return fields;
}

// Not interchangeable with the JSON keys of kMembers: "Draft date" here is "draftDate" there, and
// "Author" has no member.
const QStringList& standardTitleKeys() {
    static const QStringList keys = {QStringLiteral("Title"),   QStringLiteral("Credit"),
                                     QStringLiteral("Author"),  QStringLiteral("Source"),
                                     QStringLiteral("Draft date"), QStringLiteral("Contact"),
                                     QStringLiteral("Copyright"), QStringLiteral("Notes")};
    return keys;
}

}  // namespace tessarine_export
