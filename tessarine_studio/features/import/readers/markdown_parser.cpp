#include "features/import/readers/markdown_parser.h"

#include "features/import/readers/delta_text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <vector>

namespace tessarine_studio {

namespace {

// What the dot of a pattern does not match.
bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); }
bool isMarkChar(QChar c) {
    switch (c.unicode()) {
        case u'*':
        case u'_':
        case u'~':
        case u'`':
        case u'>':
        case u'#':
        case u'[':
        case u']':
        case u'(':
        case u')':
            return true;
        default:
            return false;
    }
}

QStringView trimEnd(QStringView s) {
    qsizetype end = s.size();
    while (end > 0 && s[end - 1].isSpace()) --end;
    return s.first(end);
}

// "^#{min,max} (.+)$": the title after the marks, or a null text.
QString headingTitle(QStringView line, int minMarks, int maxMarks) {
    qsizetype marks = 0;
    while (marks < line.size() && line[marks] == u'#') ++marks;
    if (marks < minMarks || marks > maxMarks) return {};
    if (marks >= line.size() || line[marks] != u' ') return {};
    const QStringView rest = line.sliced(marks + 1);
    if (rest.isEmpty()) return {};
    for (QChar c : rest)
        if (isLineEnd(c)) return {};
    return rest.trimmed().toString();
}

// Finds the first occurrence of a needle at or after a position. Queries for one needle come with
// positions that never go back, so the cached answer is reused and each needle scans the text once.
class ForwardFinder {
public:
    ForwardFinder(QStringView text, QStringView needle) : text_(text), needle_(needle) {}
    qsizetype from(qsizetype start) {
        if (cached_ >= start) return cached_;
        if (exhausted_ && start >= exhaustedFrom_) return -1;
        const qsizetype found = text_.indexOf(needle_, std::max(start, scanned_));
        scanned_ = found < 0 ? text_.size() : found;
        if (found < 0) {
            exhausted_ = true;
            exhaustedFrom_ = start;
            cached_ = -1;
        } else {
            cached_ = found;
        }
        return found;
    }

private:
    QStringView text_;
    QStringView needle_;
    qsizetype cached_ = -1;
    qsizetype scanned_ = 0;
    bool exhausted_ = false;
    qsizetype exhaustedFrom_ = 0;
};

// The next position at or after start whose character satisfies a test, with the same reuse.
template <typename Test>
class ForwardScan {
public:
    ForwardScan(QStringView text, Test test) : text_(text), test_(test) {}
    qsizetype from(qsizetype start) {
        if (cached_ >= start) return cached_;
        qsizetype i = std::max(start, scanned_);
        while (i < text_.size() && !test_(text_[i])) ++i;
        scanned_ = i;
        cached_ = i;
        return i;  // text size when none
    }

private:
    QStringView text_;
    Test test_;
    qsizetype cached_ = -1;
    qsizetype scanned_ = 0;
};

