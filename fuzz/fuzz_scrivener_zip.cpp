/*
 * Reads arbitrary bytes as a Scrivener archive and totals the words if a project results; none, or
 * a ReadError, is accepted.
 */
#include "common/read_error.h"
#include "features/import/readers/scrivener_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        if (auto project = tessarine_studio::ScrivenerParser::parse(
                QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
            project->totalWords();
    } catch (const tessarine_export::ReadError&) {
    }
    return 0;
}
