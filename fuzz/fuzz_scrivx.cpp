// The project file alone: the input becomes the .scrivx of a small archive whose item texts exist.
#include "common/read_error.h"
#include "features/import/readers/scrivener_parser.h"
#include "zip_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray rtf = "{\\rtf1\\uc0 {\\b Scene} text \\u233 \\par}";
    const QByteArray scrivx(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        tessarine_studio::ScrivenerParser::parse(zip_fixture::build(
            {{"P.scriv/P.scrivx", scrivx},
             {"P.scriv/Files/Data/0F1E2D3C-0000-4000-8000-000000000001/content.rtf", rtf},
             {"P.scriv/Files/Data/0F1E2D3C-0000-4000-8000-000000000001/synopsis.txt", "Synopsis."}}));
    } catch (const tessarine_export::ReadError&) {
    }
    return 0;
}
