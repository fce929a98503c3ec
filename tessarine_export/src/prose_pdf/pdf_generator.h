#pragma once

// Typesets a prose book as a PDF under a BookFormatSettings. Pure work that returns a value: callers run
// it off the user-interface thread.

#include "book/book_input.h"
#include "pdf/pdf_layout.h"
#include "protocol/records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace tessarine_export {

struct BookFormatSettings;
class FontBytesLoader;

struct ProsePdfResult {
    QByteArray bytes;
    int pageCount = 0;  // every page of the file: cover, title, matter, part and chapter pages
};

struct PdfDropCap {
    pdf::PdfFacePtr face;
    int lines = 3;
};

// What a caller may add beyond the book: another font source, and a list that receives every
// placed line of text with its page and box.
struct PdfGeneratorOptions {
    const FontBytesLoader* fonts = nullptr;  // none: the application's packaged fonts
    QList<pdf::PlacedText>* placed = nullptr;
};

class PdfGenerator {
public:
    using Options = PdfGeneratorOptions;

    static ProsePdfResult generateResult(const std::optional<QString>& authorName, const tessarine_client::Book& book,
                                         const std::vector<tessarine_client::Chapter>& chapters,
                                         const BookFormatSettings& format,
                                         const std::vector<tessarine_client::FrontMatterPage>& matterPages,
                                         bool includeCover, const std::vector<tessarine_client::BookPart>& parts,
                                         const std::optional<QByteArray>& sceneBreakImage,
                                         const SceneContents& sceneContents,
                                         const std::optional<QByteArray>& coverImageBytes = std::nullopt,
                                         const Options& options = {});

    // The blocks of one Delta JSON text; malformed content gives none. Footnotes of a text that
    // reads through are appended to `footnotes` and marked by their number in the list.
    static QList<pdf::Block> _deltaToWidgets(const std::optional<std::string>& content, pdf::TextAlign paragraphAlign,
                                             const pdf::TextStyle& base, const pdf::TextStyle& boldItalic,
                                             const pdf::TextStyle& bold, const pdf::PdfFacePtr& headingFace,
                                             double baseSize, double lineHeight, const pdf::TextStyle& italic,
                                             const std::optional<PdfDropCap>& dropCap = std::nullopt,
                                             QStringList* footnotes = nullptr);

    // One run: its text in the style its "bold", "italic", "underline" and "strike" ask for.
    static pdf::Span _span(const QString& text, const nlohmann::ordered_json* attributes, const pdf::TextStyle& base,
                           const pdf::TextStyle& bold, const pdf::TextStyle& italic, const pdf::TextStyle& boldItalic);

    // Lower-case roman numeral; below 1, the decimal text.
    static QString _romanize(int n);
};

}  // namespace tessarine_export
