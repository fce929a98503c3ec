// tessarine-fixed-layout-export comic-epub|comic-pdf [--bleed] DOC.json OUT: writes a comic as a
// fixed-layout EPUB or a print PDF, or prints the checks' findings and exits 1. `--help`
// describes DOC.json.
#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/comic_book_json.h"
#include "fixed_layout/comic_book_pdf_generator.h"
#include "fixed_layout/comic_book_preflight.h"
#include "pdf/font_bytes_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <string>

using namespace tessarine_export;
using namespace tessarine_export::fixed_layout;

namespace {

constexpr const char* kUsage = R"(usage: tessarine-fixed-layout-export comic-epub|comic-pdf [--bleed] DOC.json OUT

comic-epub  writes a fixed-layout EPUB 3 after the EPUB checks.
comic-pdf   writes a print PDF after the print checks: pages at the trim size, or with --bleed
            grown by the document's bleed on every side, with crop marks in it.
Warnings are printed and do not stop the export. When a check finds an error the findings are
printed, nothing is written and the program exits with 1; so does any other failure.

)";

void err(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void printFindings(const std::vector<ComicBookIssue>& issues) {
    for (const auto& i : issues)
        err(std::string(i.isError() ? "error: " : "warning: ") + i.message +
            (i.pageId ? " (page " + *i.pageId + ")" : std::string()));
}

}  // namespace

int main(int argc, char** argv) {
    // Lettering is laid out with the GUI font machinery; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        std::fputs(kComicBookJsonHelp, stdout);
        return 0;
    }
    QStringList args;
    bool bleed = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bleed") == 0) bleed = true;
        else args << QString::fromLocal8Bit(argv[i]);
    }
    if (args.size() != 3 || (args[0] != u"comic-epub" && args[0] != u"comic-pdf") ||
        (bleed && args[0] != u"comic-pdf")) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    const bool epub = args[0] == u"comic-epub";
    const QString inPath = args[1];
    const QString outPath = args[2];
    try {
        QFile in(inPath);
        if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot read " + inPath.toStdString());
        const QDir base = QFileInfo(inPath).dir();
        const ComicBookExportDocument document = readComicBookJson(in.readAll(), [&](const std::string& file) {
            QFile f(base.filePath(QString::fromStdString(file)));
            return f.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(f.readAll()) : std::nullopt;
        });
        const std::vector<ComicBookIssue> issues =
            epub ? ComicBookEpubPreflight::run(document) : ComicBookPreflight::run(document);
        printFindings(issues);
        if (hasBlockingIssue(issues)) return 1;
        const RootBundleFontLoader fonts;
        const QByteArray out = epub ? ComicBookEpubGenerator::generate(document, fonts)
                                    : ComicBookPdfGenerator::generate(document, fonts, bleed);
        QSaveFile file(outPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
            throw std::runtime_error("Cannot write " + outPath.toStdString() + ": " + file.errorString().toStdString());
    } catch (const std::exception& e) {
        err(e.what());
        return 1;
    }
    return 0;
}
