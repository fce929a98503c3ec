/*
 * Measures and paints vote rows, tag chips and wrapped text. For vote rows and chips, one function
 * measures and returns boxes and another draws into them, so a caller can test clicks against the
 * same rectangles. Wrapped text keeps no geometry: measuring and painting each break the lines
 * again, and they agree only when given the same text, font, width and line limit. The paint
 * functions save the painter and restore it before they return.
 */
#include "features/social/discussion_painting.h"

#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace tessarine_studio {

namespace {

constexpr int kArrow = 16;
constexpr int kGap = 4;
constexpr int kPairGap = 10;

// Wide enough for the digits but at least 8 pixels, so a narrow digit does not pull what follows
// too close.
QRect countBox(QPoint at, int height, const QFont& font, std::int64_t n) {
    const int w = QFontMetrics(font).horizontalAdvance(QString::number(n));
    return {at.x(), at.y(), std::max(w, 8), height};
}

// Lines of the text laid out in the width; with maxLines, the last kept line ends in an ellipsis
// when text is left over.
struct Lines {
    std::vector<QString> texts;
    int lineHeight = 0;
};

// A maxLines of 0 sets no limit. Empty text still splits into one empty paragraph, so it takes one
// line.
Lines layOut(const QString& text, const QFont& font, int width, int maxLines) {
    Lines out;
    const QFontMetrics fm(font);
    out.lineHeight = fm.lineSpacing();
    const QStringList paragraphs = QString(text).replace(QLatin1Char('\r'), QString()).split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs.at(p);
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // A word longer than the width is broken inside instead of running out of the box.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Qt needs the width set before the next createLine, both in the loop and in the check
            // for leftover text below.
            line.setLineWidth(width);
            if (maxLines > 0 && static_cast<int>(out.texts.size()) == maxLines - 1) {
                // The last line that fits takes the rest, cut.
                QString rest = paragraph.mid(line.textStart());
                // Later paragraphs are joined on with spaces: with maxLines 1, "a" and "b" on two
                // lines become "a b", which is cut only if it is wider than the line.
                for (qsizetype q = p + 1; q < paragraphs.size(); ++q) rest += QLatin1Char(' ') + paragraphs.at(q);
                const bool more = layout.createLine().isValid() || p + 1 < paragraphs.size();
                out.texts.push_back(more || fm.horizontalAdvance(rest) > width
                                        ? fm.elidedText(rest, Qt::ElideRight, width)
                                        : rest);
                layout.endLayout();
                return out;
            }
            out.texts.push_back(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        // A blank paragraph for which the layout made no line still takes one, so the gap between
        // paragraphs keeps its height.
        if (paragraph.isEmpty() && layout.lineCount() == 0) out.texts.push_back(QString());
    }
    return out;
}

}  // namespace

QColor mutedInk() {
    QColor c = TessarineColors::softInk;
    c.setAlphaF(0.75);
    return c;
}

// An empty string stays a present value; only a missing one becomes nullopt.
std::optional<QString> optionalText(const std::optional<std::string>& text) {
    return text ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt;
}

// QRect::right() is the last pixel inside, hence the + 1 before each gap. From x 0 with counts 8
// wide, the up arrow starts at 0, its count at 20, the down arrow at 38 and its count at 58.
VoteRowGeometry voteRowGeometry(QPoint topLeft, int height, const QFont& font, std::int64_t ups, std::int64_t downs) {
    VoteRowGeometry g;
    const int iconTop = topLeft.y() + (height - kArrow) / 2;
    g.up = QRect(topLeft.x(), iconTop, kArrow, kArrow);
    g.upCount = countBox(QPoint(g.up.right() + 1 + kGap, topLeft.y()), height, font, ups);
    g.down = QRect(g.upCount.right() + 1 + kPairGap, iconTop, kArrow, kArrow);
    g.downCount = countBox(QPoint(g.down.right() + 1 + kGap, topLeft.y()), height, font, downs);
    return g;
}

