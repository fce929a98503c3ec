#pragma once

// The small pieces that the post tiles, the comment cards and the moderation cards draw, shared
// by their delegates so that what is painted and what a click hits are computed in one place:
// the vote row, the tag chips and a few colours.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace tessarine_studio {

// Secondary texts and icons of the discussion views.
QColor mutedInk();
// An optional stored text as an optional QString.
std::optional<QString> optionalText(const std::optional<std::string>& text);

inline const QColor kVotedUp = QColor::fromRgb(0x2E, 0x7D, 0x32);
inline const QColor kVotedDown = QColor::fromRgb(0xC6, 0x28, 0x28);

// Where the vote row's arrows and counts go, from its left edge on a baseline box of `height`.
struct VoteRowGeometry {
    QRect up;
    QRect upCount;
    QRect down;
    QRect downCount;
    QRect whole() const { return up.united(downCount); }
};
VoteRowGeometry voteRowGeometry(QPoint topLeft, int height, const QFont& font, std::int64_t ups, std::int64_t downs);
void paintVoteRow(QPainter& painter, const VoteRowGeometry& g, std::int64_t ups, std::int64_t downs,
                  std::optional<std::int64_t> vote, const QColor& muted, const QFont& font);

// Tag chips laid out from the left edge, one line, as many as fit in `maxRight` (at most
// `limit`): "#" and the tag in a pill tinted with the primary colour.
struct ChipGeometry {
    QRect box;
    QString tag;
};
QFont chipFont(const QFont& base);
std::vector<ChipGeometry> chipRow(QPoint topLeft, int maxRight, const std::vector<std::string>& tags,
                                  std::size_t limit, const QFont& base);
void paintChips(QPainter& painter, const std::vector<ChipGeometry>& chips, const QColor& primary, const QFont& base);
inline constexpr int kChipHeight = 20;

// The text of other authors, painted as it stands: no markup, one line per paragraph, wrapped.
QRect wrappedTextBounds(const QString& text, const QFont& font, int width, int maxLines = 0);
void paintWrappedText(QPainter& painter, const QRect& box, const QString& text, const QFont& font,
                      const QColor& colour, int maxLines = 0);

}  // namespace tessarine_studio
