// tessarine-script-convert IN OUT [--title T]: converts a script between Fountain and Markdown
// by the files' extensions, and reports the script check and the page count on stderr.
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

enum class Format { fountain, markdown, unsupported, unknown };

Format formatOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"fountain") return Format::fountain;
  if (suffix == u"md") return Format::markdown;
  if (suffix == u"fdx" || suffix == u"docx") return Format::unsupported;
  return Format::unknown;
}

void err(const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }

int usage(const QString& problem) {
  err(problem);
  err(QStringLiteral("usage: tessarine-script-convert IN OUT [--title T]  (.fountain, .md)"));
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
    switch (formatOf(path)) {
      case Format::unknown: return usage(QStringLiteral("%1: unknown script format").arg(path));
      case Format::unsupported: return usage(QStringLiteral("%1: this format is not supported yet").arg(path));
      default: break;
    }
  }

  QFile file(in);
  if (!file.open(QIODevice::ReadOnly)) {
    err(QStringLiteral("%1: %2").arg(in, file.errorString()));
    return 1;
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(file.readAll());
  if (utf8.hasError()) {
    err(QStringLiteral("%1: not UTF-8 text").arg(in));
    return 1;
  }
  const ScriptDocument document =
      formatOf(in) == Format::fountain ? FountainCodec::decode(text) : MarkdownScreenplayCodec::decode(text);

  const QString written = formatOf(out) == Format::fountain ? FountainCodec::encode(document, title)
                                                            : MarkdownScreenplayCodec::encode(document);
  QSaveFile target(out);
  if (!target.open(QIODevice::WriteOnly) || target.write(written.toUtf8()) < 0 || !target.commit()) {
    err(QStringLiteral("%1: %2").arg(out, target.errorString()));
    return 1;
  }

  for (const auto& issue : validateScriptDocument(document)) {
    err(QStringLiteral("%1 [%2] %3").arg(issue.code, issue.blockId, issue.message));
  }
  err(QStringLiteral("%1 elements, %2 pages")
          .arg(document.blocks().size())
          .arg(ScreenplayPaginator::paginate(document).size()));
  return 0;
}