void paintVoteRow(QPainter& painter, const VoteRowGeometry& g, std::int64_t ups, std::int64_t downs,
                  std::optional<std::int64_t> vote, const QColor& muted, const QFont& font) {
    // An empty vote equals neither 1 nor -1, so both halves stay muted.
    const QColor upColour = vote == 1 ? kVotedUp : muted;
    const QColor downColour = vote == -1 ? kVotedDown : muted;
    painter.save();
    const qreal ratio = painter.device()->devicePixelRatioF();
    painter.drawPixmap(g.up, materialPixmap(QStringLiteral("arrow_upward"), kArrow, upColour, ratio));
    painter.drawPixmap(g.down, materialPixmap(QStringLiteral("arrow_downward"), kArrow, downColour, ratio));
    QFont bold = font;
    bold.setWeight(QFont::DemiBold);
    painter.setFont(bold);
    painter.setPen(upColour);
    painter.drawText(g.upCount, Qt::AlignLeft | Qt::AlignVCenter, QString::number(ups));
    painter.setPen(downColour);
    painter.drawText(g.downCount, Qt::AlignLeft | Qt::AlignVCenter, QString::number(downs));
    painter.restore();
}

QFont chipFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    return f;
}

// The tag is kept without its "#", which paintChips adds again. Both must get the same base font,
// or the measured widths will not suit the painted text.
std::vector<ChipGeometry> chipRow(QPoint topLeft, int maxRight, const std::vector<std::string>& tags,
                                  std::size_t limit, const QFont& base) {
    std::vector<ChipGeometry> out;
    const QFontMetrics fm(chipFont(base));
    int x = topLeft.x();
    for (std::size_t i = 0; i < tags.size() && i < limit; ++i) {
        const QString text = QStringLiteral("#") + QString::fromStdString(tags[i]);
        // A little slack: advances are rounded, and the painter must not find the text too wide.
        int w = fm.horizontalAdvance(text) + 20;
        // The first chip is placed even when it is too wide, and is then narrowed to the space
        // left, though not below 24 pixels. With x 0 and maxRight 100, a 120 pixel text asks for
        // 140 and gets 100; a later chip that does not fit ends the row.
        if (!out.empty() && x + w > maxRight) break;
        w = std::min(w, std::max(24, maxRight - x));
        out.push_back({QRect(x, topLeft.y(), w, kChipHeight), QString::fromStdString(tags[i])});
        x += w + 6;
    }
    return out;
}

void paintChips(QPainter& painter, const std::vector<ChipGeometry>& chips, const QColor& primary, const QFont& base) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont f = chipFont(base);
    painter.setFont(f);
    const QFontMetrics fm(f);
    QColor tint = primary;
    tint.setAlphaF(0.12);
    for (const ChipGeometry& c : chips) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(c.box, kChipHeight / 2.0, kChipHeight / 2.0);
        painter.setPen(primary);
        // A chip that was not narrowed is 20 pixels wider than its text, so a 60 pixel text has a
        // limit of 66 and stays whole. Only a narrowed first chip can lose its end.
        painter.drawText(c.box.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextSingleLine,
                         fm.elidedText(QStringLiteral("#") + c.tag, Qt::ElideRight, c.box.width() - 14));
    }
    painter.restore();
}

// Only the layout width is raised to 1; the returned rectangle keeps the width it was given.
QRect wrappedTextBounds(const QString& text, const QFont& font, int width, int maxLines) {
    const Lines lines = layOut(text, font, std::max(1, width), maxLines);
    return {0, 0, width, static_cast<int>(lines.texts.size()) * lines.lineHeight};
}

void paintWrappedText(QPainter& painter, const QRect& box, const QString& text, const QFont& font,
                      const QColor& colour, int maxLines) {
    const Lines lines = layOut(text, font, std::max(1, box.width()), maxLines);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    // Lines that fall below the box are cut off here, as the loop does not check the height.
    painter.setClipRect(box);
    int y = box.top();
    for (const QString& line : lines.texts) {
        // Each line keeps its own direction: a right-to-left title is drawn from the right.
        const Qt::Alignment side = line.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(QRect(box.left(), y, box.width(), lines.lineHeight), side | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += lines.lineHeight;
    }
    painter.restore();
}

}  // namespace tessarine_studio
