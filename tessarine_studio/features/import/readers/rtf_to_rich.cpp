/*
 * Turns RTF bytes into Delta JSON, either as one text or as sections split at headings. A single
 * forward pass walks the groups, keeps the current format on a stack and gathers characters into a
 * buffer. The buffer becomes an op whenever the inline format changes or a line ends, so each op
 * has one format and each line end is an op of its own. Headings are noted as index ranges into
 * those ops, and both outputs are cut from the same list afterwards. Reading moves the position to
 * the end of the input, so a parser object serves one call only.
 */
#include "features/import/readers/rtf_to_rich.h"

#include "common/read_error.h"
#include "features/import/readers/delta_text.h"

#include <QHash>

#include <optional>
#include <vector>

using tessarine_export::ReadError;
using tessarine_export::RefusedInput;

namespace tessarine_studio {

namespace {

// The format in force at one point of the text. Opening a group saves a copy and the group goes on
// with the same values; its closing brace puts the copy back. That is why skip needs no reset:
// once set, it covers every nested group and ends with the group that set it.
struct Fmt {
    bool bold = false, italic = false, underline = false, strike = false, skip = false;
    // Fallback units after each Unicode escape; scoped to the group like the rest of the format.
    qint64 uc = 1;
    bool sameInline(const Fmt& o) const {
        return bold == o.bold && italic == o.italic && underline == o.underline && strike == o.strike;
    }
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Gives -1 for a byte that is not a hex digit, which lets the caller drop a malformed escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only 0x80 to 0x9F differ from Latin-1, so only they need the table: 0x93 reads high[0x13], the
// opening quote U+201C. The bytes that Windows-1252 leaves undefined, such as 0x81, map to
// themselves.
char32_t win1252(unsigned char b) {
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (b >= 0x80 && b <= 0x9F) return high[b - 0x80];
    return b;
}

// Groups that open with one of these names hold data, not manuscript text, and are skipped whole.
// The match is exact, letter case included. Of a field only the instruction (fldinst) is listed,
// so its visible result stays in the text.
bool isDestination(QByteArrayView name) {
    static const char* const names[] = {"fonttbl",   "colortbl",  "stylesheet",       "info",
                                        "pict",      "object",    "listtable",        "listoverridetable",
                                        "rsidtbl",   "generator", "expandedcolortbl", "colorschememapping",
                                        "themedata", "fldinst",   "mmathPr",          "pgdsctbl",
                                        "revtbl"};
    for (const char* n : names)
        if (name == QByteArrayView(n)) return true;
    return false;
}

class Parser {
public:
    // Keeps a reference, not a copy: the bytes must outlive the parser, and the name views handed
    // around point into them.
    explicit Parser(const QByteArray& input) : in_(input), n_(input.size()) {}

    QString parse() {
        read();
        return deltaOf(0, ops_.size());
    }

