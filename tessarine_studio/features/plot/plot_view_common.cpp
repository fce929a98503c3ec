/*
 * Wraps card texts, keeps the wrapped result and paints it, along with chips, dots and a person
 * glyph. A text travels from staticLines through lines to wrapLines, which runs again only when
 * the cached entry no longer matches, and the prepared lines then go to drawLines. The shape
 * helpers save and restore the painter, while drawLines leaves its font set.
 */
#include "features/plot/plot_view_common.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTextLayout>

namespace tessarine_studio::plot_paint {

QStringList wrapLines(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList out;
    if (text.isEmpty() || maxLines <= 0 || width <= 0) return out;
    // Most titles fit on one line: measured once, without breaking them into lines.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QChar::LineSeparator) &&
        QFontMetricsF(font).horizontalAdvance(text) <= width) {
        out << text.trimmed();
        return out;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int consumed = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // Setting the width is what breaks the line, so it must come before textLength is read and
        // before the next createLine, which starts where this line ended.
        line.setLineWidth(width);
        // The size of out is the index of the current line: with maxLines 3 this holds once two
        // lines are stored, and with maxLines 1 on the first pass. simplified turns line breaks in
        // the rest into blanks, and elidedText adds the ellipsis only if the rest is too wide.
        if (int(out.size()) == maxLines - 1) {
            // The last allowed line takes the rest, cut with an ellipsis.
            const QString rest = text.mid(line.textStart()).simplified();
            out << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            consumed = int(text.size());
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    (void)consumed;
    return out;
}

// One id holds one text, so two texts of a card need different ids or they displace each other.
// The font is not compared, so a new font under a known id needs clear first. The returned
// reference points into the hash and may not outlast the next insertion or clear.
const QStringList& TextCache::lines(const QString& id, const QString& text, const QFont& font, double width,
                                    int maxLines) {
    Entry& e = entries_[id];
    if (e.text != text || e.width != width || e.maxLines != maxLines || (e.lines.isEmpty() && !text.isEmpty())) {
        e.text = text;
        e.width = width;
        e.maxLines = maxLines;
        e.lines = wrapLines(text, font, width, maxLines);
        // staticLines compares only the number of lines, so the prepared ones must go here: "Old"
        // changed to "New" is one line both times and would keep its old glyphs.
        e.statics.clear();
    }
    return e.lines;
}

const std::vector<QStaticText>& TextCache::staticLines(const QString& id, const QString& text, const QFont& font,
                                                       double width, int maxLines) {
    const QStringList& wrapped = lines(id, text, font, width, maxLines);
    // The call to lines has already created this entry, so the lookup inserts nothing and wrapped
    // stays valid.
    Entry& e = entries_[id];
    if (e.statics.size() != std::size_t(wrapped.size())) {
        e.statics.clear();
        for (const QString& line : wrapped) {
            QStaticText st(line);
            // Without this, QStaticText guesses the format, and a title containing tags could be
            // drawn as rich text.
            st.setTextFormat(Qt::PlainText);
            // Drawing must use this same font, or QStaticText lays the text out again.
            st.prepare(QTransform(), font);
            e.statics.push_back(std::move(st));
        }
    }
    return e.statics;
}

// With a line height of 20 and a font height of 16, each text starts 2 below the top of its line.
// The result is the y under the last line, or the starting y when there are no lines.
double drawLines(QPainter& p, const QPointF& topLeft, const std::vector<QStaticText>& lines, const QFont& font,
                 double lineHeight) {
    p.setFont(font);
    const double offset = (lineHeight - QFontMetricsF(font).height()) / 2;
    double y = topLeft.y();
    for (const QStaticText& line : lines) {
        p.drawStaticText(QPointF(topLeft.x(), y + offset), line);
        y += lineHeight;
    }
    return y;
}

void drawDot(QPainter& p, const QPointF& centre, double diameter, const QColor& colour) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
    p.restore();
}

double drawChip(QPainter& p, const QPointF& topLeft, const QString& text, const QColor& colour, double fillOpacity,
                const QFont& f, double radius, double height) {
    // The text is centred, so the extra 12 leaves 6 on each side: a text 40 wide gives a chip of
    // 52.
    const double w = QFontMetricsF(f).horizontalAdvance(text) + 12;
    const QRectF r(topLeft, QSizeF(w, height));
    p.save();
    QColor fill = colour;
    fill.setAlphaF(float(fillOpacity));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(colour);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
    return w;
}

// In a box 10 high and 10 wide the head spans 0.6 to 5 from the top. The shoulder curve peaks at
// 6.25, because a cubic rises only three quarters of the way to its control points, which leaves a
// gap below the head.
void drawPerson(QPainter& p, const QRectF& box, const QColor& colour) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double w = box.width(), h = box.height();
    p.drawEllipse(QPointF(box.center().x(), box.top() + h * 0.28), w * 0.22, h * 0.22);
    QPainterPath body;
    body.moveTo(box.left() + w * 0.1, box.bottom());
    body.cubicTo(box.left() + w * 0.1, box.top() + h * 0.5, box.right() - w * 0.1, box.top() + h * 0.5,
                 box.right() - w * 0.1, box.bottom());
    body.closeSubpath();
    p.drawPath(body);
    p.restore();
}

// The size is cut to whole pixels, so 12.9 gives 12.
QFont font(double pixelSize, int weight, double letterSpacing) {
    QFont f;
    f.setPixelSize(int(pixelSize));
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

}  // namespace tessarine_studio::plot_paint
