/*
 * Breaks a script into pages in two stages: paginateBlocks decides the breaks from line counts
 * alone, and layout then wraps the text and fills those pages with printable lines. Both public
 * results come from that one engine, so fragment i of paginate describes page i of layout. Between
 * pages the engine keeps three things: the block to go on with, how many of its lines are already
 * placed, and the cue to repeat if a speech was interrupted. The counting and the wrapping
 * functions must follow the same rules, since the line numbers chosen by one are used as indexes
 * into the other.
 */
#include "screenplay/screenplay_paginator.h"

#include "screenplay/script_text.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tessarine_export {

using T = ScriptElementType;

namespace {
constexpr int kPage = ScreenplayPaginator::kLinesPerPage;

// Width of an element's text column; charsPerLine turns it into characters at ten to the inch, so
// 3.5 becomes 35.
double widthInches(T type) {
    switch (type) {
        case T::character:
            return 3.0;
        case T::dialogue:
            return 3.5;
        case T::parenthetical:
            return 2.5;
        case T::transition:
            return 2.0;
        default:
            return 6.0;
    }
}

// Types that should not be left at the foot of a page without the block they introduce.
bool keepsWithNext(T type) {
    return type == T::sceneHeading || type == T::character || type == T::parenthetical || type == T::act ||
           type == T::scene;
}

int countLineWords(QStringView text, int width);

// The number of lines wrapText gives, from the word lengths alone. A line break in the text
// starts a new printed line.
int countWrappedLines(QStringView text, int width) {
    if (!text.contains(u'\n')) return countLineWords(text, width);
    int count = 0;
    // Empty pieces count too, so "a\n\nb" takes three lines.
    for (const QStringView line : text.split(u'\n')) count += countLineWords(line, width);
    return count;
}

// Greedy wrapping that tracks just the length of the open line. The width must be at least 1, as
// it divides by it.
int countLineWords(QStringView text, int width) {
    int count = 0;
    qsizetype current = 0;  // length of the open line, 0 when none is open
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isScriptSpace(text[i].unicode())) ++i;
        if (i >= n) break;
        const qsizetype w = i;
        while (i < n && !isScriptSpace(text[i].unicode())) ++i;
        qsizetype word = i - w;
        // An overlong word starts on a fresh line and is cut into full lines. At width 10, a word
        // of 25 closes the open line, adds 2 and leaves 5 open.
        if (word > width) {
            if (current > 0) ++count;
            count += static_cast<int>(word / width);
            word %= width;
            current = 0;
        }
        // The word filled its lines exactly. Here they are already counted, while wrapLine keeps
        // the last full one open; the totals agree because nothing more fits on that line.
        if (word == 0) continue;
        if (current == 0) {
            current = word;
        } else if (current + 1 + word <= width) {
            current += 1 + word;
        } else {
            ++count;
            current = word;
        }
    }
    if (current > 0) ++count;
    // Blank text still takes one printed line, matching the empty string wrapLine returns.
    return std::max(count, 1);
}

QStringList wrapLine(QStringView text, int width);

QStringList wrapOwned(QStringView text, int width) {
    if (!text.contains(u'\n')) return wrapLine(text, width);
    QStringList lines;
    for (const QStringView line : text.split(u'\n')) lines += wrapLine(line, width);
    return lines;
}

// The same greedy rules as countLineWords, producing the text. A change to one must be made in the
// other, or layout would print fewer lines than the page break planned for. A width below 1 would
// never finish cutting a word.
QStringList wrapLine(QStringView text, int width) {
    QStringList lines;
    QString current;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isScriptSpace(text[i].unicode())) ++i;
        if (i >= n) break;
        qsizetype w = i;
        while (i < n && !isScriptSpace(text[i].unicode())) ++i;
        QStringView word = text.sliced(w, i - w);
        while (word.size() > width) {
            if (!current.isEmpty()) lines.append(std::exchange(current, QString()));
            lines.append(word.first(width).toString());
            word = word.sliced(width);
        }
        if (word.isEmpty()) continue;
        if (current.isEmpty()) {
            current = word.toString();
        } else if (current.size() + 1 + word.size() <= width) {
            current += u' ';
            current += word;
        } else {
            lines.append(std::exchange(current, word.toString()));
        }
    }
    if (!current.isEmpty()) lines.append(current);
    if (lines.isEmpty()) lines.append(QString());
    return lines;
}

bool isSpeechPart(T type) { return type == T::dialogue || type == T::parenthetical; }