    // The text split at its heading paragraphs: each heading opens a section titled with it, a
    // chapter at level 1 and a scene below; text before the first heading is a section of its own.
    QList<DocxSection> sections() {
        read();
        QList<DocxSection> out;
        // Ids are the running position in the list, so they follow the order of the text from "0"
        // with no gaps.
        const auto add = [&](const QString& title, std::size_t from, std::size_t to, int level) {
            DocxSection section;
            section.id = QString::number(out.size());
            section.title = title.isEmpty() ? QStringLiteral("Untitled") : DocxParser::titleFromText(title);
            section.deltaJson = deltaOf(from, to);
            section.kind = level == 1 ? SectionKind::chapter : SectionKind::scene;
            out.push_back(std::move(section));
        };
        std::size_t from = 0;
        const std::size_t firstEnd = headings_.empty() ? ops_.size() : headings_.front().from;
        // The lead section gets level 0 and is therefore a scene. Input without any group has no
        // ops and no headings, and gives an empty list.
        if (const std::optional<QString> title = leadTitle(firstEnd)) add(*title, 0, firstEnd, 0);
        for (std::size_t h = 0; h < headings_.size(); ++h) {
            QString title;
            // A heading may be several ops, one for each change of format; its title joins their
            // text and loses the formatting.
            for (std::size_t i = headings_[h].from; i < headings_[h].to; ++i) title += ops_[i].text;
            // ops_[to] is the heading's line end, except for a heading that closes the document:
            // read() has dropped that line end, to equals ops_.size(), and to + 1 would point past
            // the list.
            from = std::min(headings_[h].to + 1, ops_.size());  // past the heading's line end
            const std::size_t to = h + 1 < headings_.size() ? headings_[h + 1].from : ops_.size();
            // Two headings in a row give from == to, and the first becomes a section with a title
            // and an empty body.
            add(title.simplified(), from, std::max(from, to), headings_[h].level);
        }
        return out;
    }

private:
    // The first line of the text before the first heading, trimmed where the text is, as far as a
    // title shows it (61 characters tell a cut title); none when that text is blank. The text is
    // read in place, never gathered.
    std::optional<QString> leadTitle(std::size_t end) const {
        QString head;
        qsizetype length = 0;     // the line's characters so far
        qsizetype lastInk = -1;   // its last character that is not white space
        bool started = false, lineEnded = false;
        for (std::size_t i = 0; i < end && !lineEnded; ++i) {
            for (const QChar c : ops_[i].text) {
                if (!started) {
                    if (c.isSpace()) continue;
                    started = true;
                }
                if (c == u'\n') {
                    lineEnded = true;
                    break;
                }
                if (!c.isSpace()) lastInk = length;
                if (head.size() < 61) head += c;
                ++length;
                // Ink past the 60th character: the title is cut, whatever follows.
                if (lastInk >= 60) break;
            }
            if (lastInk >= 60) break;
        }
        if (!started) return std::nullopt;
        // A line that ends the text loses its trailing white space with the text's.
        const qsizetype size = lineEnded || lastInk >= 60 ? length : lastInk + 1;
        return head.left(std::min<qsizetype>(size, 61));
    }

    struct Heading {
        std::size_t from;  // ops of the heading's text
        std::size_t to;
        int level;
    };

    void read() {
        while (pos_ < n_ && in_[pos_] != '{') ++pos_;
        // content() stops at the outer closing brace or at the end of the input. The line break
        // after it is needed either way: it flushes the last run and records a heading that no
        // \par has closed.
        if (pos_ < n_) {
            ++pos_;
            content();
            lineBreak();
        }
        while (!ops_.empty() && ops_.back().text == u"\n") ops_.pop_back();
    }

    // Line ends at the tail of the range are dropped and exactly one is written back, so a section
    // does not carry the empty paragraphs before the next heading. An empty range gives a lone
    // line end.
    QString deltaOf(std::size_t from, std::size_t to) const {
        delta_text::DeltaWriter writer;
        while (to > from && ops_[to - 1].text == u"\n") --to;
        for (std::size_t i = from; i < to; ++i) {
            const Op& op = ops_[i];
            writer.insert(op.text, op.fmt.bold, op.fmt.italic, op.fmt.underline, op.fmt.strike);
        }
        writer.insert(u"\n");
        return writer.finish();
    }

    struct Op {
        QString text;
        Fmt fmt;
    };

    // The outer group and every group in it, read with an explicit stack of formats: nesting
    // costs memory bounded by maxGroupDepth, never the call stack.
    void content() {
        // Each branch must move pos_ forward or return, or the loop would not end. Raw line ends
        // in the file are only layout and add no text; paragraphs come from control words.
        while (pos_ < n_) {
            const char c = in_[pos_];
            if (c == '\r' || c == '\n') {
                ++pos_;
            } else if (c == '\\') {
                controlWord();
            } else if (c == '{') {
                ++pos_;
                // stack_ does not count the outer group, so the limit applies to the groups inside
                // it. The check comes before the push, which keeps the stack within the limit.
                if (int(stack_.size()) >= RtfToRich::maxGroupDepth)
                    throw RefusedInput(
                        QStringLiteral("The RTF text nests groups deeper than %1.").arg(RtfToRich::maxGroupDepth));
                stack_.push_back(fmt_);
                groupHead();
            } else if (c == '}') {
                if (stack_.empty()) return;  // the outer group ends; what follows is ignored
                ++pos_;
                // No flush is needed here: the next text compares its format with that of the open
                // run and splits only if they differ.
                fmt_ = stack_.back();
                stack_.pop_back();
                // In {\rtf1{\stylesheet{\s1 heading 1;}}} the depth is set to 1. Closing the
                // style's group leaves the stack at 1 and the stylesheet goes on; closing the
                // stylesheet leaves 0, and reading of style names stops.
                if (stylesheetDepth_ >= 0 && int(stack_.size()) < stylesheetDepth_) stylesheetDepth_ = -1;
            } else {
                text();
            }
        }
    }

