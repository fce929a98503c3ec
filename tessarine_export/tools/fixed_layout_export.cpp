// tessarine-fixed-layout-export comic-epub|comic-pdf [--bleed] DOC.json OUT, or
// picture-pdf [--crop-marks]|picture-epub|picture-audit BOOK.json OUT: writes a comic or a picture
// book as a fixed-layout EPUB or a print PDF (or a picture book's accessibility audit), or prints
// the checks' findings and exits 1. `--help` describes both files.
#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/comic_book_json.h"
#include "fixed_layout/comic_book_pdf_generator.h"
#include "fixed_layout/comic_book_preflight.h"
#include "fixed_layout/picture_book_accessibility_audit.h"
#include "fixed_layout/picture_book_epub_generator.h"
#include "fixed_layout/picture_book_json.h"
#include "pdf/font_bytes_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tessarine_export;
using namespace tessarine_export::fixed_layout;

namespace {

constexpr const char* kUsage = R"(usage: tessarine-fixed-layout-export comic-epub|comic-pdf [--bleed] DOC.json OUT
       tessarine-fixed-layout-export picture-pdf [--crop-marks]|picture-epub|picture-audit BOOK.json OUT

comic-epub    writes a comic as a fixed-layout EPUB 3 after the EPUB checks.
comic-pdf     writes a comic as a print PDF after the print checks: pages at the trim size, or with
              --bleed grown by the document's bleed on every side, with crop marks in it.
picture-pdf   writes a picture book as a print PDF after the print checks: every page the trim plus
              the bleed on each side, pictures that touch the trim carried on into the bleed; with
              --crop-marks the marks in a bleed above 2 pt.
picture-epub  writes a picture book as a fixed-layout EPUB 3 after the EPUB checks.
picture-audit prints the pictures (and the digital cover) that have no alt text and writes the
              same as JSON to OUT.
Warnings are printed and do not stop the export. When a check finds an error the findings are
printed, nothing is written and the program exits with 1; so does any other failure.

)";

void err(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void printFindings(const std::vector<ComicBookIssue>& issues) {
    for (const auto& i : issues)
        err(std::string(i.isError() ? "error: " : "warning: ") + i.message +
            (i.pageId ? " (page " + *i.pageId + ")" : std::string()));
}

void printFindings(const std::vector<PictureBookPreflightIssue>& issues) {
    for (const auto& i : issues) {
        const std::string where = i.spreadIndex < 0 ? std::string(" (document)")
                                                    : " (spread " + std::to_string(i.spreadIndex + 1) + ", page " +
                                                          std::to_string(i.pageIndex + 1) + ")";
        err(std::string(i.blocking ? "error: " : "warning: ") + i.message + where);
    }
}

QByteArray auditReport(const PictureBookAccessibilityAuditResult& audit) {
    using J = nlohmann::ordered_json;
    J findings = J::array();
    for (const auto& f : audit.findings) {
        J o{{"code", f.code}, {"message", f.message}, {"spreadIndex", f.spreadIndex}, {"pageIndex", f.pageIndex}};
        o["elementId"] = f.elementId ? J(*f.elementId) : J();
        findings.push_back(std::move(o));
    }
    const J report{{"missingAltTextCount", audit.missingAltTextCount()},
                   {"missingCoverAltTextCount", audit.missingCoverAltTextCount()},
                   {"findings", std::move(findings)}};
    return QByteArray::fromStdString(report.dump(2) + "\n");
}

void save(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

// The writers run the checks themselves and hand their findings out, so every picture is decoded
// once: the findings are printed, and a refusal for a blocking one exits 1.
template <typename Issue, typename Write>
int writeWithFindings(const QString& outPath, Write write) {
    std::vector<Issue> issues;
    QByteArray written;
    try {
        written = write(&issues);
    } catch (const FixedLayoutStateError&) {
        printFindings(issues);
        if (hasBlockingIssue(issues)) return 1;
        throw;
    }
    printFindings(issues);
    save(outPath, written);
    return 0;
}

int comic(const QString& command, const ComicBookExportDocument& document, bool bleed, const QString& outPath) {
    const bool epub = command == u"comic-epub";
    const RootBundleFontLoader fonts;
    return writeWithFindings<ComicBookIssue>(outPath, [&](std::vector<ComicBookIssue>* issues) {
        return epub ? ComicBookEpubGenerator::generate(document, fonts, issues)
                    : ComicBookPdfGenerator::generate(document, fonts, bleed, std::nullopt, issues);
    });
}

int pictureBook(const QString& command, const PictureBookFile& b, bool cropMarks, const QString& outPath) {
    if (command == u"picture-audit") {
        const auto audit = PictureBookAccessibilityAudit::run(b.assetBytes, b.assets, b.document, b.spreads);
        printFindings(audit.findings);
        save(outPath, auditReport(audit));
        return 0;
    }
    const bool epub = command == u"picture-epub";
    const RootBundleFontLoader fonts;
    return writeWithFindings<PictureBookPreflightIssue>(outPath, [&](std::vector<PictureBookPreflightIssue>* issues) {
        return epub ? PictureBookEpubGenerator::generate(b.assetBytes, b.assets, b.document, b.spreads, &fonts, issues)
                    : PictureBookPdfGenerator::generate(b.assetBytes, b.assets, b.document, cropMarks, b.spreads,
                                                        &fonts, std::nullopt, issues);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Lettering is laid out with the GUI font machinery; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        std::fputs(kComicBookJsonHelp, stdout);
        std::fputs("\n", stdout);
        std::fputs(kPictureBookJsonHelp, stdout);
        return 0;
    }
    QStringList args;
    bool bleed = false, cropMarks = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bleed") == 0) bleed = true;
        else if (std::strcmp(argv[i], "--crop-marks") == 0) cropMarks = true;
        else args << QString::fromLocal8Bit(argv[i]);
    }
    static const QStringList commands{QStringLiteral("comic-epub"), QStringLiteral("comic-pdf"),
                                      QStringLiteral("picture-pdf"), QStringLiteral("picture-epub"),
                                      QStringLiteral("picture-audit")};
    if (args.size() != 3 || !commands.contains(args[0]) || (bleed && args[0] != u"comic-pdf") ||
        (cropMarks && args[0] != u"picture-pdf")) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    const QString command = args[0];
    const QString inPath = args[1];
    try {
        QFile in(inPath);
        if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot read " + inPath.toStdString());
        const QDir base = QFileInfo(inPath).dir();
        // Pictures are mapped, not copied: a print comic's artwork runs to hundreds of megabytes.
        // The maps stay until the program ends.
        std::vector<std::unique_ptr<QFile>> mapped;
        const AssetFileReader readFile = [&](const std::string& file) -> std::optional<QByteArray> {
            auto f = std::make_unique<QFile>(base.filePath(QString::fromStdString(file)));
            if (!f->open(QIODevice::ReadOnly)) return std::nullopt;
            const qint64 size = f->size();
            if (uchar* data = size > 0 ? f->map(0, size) : nullptr) {
                mapped.push_back(std::move(f));
                return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
            }
            return f->readAll();
        };
        const QByteArray json = in.readAll();
        if (command.startsWith(u"picture-"))
            return pictureBook(command, readPictureBookJson(json, readFile), cropMarks, args[2]);
        return comic(command, readComicBookJson(json, readFile), bleed, args[2]);
    } catch (const std::exception& e) {
        err(e.what());
        return 1;
    }
}
