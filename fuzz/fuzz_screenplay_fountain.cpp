// Fountain text from outside: reading never fails, and what was read writes, paginates and
// checks without failing.
#include "screenplay/fountain_codec.h"
#include "screenplay/screenplay_paginator.h"
#include "screenplay/script_validation.h"

#include <cstddef>
#include <cstdint>

using namespace tessarine_export;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ScriptDocument doc = FountainCodec::decode(text);
    if (ScreenplayPaginator::paginate(doc).empty()) __builtin_trap();
    validateScriptDocument(doc);
    if (FountainCodec::decode(FountainCodec::encode(doc, QStringLiteral("T"))).profile() !=
        ScriptFormatProfile::screen) {
        __builtin_trap();
    }
    return 0;
}
