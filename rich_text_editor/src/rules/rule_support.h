#pragma once

// Small readers of a content Delta shared by the edit rules.
#include "delta/delta.h"

#include <optional>

namespace rich_text_editor::rule_support {

inline const QString& newline() {
    static const QString value = QStringLiteral("\n");
    return value;
}

// The text of a piece; the empty text for an embed or for no piece.
inline QString textOf(const std::optional<Operation>& piece) {
    return piece && piece->isText() ? piece->text() : QString();
}

inline bool hasAttribute(const std::optional<Operation>& piece, std::string_view key) {
    return piece && piece->attributes().contains(key);
}

inline bool isText(const std::optional<Operation>& piece) { return piece && piece->isText(); }

inline bool isEmbed(const std::optional<Operation>& piece) { return piece && piece->isEmbed(); }

inline bool isVideo(const Operation& piece) {
    return piece.isEmbed() && piece.embedData().is_object() && piece.embedData().contains("video");
}

// The rest of the current operation, or nothing once the Delta is read to its end.
inline std::optional<Operation> nextPiece(DeltaIterator& it) {
    if (!it.hasNext()) return std::nullopt;
    return it.next();
}

// The piece that holds the next newline and how many characters were passed before it.
struct NextNewLine {
    std::optional<Operation> piece;
    std::optional<int> skipped;
};

inline NextNewLine getNextNewLine(DeltaIterator& it) {
    int skipped = 0;
    while (it.hasNext()) {
        Operation piece = it.next();
        if (piece.isText() && piece.text().contains(QLatin1Char('\n'))) return {std::move(piece), skipped};
        skipped += piece.length();
    }
    return {};
}

// The single character at `offset`, or nothing past the end.
inline std::optional<Operation> charAt(const Delta& delta, int offset) {
    if (offset < 0) return std::nullopt;
    DeltaIterator it(delta);
    it.advance(offset);
    if (!it.hasNext()) return std::nullopt;
    return it.next(1);
}

inline bool isNewlineChar(const std::optional<Operation>& piece) {
    return piece && piece->isText() && piece->text() == newline();
}

}  // namespace rich_text_editor::rule_support