// What one page holds: stretches of blocks' wrapped lines, by line numbers, so a block broken
// across pages is never copied or wrapped again (greedy wrapping of the rest of a block from a
// line boundary gives the same lines).
struct Placement {
    ScriptPageLine::Kind kind = ScriptPageLine::Kind::text;
    std::size_t block = 0;
    int from = 0;
    // One past the last line placed. For the "(MORE)" and continued lines the range is a nominal 0
    // to 1 and block is the cue.
    int to = 0;
    int gap = 0;  // blank lines before it
};

struct EnginePage {
    std::vector<Placement> placed;
    PageFragment fragment;
};

std::vector<EnginePage> paginateBlocks(const ScriptBlocks& blocks) {
    const std::size_t n = static_cast<std::size_t>(blocks.size());
    std::vector<int> lines(n);
    for (std::size_t i = 0; i < n; ++i) lines[i] = ScreenplayPaginator::estimatedLines(blocks[static_cast<qsizetype>(i)]);
    const auto type = [&](std::size_t i) { return blocks[static_cast<qsizetype>(i)].type(); };

    std::vector<EnginePage> pages;
    std::size_t p = 0;
    int offset = 0;  // lines of block p already placed on earlier pages
    // The cue to repeat at the top of the next page, set when a page ends inside a speech and
    // consumed when the next one starts.
    std::optional<std::size_t> carry;
    while (p < n) {
        EnginePage page;
        page.fragment.firstBlock = p;
        // Stays false when a speech breaks between two of its blocks: the page then opens with the
        // repeated cue, but its first block is whole.
        page.fragment.startsInsideBlock = offset > 0;
        int used = 0;
        // Whether any script text is on the page yet; a repeated cue does not count. It guarantees
        // progress, because a page without text may not push its block on to the next one.
        bool placedReal = false;
        std::optional<T> previous;
        std::optional<std::size_t> speaker;  // the cue of the speech on this page
        if (carry) {
            page.placed.push_back({ScriptPageLine::Kind::continued, *carry, 0, 1, 0});
            page.fragment.continuedCharacter = blocks[static_cast<qsizetype>(*carry)].text();
            used = 1;
            // Treated as if the cue itself had just been placed, so the speech follows it without
            // a blank line.
            previous = T::character;
            speaker = carry;
            carry.reset();
        }
        // Ends the page before block p; a speech interrupted here goes on under its cue.
        const auto endInsideSpeech = [&] {
            // Needs speech on both sides of the break. A cue followed by action, or dialogue
            // followed by a new cue, ends the page without "(MORE)".
            if (speaker && previous && isSpeechPart(*previous) && isSpeechPart(type(p))) {
                page.placed.push_back({ScriptPageLine::Kind::more, *speaker, 0, 1, 0});
                // Replaces the name set at the top of the page, so a page that resumes one speech
                // and breaks a later one reports the later cue.
                page.fragment.continuedCharacter = blocks[static_cast<qsizetype>(*speaker)].text();
                carry = speaker;
            }
        };
        const auto place = [&](int from, int to, int gap) {
            page.placed.push_back({ScriptPageLine::Kind::text, p, from, to, gap});
            used += gap + (to - from);
            placedReal = true;
            previous = type(p);
            if (type(p) == T::character) speaker = p;
        };
        while (p < n) {
            const T t = type(p);
            const int remaining = lines[p] - offset;
            // The first thing on a page gets no blank line above it.
            const int gap = previous ? ScreenplayPaginator::gapBetween(*previous, t) : 0;
            const int after = used + gap + remaining;
            // Not applied at the top of a page, where moving the block on would gain nothing and
            // repeat forever, nor to a block already begun on an earlier page.
            if (keepsWithNext(t) && offset == 0 && p + 1 < n && placedReal) {
                const T next = type(p + 1);
                const int nextGap = ScreenplayPaginator::gapBetween(t, next);
                if (after + nextGap + lines[p + 1] > kPage) {
                    // A cue or parenthetical may close a page when at least two lines of the
                    // dialogue after it fit beside the "(MORE)", and two go on.
                    const int room = kPage - after - nextGap - 1;
                    const bool speechSplits = (t == T::character || t == T::parenthetical) && next == T::dialogue &&
                                              std::min(room, lines[p + 1] - 2) >= 2;
                    if (!speechSplits) {
                        endInsideSpeech();
                        break;
                    }
                }
            }
            if (after <= kPage) {
                place(offset, lines[p], gap);
                ++p;
                offset = 0;
                continue;
            }
            if (t == T::dialogue && speaker) {
                int room = kPage - used - gap - 1;
                room = std::min(room, remaining - 2);  // never one line alone on the next page
                if (room >= 2) {
                    place(offset, offset + room, gap);
                    offset += room;
                    page.placed.push_back({ScriptPageLine::Kind::more, *speaker, 0, 1, 0});
                    page.fragment.continuedCharacter = blocks[static_cast<qsizetype>(*speaker)].text();
                    carry = speaker;
                    break;
                }
            }
            if (!placedReal) {
                // Longer than a page on its own: cut it where the page ends.
                const int take = std::max(1, kPage - used - gap);
                // More lines remain than fit, so the block is not finished here. An action of 120
                // lines gives pages of 55, 55 and 10; at least one line is taken so that the loop
                // moves on.
                place(offset, offset + take, gap);
                offset += take;
                break;
            }
            endInsideSpeech();
            break;
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace

int ScreenplayPaginator::charsPerLine(ScriptElementType type) {
    return std::max(1, static_cast<int>(std::lround(widthInches(type) * 10.0)));
}

int ScreenplayPaginator::indentChars(ScriptElementType type) {
    switch (type) {
        case T::character:
            return 22;
        case T::dialogue:
            return 10;
        case T::parenthetical:
            return 15;
        case T::transition:
            return 40;
        default:
            return 0;
    }
}

// Only dialogue or a parenthetical that follows a cue or another part of a speech is set tight; a
// new cue after dialogue gets its blank line.
int ScreenplayPaginator::gapBetween(ScriptElementType previous, ScriptElementType next) {
    const bool inSpeech = previous == T::character || isSpeechPart(previous);
    return inSpeech && isSpeechPart(next) ? 0 : 1;
}

QStringList ScreenplayPaginator::wrapText(QStringView text, int width) { return wrapOwned(text, width); }

int ScreenplayPaginator::estimatedLines(const ScriptBlock& block) {
    return countWrappedLines(block.text(), charsPerLine(block.type()));
}

std::vector<PageFragment> ScreenplayPaginator::paginate(const ScriptDocument& document) {
    std::vector<PageFragment> pages;
    for (auto& page : paginateBlocks(document.blocks())) pages.push_back(std::move(page.fragment));
    // A script without blocks still counts as one page, as in layout.
    if (pages.empty()) pages.push_back({});
    return pages;
}

std::vector<ScriptPage> ScreenplayPaginator::layout(const ScriptDocument& document) {
    const ScriptBlocks& blocks = document.blocks();
    std::vector<ScriptPage> pages;
    // Each block is wrapped once, when its first lines are placed.
    std::vector<std::optional<QStringList>> wrapped(static_cast<std::size_t>(blocks.size()));
    for (const EnginePage& engine : paginateBlocks(blocks)) {
        ScriptPage page;
        for (const Placement& placed : engine.placed) {
            const ScriptBlock& block = blocks[static_cast<qsizetype>(placed.block)];
            for (int g = 0; g < placed.gap; ++g) page.push_back({});
            if (placed.kind == ScriptPageLine::Kind::more) {
                page.push_back({placed.kind, T::character, u"(MORE)"_s, indentChars(T::character)});
                continue;
            }
            if (placed.kind == ScriptPageLine::Kind::continued) {
                // Built from the whole cue without wrapping, because the engine reserved exactly
                // one line for it.
                page.push_back({placed.kind, T::character, trimmedText(block.text()).toUpper() + u" (CONT'D)"_s,
                                indentChars(T::character)});
                continue;
            }
            auto& lines = wrapped[placed.block];
            if (!lines) lines = wrapText(block.text(), charsPerLine(block.type()));
            const int width = charsPerLine(block.type());
            for (qsizetype i = placed.from; i < placed.to && i < lines->size(); ++i) {
                QString text = (*lines)[i];
                // Raised to capitals after wrapping, since some letters grow ("ß" becomes "SS")
                // and wrapping the longer text could give other line numbers than the engine
                // counted.
                if (block.type() == T::character || block.type() == T::sceneHeading || block.type() == T::transition) {
                    text = text.toUpper();
                }
                int indent = indentChars(block.type());
                // Sets the line flush right in its column: "CUT TO:" has 7 of 20 characters, so it
                // starts at 40 + 13 = 53 and ends at 60. The floor of 0 covers text that grew past
                // the width in capitals.
                if (block.type() == T::transition) indent += std::max<int>(0, width - static_cast<int>(text.size()));
                // Half the free space goes on the left, rounded down: 21 characters in a width of
                // 60 start at 19.
                if (block.type() == T::centeredText) indent += std::max<int>(0, (width - static_cast<int>(text.size())) / 2);
                page.push_back({ScriptPageLine::Kind::text, block.type(), std::move(text), indent});
            }
        }
        pages.push_back(std::move(page));
    }
    if (pages.empty()) pages.emplace_back();
    return pages;
}

}  // namespace tessarine_export