    void text() {
        const qsizetype start = pos_;
        while (pos_ < n_) {
            const char c = in_[pos_];
            if (c == '\r' || c == '\n' || c == '\\' || c == '{' || c == '}') break;
            ++pos_;
        }
        // Must come before the skip test: the stylesheet is itself a skipped group, yet its text
        // holds the style names.
        if (stylesheetDepth_ >= 0) styleName(QByteArrayView(in_.constData() + start, pos_ - start));
        if (fmt_.skip) return;
        appendText(QLatin1StringView(in_.constData() + start, pos_ - start));  // ISO 8859-1
    }

    void skipBlanks() {
        while (pos_ < n_ && (in_[pos_] == ' ' || in_[pos_] == '\t')) ++pos_;
    }

    // Reads the first control word of a group, the only place where a destination can be
    // recognised. Any other word is applied like one in running text, so {\b word} turns bold on
    // inside the group.
    void groupHead() {
        skipBlanks();
        if (pos_ >= n_ || in_[pos_] != '\\') return;
        ++pos_;
        if (pos_ < n_ && in_[pos_] == '*') {
            ++pos_;
            // \* marks a destination that a reader may ignore if it does not know it; here all of
            // them are skipped, whatever the name.
            fmt_.skip = true;
            skipBlanks();
            if (pos_ < n_ && in_[pos_] == '\\') {
                ++pos_;
                controlWordName();
            }
            return;
        }
        if (pos_ >= n_ || !isLetter(in_[pos_])) {
            // Steps back onto the backslash so that content() reads a group opening with a symbol
            // or hex escape, such as {\'e9}, through controlWord().
            --pos_;
            return;
        }
        const QByteArrayView name = controlWordName();
        const std::optional<qint64> parameter = optionalNumber();
        optionalSpace();
        if (name == "stylesheet") stylesheetDepth_ = int(stack_.size());
        if (isDestination(name)) {
            fmt_.skip = true;
        } else {
            applyControl(name, parameter);
        }
    }

    QByteArrayView controlWordName() {
        const qsizetype start = pos_;
        while (pos_ < n_ && isLetter(in_[pos_])) ++pos_;
        return QByteArrayView(in_.constData() + start, pos_ - start);
    }

    void optionalSpace() {
        if (pos_ < n_ && in_[pos_] == ' ') ++pos_;
    }

    // Moves pos_ only when a whole number was read. A "-" without a digit after it stays in place
    // and is read as text.
    std::optional<qint64> optionalNumber() {
        if (pos_ >= n_) return std::nullopt;
        qsizetype i = pos_;
        const bool negative = in_[i] == '-';
        if (negative) ++i;
        if (i >= n_ || !isDigit(in_[i])) return std::nullopt;
        qint64 value = 0;
        while (i < n_ && isDigit(in_[i])) {
            const int digit = in_[i] - '0';
            // Accumulated negatively so that the most negative value fits too.
            if (value < (INT64_MIN + digit) / 10)
                throw ReadError(QStringLiteral("The RTF text has a number too large to read."));
            // "12" goes 0, -1, -12 and is negated at the end; "-12" is kept as it stands.
            value = value * 10 - digit;
            ++i;
        }
        if (!negative) {
            // The most negative value has no positive counterpart, so negating it would overflow.
            if (value == INT64_MIN) throw ReadError(QStringLiteral("The RTF text has a number too large to read."));
            value = -value;
        }
        pos_ = i;
        return value;
    }

