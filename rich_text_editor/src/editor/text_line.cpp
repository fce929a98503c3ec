/*
 * Turns one document line into a `QTextLayout` and answers geometry questions about it. The
 * constructor resolves the line's style, then a style for each leaf, and fills the text, the run
 * list and the run metrics; `layout` breaks that text at a width and stacks the visual lines by
 * those metrics instead of Qt's own. Caret, hit-test, selection and paint code then reads
 * `layout_` and `lines_` by the same index, so it has real geometry only after `layout`. A change
 * of composing text lays the line out again at the last width.
 */
#include "editor/text_line.h"

#include "common/color.h"
#include "document/nodes/leaf.h"
#include "document/nodes/line.h"
#include "document/style.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>

namespace rich_text_editor {

namespace {

// Shared by all bodies and raised by every `layout` call, including those `setPreedit` makes.
// Atomic, so increments from several threads are not lost.
std::atomic<quint64> gLayoutCount{0};

// Missing or null gives 0 and a value that is no number gives -1; both fall outside 1..6, so
// `lineStyleFor` treats them as a paragraph. A fractional level is cut: 2.7 gives 2.
int headerLevel(const Style& style) {
    const Attribute* header = style.attribute("header");
    if (!header || header->value().is_null()) return 0;
    const Json& v = header->value();
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_number()) return static_cast<int>(v.get<double>());
    return -1;
}

// Underline and strike combine with what is there; no decoration at all means none.
TextStyle mergeDecorated(const TextStyle& a, const TextStyle& b) {
    // `merge` alone would let b's decoration replace a's, so the bits are OR-ed from both inputs
    // afterwards. The result holds a value even when it is 0, and a 0 merged over a line style
    // later replaces the line's own decoration.
    TextStyle out = a.merge(b);
    const int combined = a.decoration.value_or(0) | b.decoration.value_or(0);
    out.decoration = combined;
    return out;
}

// Gives nothing for a value that is no string, so callers leave the colour unset instead of
// handling errors.
std::optional<QColor> colorOf(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    try {
        return stringToColor(QString::fromStdString(value.get<std::string>()));
    } catch (const std::exception&) {
        // An unreadable colour draws the run with the line's colour.
        return std::nullopt;
    }
}

void reportUnsupportedEmbed(const std::string& type) {
    // Remembers reported types for the life of the process, so a type used in many embeds, or
    // rebuilt on each edit, warns once.
    static std::set<std::string> reported;
    if (!reported.insert(type).second) return;
    qWarning().noquote() << QStringLiteral(
                                "Embeddable type \"%1\" is not supported by supplied embed builders. You must pass "
                                "your own builder function to embedBuilders property of RichEditor or set an "
                                "unknownEmbedBuilder.")
                                .arg(QString::fromStdString(type));
}

struct Metrics {
    double ascent;
    double descent;
};

// The result is in scaled pixels and feeds both the strut and each run, so the two compare
// directly in `layout`.
Metrics metricsFor(const TextStyle& style, const QFont& base, double scale) {
    const QFontMetricsF fm(style.font(base, scale));
    double ascent = fm.ascent();
    double descent = fm.descent();
    if (style.height) {
        // A multiple of the font size, shared out in the font's own proportion.
        const double total = style.fontSize.value_or(16.0) * scale * *style.height;
        // With size 16, scale 1 and height 1.5 the total is 24; a font of ascent 15 and descent 5
        // becomes 18 and 6. A font that reports no height is left as it is, which avoids dividing
        // by zero.
        const double natural = ascent + descent;
        if (natural > 0) {
            ascent = ascent * total / natural;
            descent = descent * total / natural;
        }
    }
    return {ascent, descent};
}

// Underline and strike-out arrive through the font; only what a QFont cannot carry is added here.
QTextCharFormat formatFor(const TextStyle& style, const QFont& base, double scale) {
    QTextCharFormat format;
    format.setFont(style.font(base, scale), QTextCharFormat::FontPropertiesAll);
    if (style.color) format.setForeground(*style.color);
    if (style.backgroundColor) format.setBackground(*style.backgroundColor);
    if (style.decorationColor) format.setUnderlineColor(*style.decorationColor);
    const int deco = style.decoration.value_or(DecorationNone);
    // Must come after `setFont`, which writes the underline style from the font's plain underline
    // flag. Wavy wins when both bits are set.
    if (deco & DecorationWavy) format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    else if (deco & DecorationDotted) format.setUnderlineStyle(QTextCharFormat::DotLine);
    return format;
}

}  // namespace

