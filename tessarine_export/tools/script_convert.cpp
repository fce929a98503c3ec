// tessarine-script-convert IN OUT [--title T]: converts a script between Fountain, Final Draft,
// Word and Markdown by the files' extensions, or prints it as PDF, and reports the Final Draft
// warnings, the script check and the page count on stderr.
#include "pdf/screenplay_pdf_writer.h"
#include "screenplay/docx_screenplay_codec.h"
#include "screenplay/fdx_codec.h"
#include "screenplay/fountain_codec.h"
#include "screenplay/markdown_screenplay_codec.h"
#include "screenplay/screenplay_paginator.h"
#include "screenplay/script_validation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>

#include <cstdio>
#include <memory>

using namespace tessarine_export;

namespace {

// unknown is what formatOf returns for a suffix it does not list. main refuses it for both files,
// and pdf for the input, before it opens anything, so the branches further down deal only with the
// values that are left.
enum class Format { fountain, fdx, docx, markdown, pdf, unknown };

// Larger than any script; a bigger input is refused before it is read.
constexpr qint64 kMaxInputBytes = 64 * 1024 * 1024;

// Only the text after the last dot counts, in either case: "Act.v2.FDX" gives fdx. The content is
// not looked at, so a wrongly named file fails later, in its decoder.
Format formatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"fountain") return Format::fountain;
    if (suffix == u"fdx") return Format::fdx;
    if (suffix == u"docx") return Format::docx;
    if (suffix == u"md") return Format::markdown;
    if (suffix == u"pdf") return Format::pdf;
    return Format::unknown;
}

// The line goes in as an argument of "%s", not as the format itself, so a percent sign in a path
// or title is printed as it stands.
void err(const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }

// Exit code 2 marks a wrong command line; a file that can't be read, decoded or written ends with
// 1.
int usage(const QString& problem) {
    err(problem);
    err(QStringLiteral("usage: tessarine-script-convert IN OUT [--title T]  (.fountain, .fdx, .docx, .md; OUT also .pdf)"));
    return 2;
}

