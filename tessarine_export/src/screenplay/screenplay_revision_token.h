#pragma once

// The revision token of a screenplay's blocks, which an offline save carries so that a script
// changed meanwhile is noticed.

#include <QString>

#include <optional>
#include <span>

namespace tessarine_export {

// The three fields of a server block that the revision token covers.
struct ScreenplayRevisionBlock {
    QString elementType;
    QString text;
    std::optional<QString> metadataJson;
};

// Compact JSON of the blocks' fields, written from the UTF-16 texts: non-ASCII as itself,
// controls and unpaired surrogates as lower-case \uXXXX.
QString screenplayRevisionJson(std::span<const ScreenplayRevisionBlock> blocks);

// "sha256:" + the hex SHA-256 of the UTF-8 of screenplayRevisionJson(blocks).
QString screenplayRevisionToken(std::span<const ScreenplayRevisionBlock> blocks);

}  // namespace tessarine_export