// Builds the style in layers where a later merge overrides an earlier one: header or paragraph,
// block, highlight, line height, then the custom builder. A line that itself has the placeholder
// attribute skips all of them.
TextStyle lineStyleFor(const Line& line, const DefaultStyles& styles,
                       const RichEditorConfig::CustomStyleBuilder& custom) {
    const Style& own = line.style();
    if (own.containsKey("placeholder")) return styles.placeholder ? styles.placeholder->style : TextStyle{};
    TextStyle result;
    const int level = headerLevel(own);
    // A header level outside 1..6 is drawn as a paragraph.
    if (level >= 1 && level <= 6 && styles.header(level)) {
        result = result.merge(styles.header(level)->style);
    } else if (styles.paragraph) {
        result = result.merge(styles.paragraph->style);
    }
    // If several exclusive block keys are present, the last one in attribute order decides.
    // Headers are left out because they were applied above.
    std::optional<Attribute> blockAttr;
    const Style blocks = own.getBlocksExceptHeader();
    for (const Attribute& a : blocks.attributes()) {
        if (Attribute::isExclusiveBlockKey(a.key())) blockAttr = a;
    }
    if (blockAttr) {
        // The comparison is with JSON `true`, so a quote or code attribute holding false or a
        // string adds no block style.
        if (blockAttr->key() == "blockquote" && blockAttr->value() == true && styles.quote) {
            result = result.merge(styles.quote->style);
        } else if (blockAttr->key() == "code-block" && blockAttr->value() == true && styles.codeBlock) {
            result = result.merge(styles.codeBlock->style);
        } else if (blockAttr->key() == "list" && styles.lists) {
            result = result.merge(styles.lists->style);
        }
    }
    // Only the background is set in the merged style, so the header's or block's other fields
    // survive.
    if (const Attribute* highlight = own.attribute("highlight"); highlight && !highlight->value().is_null()) {
        if (auto colour = colorOf(highlight->value())) {
            TextStyle bg;
            bg.backgroundColor = *colour;
            result = result.merge(bg);
        }
    }
    // Only these four exact factors are known; 1.3, say, leaves the height from the layers above.
    // Of the matching preset just the height is taken, not its font or colours.
    if (const Attribute* lh = own.attribute("line-height"); lh && lh->value().is_number()) {
        const double v = lh->value().get<double>();
        const std::optional<DefaultTextBlockStyle>* picked = nullptr;
        if (v == 1.0) picked = &styles.lineHeight100;
        else if (v == 1.15) picked = &styles.lineHeight115;
        else if (v == 1.5) picked = &styles.lineHeight150;
        else if (v == 2.0) picked = &styles.lineHeight200;
        if (picked && *picked && (*picked)->style.height) result.height = (*picked)->style.height;
    }
    // Runs after the built-in layers, so the custom builder can override them; it is asked once
    // per line attribute.
    if (custom) {
        for (const Attribute& a : own.attributes()) result = result.merge(custom(a));
    }
    // A placeholder line keeps its header sizes but takes the placeholder's colours.
    const Leaf* first = line.firstLeaf();
    // The line counts as a placeholder when its first leaf is one. Merging `kept` over the
    // placeholder lets the line's set fields win and the placeholder fill the gaps: a size 34
    // header over a grey size 20 placeholder gives grey text of size 34.
    if (first && first->style().containsKey("placeholder") && styles.placeholder) {
        const TextStyle& ph = styles.placeholder->style;
        TextStyle kept = result;
        if (ph.color) kept.color = ph.color;
        if (ph.backgroundColor) kept.backgroundColor = ph.backgroundColor;
        result = ph.merge(kept);
    }
    return result;
}

