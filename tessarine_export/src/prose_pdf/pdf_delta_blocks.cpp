#include "prose_pdf/pdf_generator.h"

#include <QTextBoundaryFinder>

#include <nlohmann/json.hpp>

namespace tessarine_export {

using Json = nlohmann::ordered_json;
using namespace pdf;

namespace {

bool isTrue(const Json& attrs, const char* key) {
    const auto it = attrs.find(key);
    return it != attrs.end() && it->is_boolean() && it->get<bool>();
}

struct Run {
    QString text;
    const Json* attributes = nullptr;
};

// Content that cannot be read ends the whole text: nothing of it is printed.
struct Malformed {};

}  // namespace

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
    const Json doc = Json::parse(*content, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return {};

    QList<Block> blocks;
    QList<Run> pending;
    bool capUsed = false;
    // Footnotes join the chapter's list only once the whole text has been read.
    QStringList newNotes;
    const qsizetype notesBefore = footnotes ? footnotes->size() : 0;
    TextStyle marker = base;
    marker.sizePt = 0.7 * baseSize;

    const auto finishLine = [&](const Json* lineAttrs) {
        std::optional<std::int64_t> header;
        TextAlign align = paragraphAlign;
        if (lineAttrs) {
            if (const auto h = lineAttrs->find("header"); h != lineAttrs->end() && !h->is_null()) {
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
                blocks << Block::paragraph({Span{text, h}}, align, 4, 10);
            }
        } else if (!pending.isEmpty()) {
            QList<Span> spans;
            std::optional<DropCap> cap;
            QList<Run> runs = pending;
            if (dropCap && !capUsed && dropCap->face) {
                capUsed = true;
                QString& first = runs.first().text;
                // The cap is the first grapheme cluster: a letter with its accents, or a whole emoji.
                QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, first);
                const qsizetype end = graphemes.toNextBoundary();
                const qsizetype n = end > 0 ? end : 1;
                const double capSize = baseSize * (1 + (dropCap->lines - 1) * lineHeight / 0.7);
                TextStyle capStyle;
                capStyle.face = dropCap->face;
                capStyle.sizePt = capSize;
                cap = DropCap{first.left(n), capStyle, 0.2 * (capSize - baseSize), 3};
                first = first.mid(n);
            }
            for (const Run& r : runs) {
                spans << _span(r.text, r.attributes, base, bold, italic, boldItalic);
                if (!footnotes || !r.attributes) continue;
                const auto f = r.attributes->find("footnote");
                if (f == r.attributes->end() || !f->is_string() || f->get_ref<const std::string&>().empty()) continue;
                newNotes << QString::fromStdString(f->get<std::string>());
                spans << Span{QString::number(notesBefore + newNotes.size()), marker};
            }
            Block p = Block::paragraph(spans, align, baseSize * (lineHeight - 1));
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
            if (const auto a = op.find("attributes"); a != op.end() && !a->is_null()) {
                if (!a->is_object()) throw Malformed{};
                attrs = &*a;
            }
            const QString text = QString::fromStdString(ins->get_ref<const std::string&>());
            qsizetype start = 0;
            for (qsizetype nl = text.indexOf(QLatin1Char('\n')); nl >= 0; nl = text.indexOf(QLatin1Char('\n'), start)) {
                if (nl > start) pending << Run{text.mid(start, nl - start), attrs};
                finishLine(attrs);
                start = nl + 1;
            }
            if (start < text.size()) pending << Run{text.mid(start), attrs};
        }
        if (!pending.isEmpty()) finishLine(nullptr);
    } catch (const Malformed&) {
        return {};
    }
    if (footnotes) *footnotes << newNotes;
    return blocks;
}

QString PdfGenerator::_romanize(int n) {
    if (n < 1) return QString::number(n);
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