// PDF needs fonts, so a GUI application without a display; the other formats only the core.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    bool pdf = false;
    // Qt has no argument list before the application exists, so the raw argv is scanned. Every
    // argument is tested, the value of --title too: a title ending in ".pdf" also selects the GUI
    // application.
    for (int i = 1; i < argc; ++i) pdf = pdf || formatOf(QString::fromLocal8Bit(argv[i])) == Format::pdf;
    if (!pdf) return std::make_unique<QCoreApplication>(argc, argv);
    // The platform plugin is chosen inside the QGuiApplication constructor, so the variable must
    // be set before it. A value the user has set stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to stay alive until main returns: arguments() below and the fonts of the PDF writer
    // depend on it.
    const auto app = makeApplication(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString title;
    // The option may stand anywhere, since it is cut out together with its value before the files
    // are counted: "a.fdx --title X b.pdf" leaves a.fdx and b.pdf.
    const qsizetype titleAt = args.indexOf(QStringLiteral("--title"));
    if (titleAt >= 0) {
        if (titleAt + 1 >= args.size()) return usage(QStringLiteral("--title needs a value"));
        title = args[titleAt + 1];
        args.remove(titleAt, 2);
    }
    if (args.size() != 2) return usage(QStringLiteral("expected an input and an output file"));
    const QString in = args[0];
    const QString out = args[1];
    for (const QString& path : {in, out}) {
        if (formatOf(path) == Format::unknown) return usage(QStringLiteral("%1: unknown script format").arg(path));
    }
    if (formatOf(in) == Format::pdf) return usage(QStringLiteral("%1: PDF can be written, not read").arg(in));

    // Only regular files: a pipe or a device would block or never end.
    const QFileInfo info(in);
    if (!info.isFile()) {
        err(QStringLiteral("%1: not a regular file").arg(in));
        return 1;
    }
    if (info.size() > kMaxInputBytes) {
        err(QStringLiteral("%1: larger than %2 MB; not a script this program reads").arg(in).arg(kMaxInputBytes >> 20));
        return 1;
    }
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("%1: %2").arg(in, file.errorString()));
        return 1;
    }
    // The size seen above may be outdated when the file is still growing, so the read has its own
    // limit. Asking for one byte more than allowed tells a file of exactly 67108864 bytes, which
    // passes, from a longer one.
    const QByteArray bytes = file.read(kMaxInputBytes + 1);
    if (bytes.size() > kMaxInputBytes) {
        err(QStringLiteral("%1: larger than %2 MB; not a script this program reads").arg(in).arg(kMaxInputBytes >> 20));
        return 1;
    }
    std::optional<ScriptDocument> document;
    ScriptTitleFields titlePage;
    QString error;
    if (formatOf(in) == Format::docx) {
        document = DocxScreenplayCodec::decode(bytes, &error, &titlePage);
    } else {
        // Stateless makes a sequence cut off at the end of the input an error instead of keeping
        // it for a next call. The decoding runs when the result becomes a QString, so hasError()
        // means something only after the next line.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(bytes);
        if (utf8.hasError()) {
            error = QStringLiteral("not UTF-8 text");
        } else if (formatOf(in) == Format::fdx) {
            if (auto review = FdxCodec::decodeWithReview(text, &error)) {
                if (!review->unresolved.isEmpty()) {
                    err(QStringLiteral("%1 paragraphs of other Final Draft types read as action")
                            .arg(review->unresolved.size()));
                }
                document = std::move(review->document);
                titlePage = std::move(review->titlePage);
            }
        } else if (formatOf(in) == Format::fountain) {
            FountainScript script = FountainCodec::decodeWithTitlePage(text);
            document = std::move(script.document);
            titlePage = std::move(script.titlePage);
        } else {
            document = MarkdownScreenplayCodec::decode(text);
        }
    }
    // The failures of all decoders end here: a branch that fails leaves document empty and its
    // reason in error.
    if (!document) {
        err(QStringLiteral("%1: %2").arg(in, error));
        return 1;
    }

    titlePage = titleFieldsWithTitle(std::move(titlePage), title);
    QByteArray written;
    switch (formatOf(out)) {
        case Format::fountain:
            written = FountainCodec::encode(*document, titlePage).toUtf8();
            break;
        case Format::pdf:
            written = writeScreenplayPdf(*document, titlePage);
            break;
        case Format::markdown:
            written = MarkdownScreenplayCodec::encode(*document).toUtf8();
            break;
        case Format::docx:
            written = DocxScreenplayCodec::encode(*document, titlePage);
            break;
        // Stands for fdx: unknown was refused before the input was read, and the other formats
        // have their own case.
        default: {
            const FdxExportResult fdx = FdxCodec::encodeWithWarnings(*document, titlePage);
            for (const auto& warning : fdx.warnings) err(warning.message);
            written = fdx.xml.toUtf8();
        }
    }
    // QSaveFile writes to a temporary file that replaces the target only in commit(), so a failed
    // write leaves an existing file as it was. IN and OUT may even be the same path, as the input
    // is already in memory.
    QSaveFile target(out);
    if (!target.open(QIODevice::WriteOnly) || target.write(written) < 0 || !target.commit()) {
        err(QStringLiteral("%1: %2").arg(out, target.errorString()));
        return 1;
    }

    // The check runs after the file is written and only reports: a script with issues is still
    // converted and the exit code stays 0.
    for (const auto& issue : validateScriptDocument(*document)) {
        err(QStringLiteral("%1 [%2] %3").arg(issue.code, issue.blockId, issue.message));
    }
    err(QStringLiteral("%1 elements, %2 pages")
            .arg(document->blocks().size())
            .arg(ScreenplayPaginator::paginate(*document).size()));
    return 0;
}