// Returns only what the run itself sets; the constructor merges it over the line style. Explicit
// font, size and colours come after the presets and so beat them, and the custom builder comes
// last.
TextStyle inlineStyleFor(const Style& node, const DefaultStyles& styles, const Style& lineStyle, bool isLink,
                         const RichEditorConfig::CustomStyleBuilder& custom) {
    TextStyle result;
    const auto with = [&](const std::optional<TextStyle>& s) {
        if (s) result = mergeDecorated(result, *s);
    };
    // Read ahead of the text colour because the underline and strike steps below need it.
    std::optional<QColor> decorationColour;
    if (const Attribute* c = node.attribute("color")) decorationColour = colorOf(c->value());
    if (node.containsKey("bold")) with(styles.bold);
    if (node.containsKey("italic")) with(styles.italic);
    if (node.containsKey("small")) with(styles.small);
    // A link attribute with a null value arrives with `isLink` false and gets no link style.
    if (node.containsKey("link") && isLink) with(styles.link);
    for (const char* key : {"underline", "strike"}) {
        if (!node.containsKey(key)) continue;
        const auto& base = std::string_view(key) == "underline" ? styles.underline : styles.strikeThrough;
        TextStyle deco = base.value_or(TextStyle{});
        if (decorationColour) {
            deco.decorationColor = decorationColour;
            result.decorationColor = decorationColour;
        }
        // A run with both attributes passes here twice and keeps both lines, since the decoration
        // bits add up.
        result = mergeDecorated(result, deco);
    }
    if (const Attribute* script = node.attribute("script"); script && !script->value().is_null()) {
        if (script->value() == "sub") with(styles.subscript);
        else if (script->value() == "super") with(styles.superscript);
    }
    // The style object receives the line's attributes, so inline code can look different from one
    // kind of line to another.
    if (node.containsKey("code") && styles.inlineCode) with(styles.inlineCode->styleFor(lineStyle));
    if (const Attribute* font = node.attribute("font"); font && font->value().is_string()) {
        result.fontFamily = QString::fromStdString(font->value().get<std::string>());
    }
    // A named size merges its whole preset, which may set more than the size; an absent preset
    // changes nothing. Zero and negative numbers are ignored, so the font never gets such a size
    // from here.
    if (const Attribute* size = node.attribute("size"); size && !size->value().is_null()) {
        try {
            const FontSizeValue value = getFontSize(size->value());
            if (value.named) {
                if (*value.named == QLatin1String("small"))
                    result = result.merge(styles.sizeSmall.value_or(TextStyle{}));
                else if (*value.named == QLatin1String("large"))
                    result = result.merge(styles.sizeLarge.value_or(TextStyle{}));
                else if (*value.named == QLatin1String("huge"))
                    result = result.merge(styles.sizeHuge.value_or(TextStyle{}));
            } else if (value.number > 0) {
                result.fontSize = value.number;
            }
        } catch (const std::exception&) {
            // An unreadable size keeps the line's size.
        }
    }
    // Set this late so that a run's own colour replaces the one a link or code preset brought in.
    if (const Attribute* c = node.attribute("color")) {
        if (auto colour = colorOf(c->value())) result.color = colour;
    }
    if (const Attribute* bg = node.attribute("background")) {
        if (auto colour = colorOf(bg->value())) result.backgroundColor = colour;
    }
    // A plain merge: a decoration from the custom builder replaces the run's underline or strike
    // instead of joining it.
    if (custom) {
        for (const Attribute& a : node.attributes()) result = result.merge(custom(a));
    }
    return result;
}

// Size and weight fall back from run to line to 16 and 400. `shift` may be null if the caller
// wants only the style.
TextStyle scriptStyleFor(const TextStyle& run, const TextStyle& line, bool superscript, double* shift) {
    int weight = run.fontWeight.value_or(line.fontWeight.value_or(400));
    // Moves a quarter of the way to 900 and rounds to a full hundred: 400 gives 525 and so 500,
    // 700 gives 750 and so 800, and 900 stays.
    weight = static_cast<int>(std::lround((weight + (900 - weight) * 0.25) / 100.0)) * 100;
    const double size = run.fontSize.value_or(line.fontSize.value_or(16.0));
    TextStyle out = run;
    // An empty list, not an unset one: merged over the line style it clears the line's font
    // features, while an unset field would let them through.
    out.fontFeatures = std::vector<std::pair<QString, int>>{};
    out.fontWeight = weight;
    out.fontSize = size * 0.7;
    // Measured from the full size, not the reduced one. At size 16 the glyphs are 11.2 high,
    // raised by 6.4 or lowered by 2.24.
    if (shift) *shift = superscript ? -0.4 * size : 0.14 * size;
    return out;
}

