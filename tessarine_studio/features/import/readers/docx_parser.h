#pragma once

// Word manuscripts read into chapters and scenes.

#include "features/import/readers/delta_text.h"
#include "features/import/readers/section_kind.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tessarine_export {
struct XmlNode;
}

namespace tessarine_studio {

// One section of a Word manuscript: the text between two headings, as Delta JSON.
struct DocxSection {
    QString id;
    QString title;
    QString deltaJson;
    SectionKind kind = SectionKind::scene;

    int wordCount() const;
    int charCount() const;
    // Both in one reading of the text.
    delta_text::Counts counts() const;
};

// Reads a Word document (DOCX) into sections split at its headings. A document whose text is
// empty gives an empty list; a file that is not a Word document, or is damaged or hostile, throws
// tessarine_export::ReadError with the reason.
class DocxParser {
public:
    DocxParser() = delete;

    static QList<DocxSection> parse(const QByteArray& bytes);

    // The steps, public for their tests.
    using StyleLevels = QHash<QString, int>;
    // A paragraph's place in a numbered or bulleted list: the numbering's id and the level.
    struct NumberingRef {
        QString numId;
        std::optional<int> level;
    };
    // What a document's lists look like: per numbering id and level the number format ("bullet",
    // "decimal", "lowerRoman", "none", ...), and the numbering that paragraph styles carry.
    struct Lists {
        QHash<QString, QHash<int, QString>> formats;
        QHash<QString, NumberingRef> styles;
    };
    static StyleLevels parseHeadingStyles(const QByteArray& stylesXml);
    static QHash<QString, NumberingRef> parseStyleNumbering(const QByteArray& stylesXml);
    static QHash<QString, QHash<int, QString>> parseNumbering(const QByteArray& numberingXml);
    static QList<DocxSection> parseDocument(const QByteArray& documentXml, const StyleLevels& styles,
                                            const Lists& lists = {});
    static std::optional<int> getLevel(const tessarine_export::XmlNode& paragraph, const StyleLevels& styles);
    static QString titleFromText(const QString& text);
};

}  // namespace tessarine_studio
