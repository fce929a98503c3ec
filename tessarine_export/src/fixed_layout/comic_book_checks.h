#pragma once

// Shared by the print and the EPUB checks: every image is decoded once per run.

#include "fixed_layout/comic_book_preflight.h"

#include <unordered_map>

namespace tessarine_export::fixed_layout::detail {

// The key of the cover's result: no asset id starts with a NUL.
inline std::string coverKey(const std::string& id) { return std::string(1, '\0') + "cover:" + id; }

// Whether each asset placed as artwork decodes, by asset id; the cover (when given) under
// coverKey(its id). Decoded on worker threads.
std::unordered_map<std::string, bool> readableArtwork(const ComicBookExportDocument& document,
                                                      const std::optional<std::string>& coverAssetId);

std::vector<ComicBookIssue> printIssues(const ComicBookExportDocument& document,
                                        const std::unordered_map<std::string, bool>& readable);

}  // namespace tessarine_export::fixed_layout::detail
