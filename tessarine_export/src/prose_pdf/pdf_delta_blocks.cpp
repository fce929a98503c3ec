/*
 * Turns a delta, a JSON array of insert operations, into layout blocks. Text gathers as runs until
 * a newline comes; the attributes of the operation holding that newline then decide whether the
 * line becomes a heading, a list item, a paragraph or a gap. List counters and the drop cap last
 * for one call, while footnote numbers carry on from the caller's list, so a chapter's scenes must
 * be converted in reading order. Malformed content gives no blocks and leaves that list as it was.
 */
#include "prose_pdf/pdf_generator.h"

#include "book/delta_walk.h"

#include <QTextBoundaryFinder>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tessarine_export {

using Json = nlohmann::ordered_json;
using namespace pdf;

namespace {

// A missing key or a value that is not a JSON boolean counts as false, so a bold of 1 has no
// effect.
bool isTrue(const Json& attrs, const char* key) {
    const auto it = attrs.find(key);
    return it != attrs.end() && it->is_boolean() && it->get<bool>();
}

// The attributes point into the parsed document, so a run must not outlive it; null means the
// operation had none.
struct Run {
    QString text;
    const Json* attributes = nullptr;
};

// Numbers and bullets of list lines: a count per nesting level that restarts when the list's kind
// at that level changes, when a shallower item closes the level, or when a line that is no list
// item ends the list.
class ListCounter {
public:
    QString marker(const std::string& kind, int level) {
        // Shrinking drops the counts of deeper levels. Ordered items at levels 0, 1, 1, 0, 1 are
        // marked 1., a., b., 2., a.
        kinds_.resize(std::size_t(level) + 1);
        counts_.resize(std::size_t(level) + 1, 0);
        if (kinds_[level] != kind) {
            kinds_[level] = kind;
            counts_[level] = 0;
        }
        const int n = ++counts_[level];
        if (kind == "checked") return QStringLiteral("\u2611");
        if (kind == "unchecked") return QStringLiteral("\u2610");
        if (kind == "bullet") {
            static const QString kBullets[] = {QStringLiteral("\u2022"), QStringLiteral("\u25e6"),
                                               QStringLiteral("\u25aa")};
            return kBullets[level % 3];
        }
        // As the editor numbers them: 1. at the top, a. below it, i. below that.
        switch (level % 3) {
            case 1:
                return letters(n) + QLatin1Char('.');
            case 2:
                return PdfGenerator::_romanize(n) + QLatin1Char('.');
            default:
                return QString::number(n) + QLatin1Char('.');
        }
    }
    void end() {
        kinds_.clear();
        counts_.clear();
    }

private:
    static QString letters(int n) {
        QString out;
        // Base 26 without a zero, built from the last letter forwards: 26 is z, 27 is aa, and 28
        // gives b, then a in front, so ab.
        for (; n > 0; n = (n - 1) / 26) out.prepend(QChar(u'a' + (n - 1) % 26));
        return out;
    }
    std::vector<std::string> kinds_;
    std::vector<int> counts_;
};

// Content that cannot be read ends the whole text: nothing of it is printed.
struct Malformed {};

}  // namespace

// Bold and italic choose one of the four styles; underline and strike are then set on the copy, so
// they combine with any of them.
Span PdfGenerator::_span(const QString& text, const Json* attributes, const TextStyle& base, const TextStyle& bold,
                         const TextStyle& italic, const TextStyle& boldItalic) {
    if (!attributes || !attributes->is_object()) return Span{text, base};
    const bool b = isTrue(*attributes, "bold"), i = isTrue(*attributes, "italic");
    Span span{text, b && i ? boldItalic : b ? bold : i ? italic : base};
    span.style.underline = isTrue(*attributes, "underline");
    span.style.strike = isTrue(*attributes, "strike");
    return span;
}