// Missing, non-string and unknown values align to the start. Qt mirrors left and right in
// right-to-left text because `Qt::AlignAbsolute` is not set.
Qt::Alignment alignmentFor(const Style& lineStyle) {
    const Attribute* align = lineStyle.attribute("align");
    if (!align || !align->value().is_string()) return Qt::AlignLeft;
    const std::string v = align->value().get<std::string>();
    // Left and right are the writing direction's start and end.
    if (v == "center") return Qt::AlignHCenter;
    if (v == "right") return Qt::AlignRight;
    if (v == "justify") return Qt::AlignJustify;
    return Qt::AlignLeft;
}

// `ctx.styles` must be set, while `config` and `baseFont` may be null. Nothing is broken into
// lines here, and `ctx.preedit` is not read: the owner calls `layout` and `setPreedit` itself.
TextLineBody::TextLineBody(const Line& line, const TextLineContext& ctx, Qt::LayoutDirection direction) {
    const DefaultStyles& styles = *ctx.styles;
    // Static, so the reference below stays valid when the context has no config.
    static const RichEditorConfig defaults;
    const RichEditorConfig& config = ctx.config ? *ctx.config : defaults;
    const QFont base = ctx.baseFont ? *ctx.baseFont : QFont();
    lineStyle_ = lineStyleFor(line, styles, config.customStyleBuilder);
    const Style& lineAttrs = line.style();

    QList<QTextLayout::FormatRange> formats;
    std::vector<Metrics> runMetrics;
    for (Node* n = line.first(); n; n = n->next()) {
        // Runs are appended in text order and each starts where the text so far ends, so together
        // they cover `text_` without gaps. The scan in `layout` relies on that order.
        const int start = static_cast<int>(text_.size());
        if (n->isEmbed()) {
            reportUnsupportedEmbed(static_cast<const Embed*>(n)->embeddable().type());
            // Laid out as a wide blank; a placeholder box is painted over it.
            text_ += QChar(0x2003);
            // One character of text and a length of 1 keep the offsets of the runs that follow in
            // step with `text_`.
            TextRunInfo run{start, 1, lineStyle_, false, true, 0, false};
            hasEmbed_ = true;
            runs_.push_back(run);
            continue;
        }
        const auto* leaf = static_cast<const RichText*>(n);
        const Style& ns = leaf->style();
        const Attribute* link = ns.attribute("link");
        const bool isLink = link && !link->value().is_null();
        TextStyle runStyle = inlineStyleFor(ns, styles, lineAttrs, isLink, config.customStyleBuilder);
        double shift = 0;
        // An empty leaf gets no script style, so it does not switch on the extra script pass in
        // `paint`.
        if (!leaf->text().isEmpty()) {
            if (const Attribute* script = ns.attribute("script"); script && !script->value().is_null()) {
                if (script->value() == "super" || script->value() == "sub") {
                    runStyle = scriptStyleFor(runStyle, lineStyle_, script->value() == "super", &shift);
                    hasScript_ = true;
                }
            }
        }
        bool clickable = false;
        if (config.customRecognizerBuilder) {
            // There is no early exit, so the builder sees every attribute even after one has made
            // the run clickable.
            for (const Attribute& a : ns.attributes()) {
                if (config.customRecognizerBuilder(a, *leaf)) clickable = true;
            }
        }
        std::vector<TextSpan> spans;
        // Script runs have a shift and never reach the span builder; they stay one piece.
        if (config.textSpanBuilder && shift == 0) {
            TextSpanRequest request{leaf, 0, leaf->text(), &runStyle, clickable};
            spans = config.textSpanBuilder(request);
            // Each piece's start is the sum of the lengths before it, so pieces that join to
            // another text would put styles on the wrong characters.
            QString joined;
            for (const TextSpan& s : spans) joined += s.text;
            if (joined != leaf->text()) {
                qWarning()
                    << "RichEditor: a run builder's pieces do not join to the run's text; the run is drawn whole";
                spans.clear();
            }
        }
        // Also the path for a missing builder. An empty leaf still yields one run, of length 0.
        if (spans.empty()) spans.push_back(TextSpan{leaf->text(), runStyle, clickable});
        int at = start;
        for (const TextSpan& span : spans) {
            TextRunInfo run{at,
                            static_cast<int>(span.text.size()),
                            lineStyle_.merge(span.style),
                            ns.containsKey("code"),
                            false,
                            shift,
                            span.clickable};
            runs_.push_back(run);
            at += run.length;
        }
        text_ += leaf->text();
    }

    // Empty runs get neither format nor metrics. The second loop below must skip the same runs, or
    // `runMetrics[i]` would belong to another run.
    for (const TextRunInfo& run : runs_) {
        if (run.length == 0) continue;
        formats.push_back({run.start, run.length, formatFor(run.style, base, ctx.scale)});
        runMetrics.push_back(metricsFor(run.style, base, ctx.scale));
    }
    // The strut comes from the line style alone, so an empty line has a height too.
    const Metrics strut = metricsFor(lineStyle_, base, ctx.scale);
    strutAscent_ = strut.ascent;
    strutDescent_ = strut.descent;
    strutHeight_ = strut.ascent + strut.descent;
    // Runs keep their own heights; remember them beside the runs for line placement.
    int i = 0;
    // The four vectors share one index and leave out empty runs, so that index is not an index
    // into `runs_`.
    for (TextRunInfo& run : runs_) {
        if (run.length == 0) continue;
        runAscents_.push_back(runMetrics[i].ascent);
        runDescents_.push_back(runMetrics[i].descent);
        runStarts_.push_back(run.start);
        runEnds_.push_back(run.start + run.length);
        ++i;
    }
    layout_.setFont(lineStyle_.font(base, ctx.scale));
    layout_.setText(text_);
    layout_.setFormats(formats);
    QTextOption option(alignmentFor(lineAttrs));
    option.setTextDirection(direction);
    // Qt looks for a word boundary to the end of the word on every visual line, which is
    // quadratic in one enormous word; such text wraps anywhere instead.
    int longestWord = 0;
    int run = 0;
    for (const QChar c : text_) {
        run = c.isSpace() ? 0 : run + 1;
        longestWord = std::max(longestWord, run);
    }
    // A word of exactly 2000 characters still wraps at word boundaries where it can; from 2001 on
    // the whole line may break anywhere.
    option.setWrapMode(longestWord > 2000 ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_.setTextOption(option);
    // Keeps the shaped glyphs after `endLayout`, so caret, hit-test and paint calls need not shape
    // the text again.
    layout_.setCacheEnabled(true);
    averageCharWidth_ = QFontMetricsF(layout_.font()).averageCharWidth();
}

// May be called again at any width; it rebuilds `lines_` from scratch. The clamp to 0 matters
// beyond wrapping, because a negative stored width means "not laid out".
void TextLineBody::layout(double width) {
    ++gLayoutCount;
    width = std::max(0.0, width);
    lines_.clear();
    layout_.beginLayout();
    double y = 0;
    // Runs and visual lines both ascend, so runs that end before the current visual line can be
    // dropped for good. A run that wraps stays, since its end lies past the next line's start.
    std::size_t firstRun = 0;
    for (;;) {
        QTextLine l = layout_.createLine();
        if (!l.isValid()) break;
        l.setLineWidth(width);
        const int s = l.textStart();
        // At least one character wide, so that a visual line of length 0 still picks up the run at
        // its start.
        const int e = s + std::max(1, l.textLength());
        double ascent = strutAscent_;
        double descent = strutDescent_;
        while (firstRun < runStarts_.size() && runEnds_[firstRun] <= s) ++firstRun;
        for (std::size_t r = firstRun; r < runStarts_.size() && runStarts_[r] < e; ++r) {
            ascent = std::max(ascent, runAscents_[r]);
            descent = std::max(descent, runDescents_[r]);
        }
        // The baseline sits `ascent` below the visual line's top, whatever Qt's own metrics say.
        l.setPosition(QPointF(0, y + ascent - l.ascent()));
        // Entry i belongs to `layout_.lineAt(i)`. Each top is the sum of the heights before it, so
        // lines touch without gap or overlap.
        lines_.push_back({y, ascent + descent});
        y += ascent + descent;
    }
    layout_.endLayout();
    laidOutWidth_ = width;
    size_ = QSizeF(width, y);
}

// Exact if already laid out at this width, otherwise a guess without any layout work. At width 400
// and an average character of 8, 50 characters fit; 120 characters make 3 lines, times the strut
// height. Empty text counts as one line.
double TextLineBody::estimateHeight(double width) const {
    if (isLaidOut() && laidOutWidth_ == width) return size_.height();
    const double perLine = std::max(1.0, std::floor(width / std::max(1.0, averageCharWidth_)));
    const double lines = std::max(1.0, std::ceil(text_.size() / perLine));
    return lines * strutHeight_;
}

quint64 TextLineBody::layoutCount() { return gLayoutCount.load(); }

// The test is strict, so an offset at a soft break belongs to the lower line. The last line takes
// the end of the text and anything beyond it.
int TextLineBody::visualLineAt(int position) const {
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine l = layout_.lineAt(i);
        if (position < l.textStart() + l.textLength() || i == layout_.lineCount() - 1) return i;
    }
    return 0;
}

