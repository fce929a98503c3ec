/*
 * Feeds arbitrary bytes to the Word reader and counts words and characters in each section; a
 * ReadError is an accepted ending.
 */
#include "common/read_error.h"
#include "features/import/readers/docx_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        for (const auto& section :
             tessarine_studio::DocxParser::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) {
            section.wordCount();
            section.charCount();
        }
    } catch (const tessarine_export::ReadError&) {
    }
    return 0;
}
