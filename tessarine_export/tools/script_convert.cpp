// tessarine-script-convert IN OUT [--title T]: converts a script between Fountain, Final Draft,
// Word and Markdown by the files' extensions, and reports the Final Draft warnings, the script
// check and the page count on stderr.
#include "screenplay/docx_screenplay_codec.h"
#include "screenplay/fdx_codec.h"
#include "screenplay/fountain_codec.h"
#include "screenplay/markdown_screenplay_codec.h"
#include "screenplay/screenplay_paginator.h"
#include "screenplay/script_validation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>

#include <cstdio>

using namespace tessarine_export;

namespace {

enum class Format { fountain, fdx, docx, markdown, unknown };

Format formatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"fountain") return Format::fountain;
    if (suffix == u"fdx") return Format::fdx;
    if (suffix == u"docx") return Format::docx;
    if (suffix == u"md") return Format::markdown;
    return Format::unknown;
}

void err(const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }

int usage(const QString& problem) {
    err(problem);
    err(QStringLiteral("usage: tessarine-script-convert IN OUT [--title T]  (.fountain, .fdx, .docx, .md)"));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString title;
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

    QFile file(in);
    if (!file.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("%1: %2").arg(in, file.errorString()));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    std::optional<ScriptDocument> document;
    QString error;
    if (formatOf(in) == Format::docx) {
        document = DocxScreenplayCodec::decode(bytes, &error);
    } else {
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
            }
        } else if (formatOf(in) == Format::fountain) {
            document = FountainCodec::decode(text);
        } else {
            document = MarkdownScreenplayCodec::decode(text);
        }
    }
    if (!document) {
        err(QStringLiteral("%1: %2").arg(in, error));
        return 1;
    }

    QByteArray written;
    switch (formatOf(out)) {
        case Format::fountain:
            written = FountainCodec::encode(*document, title).toUtf8();
            break;
        case Format::markdown:
            written = MarkdownScreenplayCodec::encode(*document).toUtf8();
            break;
        case Format::docx:
            written = DocxScreenplayCodec::encode(*document, title);
            break;
        default: {
            const FdxExportResult fdx = FdxCodec::encodeWithWarnings(*document, title);
            for (const auto& warning : fdx.warnings) err(warning.message);
            written = fdx.xml.toUtf8();
        }
    }
    QSaveFile target(out);
    if (!target.open(QIODevice::WriteOnly) || target.write(written) < 0 || !target.commit()) {
        err(QStringLiteral("%1: %2").arg(out, target.errorString()));
        return 1;
    }

    for (const auto& issue : validateScriptDocument(*document)) {
        err(QStringLiteral("%1 [%2] %3").arg(issue.code, issue.blockId, issue.message));
    }
    err(QStringLiteral("%1 elements, %2 pages")
            .arg(document->blocks().size())
            .arg(ScreenplayPaginator::paginate(*document).size()));
    return 0;
}
