#pragma once

// Clipboard HTML cleaned up and turned into a Delta, as a paste takes it.

#include "delta/delta.h"

#include <QString>

#include <optional>

namespace rich_text_editor {

// Clipboard HTML as the paste takes it: line breaks inside text become <br>, indented paragraphs
// get four leading spaces and paragraphs that more content follows get a trailing <br>.
// The body's HTML after that clean-up; nothing when the text has no body.
std::optional<QString> cleanPastedHtml(const QString& html);

// The cleaned HTML converted; HTML without a body is converted as it is.
Delta pastedHtmlToDelta(const QString& html);

}  // namespace rich_text_editor
