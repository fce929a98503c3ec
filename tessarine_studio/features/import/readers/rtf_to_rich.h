#pragma once

// RTF text read into Delta JSON, for Scrivener's scenes.

#include "features/import/readers/docx_parser.h"

#include <QByteArray>
#include <QString>

namespace tessarine_studio {

// Converts one RTF document into Delta JSON: body text, paragraph and line breaks, tabs, and
// bold, italic, underline and strike. Unknown syntax is ignored. Throws
// tessarine_export::ReadError for a parameter that does not fit 64 bits, a Unicode escape outside
// the Unicode range and groups nested deeper than maxGroupDepth.
class RtfToRich {
public:
    RtfToRich() = delete;

    static constexpr int maxGroupDepth = 1000;
    static QString convert(const QByteArray& bytes);
    // The document as manuscript sections, split at its heading paragraphs (outline levels or
    // "heading N" styles): a chapter at level 1, a scene below.
    static QList<DocxSection> sections(const QByteArray& bytes);
};

}  // namespace tessarine_studio
