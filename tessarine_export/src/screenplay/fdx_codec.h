#pragma once

// Screenplays read from and written to Final Draft files, with what an import leaves to the author.

#include "screenplay/screenplay_title_page.h"
#include "screenplay/script_document.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessarine_export {

// A paragraph whose Final Draft type has no element type here; the author picks one before
// the import, keyed by the block's id.
struct FdxUnresolvedParagraph {
    QString style;
    QString text;
    QString blockId;
    friend bool operator==(const FdxUnresolvedParagraph&, const FdxUnresolvedParagraph&) = default;
};

struct FdxImportReview {
    ScriptDocument document;
    QList<FdxUnresolvedParagraph> unresolved;
    ScriptTitleFields titlePage;  // the TitlePage's lines; never script elements
};

struct FdxExportWarning {
    QString message;
    friend bool operator==(const FdxExportWarning&, const FdxExportWarning&) = default;
};

struct FdxExportResult {
    QString xml;
    QList<FdxExportWarning> warnings;
};

// Reads and writes Final Draft XML.
class FdxCodec {
public:
    FdxCodec() = delete;

    // Empty with the reader's error in *error when the text is not well-formed XML (or is
    // refused: a document type declaration, too deep, too large). Block ids are unique: a
    // repeated Number gets "-2", "-3", … and generated ids skip every id the file gives.
    static std::optional<FdxImportReview> decodeWithReview(const QString& xml, QString* error = nullptr);

    // Never fails; lists what Final Draft cannot carry exactly, one warning at most per block.
    static FdxExportResult encodeWithWarnings(const ScriptDocument& document, const QString& title = {});
    static FdxExportResult encodeWithWarnings(const ScriptDocument& document, const ScriptTitleFields& titlePage);

    // The paragraph type an element is written as in a profile, empty when it has none.
    static QString paragraphTypeFor(ScriptElementType type, ScriptFormatProfile profile);
    // The element type a paragraph type reads as, none when it has none.
    static std::optional<ScriptElementType> elementTypeFor(QStringView paragraphType);
};

}  // namespace tessarine_export