// x is the caret's place in its visual line and y is that line's top, not its baseline. Before
// layout the result is the origin.
QPointF TextLineBody::caretOffset(TextPosition position) const {
    if (lines_.empty()) return {};
    // Clamped in the line's own text first, then moved past composing text. With 3 composed
    // characters at 5 and the input cursor at 2, offset 5 becomes 7, offset 8 becomes 11 and
    // offset 4 stays.
    int p = std::clamp(position.offset, 0, static_cast<int>(text_.size()));
    // Positions after composing text lie that much further in the laid-out string.
    if (preeditPosition_ >= 0 && p >= preeditPosition_) p += p == preeditPosition_ ? preeditCursor_ : preeditLength_;
    int i = visualLineAt(p);
    // Upstream at a soft break belongs to the end of the line above.
    if (position.affinity == TextAffinity::Upstream && i > 0 && p == layout_.lineAt(i).textStart()) --i;
    const QTextLine l = layout_.lineAt(i);
    return {l.cursorToX(p), lines_[i].top};
}

// Takes the height of the whole visual line, as raised by its tallest run, and the strut height
// before layout.
double TextLineBody::fullHeightForCaret(TextPosition position) const {
    if (lines_.empty()) return strutHeight_;
    return lines_[visualLineAt(std::clamp(position.offset, 0, static_cast<int>(text_.size())))].height;
}

