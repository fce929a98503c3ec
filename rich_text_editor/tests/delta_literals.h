#pragma once
// Test support (rich-text core): Deltas, attributes and documents written as JSON text, shared
// by every core test so that the files can compile together.

#include "delta/delta.h"
#include "document/document.h"

#include <memory>

namespace rich_text_editor::test_support {

inline Json parse(const char* text) { return Json::parse(text); }
inline Delta delta(const char* json) { return Delta::fromJson(parse(json)); }
inline AttributeMap attrs(const char* json) { return AttributeMap(parse(json)); }
inline std::unique_ptr<Document> load(const char* json) { return Document::fromJson(parse(json)); }

}  // namespace rich_text_editor::test_support
