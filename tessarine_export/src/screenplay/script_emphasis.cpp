/*
 * Moves emphasis between three forms: metadata entries, sorted runs, and Fountain marks in plain
 * text. Reading metadata, clipping and parsing all build their runs through appendEmphasis, which
 * drops empty pieces and merges touching ones, so they must feed it from left to right. Parsing
 * splits each line into tokens and decides mark by mark whether it opens, closes or is literal;
 * writing walks the text and emits marks wherever the wanted style changes. Run offsets refer to
 * the text without marks.
 */
#include "screenplay/script_emphasis.h"

namespace tessarine_export {

namespace {

// Kinds of Fountain mark; the index is the kind.
enum Kind { kStar1, kStar2, kStar3, kUnder, kKinds };
// Indexed by Kind, so both must keep the same order.
constexpr int kKindFlags[kKinds] = {kItalic, kBold, kBold | kItalic, kUnderline};

struct Token {
    qsizetype at;    // position in the line
    qsizetype size;  // characters it spans
    int kind;        // -1: an escaped literal character
};

// The marks and escapes of one line, in order.
std::vector<Token> tokensOf(QStringView line) {
    std::vector<Token> tokens;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = line[i];
        // A backslash counts as an escape only before "*" or "_"; elsewhere, or at the line's end,
        // it stays ordinary text.
        if (c == u'\\' && i + 1 < n && (line[i + 1] == u'*' || line[i + 1] == u'_')) {
            tokens.push_back({i, 2, -1});
            i += 2;
        } else if (c == u'*') {
            // Takes at most three stars per token, so "****" becomes a token of three and a token
            // of one. The length minus one is the Kind.
            qsizetype k = 1;
            while (i + k < n && line[i + k] == u'*' && k < 3) ++k;
            tokens.push_back({i, k, static_cast<int>(k - 1)});
            i += k;
        } else if (c == u'_') {
            tokens.push_back({i, 1, kUnder});
            ++i;
        } else {
            ++i;
        }
    }
    return tokens;
}

// Underline is the outer mark, so closing reverses the opening order: bold underline opens as
// "_**" and closes as "**_".
void appendMarks(QString& out, int flags, bool closing) {
    const QStringView stars = (flags & kBold) && (flags & kItalic) ? u"***"
                              : (flags & kBold)                    ? u"**"
                              : (flags & kItalic)                  ? u"*"
                                                                   : u"";
    if (closing) {
        out += stars;
        if (flags & kUnderline) out += u'_';
    } else {
        if (flags & kUnderline) out += u'_';
        out += stars;
    }
}

}  // namespace

EmphasisRuns emphasisOf(const ScriptBlock& block) {
    EmphasisRuns runs;
    const auto& metadata = block.metadata();
    const auto it = metadata.find(kEmphasisKey);
    if (it == metadata.end() || !it->is_array()) return runs;
    const qsizetype length = block.text().size();
    for (const auto& entry : *it) {
        if (!entry.is_object()) continue;
        // A missing key yields a JSON null, which fails the type checks below, so the entry is
        // skipped without an exception.
        const auto start = entry.value("start", nlohmann::ordered_json());
        const auto end = entry.value("end", nlohmann::ordered_json());
        const auto style = entry.value("style", nlohmann::ordered_json());
        if (!start.is_number_integer() || !end.is_number_integer() || !style.is_string()) continue;
        const qsizetype s = start.get<qsizetype>();
        // An end beyond the text is cut to its length. If the start lies beyond it too, e <= s
        // then drops the entry.
        const qsizetype e = std::min<qsizetype>(end.get<qsizetype>(), length);
        const int flags = emphasisFlagsFromStyle(QString::fromStdString(style.get<std::string>()));
        // Entries must come in order; one that begins before the last kept run ends is dropped
        // whole. After [0, 5), an entry [3, 8) is lost, while [5, 8) is kept.
        if (s < 0 || e <= s || flags == 0 || (!runs.empty() && s < runs.back().end)) continue;
        appendEmphasis(runs, s, e, flags);
    }
    return runs;
}

// Runs are written as given, without the checks emphasisOf makes on reading. Metadata that is not
// an object is treated as an empty one.
ScriptMetadata withEmphasis(const nlohmann::ordered_json& metadata, const EmphasisRuns& runs) {
    nlohmann::ordered_json copy = metadata.is_object() ? metadata : nlohmann::ordered_json::object();
    // Erasing first also means that a key set again goes to the end of the ordered object.
    copy.erase(kEmphasisKey);
    if (!runs.empty()) {
        auto& list = copy[kEmphasisKey] = nlohmann::ordered_json::array();
        for (const EmphasisRun& r : runs) {
            list.push_back({{"start", r.start}, {"end", r.end}, {"style", emphasisStyleName(r.flags).toStdString()}});
        }
    }
    // When nothing is left, the shared empty object is used, so the block matches one made without
    // metadata by pointer alone.
    return copy.empty() ? emptyScriptMetadata() : makeScriptMetadata(std::move(copy));
}

QString emphasisStyleName(int flags) {
    QStringList parts;
    if (flags & kBold) parts << QStringLiteral("Bold");
    if (flags & kItalic) parts << QStringLiteral("Italic");
    if (flags & kUnderline) parts << QStringLiteral("Underline");
    return parts.join(u'+');
}