// Inline marks, leftmost match first and, at one position, the first of these that matches:
// ***x*** ___x___ **x** __x__ ~~x~~ *x* _x_ (lazy contents, never across a line end).
void appendInline(const QString& text, delta_text::Ops& ops) {
    const QStringView view(text);
    struct Paired {
        QStringView marks;
        bool bold, italic, strike;
    };
    static const std::array<Paired, 5> paired = {{{u"***", true, true, false},
                                                  {u"___", true, true, false},
                                                  {u"**", true, false, false},
                                                  {u"__", true, false, false},
                                                  {u"~~", false, false, true}}};
    std::array<ForwardFinder, 5> closers = {ForwardFinder(view, paired[0].marks), ForwardFinder(view, paired[1].marks),
                                            ForwardFinder(view, paired[2].marks), ForwardFinder(view, paired[3].marks),
                                            ForwardFinder(view, paired[4].marks)};
    auto lineEnd = [](QChar c) { return isLineEnd(c); };
    auto newline = [](QChar c) { return c == u'\n'; };
    auto star = [](QChar c) { return c == u'*'; };
    auto underscore = [](QChar c) { return c == u'_'; };
    ForwardScan nextLineEnd(view, lineEnd);
    ForwardScan nextNewline(view, newline);
    ForwardScan nextStar(view, star);
    ForwardScan nextUnderscore(view, underscore);

    qsizetype plainStart = 0;
    qsizetype p = 0;
    const qsizetype n = view.size();
    auto emit = [&](qsizetype start, qsizetype contentStart, qsizetype contentEnd, qsizetype end, bool bold,
                    bool italic, bool strike) {
        if (start > plainStart) delta_text::appendInsert(ops, view.sliced(plainStart, start - plainStart).toString());
        delta_text::appendInsert(ops, view.sliced(contentStart, contentEnd - contentStart).toString(), bold, italic,
                                 false, strike);
        plainStart = end;
        p = end;
    };
    while (p < n) {
        const QChar c = view[p];
        if (c != u'*' && c != u'_' && c != u'~') {
            ++p;
            continue;
        }
        bool matched = false;
        for (size_t k = 0; k < paired.size() && !matched; ++k) {
            const QStringView marks = paired[k].marks;
            if (!view.sliced(p).startsWith(marks)) continue;
            const qsizetype contentStart = p + marks.size();
            if (contentStart >= n) continue;
            const qsizetype close = closers[k].from(contentStart + 1);
            if (close < 0) continue;
            if (nextLineEnd.from(contentStart) < close) continue;
            emit(p, contentStart, close, close + marks.size(), paired[k].bold, paired[k].italic, paired[k].strike);
            matched = true;
        }
        if (matched) continue;
        if (c == u'*' || c == u'_') {
            // One mark each side; the content holds neither that mark nor a "\n".
            const qsizetype contentStart = p + 1;
            if (contentStart < n && view[contentStart] != c && view[contentStart] != u'\n') {
                const qsizetype close = c == u'*' ? nextStar.from(contentStart) : nextUnderscore.from(contentStart);
                if (close < n && nextNewline.from(contentStart) > close) {
                    emit(p, contentStart, close, close + 1, false, true, false);
                    continue;
                }
            }
        }
        ++p;
    }
    if (plainStart < n) delta_text::appendInsert(ops, view.sliced(plainStart).toString());
}

// "^[>#+\-*] ?" at the start of every line: one marker and at most one space after it, except a
// "*" glued to what follows.
QString stripLineMarkers(QStringView piece) {
    QString out;
    out.reserve(piece.size());
    bool lineStart = true;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const QChar c = piece[i];
        if (lineStart) {
            lineStart = false;
            // A "*" glued to the text opens emphasis ("**Bold** text"); only "* " is a bullet.
            const bool glued = c == u'*' && !(i + 1 < piece.size() && piece[i + 1] == u' ') && i + 1 < piece.size();
            if (!glued && (c == u'>' || c == u'#' || c == u'+' || c == u'-' || c == u'*')) {
                if (i + 1 < piece.size() && piece[i + 1] == u' ') ++i;
                continue;
            }
        }
        out += c;
        if (isLineEnd(c)) lineStart = true;
    }
    return out;
}

// A list item's line: "- ", "* " or "+ " for a bullet, one to nine digits and "." or ")" for a
// number, after any indentation (a tab counts four columns), with text after the marker.
struct ListItemLine {
    bool ordered = false;
    int column = 0;  // where the marker stands: deeper columns nest
    QStringView text;
};

std::optional<ListItemLine> listItemLine(QStringView line) {
    qsizetype i = 0;
    int column = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) column += line[i++] == u'\t' ? 4 : 1;
    ListItemLine item;
    item.column = column;
    if (i < line.size() && (line[i] == u'-' || line[i] == u'*' || line[i] == u'+')) {
        ++i;
    } else {
        const qsizetype digits = i;
        while (i < line.size() && i - digits < 10 && line[i] >= u'0' && line[i] <= u'9') ++i;
        if (i == digits || i - digits > 9 || i >= line.size() || (line[i] != u'.' && line[i] != u')')) return std::nullopt;
        ++i;
        item.ordered = true;
    }
    if (i >= line.size() || (line[i] != u' ' && line[i] != u'\t')) return std::nullopt;
    item.text = line.sliced(i).trimmed();
    if (item.text.isEmpty()) return std::nullopt;
    return item;
}

bool isWordStart(QStringView s, qsizetype i, QLatin1StringView word) {
    return s.sliced(i).startsWith(word, Qt::CaseInsensitive);
}

}  // namespace

// The words of the text without its marks, counted in place: a mark joins what stands on either
// side of it, as if it were not there.
int ParsedSection::wordCount() const { return delta_text::wordsIn(content, isMarkChar); }

