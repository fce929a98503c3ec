/*
 * Turns a script into marked text lines and back. When reading, a marked line becomes a block at
 * once, while unmarked lines gather until a blank line, an element mark or the end of the text
 * closes them into one action block. That flush has to come before the marked block is added, or
 * the action would land after it. When writing, blank blocks are left out and the others are set
 * apart by an empty line, which also keeps two neighbouring action blocks from merging when read
 * again.
 */
#include "screenplay/markdown_screenplay_codec.h"

#include "screenplay/script_lines.h"
#include "screenplay/script_text.h"

namespace tessarine_export {

using T = ScriptElementType;

namespace {

class MarkdownDecoder {
public:
    ScriptDocument run(const QString& text) {
        for (const QStringView line : splitScriptLines(text)) {
            const QStringView t = trimmedView(line);
            if (t.isEmpty()) {
                flushAction();
            } else if (t.startsWith(u"---") || t.startsWith(u"```")) {
                // Rules and fences are dropped; gathered action lines stay gathered.
            } else if (t.startsWith(u"# ")) {
                flushAction();
                add(T::sceneHeading, t.sliced(2).toString());
            } else if (t.startsWith(u"## ")) {
                flushAction();
                add(T::character, t.sliced(3).toString().toUpper());
            } else if (t.startsWith(u"> ")) {
                flushAction();
                add(T::dialogue, trimmedView(t.sliced(2)).toString());
            } else if (t.startsWith(u"@ ")) {
                flushAction();
                add(T::transition, trimmedView(t.sliced(2)).toString());
            } else if (t.startsWith(u'(') && t.endsWith(u')')) {
                flushAction();
                add(T::parenthetical, t.toString());
            } else {
                // Trimmed at the end only, so later lines of an action keep their indent. The
                // first line loses its own when flushAction trims the joined text: "  A" and "  B"
                // give "A\n  B".
                action_.push_back(trimmedEndView(line));
            }
        }
        flushAction();
        return ScriptDocument(ScriptFormatProfile::screen, std::move(blocks_));
    }

private:
    void flushAction() {
        if (action_.empty()) return;
        QString joined;
        for (std::size_t i = 0; i < action_.size(); ++i) {
            if (i > 0) joined += u'\n';
            joined += action_[i];
        }
        action_.clear();
        QString text = trimmedText(joined);
        if (!text.isEmpty()) add(T::action, std::move(text));
    }

    void add(T type, QString text) {
        // The number is the block's place in the result, not a line number: two joined action
        // lines followed by a cue give md-1 and md-2.
        blocks_.append(ScriptBlock(QStringLiteral("md-") + QString::number(blocks_.size() + 1), type, std::move(text)));
    }

    ScriptBlocks blocks_;
    // Views, not copies: the characters they point at must stay alive until flushAction joins
    // them.
    std::vector<QStringView> action_;
};

}  // namespace

ScriptDocument MarkdownScreenplayCodec::decode(const QString& text) { return MarkdownDecoder().run(text); }

QString MarkdownScreenplayCodec::encode(const ScriptDocument& document) {
    QString out;
    bool first = true;
    for (const auto& block : document.blocks()) {
        const QStringView t = trimmedView(block.text());
        // Skipped before the separator is written, so a blank block leaves no extra empty lines,
        // not even at the top.
        if (t.isEmpty()) continue;
        if (!first) out += u"\n\n";
        first = false;
        switch (block.type()) {
            case T::sceneHeading:
                out += u"# ";
                out += t;
                break;
            case T::character:
                out += u"## ";
                out += t.toString().toUpper();
                break;
            case T::dialogue:
                out += u"> ";
                out += t;
                break;
            case T::transition:
                out += u"@ ";
                out += t;
                break;
            case T::parenthetical: {
                // Close what is open, so "(beat" reads back as the parenthetical "(beat)".
                QString p = t.toString();
                // The two sides are tested separately: "beat" gains both brackets, "beat)" just
                // the first.
                if (!p.startsWith(u'(')) p.prepend(u'(');
                if (!p.endsWith(u')') || p.size() == 1) p += u')';
                out += p;
                break;
            }
            // Types without a mark, such as act or centeredText, are written bare, so their type
            // does not survive a round trip.
            default:
                out += t;
                break;
        }
    }
    out.truncate(trimmedEndView(out).size());
    out += u'\n';
    return out;
}

}  // namespace tessarine_export
