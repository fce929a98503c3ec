#pragma once

// Screenplays read from and written to Word documents.

#include "screenplay/screenplay_title_page.h"
#include "screenplay/script_document.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tessarine_export {

// Reads and writes screenplays as Word documents: one paragraph style per element type.
class DocxScreenplayCodec {
public:
    DocxScreenplayCodec() = delete;

    // Empty with the archive's or the XML reader's error in *error when the bytes are not a
    // readable archive or the main part is not well-formed. An archive without a main part
    // reads as an empty script.
    // Title page paragraphs (the styles encode writes them with) go to *titlePage when given.
    static std::optional<ScriptDocument> decode(const QByteArray& bytes, QString* error = nullptr,
                                                ScriptTitleFields* titlePage = nullptr);
    // Reads the text of a main document part; ids "docx-1", "docx-2", … count the blocks kept.
    static std::optional<ScriptDocument> decodeXml(const QString& xml, QString* error = nullptr,
                                                   ScriptTitleFields* titlePage = nullptr);

    // Never fails. Laid out as a screenplay: Courier 12, element indents, page breaks where the
    // paginator puts them.
    static QByteArray encode(const ScriptDocument& document, const QString& title = {});
    static QByteArray encode(const ScriptDocument& document, const ScriptTitleFields& titlePage);
    // The package's parts in archive order: name and UTF-8 bytes.
    static QList<std::pair<QString, QByteArray>> packageParts(const ScriptDocument& document, const QString& title);
    static QList<std::pair<QString, QByteArray>> packageParts(const ScriptDocument& document,
                                                              const ScriptTitleFields& titlePage);

    // The element type of a paragraph from its style (lower case) and text.
    static ScriptElementType typeFor(const QString& style, QStringView text);
    // The style id an element type is written with.
    static QString styleIdFor(ScriptElementType type);
};

}  // namespace tessarine_export
