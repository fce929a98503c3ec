#pragma once

// The document tree's invariants, checked after each step of the tree tests.

#include "document/document.h"

#include <ostream>
#include <string>

namespace rich_text_editor::test_support {

// Checks the tree's structural invariants and that the tree and the content Delta describe the
// same document. Returns the first violation found, or an empty text.
std::string checkInvariants(const Document& document);

}  // namespace rich_text_editor::test_support

namespace rich_text_editor {
// GoogleTest prints Deltas as their JSON.
inline void PrintTo(const Delta& delta, std::ostream* out) { *out << delta.toString(); }
}  // namespace rich_text_editor