    void controlWord() {
        ++pos_;
        if (pos_ >= n_) return;
        const char c = in_[pos_];
        if (c == '\r' || c == '\n') {
            ++pos_;
            // CR LF after a backslash is one paragraph end, not two.
            if (c == '\r' && pos_ < n_ && in_[pos_] == '\n') ++pos_;
            if (!fmt_.skip) lineBreak();
        } else if (c == '\'') {
            ++pos_;
            if (n_ - pos_ < 2) return;  // what is left is read as text
            const int hi = hexValue(in_[pos_]);
            const int lo = hexValue(in_[pos_ + 1]);
            // Both bytes are consumed even if they are not hex digits, so a malformed escape
            // leaves nothing in the text.
            pos_ += 2;
            if (hi >= 0 && lo >= 0) appendCodePoint(win1252(uchar(hi * 16 + lo)));
        } else if (isLetter(c)) {
            const QByteArrayView name = controlWordName();
            const std::optional<qint64> parameter = optionalNumber();
            optionalSpace();
            applyControl(name, parameter);
        } else {
            ++pos_;
            switch (c) {
                case '~':
                    appendCodePoint(0x00A0);
                    break;
                case '_':
                    appendCodePoint(0x2011);
                    break;
                case '\\':
                case '{':
                case '}':
                    appendCodePoint(char32_t(uchar(c)));
                    break;
                default:
                    break;
            }
        }
    }

    // A style's name in the stylesheet ends at ";": "heading 2" makes paragraphs of that style
    // headings of level 2.
    void styleName(QByteArrayView text) {
        for (const char c : text) {
            if (c != ';') {
                // A name can arrive in several pieces, as text() stops at each control word or
                // brace; the cap bounds the memory for a name that never ends.
                if (styleText_.size() < 256) styleText_ += c;
                continue;
            }
            const QString name = QString::fromLatin1(styleText_).simplified().toLower();
            if (styleNumber_ >= 0 && name.startsWith(u"heading ") && name.size() == 9 && name[8] >= u'1' &&
                name[8] <= u'9') {
                styleLevels_[styleNumber_] = name[8].unicode() - u'0';
            }
            styleText_.clear();
            styleNumber_ = -1;
        }
    }

    void applyControl(QByteArrayView name, std::optional<qint64> parameter) {
        // Stands before the skip test because the same word has two roles: inside the stylesheet
        // it numbers the style being defined, in the text it applies that style. A style that is
        // not a known heading leaves the paragraph's level alone.
        if (name == "s" && parameter && *parameter >= 0 && *parameter < 1'000'000) {
            if (stylesheetDepth_ >= 0) {
                styleNumber_ = int(*parameter);
                styleText_.clear();
            } else if (!fmt_.skip) {
                paraLevel_ = styleLevels_.value(int(*parameter), paraLevel_);
            }
        }
        if (fmt_.skip) return;
        // A toggle without a number turns the format on: \b and \b1 are on, \b0 is off.
        const bool on = parameter.value_or(1) != 0;
        if (name == "b") {
            // Here and in the branches below, the buffered text is flushed before the format
            // changes.
            flushBuf();
            fmt_.bold = on;
        } else if (name == "i") {
            flushBuf();
            fmt_.italic = on;
        } else if (name == "ul") {
            flushBuf();
            fmt_.underline = on;
        } else if (name == "ulnone") {
            flushBuf();
            fmt_.underline = false;
        } else if (name == "strike" || name == "striked") {
            flushBuf();
            fmt_.strike = on;
        } else if (name == "outlinelevel") {
            // The parameter counts from 0 and levels from 1: \outlinelevel0 is level 1, a chapter.
            if (parameter && *parameter >= 0 && *parameter < 9) paraLevel_ = int(*parameter) + 1;
        } else if (name == "pard" || name == "plain") {
            if (name == "pard") paraLevel_ = 0;
            // plain resets the character format as writers expect; without it text after a heading's
            // \plain stays bold.
            flushBuf();
            fmt_.bold = fmt_.italic = fmt_.underline = fmt_.strike = false;
        } else if (name == "par" || name == "line") {
            lineBreak();
        } else if (name == "tab") {
            appendText(QStringLiteral("\t"));
        } else if (name == "uc") {
            if (parameter && *parameter >= 0) fmt_.uc = *parameter;
        } else if (name == "u") {
            if (!parameter) return;
            qint64 code = *parameter;
            if (code < 0) code += 65536;
            if (code < 0 || code > 0x10FFFF)
                throw ReadError(
                    QStringLiteral("The RTF text has a Unicode character out of range (%1).").arg(*parameter));
            appendCodePoint(char32_t(code));
            skipFallback();
        }
    }

