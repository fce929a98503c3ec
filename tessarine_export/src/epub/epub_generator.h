#pragma once

// Reflowable EPUB 3 books, and the one-page HTML preview of a book.

#include "book/book_input.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine_export {

class EpubError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EpubInput : BookExportInput {
    QByteArray coverImage;                      // required
    std::optional<std::string> coverMediaType;  // as declared; the bytes decide what is written
    // dcterms:modified and the entries' times; when none, the book's (see exportStamp).
    std::optional<QDateTime> modified;
};

struct EpubGenerator {
    // The EPUB's bytes. Throws EpubError ("The cover image cannot be read.", "Failed to encode EPUB
    // archive.").
    static QByteArray generate(const EpubInput& input);

    static std::string previewHtml(const tessarine_client::Book& book,
                                   const std::vector<tessarine_client::Chapter>& chapters,
                                   const BookFormatSettings& format, const SceneContents& sceneContents,
                                   const std::vector<tessarine_client::FrontMatterPage>& frontMatterPages = {},
                                   const std::vector<tessarine_client::BookPart>& parts = {});

    // XML text: & < > and the double quote escaped; what XML cannot hold dropped.
    static std::string _esc(std::string_view text);
    // Delta JSON as XHTML; footnotes, when a list is given, are appended to it and referenced.
    static std::string _deltaToHtml(const std::optional<std::string>* deltaJson,
                                    std::vector<std::string>* footnotes = nullptr);
    static std::string _deltaToHtml(std::string_view deltaJson, std::vector<std::string>* footnotes = nullptr);
    static std::string _sceneBreakHtml(const BookFormatSettings& format, const std::string* ornamentPath);
    static std::string _applyRunIn(const std::string& html, int words);
    static std::string _footnotesSection(const std::vector<std::string>& footnotes);
    static std::string _chapterXhtml(const tessarine_client::Chapter& chapter, const std::string& title,
                                     const SceneContents& sceneContents, const BookFormatSettings& format,
                                     const std::string* ornamentPath);
};

// The navigation label of a matter page type ("About the Author") and its enumeration name.
std::string_view matterPageLabel(tessarine_client::FrontMatterPageType type);
std::string_view matterPageTypeName(tessarine_client::FrontMatterPageType type);

}  // namespace tessarine_export