// Unknown names are ignored and case does not matter, but spaces are not trimmed: "bold+Other"
// gives kBold, while "Bold + Italic" gives 0.
int emphasisFlagsFromStyle(QStringView style) {
    int flags = 0;
    for (const QStringView part : style.split(u'+')) {
        if (part.compare(u"Bold", Qt::CaseInsensitive) == 0) flags |= kBold;
        if (part.compare(u"Italic", Qt::CaseInsensitive) == 0) flags |= kItalic;
        if (part.compare(u"Underline", Qt::CaseInsensitive) == 0) flags |= kUnderline;
    }
    return flags;
}

void appendEmphasis(EmphasisRuns& runs, qsizetype start, qsizetype end, int flags) {
    if (end <= start || flags == 0) return;
    // Only the last run is examined, so pieces must arrive in ascending order.
    if (!runs.empty() && runs.back().end == start && runs.back().flags == flags) {
        runs.back().end = end;
        return;
    }
    runs.push_back({start, end, flags});
}

EmphasisRuns clipEmphasis(const EmphasisRuns& runs, qsizetype offset, qsizetype length) {
    EmphasisRuns out;
    for (const EmphasisRun& r : runs) {
        // Runs outside the window come out with end <= start and are dropped by appendEmphasis.
        // With offset 3 and length 5, [2, 6) becomes [0, 3), while [0, 2) becomes [0, -1) and
        // disappears.
        appendEmphasis(out, std::max<qsizetype>(r.start - offset, 0), std::min(r.end - offset, length), r.flags);
    }
    return out;
}

FountainInline parseFountainEmphasis(QStringView text) {
    FountainInline result;
    if (!text.contains(u'*') && !text.contains(u'_')) {
        result.text = text.toString();
        return result;
    }
    result.text.reserve(text.size());
    qsizetype lineStart = 0;
    // The <= lets a text ending in a line break reach its last, empty line; the break further down
    // ends the loop there.
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0) lineEnd = text.size();
        const QStringView line = text.sliced(lineStart, lineEnd - lineStart);
        const std::vector<Token> tokens = tokensOf(line);
        // Marks of each kind still ahead on this line. Counting them up front tells whether a
        // closing mark follows without searching again for each token.
        int remaining[kKinds] = {};
        for (const Token& t : tokens) {
            if (t.kind >= 0) ++remaining[t.kind];
        }
        bool open[kKinds] = {};
        int flags = 0;
        qsizetype at = 0;
        // Copies the text between tokens under the current flags. Offsets are taken from the
        // result, not the input, because removed marks shift everything after them.
        const auto copyPlain = [&](qsizetype to) {
            const qsizetype start = result.text.size();
            result.text += line.sliced(at, to - at);
            appendEmphasis(result.runs, start, result.text.size(), flags);
        };
        for (const Token& t : tokens) {
            copyPlain(t.at);
            at = t.at + t.size;
            if (t.kind < 0) {
                const qsizetype start = result.text.size();
                // Only the character after the backslash is kept, and it takes the style around
                // it.
                result.text += line[t.at + 1];
                appendEmphasis(result.runs, start, start + 1, flags);
                continue;
            }
            --remaining[t.kind];
            if (open[t.kind]) {
                open[t.kind] = false;
            } else if (remaining[t.kind] > 0) {
                open[t.kind] = true;
            } else {
                const qsizetype start = result.text.size();
                result.text += line.sliced(t.at, t.size);
                appendEmphasis(result.runs, start, result.text.size(), flags);
                continue;
            }
            // Rebuilt from all open kinds instead of clearing bits, since kinds share flags:
            // closing "**" inside an open "***" must leave bold on.
            flags = 0;
            for (int k = 0; k < kKinds; ++k) {
                if (open[k]) flags |= kKindFlags[k];
            }
        }
        // No kind is still open here, because one opens only when a later mark on the line will
        // close it. The rest of the line is therefore plain, and no run crosses the line break.
        copyPlain(line.size());
        if (lineEnd >= text.size()) break;
        result.text += u'\n';
        lineStart = lineEnd + 1;
    }
    return result;
}

// Expects sorted, non-overlapping runs, since r only moves forward.
QString writeFountainEmphasis(QStringView text, const EmphasisRuns& runs) {
    QString out;
    out.reserve(text.size() + 8);
    std::size_t r = 0;
    int open = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        while (r < runs.size() && runs[r].end <= i) ++r;
        const QChar c = text[i];
        // Marks close at a line end: Fountain emphasis never spans lines.
        const int want = c == u'\n' ? 0 : (r < runs.size() && runs[r].start <= i ? runs[r].flags : 0);
        // Any change of style closes everything open and then opens the full new set. Bold over
        // all of "a\nb" is closed before the break and opened again after it, giving
        // "**a**\n**b**".
        if (want != open) {
            appendMarks(out, open, true);
            appendMarks(out, want, false);
            open = want;
        }
        // Escapes marks that belong to the text, so that they are read back as characters and not
        // as emphasis.
        if (c == u'*' || c == u'_') out += u'\\';
        out += c;
    }
    // Closes a run that reaches the end of the text; with nothing open it adds nothing.
    appendMarks(out, open, true);
    return out;
}

}  // namespace tessarine_export
