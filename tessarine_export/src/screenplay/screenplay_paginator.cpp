#include "screenplay/screenplay_paginator.h"

#include "screenplay/script_text.h"

#include <cmath>

namespace tessarine_export {

using T = ScriptElementType;

namespace {
constexpr int kPage = ScreenplayPaginator::kLinesPerPage;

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

bool keepsWithNext(T type) {
    return type == T::sceneHeading || type == T::character || type == T::parenthetical || type == T::act ||
           type == T::scene;
}

// The number of lines wrapText gives, from the word lengths alone.
int countWrappedLines(QStringView text, int width) {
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
        if (word > width) {
            if (current > 0) ++count;
            count += static_cast<int>(word / width);
            word %= width;
            current = 0;
        }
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
    return std::max(count, 1);
}

QStringList wrapOwned(QStringView text, int width) {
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

struct Item {
    ScriptBlock block;
    int lines;
};

struct BuiltPage {
    std::size_t next = 0;
    std::optional<QString> continuedCharacter;
    std::optional<ScriptBlock> carry;
};

QString joinLines(const QStringList& lines, qsizetype from, qsizetype to) {
    return lines.mid(from, to - from).join(u' ');
}

BuiltPage buildPage(std::vector<Item>& items, std::size_t start, const std::optional<ScriptBlock>& carry) {
    BuiltPage page;
    int used = 0;
    bool placedAny = false;
    std::optional<QString> speaker;
    if (carry) {
        placedAny = true;
        used = 1;
        speaker = carry->text();
        page.continuedCharacter = carry->text();
    }
    std::size_t p = start;
    while (p < items.size()) {
        const Item& item = items[p];
        const T type = item.block.type();
        const int gap = placedAny ? 1 : 0;
        const int need = item.lines + gap;
        const int after = used + need;
        if (keepsWithNext(type) && p + 1 < items.size() && after + 1 + items[p + 1].lines > kPage) {
            if (type == T::character && items[p + 1].block.type() == T::dialogue && kPage - used - need >= 2) {
                placedAny = true;
                speaker = item.block.text();
                used = after;
                ++p;
                continue;
            }
            if (placedAny) break;  // the element starts the next page with what follows it
        }
        if (after <= kPage) {
            placedAny = true;
            if (type == T::character) speaker = item.block.text();
            used = after;
            ++p;
            continue;
        }
        if (!placedAny) {
            // Longer than a page on its own: cut it after 55 lines.
            const QStringList lines =
                ScreenplayPaginator::wrapText(item.block.text(), ScreenplayPaginator::charsPerLine(type));
            items[p] = {item.block.copyWith({.text = joinLines(lines, kPage, lines.size())}),
                        static_cast<int>(lines.size()) - kPage};
            page.next = p;
            return page;
        }
        if (type == T::dialogue && speaker) {
            const int room = kPage - used - 1;
            if (room >= 2) {
                const QStringList lines =
                    ScreenplayPaginator::wrapText(item.block.text(), ScreenplayPaginator::charsPerLine(type));
                if (lines.size() > room) {
                    items[p] = {item.block.copyWith({.text = joinLines(lines, room, lines.size())}),
                                static_cast<int>(lines.size()) - room};
                    page.continuedCharacter = speaker;
                    page.carry = ScriptBlock(QString(), T::character, *speaker);
                    page.next = p;
                    return page;
                }
            }
        }
        break;
    }
    page.next = p;
    return page;
}

}  // namespace

int ScreenplayPaginator::charsPerLine(ScriptElementType type) {
    return std::max(1, static_cast<int>(std::lround(widthInches(type) * 10.0)));
}

QStringList ScreenplayPaginator::wrapText(QStringView text, int width) { return wrapOwned(text, width); }

int ScreenplayPaginator::estimatedLines(const ScriptBlock& block) {
    return countWrappedLines(block.text(), charsPerLine(block.type()));
}

std::vector<PageFragment> ScreenplayPaginator::paginate(const ScriptDocument& document) {
    std::vector<Item> items;
    items.reserve(static_cast<std::size_t>(document.blocks().size()));
    for (const auto& block : document.blocks()) items.push_back({block, estimatedLines(block)});
    std::vector<PageFragment> pages;
    std::size_t position = 0;
    std::optional<ScriptBlock> carry;
    while (position < items.size()) {
        BuiltPage page = buildPage(items, position, carry);
        pages.push_back({page.continuedCharacter});
        position = page.next;
        carry = std::move(page.carry);
    }
    if (pages.empty()) pages.push_back({});
    return pages;
}

}  // namespace tessarine_export
