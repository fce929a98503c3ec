#include "features/story_assist/story_beat_parser.h"

#include "protocol/errors.h"

#include <cstdint>
#include <limits>
#include <string>

namespace tessarine_studio {

namespace {

// Hand-written matchers in place of regular expressions: each looks at a line once, so no input
// can make them slow, and their classes are exactly the ASCII ones the markers mean (a Unicode
// engine would take "ñ" for a word character).

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || isAsciiDigit(c) || u == u'_';
}

// What "." does not match.
bool isLineTerminator(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

bool asciiUpperEquals(QChar c, char upper) {
    char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') u = static_cast<char16_t>(u - (u'a' - u'A'));
    return u == static_cast<char16_t>(upper);
}

// The number of a whole-line "[<word> <digits>]" marker (case-insensitive word, at least one
// white-space character before the digits); none when the line is no such marker. FormatError
// when the digits do not fit.
std::optional<std::int64_t> markerNumber(QStringView line, const char* word, const char* label) {
    const qsizetype n = line.size();
    qsizetype i = 0;
    if (n < 2 || line[0] != u'[' || line[n - 1] != u']') return std::nullopt;
    ++i;
    for (const char* w = word; *w; ++w, ++i)
        if (i >= n || !asciiUpperEquals(line[i], *w)) return std::nullopt;
    const qsizetype spaceStart = i;
    while (i < n && isStorySpace(line[i])) ++i;
    if (i == spaceStart) return std::nullopt;
    const qsizetype digitStart = i;
    while (i < n && isAsciiDigit(line[i])) ++i;
    if (i == digitStart || i != n - 1) return std::nullopt;
    std::uint64_t value = 0;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    for (qsizetype d = digitStart; d < i; ++d) {
        const auto digit = static_cast<std::uint64_t>(line[d].unicode() - u'0');
        if (value > (kMax - digit) / 10) {
            QString digits = line.mid(digitStart, i - digitStart).toString();
            if (digits.size() > 40) digits = digits.left(40) + QChar(0x2026);
            throw tessarine_client::FormatError(std::string(label) + " number is too large: " + digits.toStdString());
        }
        value = value * 10 + digit;
    }
    return static_cast<std::int64_t>(value);
}

// The rest of a line after whatever white space follows `from`, when it is not empty and has no
// line terminator in it ("\s*(.+)$").
std::optional<QStringView> restAfterSpace(QStringView line, qsizetype from) {
    qsizetype i = from;
    while (i < line.size() && isStorySpace(line[i])) ++i;
    if (i == line.size()) {
        // All white space: the pattern backtracks one character into the capture.
        if (i == from || isLineTerminator(line[i - 1])) return std::nullopt;
        return line.mid(i - 1);
    }
    for (qsizetype j = i; j < line.size(); ++j)
        if (isLineTerminator(line[j])) return std::nullopt;
    return line.mid(i);
}

bool isSpeakerChar(QChar c) {
    const char16_t u = c.unicode();
    return isWordChar(c) || isStorySpace(c) || u == u'+' || u == u'-' || u == u'.' || u == u'\'';
}

}  // namespace

bool isStorySpace(QChar c) {
    const char16_t u = c.unicode();
    if (u <= 0x20) return u == 0x20 || (u >= 0x09 && u <= 0x0D);
    if (u < 0xA0) return false;
    return u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 ||
           u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

QStringView storyTrimmed(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isStorySpace(text[start])) ++start;
    while (end > start && isStorySpace(text[end - 1])) --end;
    return text.mid(start, end - start);
}

std::vector<StoryBeatInput> StoryBeatParser::parseFreeformText(const QString& text) {
    std::vector<StoryBeatInput> beats;
    std::optional<std::int64_t> page;
    std::optional<std::int64_t> panel;
    const QStringView all(text);
    qsizetype lineStart = 0;
    while (lineStart <= all.size()) {
        qsizetype lineEnd = all.indexOf(u'\n', lineStart);
        if (lineEnd < 0) lineEnd = all.size();
        const QStringView line = storyTrimmed(all.mid(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        if (line.isEmpty()) continue;
        if (const auto number = markerNumber(line, "PAGE", "Page")) {
            page = number;
            panel.reset();
            continue;
        }
        if (const auto number = markerNumber(line, "PANEL", "Panel")) {
            panel = number;
            continue;
        }
        const SourceSpan span{page, panel};
        // "//" is tried before "#", as the alternation does.
        const qsizetype marker = line.startsWith(u"//") ? 2 : line.startsWith(u'#') ? 1 : 0;
        if (marker > 0) {
            if (const auto rest = restAfterSpace(line, marker)) {
                const QStringView note = storyTrimmed(*rest);
                if (!note.isEmpty()) beats.push_back({QStringLiteral("illustration_note"), std::nullopt, note.toString(), span});
                continue;
            }
        }
        qsizetype colon = 0;
        while (colon < line.size() && isSpeakerChar(line[colon])) ++colon;
        if (colon > 0 && colon < line.size() && line[colon] == u':') {
            if (const auto rest = restAfterSpace(line, colon + 1)) {
                const QStringView speaker = storyTrimmed(line.left(colon));
                const QStringView words = storyTrimmed(*rest);
                if (!speaker.isEmpty() && !words.isEmpty()) {
                    beats.push_back({QStringLiteral("dialogue"), speaker.toString(), words.toString(), span});
                    continue;
                }
            }
        }
        beats.push_back({QStringLiteral("narration"), std::nullopt, line.toString(), span});
    }
    return beats;
}

}  // namespace tessarine_studio
