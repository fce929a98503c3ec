/*
 * Edits Markdown source as plain text: it finds and toggles checklist items by line index, wraps a
 * selection in markers and prefixes a line. The checklist functions share one pattern and the same
 * split at line feeds, so an index from either listing can be passed to toggleChecklistLine. The
 * two editing functions return the new text together with the caret position that belongs to it.
 */
#include "ui/components/markdown/markdown_editing.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace tessarine_studio {

namespace {
// The three groups cover the whole line: "- [X] Draft" splits into "- [", "X" and "] Draft". A
// toggle can thus replace the middle one and keep indentation, bullet and text unchanged.
const QRegularExpression& taskLine() {
    // `$` would also stop before a final line break; the rest of an item holds no line terminator.
    static const QRegularExpression kPattern(
        QStringLiteral("^(\\s*[-*]\\s+\\[)([ xX])(\\][^\\n\\r\\x{2028}\\x{2029}]*)\\z"));
    return kPattern;
}
}  // namespace

QString toggleChecklistLine(const QString& markdown, int lineIndex) {
    // Empty lines are kept by the split, so indices match the source and the join restores every
    // line break.
    QStringList lines = markdown.split(QLatin1Char('\n'));
    if (lineIndex < 0 || lineIndex >= lines.size()) return markdown;
    const auto m = taskLine().match(lines[lineIndex]);
    if (!m.hasMatch()) return markdown;
    const QString mark = m.captured(2).toLower() == QStringLiteral("x") ? QStringLiteral(" ") : QStringLiteral("x");
    lines[lineIndex] = m.captured(1) + mark + m.captured(3);
    return lines.join(QLatin1Char('\n'));
}

// Goes by the line alone, so items inside fenced code are listed too; drawnChecklistLines leaves
// those out.
QList<int> checklistLines(const QString& markdown) {
    QList<int> out;
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (taskLine().match(lines[i]).hasMatch()) out.append(i);
    return out;
}

QList<int> drawnChecklistLines(const QString& markdown) {
    static const QRegularExpression kFence(QStringLiteral("^ {0,3}(`{3,}|~{3,})"));
    QList<int> out;
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    QString fence;  // the open fence's marker run, empty outside code
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = kFence.match(lines[i]);
        if (fence.isEmpty()) {
            if (m.hasMatch()) {
                // Only the marker run is kept, without a language name after it, because the
                // closing test compares character and length.
                fence = m.captured(1);
                continue;
            }
            if (taskLine().match(lines[i]).hasMatch()) out.append(i);
        } else if (m.hasMatch() && m.captured(1).startsWith(fence.left(1)) && m.captured(1).size() >= fence.size() &&
                   lines[i].trimmed() == m.captured(1)) {
            // A fence closes on a line holding nothing but the same character, at least as many
            // times. After "````", neither "```" nor "~~~~" ends the code, and "````cpp" doesn't
            // either. An unclosed fence hides all items down to the end.
            fence.clear();
        }
    }
    return out;
}

MarkdownEdit wrapSelection(const QString& text, int selectionStart, int selectionEnd, const QString& before,
                           const QString& after) {
    // A negative position means there is no caret, and the markers then go to the end of the text.
    const bool invalid = selectionStart < 0 || selectionEnd < 0;
    if (invalid || selectionStart == selectionEnd) {
        const int at = invalid ? int(text.size()) : std::clamp(selectionStart, 0, int(text.size()));
        QString out = text;
        out.insert(at, before + after);
        // The caret lands between the markers: at 3 with "**" it moves to 5, ready for typing.
        return {out, at + int(before.size())};
    }
    // The ends may come in either order, as in a selection dragged backwards.
    const int start = std::clamp(std::min(selectionStart, selectionEnd), 0, int(text.size()));
    const int end = std::clamp(std::max(selectionStart, selectionEnd), 0, int(text.size()));
    QString out = text;
    out.replace(start, end - start, before + text.mid(start, end - start) + after);
    // The caret goes behind the closing marker: wrapping 2 to 6 of "a bold c" in "**" gives "a
    // **bold** c" and caret 10.
    return {out, end + int(before.size()) + int(after.size())};
}

MarkdownEdit prefixLine(const QString& text, int selectionStart, const QString& prefix) {
    const int caret = selectionStart < 0 ? int(text.size()) : std::clamp(selectionStart, 0, int(text.size()));
    int lineStart = 0;
    // At caret 0 the search would start from -1, which Qt takes as the last character, and could
    // find a later line's break.
    if (caret > 0) {
        // Starting one before the caret skips a break right after it. In "one\ntwo" caret 3 stays
        // on the first line, while caret 5 finds the break at 3, so the prefix goes in at 4.
        const qsizetype newline = text.lastIndexOf(QLatin1Char('\n'), caret - 1);
        if (newline >= 0) lineStart = int(newline) + 1;
    }
    QString out = text;
    out.insert(lineStart, prefix);
    return {out, caret + int(prefix.size())};
}

}  // namespace tessarine_studio
