/*
 * Gives the same arbitrary bytes to both entries of the RTF reader; a ReadError from either is an
 * accepted ending.
 */
#include "common/read_error.h"
#include "features/import/readers/rtf_to_rich.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
        tessarine_studio::RtfToRich::convert(bytes);
        tessarine_studio::RtfToRich::sections(bytes);
    } catch (const tessarine_export::ReadError&) {
    }
    return 0;
}
