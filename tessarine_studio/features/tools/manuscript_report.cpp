/*
 * Turns a model's free-form reply into a Report. Report::parse() cuts out the outermost braces,
 * escapes raw control characters inside strings, parses the result and passes it to
 * Report::fromJson(). The readers there accept absent and null members but throw on a value of the
 * wrong kind, and parse() answers such a throw by using the reply's text as the summary.
 */
#include "features/tools/manuscript_report.h"

#include "protocol/errors.h"

namespace tessarine_studio::manuscript_analysis {

namespace {

using tessarine_client::Json;
using tessarine_client::TypeError;

// get_ref needs a value that is a string, so callers test is_string() first.
QString textOf(const Json& value) { return QString::fromStdString(value.get_ref<const std::string&>()); }

// Being noreturn, it lets the readers use the value straight after the check without an else.
[[noreturn]] void wrongKind(const char* key, const Json& value, const char* wanted) {
    throw TypeError(std::string("\"") + key + "\" is " + std::string(tessarine_client::jsonKindName(value)) + ", not " +
                    wanted + ".");
}

// A string member, `fallback` when absent or null.
QString stringMember(const Json& object, const char* key, const QString& fallback) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    if (!it->is_string()) wrongKind(key, *it, "a text");
    return textOf(*it);
}

// A list of texts: numbers and booleans as written, nulls and blank texts left out.
QStringList strings(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (!it->is_array()) wrongKind(key, *it, "a list");
    QStringList out;
    // The elements are treated more gently than the list itself: ["a", null, 3, " "] gives "a" and
    // "3". Kept texts are not trimmed, and a nested object or list stays as its JSON text.
    for (const Json& element : *it) {
        if (element.is_null()) continue;
        const QString text =
            element.is_string() ? textOf(element) : QString::fromStdString(tessarine_client::dumpJson(element));
        if (!text.trimmed().isEmpty()) out.append(text);
    }
    return out;
}

// Expects 0 to 15: 11 gives 'a' + 1, which is 'b'.
QChar hexDigit(int value) { return QChar(value < 10 ? '0' + value : 'a' + value - 10); }

}  // namespace

Section Section::fromJson(const Json& object) {
    return {stringMember(object, "title", QStringLiteral("Notes")), stringMember(object, "assessment", QString())};
}

Report Report::fromJson(const Json& object) {
    Report report;
    report.summary = stringMember(object, "summary", QString());
    report.strengths = strings(object, "strengths");
    report.concerns = strings(object, "concerns");
    if (const auto it = object.find("sections"); it != object.end() && !it->is_null()) {
        if (!it->is_array()) wrongKind("sections", *it, "a list");
        for (const Json& element : *it) {
            if (!element.is_object()) continue;
            Section section = Section::fromJson(element);
            // A title without an assessment says nothing, so the section is dropped. Elements that
            // are no objects are skipped, but a title of the wrong kind still throws and ends the
            // whole reading.
            if (!section.assessment.isEmpty()) report.sections.push_back(std::move(section));
        }
    }
    report.nextSteps = strings(object, "nextSteps");
    return report;
}

Report Report::parse(const QString& reply) {
    // In 'Here: {"summary":"ok"} Done.' the braces are at 6 and 21, so 16 characters are cut out.
    // The test end > start turns away a reply such as "} {".
    const qsizetype start = reply.indexOf(QLatin1Char('{'));
    const qsizetype end = reply.lastIndexOf(QLatin1Char('}'));
    if (start >= 0 && end > start) {
        try {
            // JSON does not allow raw control characters in strings, so the escaping must come
            // before the parsing.
            const QString escaped = escapeJsonStringControlChars(reply.mid(start, end - start + 1));
            const Json value = tessarine_client::parseJson(escaped.toStdString());
            if (value.is_object()) return fromJson(value);
        } catch (const std::exception&) {
            // Not the object we read: the reply is shown as it came.
        }
    }
    // Uses the whole reply and not the cut-out part, so prose around the braces is kept. A blank
    // reply gives a report for which isEmpty() is true.
    Report report;
    report.summary = reply.trimmed();
    return report;
}

// Walks the text with two flags, inside a string and just after a backslash. A line break between
// members is copied, while one inside a string becomes a backslash and an n.
QString escapeJsonStringControlChars(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool inString = false;
    bool escapePending = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!inString) {
            out.append(ch);
            if (c == u'"') inString = true;
        } else if (escapePending) {
            // The character after a backslash is copied without being examined, so an escaped
            // quote does not end the string, and the second of two backslashes does not start a
            // new escape.
            out.append(ch);
            escapePending = false;
        } else if (c == u'\\') {
            out.append(ch);
            escapePending = true;
        } else if (c == u'"') {
            out.append(ch);
            inString = false;
        } else if (c < 32) {
            switch (c) {
                case 8: out.append(QLatin1String("\\b")); break;
                case 9: out.append(QLatin1String("\\t")); break;
                case 10: out.append(QLatin1String("\\n")); break;
                case 12: out.append(QLatin1String("\\f")); break;
                case 13: out.append(QLatin1String("\\r")); break;
                default:
                    // Control characters without a short form get four hex digits: 27 splits into
                    // 1 and 11 and ends in 001b.
                    out.append(QLatin1String("\\u00"));
                    out.append(hexDigit(c >> 4));
                    out.append(hexDigit(c & 0xf));
            }
        } else {
            out.append(ch);
        }
    }
    return out;
}

}  // namespace tessarine_studio::manuscript_analysis