// Points above the text hit the first line and points below it the last. A point exactly on a
// shared edge belongs to the lower line.
TextPosition TextLineBody::positionForOffset(QPointF point) const {
    if (lines_.empty()) return {};
    int i = 0;
    while (i + 1 < static_cast<int>(lines_.size()) && point.y() >= lines_[i].top + lines_[i].height) ++i;
    const QTextLine l = layout_.lineAt(i);
    const int cursor = l.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
    // The end of a wrapped line and the start of the next are the same offset. Upstream records
    // that the upper line was hit, and `caretOffset` reads it to put the caret there.
    const bool atSoftEnd = i + 1 < layout_.lineCount() && cursor == l.textStart() + l.textLength();
    return {cursor, atSoftEnd ? TextAffinity::Upstream : TextAffinity::Downstream};
}

// In "hello world" position 8 gives 6 to 11. A position already at a word's start keeps it, where
// stepping back would return the word or gap before.
TextRange TextLineBody::wordBoundary(TextPosition position) const {
    const int size = static_cast<int>(text_.size());
    const int p = std::clamp(position.offset, 0, size);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text_);
    finder.setPosition(p);
    int start = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                    ? p
                    : finder.toPreviousBoundary();
    // Set again because the search for the start may have moved the finder.
    finder.setPosition(p);
    int end = finder.toNextBoundary();
    // The finder returns -1 when it runs out of boundaries; the text's own ends stand in.
    if (start < 0) start = 0;
    if (end < 0) end = size;
    return {start, end};
}

// The range of the visual line, not of the whole document line, and 0 to 0 before layout.
TextRange TextLineBody::lineBoundary(TextPosition position) const {
    if (lines_.empty()) return {0, 0};
    const QTextLine l = layout_.lineAt(visualLineAt(position.offset));
    return {l.textStart(), l.textStart() + l.textLength()};
}

std::vector<TextLineBody::Box> TextLineBody::boxesForSelection(int start, int end) const {
    std::vector<Box> boxes;
    if (start >= end) return boxes;
    const Qt::LayoutDirection dir = layout_.textOption().textDirection();
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine l = layout_.lineAt(i);
        const int ls = l.textStart();
        const int le = ls + l.textLength();
        const int s = std::max(start, ls);
        const int e = std::min(end, le);
        if (s >= e) continue;
        // In right-to-left text the later offset lies further left, hence the smaller x as the
        // left edge and the absolute width.
        const double x1 = l.cursorToX(s);
        const double x2 = l.cursorToX(e);
        boxes.push_back({QRectF(std::min(x1, x2), lines_[i].top, std::abs(x2 - x1), lines_[i].height), dir});
    }
    return boxes;
}