bool MarkdownParser::isRule(QStringView trimmed) {
    // "^[-*_]{3,}\s*$" on a line already trimmed.
    qsizetype marks = 0;
    while (marks < trimmed.size() && (trimmed[marks] == u'-' || trimmed[marks] == u'*' || trimmed[marks] == u'_'))
        ++marks;
    if (marks < 3) return false;
    for (qsizetype i = marks; i < trimmed.size(); ++i)
        if (!trimmed[i].isSpace()) return false;
    return true;
}

QString MarkdownParser::stripFrontMatter(const QString& text) {
    if (!text.startsWith(u"---\n")) return text;
    const qsizetype dashes = text.indexOf(u"\n---\n", 4);
    const qsizetype dots = text.indexOf(u"\n...\n", 4);
    qsizetype end = -1;
    if (dashes >= 0 && (dots < 0 || dashes < dots)) end = dashes;
    else end = dots;
    if (end < 0) return text;
    return text.mid(end + 5);
}

QString MarkdownParser::titleFromContent(const QString& body, const QString& fallbackTitle) {
    // The first line without its marks, trimmed; only as much of it is read as a title shows
    // (ink past the 60th character cuts it), so a one-line book costs its first words.
    QString head;
    qsizetype length = 0;    // the stripped line's characters after its leading white space
    qsizetype lastInk = -1;  // its last character that is not white space
    for (const QChar c : QStringView(body).trimmed()) {
        if (c == u'\n') break;
        if (isMarkChar(c)) continue;
        if (length == 0 && c.isSpace()) continue;
        if (!c.isSpace()) lastInk = length;
        if (lastInk >= 60) return head.left(57) + QChar(0x2026);
        if (head.size() < 60) head += c;
        ++length;
    }
    if (lastInk < 0) return fallbackTitle;
    return head.left(lastInk + 1);
}

bool MarkdownParser::isChapterName(QStringView name) {
    // "(chapter|ch\.?\s*\d|part\s*\d)", letter case ignored.
    auto spacesThenDigit = [&](qsizetype i) {
        while (i < name.size() && name[i].isSpace()) ++i;
        return i < name.size() && (name[i] >= u'0' && name[i] <= u'9');
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isWordStart(name, i, QLatin1StringView("chapter"))) return true;
        if (isWordStart(name, i, QLatin1StringView("ch"))) {
            qsizetype j = i + 2;
            if (j < name.size() && name[j] == u'.') ++j;
            if (spacesThenDigit(j)) return true;
        }
        if (isWordStart(name, i, QLatin1StringView("part")) && spacesThenDigit(i + 4)) return true;
    }
    return false;
}

QList<ParsedSection> MarkdownParser::parseFile(const QString& content, const QString& fallbackTitle) {
    QString text = content;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text = stripFrontMatter(text);

    QList<ParsedSection> result;
    std::optional<QString> title;
    int level = 0;
    // The section's lines as views of the text: a section is copied once, when it ends.
    std::vector<QStringView> body;
    int counter = 0;
    auto flush = [&] {
        qsizetype size = 0;
        for (const QStringView line : body) size += line.size() + 1;
        QString joined;
        joined.reserve(size);
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (i > 0) joined += u'\n';
            joined += body[i];
        }
        body.clear();
        const QStringView trimmed = QStringView(joined).trimmed();
        const bool blank = trimmed.isEmpty();
        if (!title && blank) return;
        const QString sectionTitle = title ? *title : titleFromContent(joined, fallbackTitle);
        if (sectionTitle.isEmpty() && blank) return;
        // Trimmed in place.
        const qsizetype start = trimmed.data() - joined.constData();
        joined.truncate(start + trimmed.size());
        joined.remove(0, start);
        result.push_back({QString::number(counter++), sectionTitle, std::move(joined),
                          level == 1 ? SectionKind::chapter : SectionKind::scene});
        title.reset();
        level = 0;
    };

    for (QStringView raw : QStringView(text).split(u'\n')) {
        const QStringView line = trimEnd(raw);
        if (QString t = headingTitle(line, 3, INT_MAX); !t.isNull()) {
            flush();
            title = t;
            level = 3;
        } else if (QString t2 = headingTitle(line, 2, 2); !t2.isNull()) {
            flush();
            title = t2;
            level = 2;
        } else if (QString t1 = headingTitle(line, 1, 1); !t1.isNull()) {
            flush();
            title = t1;
            level = 1;
        } else if (const QStringView trimmed = line.trimmed(); !trimmed.isEmpty() && isRule(trimmed)) {
            flush();
        } else {
            body.push_back(line);
        }
    }
    flush();
    return result;
}

