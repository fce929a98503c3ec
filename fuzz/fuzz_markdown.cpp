/*
 * Runs arbitrary text through the Markdown reader, scene by scene and as a whole; nothing is
 * caught, so an exception ends the run.
 */
#include "features/import/readers/markdown_parser.h"

using tessarine_studio::MarkdownParser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto& section : MarkdownParser::parseFile(text, QStringLiteral("fuzz.md"))) {
        section.wordCount();
        for (const QString& scene : MarkdownParser::splitOnHr(section.content)) MarkdownParser::toRichDelta(scene);
    }
    // The pair's first half varies with the input too.
    MarkdownParser::parseFiles({{text.left(64), text}});
    MarkdownParser::toRichDelta(text);
    return 0;
}
