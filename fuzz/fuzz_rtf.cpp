#include "common/read_error.h"
#include "features/import/readers/rtf_to_rich.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        tessarine_studio::RtfToRich::convert(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const tessarine_export::ReadError&) {
    }
    return 0;
}
