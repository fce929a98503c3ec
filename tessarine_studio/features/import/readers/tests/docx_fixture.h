/*
 * Builds WordprocessingML by joining strings: paragraphs and styles go into docx(), which wraps
 * them and zips the parts; nothing is escaped, so texts, ids and names must already be valid XML.
 */
#pragma once

// Small Word documents made in the test: a body of paragraphs and an optional styles part.

#include "zip_fixture.h"

#include <QString>

namespace docx_fixture {

// Only the wrapper takes the prefix: para() writes w: names, so another prefix needs a body
// written to match.
inline QByteArray documentXml(const QByteArray& body, const QByteArray& prefix = "w") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + prefix + ":document xmlns:" + prefix +
           "=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><" + prefix + ":body>" + body + "</" +
           prefix + ":body></" + prefix + ":document>";
}

inline QByteArray stylesXml(const QByteArray& styles) {
    return "<?xml version=\"1.0\"?><w:styles "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
           styles + "</w:styles>";
}

inline QByteArray style(const QByteArray& id, const QByteArray& name) {
    return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + name + "\"/></w:style>";
}

inline QByteArray para(const QByteArray& text, const QByteArray& styleId = {}) {
    const QByteArray properties =
        styleId.isEmpty() ? QByteArray() : "<w:pPr><w:pStyle w:val=\"" + styleId + "\"/></w:pPr>";
    return "<w:p>" + properties + "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

inline QByteArray docx(const QByteArray& body, const QByteArray& styles = {}) {
    std::vector<zip_fixture::Entry> entries = {
        {"[Content_Types].xml", "<Types/>"},
        {"word/document.xml", documentXml(body)},
    };
    // The default argument is null and leaves the styles part out; an empty but non-null array
    // such as QByteArray("") still writes word/styles.xml, with no style in it.
    if (!styles.isNull()) entries.push_back({"word/styles.xml", stylesXml(styles)});
    return zip_fixture::build(entries);
}

}  // namespace docx_fixture
