// Markdown screenplay text from outside: reading never fails, and what was read writes and
// paginates.
#include "screenplay/markdown_screenplay_codec.h"
#include "screenplay/screenplay_paginator.h"

#include <cstddef>
#include <cstdint>

using namespace tessarine_export;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ScriptDocument doc = MarkdownScreenplayCodec::decode(text);
    if (ScreenplayPaginator::paginate(doc).empty()) __builtin_trap();
    if (!MarkdownScreenplayCodec::encode(doc).endsWith(u'\n')) __builtin_trap();
    return 0;
}