QList<ParsedSection> MarkdownParser::parseFiles(const QList<MarkdownFile>& files) {
    QList<ParsedSection> result;
    int counter = 0;
    for (const MarkdownFile& file : files) {
        QString name = file.name;
        if (name.endsWith(u".md", Qt::CaseInsensitive)) name.chop(3);
        name = name.trimmed();
        result.push_back({QString::number(counter++), name.isEmpty() ? QStringLiteral("Untitled") : name,
                          file.content.trimmed(), isChapterName(name) ? SectionKind::chapter : SectionKind::scene});
    }
    return result;
}

QStringList MarkdownParser::splitOnHr(const QString& text) {
    QStringList result;
    QString collector;
    auto add = [&] {
        const QString piece = collector.trimmed();
        if (!piece.isEmpty()) result.push_back(piece);
        collector.clear();
    };
    for (QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty() && isRule(trimmed)) {
            add();
        } else {
            collector += line;
            collector += u'\n';
        }
    }
    add();
    if (result.isEmpty()) result.push_back(text);
    return result;
}

QString MarkdownParser::toRichDelta(const QString& markdown) {
    delta_text::Ops ops = delta_text::Ops::array();
    // Files read one per file keep their line ends; CRLF would otherwise hide every paragraph break.
    QString text = markdown;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.trimmed().isEmpty()) {
        delta_text::appendInsert(ops, QStringLiteral("\n"));
        return delta_text::toQString(delta_text::dump(ops));
    }
    const QStringView view(text);
    qsizetype start = 0;
    // The marker columns of the open list, outermost first: an item's depth is how many of them
    // stand left of its own. A paragraph between items ends the list.
    std::vector<int> columns;
    auto paragraph = [&](QStringView lines) {
        columns.clear();
        const QString stripped = stripLineMarkers(lines.trimmed()).trimmed();
        if (!stripped.isEmpty()) appendInline(stripped, ops);
        delta_text::appendInsert(ops, QStringLiteral("\n"));
    };
    auto item = [&](const ListItemLine& line, const QString& itemText) {
        while (!columns.empty() && columns.back() > line.column) columns.pop_back();
        if (columns.empty() || columns.back() < line.column) columns.push_back(line.column);
        appendInline(itemText, ops);
        delta_text::appendListLineEnd(ops, line.ordered, std::min<int>(int(columns.size()) - 1, 8));
    };
    auto piece = [&](QStringView raw) {
        const QStringView trimmed = raw.trimmed();
        if (trimmed.isEmpty()) return;
        // Lines that are not items gather into paragraphs as before; an indented line after an
        // item goes on with that item's text.
        qsizetype plainFrom = -1, plainTo = -1;
        std::optional<ListItemLine> open;
        QString openText;
        auto endPlain = [&] {
            if (plainFrom >= 0) paragraph(trimmed.sliced(plainFrom, plainTo - plainFrom));
            plainFrom = -1;
        };
        auto endItem = [&] {
            if (open) item(*open, openText);
            open.reset();
        };
        qsizetype lineStart = 0;
        while (lineStart <= trimmed.size()) {
            qsizetype lineEnd = trimmed.indexOf(u'\n', lineStart);
            if (lineEnd < 0) lineEnd = trimmed.size();
            const QStringView line = trimmed.sliced(lineStart, lineEnd - lineStart);
            if (const auto listed = listItemLine(line)) {
                endPlain();
                endItem();
                open = listed;
                openText = listed->text.toString();
            } else if (open && !line.trimmed().isEmpty() && (line.startsWith(u' ') || line.startsWith(u'\t'))) {
                openText += u' ';
                openText += line.trimmed();
            } else {
                endItem();
                if (plainFrom < 0) plainFrom = lineStart;
                plainTo = lineEnd;
            }
            lineStart = lineEnd + 1;
        }
        endItem();
        endPlain();
    };
    // Paragraphs are split at runs of two or more "\n".
    for (qsizetype i = 0; i < view.size();) {
        if (view[i] == u'\n' && i + 1 < view.size() && view[i + 1] == u'\n') {
            piece(view.sliced(start, i - start));
            while (i < view.size() && view[i] == u'\n') ++i;
            start = i;
        } else {
            ++i;
        }
    }
    piece(view.sliced(start));
    if (ops.empty() || ops.back()["insert"] != "\n") delta_text::appendInsert(ops, QStringLiteral("\n"));
    return delta_text::toQString(delta_text::dump(ops));
}

}  // namespace tessarine_studio