// `layout` placed Qt's line at top plus ascent minus Qt's ascent, so this sum gives back the
// ascent chosen there for the first line.
double TextLineBody::baseline() const {
    if (layout_.lineCount() == 0) return strutAscent_;
    const QTextLine l = layout_.lineAt(0);
    return l.y() + l.ascent();
}

// A negative position and an empty text both mean "clear", which does nothing if no composing text
// is shown.
void TextLineBody::setPreedit(int position, const QString& text, int cursor,
                              const QList<QTextLayout::FormatRange>& formats) {
    if (position < 0 || text.isEmpty()) {
        if (preeditPosition_ < 0) return;
        position = -1;
    }
    // The lower bound of -1 keeps the "none" marker through the clamp.
    const int at = std::clamp(position, -1, static_cast<int>(text_.size()));
    if (at == preeditPosition_ && preeditLength_ == text.size() && cursor == preeditCursor_ &&
        layout_.preeditAreaText() == text)
        return;
    preeditPosition_ = at;
    preeditLength_ = at < 0 ? 0 : static_cast<int>(text.size());
    preeditCursor_ = std::clamp(cursor, 0, preeditLength_);
    preeditFormats_.clear();
    if (at >= 0) {
        // Formats arrive relative to the composing text and are shifted to the line: start 1 with
        // the text at 5 becomes 6. The copy leaves the caller's list unchanged.
        for (QTextLayout::FormatRange f : formats) {
            f.start += at;
            preeditFormats_.push_back(f);
        }
    }
    // The string to break has changed, so visual lines and `lines_` must be rebuilt together. A
    // body not yet laid out waits for its first `layout`.
    layout_.setPreeditArea(at, at < 0 ? QString() : text);
    if (isLaidOut()) layout(laidOutWidth_);
}

// Draws in up to three passes: the text with script and embed runs made transparent, then the
// script glyphs at their shift, then the embed boxes. Nothing is drawn before layout.
void TextLineBody::paint(QPainter& painter, QPointF origin, const QRectF& clip) const {
    if (!isLaidOut()) return;
    QList<QTextLayout::FormatRange> hidden = preeditFormats_;
    if (hasScript_ || hasEmbed_) {
        QTextCharFormat invisible;
        invisible.setForeground(Qt::transparent);
        // These runs keep their room in the layout; only their glyphs vanish, so the passes below
        // can paint over the gap without drawing twice.
        for (const TextRunInfo& run : runs_) {
            if (run.scriptShift != 0 || run.embed) hidden.push_back({run.start, run.length, invisible});
        }
    }
    // A paint of a few rows (a keystroke's line, small dirty rectangles) draws those rows only;
    // a little more, for glyphs that reach past their row.
    layout_.draw(&painter, origin, hidden, clip.isValid() ? clip.adjusted(0, -2, 0, 2) : clip);
    if (hasScript_) {
        for (const TextRunInfo& run : runs_) {
            if (run.scriptShift == 0 || run.length == 0) continue;
            // Glyph runs are drawn with the painter's pen and ignore the layout's formats, so the
            // run's colour has to be set here.
            painter.setPen(run.style.color.value_or(Qt::black));
            for (const QGlyphRun& glyphs : layout_.glyphRuns(run.start, run.length)) {
                painter.drawGlyphRun(origin + QPointF(0, run.scriptShift), glyphs);
            }
        }
    }
    if (hasEmbed_) {
        painter.save();
        painter.setPen(QColor(0x9E, 0x9E, 0x9E));
        painter.setBrush(QColor(0xEE, 0xEE, 0xEE));
        for (const TextRunInfo& run : runs_) {
            if (!run.embed) continue;
            // The embed is a single character, so its box is that character's width and its visual
            // line's height, inset a little on each side.
            for (const Box& box : boxesForSelection(run.start, run.start + 1)) {
                painter.drawRoundedRect(box.rect.adjusted(1, 2, -1, -2).translated(origin), 2, 2);
            }
        }
        painter.restore();
    }
}

}  // namespace rich_text_editor