QList<Block> PdfGenerator::_deltaToWidgets(const std::optional<std::string>& content, TextAlign paragraphAlign,
                                           const TextStyle& base, const TextStyle& boldItalic, const TextStyle& bold,
                                           const PdfFacePtr& headingFace, double baseSize, double lineHeight,
                                           const TextStyle& italic, const std::optional<PdfDropCap>& dropCap,
                                           QStringList* footnotes) {
    if (!content || content->empty()) return {};
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
    // turns into an empty result.
    const Json doc = Json::parse(*content, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return {};

    QList<Block> blocks;
    QList<Run> pending;
    bool capUsed = false;
    ListCounter lists;
    // Footnotes join the chapter's list only once the whole text has been read.
    QStringList newNotes;
    const qsizetype notesBefore = footnotes ? footnotes->size() : 0;
    TextStyle marker = base;
    marker.sizePt = 0.7 * baseSize;

    // The runs as spans, each footnote followed by its number.
    const auto spansOf = [&](const QList<Run>& runs) {
        QList<Span> spans;
        for (const Run& r : runs) {
            spans << _span(r.text, r.attributes, base, bold, italic, boldItalic);
            if (!footnotes || !r.attributes) continue;
            const auto f = r.attributes->find("footnote");
            // A footnote that is not a string, or is empty, gets no number and does not join the
            // list.
            if (f == r.attributes->end() || !f->is_string() || f->get_ref<const std::string&>().empty()) continue;
            newNotes << QString::fromStdString(f->get<std::string>());
            // The note is already in newNotes, so the number counts from 1: after three earlier
            // notes in the chapter, this one is 4.
            spans << Span{QString::number(notesBefore + newNotes.size()), marker};
        }
        return spans;
    };

    // Closes the line held in pending. Null attributes stand for a last line without a newline,
    // which gets the default alignment and is neither heading nor list item.
    const auto finishLine = [&](const Json* lineAttrs) {
        std::optional<std::int64_t> header;
        TextAlign align = paragraphAlign;
        if (lineAttrs) {
            if (const auto h = lineAttrs->find("header"); h != lineAttrs->end() && !h->is_null()) {
                // A header of the wrong type rejects the whole text, whereas an unknown align
                // value just keeps the paragraph alignment.
                if (!h->is_number_integer()) throw Malformed{};
                header = h->get<std::int64_t>();
            }
            if (const auto a = lineAttrs->find("align"); a != lineAttrs->end() && a->is_string()) {
                const std::string& v = a->get_ref<const std::string&>();
                if (v == "center") align = TextAlign::center;
                else if (v == "right") align = TextAlign::right;
                else if (v == "justify") align = TextAlign::justify;
                else if (v == "left") align = TextAlign::left;
            }
        }
        // A header takes precedence over a list on the same line, and so ends the list's numbering
        // too.
        const auto list = header ? std::nullopt : delta::listLine(lineAttrs);
        if (!list) lists.end();
        if (header) {
            const double size = *header == 1 ? 20 : *header == 2 ? 16 : 14;
            QString text;
            for (const Run& r : pending) text += r.text;
            if (text.isEmpty()) {
                blocks << Block::gap(size);
            } else {
                TextStyle h;
                h.face = headingFace;
                h.sizePt = size;
                h.scripts = bold.scripts;
                blocks << Block::paragraph({Span{text, h}}, align, 4, 10);
            }
        } else if (list) {
            // A list item: the marker hangs before the text, which is indented by its level.
            QList<Span> spans = spansOf(pending);
            // An empty item still gets a space, so its paragraph has content beside the marker.
            if (spans.isEmpty()) spans << Span{QStringLiteral(" "), base};
            Block p = Block::paragraph(spans, align, baseSize * (lineHeight - 1));
            // With a 12-point base, level 0 is indented by 24 points and level 1 by 48.
            p.indentPt = 2 * baseSize * (list->level + 1);
            p.marker = Span{lists.marker(list->kind, list->level), base};
            blocks << p;
        } else if (!pending.isEmpty()) {
            std::optional<DropCap> cap;
            // A copy, because the cap is cut out of the first run below.
            QList<Run> runs = pending;
            QString lineText;
            for (const Run& r : runs) lineText += r.text;
            // Right-to-left text keeps its first letter: a cap cut from a joined word would break it.
            if (dropCap && !capUsed && dropCap->face && lineText.isRightToLeft()) capUsed = true;
            // Headings, list items and blank lines before this leave the cap unspent; an opening
            // right-to-left paragraph has spent it, so no later one gets it.
            if (dropCap && !capUsed && dropCap->face) {
                capUsed = true;
                QString& first = runs.first().text;
                // The cap is the first grapheme cluster: a letter with its accents, or a whole emoji.
                QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, first);
                const qsizetype end = graphemes.toNextBoundary();
                const qsizetype n = end > 0 ? end : 1;
                // One line gives the base size back. A 12-point base, line height 1.5 and three
                // lines give 12 * (1 + 2 * 1.5 / 0.7), about 63.4 points.
                const double capSize = baseSize * (1 + (dropCap->lines - 1) * lineHeight / 0.7);
                TextStyle capStyle;
                capStyle.face = dropCap->face;
                capStyle.sizePt = capSize;
                capStyle.scripts = bold.scripts;
                cap = DropCap{first.left(n), capStyle, 0.2 * (capSize - baseSize), 3};
                first = first.mid(n);
            }
            Block p = Block::paragraph(spansOf(runs), align, baseSize * (lineHeight - 1));
            p.dropCap = cap;
            blocks << p;
        } else {
            blocks << Block::gap(baseSize * lineHeight);
        }
        pending.clear();
    };

    try {
        for (const Json& op : doc) {
            if (!op.is_object()) continue;
            const auto ins = op.find("insert");
            if (ins == op.end() || !ins->is_string()) continue;
            const Json* attrs = nullptr;
            // Null attributes count as none; any other value that is not an object is malformed.
            if (const auto a = op.find("attributes"); a != op.end() && !a->is_null()) {
                if (!a->is_object()) throw Malformed{};
                attrs = &*a;
            }
            const QString text = QString::fromStdString(ins->get_ref<const std::string&>());
            qsizetype start = 0;
            // The newline's attributes govern the whole line, including runs from earlier
            // operations. "one\n\ntwo" closes a paragraph, then a gap, and leaves "two" pending.
            for (qsizetype nl = text.indexOf(QLatin1Char('\n')); nl >= 0; nl = text.indexOf(QLatin1Char('\n'), start)) {
                if (nl > start) pending << Run{text.mid(start, nl - start), attrs};
                finishLine(attrs);
                start = nl + 1;
            }
            if (start < text.size()) pending << Run{text.mid(start), attrs};
        }
        // Text after the last newline is still printed.
        if (!pending.isEmpty()) finishLine(nullptr);
    } catch (const Malformed&) {
        return {};
    }
    if (footnotes) *footnotes << newNotes;
    return blocks;
}

QString PdfGenerator::_romanize(int n) {
    if (n < 1) return QString::number(n);
    // Greedy from the largest value down; the subtractive pairs in the table make 14 come out as
    // x, then iv.
    static constexpr std::pair<int, const char*> kPairs[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString out;
    for (const auto& [value, symbol] : kPairs)
        while (n >= value) {
            out += QLatin1String(symbol);
            n -= value;
        }
    return out;
}

}  // namespace tessarine_export
