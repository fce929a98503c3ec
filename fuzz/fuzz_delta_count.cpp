#include "features/import/readers/delta_text.h"

// The counts read any text: a Delta, damaged JSON or bytes that are no JSON at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto counts = tessarine_studio::delta_text::count(text);
    // Every word holds a character; what counts is what joins.
    if (counts.chars < 0 || counts.words < 0 || counts.words > counts.chars) __builtin_trap();
    const auto joined = tessarine_studio::delta_text::joinedText(text);
    if (!joined && (counts.chars || counts.words)) __builtin_trap();
    if (joined && counts.chars != int(joined->size() - joined->count(u'\n'))) __builtin_trap();
    return 0;
}
