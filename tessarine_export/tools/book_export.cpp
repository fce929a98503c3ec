// tessarine-book-export BOOK.json OUT.{epub,docx,md,html,pdf}: writes a book file in the format that
// OUT's extension names, or prints the error and exits 1. `--help` describes the book file.
#include "book/book_file.h"
#include "docx/docx_generator.h"
#include "epub/epub_generator.h"
#include "prose_pdf/pdf_generator.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace tessarine_export;

namespace {

constexpr const char* kHelp = R"(usage: tessarine-book-export BOOK.json OUT.{epub,docx,md,html,pdf}

Writes the book in BOOK.json as an EPUB, a Word document, one Markdown file, the one-page HTML
preview or a PDF, chosen by OUT's extension. On failure it prints the error and exits with 1.

BOOK.json is one JSON object (only "book" is required; ids are UUID texts, made up when missing):
  "author"            the author's name (text)
  "book"              the book record: "id", "title", "subtitle", "description", "genre", "isbn",
                      "yearPublished"
  "parts"             list of parts: "id", "title", "subtitle"
  "chapters"          list of chapters in any order: "id", "title", "sortOrder" (reading order;
                      the list position when missing), "partId" (the id of a part), and "scenes":
                      a list of scenes with "id", "title", "sortOrder" and "content", the scene's
                      Delta JSON (a list of operations, or its text)
  "sceneContents"     optional map from scene id to Delta JSON, for scenes without "content"
  "frontMatterPages"  list of matter pages: "placement" ("front" or "back"), "pageType"
                      ("titlePage", "copyright", "dedication", … "aboutAuthor", "blank",
                      "custom"), "title", "content" (Delta JSON), "sortOrder", "isEnabled"
  "preset"            a formatting preset: classicFiction, modern, elegant, fantasy, romance,
                      thriller, nonfiction, manuscript (classicFiction when missing)
  "format"            or a saved book format record ("bodyFontKey", "lineHeight", "trimSize",
                      "dropCapEnabled", "sceneBreakStyle", …), which wins over "preset"
  "coverImage"        path of the EPUB's cover image (relative to BOOK.json); a plain cover when
                      missing
  "sceneBreakImage"   path of the picture of a "custom" scene break
)";

void err(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

QByteArray readFile(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

QByteArray plainCover() {
    QImage image(600, 900, QImage::Format_RGB32);
    image.fill(QColor(0x2b, 0x3a, 0x55));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::optional<QByteArray> sideFile(const nlohmann::ordered_json& root, const char* key, const QString& base) {
    const auto it = root.find(key);
    if (it == root.end() || !it->is_string()) return std::nullopt;
    const QString path = QFileInfo(base).dir().filePath(QString::fromStdString(it->get<std::string>()));
    bool ok = false;
    QByteArray bytes = readFile(path, &ok);
    if (!ok) throw BookFileError(std::string("Cannot read ") + key + ": " + path.toStdString());
    return bytes;
}

// The PDF lays out text with the GUI font machinery (no window is ever shown); the other
// formats start faster without it.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    if (argc != 3 || QFileInfo(QString::fromLocal8Bit(argv[2])).suffix().toLower() != u"pdf")
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = makeApplication(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kHelp, stderr);
        return 1;
    }
    const QString inPath = QString::fromLocal8Bit(argv[1]);
    const QString outPath = QString::fromLocal8Bit(argv[2]);
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    try {
        bool ok = false;
        const QByteArray text = readFile(inPath, &ok);
        if (!ok) throw BookFileError("Cannot read " + inPath.toStdString());
        const auto root = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
        if (root.is_discarded()) throw BookFileError(inPath.toStdString() + " is not JSON.");
        BookExportInput book = readBookFile(root);
        book.sceneBreakImage = sideFile(root, "sceneBreakImage", inPath);
        QByteArray out;
        if (suffix == u"epub") {
            EpubInput epub;
            static_cast<BookExportInput&>(epub) = std::move(book);
            epub.coverImage = sideFile(root, "coverImage", inPath).value_or(plainCover());
            out = EpubGenerator::generate(epub);
        } else if (suffix == u"docx") {
            out = DocxGenerator::generate(book);
        } else if (suffix == u"md") {
            out = QByteArray::fromStdString(bookAsMarkdown(book));
        } else if (suffix == u"html") {
            out = QByteArray::fromStdString(EpubGenerator::previewHtml(
                book.book, book.chapters, book.format, book.sceneContents, book.frontMatterPages, book.parts));
        } else if (suffix == u"pdf") {
            const std::optional<QString> author =
                book.author ? std::optional<QString>(QString::fromStdString(*book.author)) : std::nullopt;
            out = PdfGenerator::generateResult(author, book.book, book.chapters, book.format, book.frontMatterPages,
                                               false, book.parts, book.sceneBreakImage, book.sceneContents)
                      .bytes;
        } else {
            err("Unknown output type \"" + suffix.toStdString() + "\": use .epub, .docx, .md, .html or .pdf.");
            return 1;
        }
        QSaveFile file(outPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
            throw BookFileError("Cannot write " + outPath.toStdString() + ": " + file.errorString().toStdString());
    } catch (const std::exception& e) {
        err(e.what());
        return 1;
    }
    return 0;
}