    // After a Unicode escape, the declared count of fallback units: \uc0 (macOS writers) has none.
    // A brace ends the fallback: skipping it would unbalance the groups.
    void skipFallback() {
        if (fmt_.uc <= 0) return;
        skipBlanks();
        for (qint64 unit = 0; unit < fmt_.uc && pos_ < n_; ++unit) {
            const char c = in_[pos_];
            if (c == '{' || c == '}') return;
            if (c != '\\') {
                ++pos_;
                continue;
            }
            if (pos_ + 1 < n_ && in_[pos_ + 1] == '\'') {
                pos_ = std::min(n_, pos_ + 4);
            } else if (pos_ + 1 < n_ && isLetter(in_[pos_ + 1])) {
                ++pos_;
                controlWordName();
                optionalNumber();
                optionalSpace();
            } else {
                ++pos_;
            }
        }
    }

    void lineBreak() {
        flushBuf();
        // Must follow the flush, so that the range includes the paragraph's last run. An empty
        // paragraph in a heading style adds no heading. The level stays in force for the next
        // paragraph until \pard, another heading style or an outline level changes it.
        if (paraLevel_ > 0 && ops_.size() > paraStart_) headings_.push_back({paraStart_, ops_.size(), paraLevel_});
        ops_.push_back({QStringLiteral("\n"), {}});
        paraStart_ = ops_.size();
    }

    void appendCodePoint(char32_t code) {
        if (code > 0xFFFF) {
            const char32_t v = code - 0x10000;
            QString pair;
            pair += QChar(char16_t(0xD800 + (v >> 10)));
            pair += QChar(char16_t(0xDC00 + (v & 0x3FF)));
            appendText(pair);
        } else {
            appendText(QString(QChar(char16_t(code))));
        }
    }

    // Latin-1 text goes into the run as it is converted, with no copy of its own.
    template <class Text>
    void appendText(const Text& text) {
        if (fmt_.skip) return;
        // The format is compared when text arrives, not when a group closes, so groups that change
        // nothing visible add to the same run.
        if (runFmt_ && !runFmt_->sameInline(fmt_)) flushBuf();
        buf_ += text;
        if (!runFmt_) runFmt_ = fmt_;
    }

    void flushBuf() {
        if (buf_.isEmpty()) return;
        ops_.push_back({buf_, runFmt_.value_or(Fmt{})});
        buf_.clear();
        runFmt_.reset();
    }

    const QByteArray& in_;
    const qsizetype n_;
    qsizetype pos_ = 0;
    std::vector<Fmt> stack_;
    Fmt fmt_;
    std::vector<Op> ops_;
    QString buf_;
    // Format of the text in buf_, taken from its first characters; empty exactly when buf_ is.
    std::optional<Fmt> runFmt_;
    // Headings: the paragraph's outline level (0 for body text), where it began, and the
    // stylesheet's heading styles.
    int paraLevel_ = 0;
    // Index in ops_ of the current paragraph's first op.
    std::size_t paraStart_ = 0;
    std::vector<Heading> headings_;
    // Stack size inside the stylesheet group, or -1 outside it.
    int stylesheetDepth_ = -1;
    // Number of the style whose name is being read, or -1 when none was given; each ";" resets it,
    // so an unnumbered entry cannot take over the number before it.
    int styleNumber_ = -1;
    QByteArray styleText_;
    QHash<int, int> styleLevels_;
};

}  // namespace

QString RtfToRich::convert(const QByteArray& bytes) { return Parser(bytes).parse(); }

QList<DocxSection> RtfToRich::sections(const QByteArray& bytes) { return Parser(bytes).sections(); }

}  // namespace tessarine_studio
