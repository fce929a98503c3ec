/*
 * Turns typed or pasted data into a change that inserts it with fitting line, block, link or
 * inline formats. A rule looks at the pieces around `index` and returns nullopt when the case is
 * not its own; the catch-all accepts what is left. Inserted data goes after the replaced range, at
 * index + len, and that range is retained because its deletion is a separate step. Order matters,
 * since several rules accept the same input: an Enter on an empty block line suits both the rule
 * that leaves the block and the one that continues it.
 */
#include "document/document.h"
#include "document/style.h"
#include "rules/default_rules.h"
#include "rules/rule_support.h"

#include <QRegularExpression>

#include <algorithm>
#include <QUrl>

namespace rich_text_editor {

using namespace rule_support;

namespace {

// Gives null when the data is not text. The pointer refers into `data` and is valid only as long
// as that is.
const QString* textData(const RuleData& data) { return std::get_if<QString>(&data); }

// Matches exactly one newline, the Enter key's case; longer text that contains newlines does not
// count.
bool isNewlineData(const RuleData& data) {
    const QString* text = textData(data);
    return text && *text == newline();
}

void insertData(Delta& delta, const RuleData& data, const AttributeMap& attrs = {}) {
    // Data that is neither text nor Json leaves the delta unchanged.
    if (const QString* text = textData(data)) delta.insert(*text, attrs);
    else if (const Json* embed = std::get_if<Json>(&data)) delta.insertData(*embed, attrs);
}

AttributeMap attributesOf(const std::optional<Operation>& piece) {
    return piece ? piece->attributes() : AttributeMap();
}

}  // namespace

std::optional<Delta> InsertEmbedsRule::applyRule(const Document& document, int index, int len, const RuleData& data,
                                                 const Attribute*) const {
    const Json* embed = std::get_if<Json>(&data);
    // Embeds other than videos are declined here, and as the later rules but the last want text,
    // they end in the catch-all.
    if (!embed || !embed->is_object() || !embed->contains("video")) return std::nullopt;
    Delta result;
    result.retain(index + len);
    DeltaIterator it(document.toDelta());
    const std::optional<Operation> prev = it.skip(index);
    const std::optional<Operation> cur = nextPiece(it);
    const QString textBefore = textOf(prev);
    const QString textAfter = textOf(cur);
    // The start of the document counts as a line start. An embed before the caret does not, so a
    // newline is then put between the two.
    const bool newlineBefore = !prev || textBefore.endsWith(QLatin1Char('\n'));
    const bool newlineAfter = textAfter.startsWith(QLatin1Char('\n'));
    if (newlineBefore && newlineAfter) {
        result.insertData(*embed);
        return result;
    }
    AttributeMap lineStyle;
    // `cur` has already been taken from the iterator, so a newline inside it has to be found here;
    // getNextNewLine would search only the pieces after it.
    if (textAfter.contains(QLatin1Char('\n'))) {
        lineStyle = attributesOf(cur);
    } else {
        lineStyle = attributesOf(getNextNewLine(it).piece);
    }
    // The text before the video is cut off from the newline that held its line format, so the new
    // newline carries a copy. In "ab|cd\n" the old newline stays with "cd", and the one after the
    // video is plain.
    if (!newlineBefore) result.insert(newline(), lineStyle);
    result.insertData(*embed);
    if (!newlineAfter) result.insert(newline());
    return result;
}

std::optional<Delta> AutoExitBlockRule::applyRule(const Document& document, int index, int len, const RuleData& data,
                                                  const Attribute*) const {
    if (!isNewlineData(data)) return std::nullopt;
    DeltaIterator it(document.toDelta());
    const std::optional<Operation> prev = it.skip(index);
    const std::optional<Operation> cur = nextPiece(it);
    if (!cur || !cur->hasAttributes()) return std::nullopt;
    // A header alone is no block to leave, so a heading line is declined here.
    const std::optional<Attribute> blockStyle = Style::fromJson(cur->attributes()).getBlockExceptHeader();
    if (!blockStyle) return std::nullopt;
    const bool emptyLine =
        !prev || (textOf(prev).endsWith(QLatin1Char('\n')) && textOf(cur).startsWith(QLatin1Char('\n')));
    if (!emptyLine) return std::nullopt;
    // Several newlines with the same format follow: this is not the block's last line.
    if (cur->length() > 1) return std::nullopt;
    // The block goes on if the next line's newline has the same block format, and Enter must then
    // add a line instead of ending the block.
    const NextNewLine next = getNextNewLine(it);
    if (next.piece && next.piece->hasAttributes()) {
        const std::optional<Attribute> nextBlock = Style::fromJson(next.piece->attributes()).getBlockExceptHeader();
        if (nextBlock && *nextBlock == *blockStyle) return std::nullopt;
    }
    Json attrs = cur->attributes().json();
    for (auto entry = attrs.begin(); entry != attrs.end(); ++entry) {
        // Only the first block key met is set to null; the other attributes are put back with the
        // values they had.
        if (Attribute::isBlockKeyExceptHeader(entry.key())) {
            entry.value() = nullptr;
            break;
        }
    }
    Delta result;
    // Nothing is inserted: the Enter is used up by taking the format off the existing newline.
    result.retain(index + len);
    result.retain(1, AttributeMap(std::move(attrs)));
    return result;
}

std::optional<Delta> PreserveBlockStyleOnInsertRule::applyRule(const Document& document, int index, int len,
                                                               const RuleData& data, const Attribute*) const {
    const QString* text = textData(data);
    if (!text || !text->contains(QLatin1Char('\n'))) return std::nullopt;
    DeltaIterator it(document.toDelta());
    it.skip(index);
    const NextNewLine next = getNextNewLine(it);
    // The format of a line sits on the newline that ends it, so the next newline after `index`
    // tells which block the caret is in.
    const Style lineStyle = Style::fromJson(attributesOf(next.piece));
    const Style blockStyle = lineStyle.getBlocksExceptHeader();
    if (blockStyle.isEmpty()) return std::nullopt;
    const bool resetHeader = lineStyle.containsKey("header");

    Delta result;
    result.retain(index + len);
    const QStringList lines = text->split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].isEmpty()) result.insert(lines[i]);
        // "x\ny\nz" gives x with the full line style, y with the block style only, and z without a
        // newline, since the line's existing newline ends it. A lone Enter splits into two empty
        // parts and inserts just the first newline.
        if (i == 0) result.insert(newline(), lineStyle.toAttributeMap());
        else if (i < lines.size() - 1) result.insert(newline(), blockStyle.toAttributeMap());
    }
    if (resetHeader && next.piece) {
        // The existing newline loses its heading, which stays with the first inserted line. It is
        // counted from the end of the replaced range, where the new text went; a newline inside
        // that range is deleted with it.
        const int newlineAt = index + *next.skipped + static_cast<int>(next.piece->text().indexOf(QLatin1Char('\n')));
        if (newlineAt >= index + len) {
            // With index 4, len 2 and the newline at 9, the change already stands at 6, so it
            // retains 3 and then clears the header on 1.
            result.retain(newlineAt - (index + len));
            result.retain(1, AttributeMap(Json{{"header", nullptr}}));
        }
    }
    return result;
}

std::optional<Delta> PreserveLineStyleOnSplitRule::applyRule(const Document& document, int index, int len,
                                                             const RuleData& data, const Attribute*) const {
    if (!isNewlineData(data)) return std::nullopt;
    DeltaIterator it(document.toDelta());
    const std::optional<Operation> before = it.skip(index);
    // Enter at the start of a line is declined, as there is no first half that would need a
    // format.
    if (!before || (before->isText() && before->text().endsWith(QLatin1Char('\n')))) return std::nullopt;
    const std::optional<Operation> after = nextPiece(it);
    if (!after || (after->isText() && after->text().startsWith(QLatin1Char('\n')))) return std::nullopt;
    Delta result;
    result.retain(index + len);
    // The rest of the line and its newline share one piece here, and the new newline goes in
    // without attributes. Otherwise the newline lies in a later piece and its attributes are
    // copied below.
    if (after->isText() && after->text().contains(QLatin1Char('\n'))) {
        result.insert(newline());
        return result;
    }
    result.insert(newline(), attributesOf(getNextNewLine(it).piece));
    return result;
}

std::optional<Delta> ResetLineFormatOnNewLineRule::applyRule(const Document& document, int index, int len,
                                                             const RuleData& data, const Attribute*) const {
    if (!isNewlineData(data)) return std::nullopt;
    DeltaIterator it(document.toDelta());
    it.skip(index);
    const std::optional<Operation> cur = nextPiece(it);
    if (!cur || !cur->isText() || !cur->text().startsWith(QLatin1Char('\n'))) return std::nullopt;
    Delta result;
    result.retain(index + len);
    // The new newline ends the old line and takes over its format, heading included, while the old
    // newline now ends the empty line. After a title with header 1, the title keeps it and the new
    // line gets a null header.
    result.insert(newline(), cur->attributes());
    if (cur->attributes().contains("header")) result.retain(1, AttributeMap(Json{{"header", nullptr}}));
    return result;
}

std::optional<Delta> AutoFormatLinksRule::applyRule(const Document& document, int index, int len, const RuleData& data,
                                                    const Attribute*) const {
    const QString* text = textData(data);
    if (!text || *text != QStringLiteral(" ")) return std::nullopt;
    DeltaIterator it(document.toDelta());
    const std::optional<Operation> prev = it.skip(index);
    if (!prev || !prev->isText()) return std::nullopt;
    // Only the piece just before the caret is searched, from its last line break or space on. An
    // address whose parts differ in format is therefore seen only from the last change of format.
    const QString candidate = prev->text().split(QLatin1Char('\n')).last().split(QLatin1Char(' ')).last();
    if (candidate.isEmpty()) return std::nullopt;
    // Strict mode rejects malformed input, where the tolerant default would try to correct it.
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    // A plain word is a valid relative QUrl, so validity alone proves little and the scheme has to
    // be checked.
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) return std::nullopt;
    if (prev->attributes().contains("link")) return std::nullopt;
    const AttributeMap linked = prev->attributes().with("link", url.toString(QUrl::FullyEncoded).toStdString());
    const int length = static_cast<int>(candidate.size());
    // The address ends at `index`; a replaced range after it is kept for the delete that follows,
    // and the space goes after that range like every inserted text.
    Delta result;
    // With index 30 and an address of 18 characters this retains 12 and then links 18. The space
    // takes the attributes without the new link, so typing goes on outside it.
    result.retain(index - length);
    result.retain(length, linked);
    result.retain(len);
    result.insert(*text, prev->attributes());
    return result;
}

namespace {

// Built once, on first use. A full stop directly after the host is left out of the match, but
// after a slash, question mark or hash everything up to the next white space belongs to it.
const QRegularExpression& urlInTextRegExp() {
    static const QRegularExpression expression(
        QStringLiteral(R"(https?:\/\/[\w\-]+(\.[\w\-]+)*(:\d+)?([\/\?#][^\s]*)?)"),
        QRegularExpression::CaseInsensitiveOption);
    return expression;
}

// Builds retains over the touched words `left + data + right` in the document as it is after the
// insertion, where the replaced range still stands between `left` and `data`.
class AffectedFormatter {
public:
    AffectedFormatter(int leftLength, int gap) : leftLength_(leftLength), gap_(gap) {}

    void retain(int length, const AttributeMap& attrs) {
        while (length > 0) {
            if (!gapDone_ && cursor_ == leftLength_) {
                delta_.retain(gap_);
                gapDone_ = true;
            }
            // Until the gap is passed, a step stops at the end of `left`. With leftLength 4 and
            // gap 2, retain(6) writes 4 with the attributes, 2 bare for the replaced range, then 2
            // with the attributes.
            const int room = gapDone_ ? length : std::min(length, leftLength_ - cursor_);
            delta_.retain(room, attrs);
            cursor_ += room;
            length -= room;
        }
    }
    Delta& delta() { return delta_; }

private:
    Delta delta_;
    int leftLength_;
    int gap_;
    // Position within `left + data + right`; the gap is not counted.
    int cursor_ = 0;
    bool gapDone_ = false;
};

// Trims only the end far from the caret, so `left` still ends exactly at `index` and its length
// can be counted back from there. trimmedEnd does the same for `right`.
QString trimmedStart(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    return text.mid(i);
}

QString trimmedEnd(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace()) --n;
    return text.left(n);
}

}  // namespace

namespace {

// Other white space, such as a tab, does not end a word here.
bool isWordBreak(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char(' '); }

// The text between the last space or line break before `index` and `index`. Read in growing
// chunks so that a keystroke never copies the whole manuscript.
QString wordBefore(const Document& document, int index) {
    QString word;
    int step = 64;
    for (int end = index; end > 0; step *= 2) {
        const int from = std::max(0, end - step);
        const QString part = document.getPlainText(from, end - from);
        for (qsizetype i = part.size(); i > 0; --i)
            if (isWordBreak(part[i - 1])) return part.mid(i) + word;
        // An empty read would leave `end` unchanged and the loop would never finish.
        if (part.isEmpty()) break;
        word.prepend(part);
        end = from;
    }
    return word;
}

// The text from `index` up to the next space or line break.
QString wordAfter(const Document& document, int index) {
    QString word;
    const int total = document.length();
    int step = 64;
    for (int from = index; from < total; step *= 2) {
        const QString part = document.getPlainText(from, std::min(step, total - from));
        for (qsizetype i = 0; i < part.size(); ++i)
            if (isWordBreak(part[i])) return word + part.left(i);
        if (part.isEmpty()) break;
        word += part;
        from += static_cast<int>(part.size());
    }
    return word;
}

}  // namespace

std::optional<Delta> AutoFormatMultipleLinksRule::applyRule(const Document& document, int index, int len,
                                                            const RuleData& data, const Attribute*) const {
    const QString* text = textData(data);
    if (!text) return std::nullopt;
    const QString left = trimmedStart(wordBefore(document, index));
    // The words touched are those around the replaced range, which the delete removes afterwards.
    const QString right = trimmedEnd(wordAfter(document, index + len));
    // The touched words as they will read once the replaced range is gone, so an address completed
    // by joining both sides is found as well.
    const QString affected = left + *text + right;
    // Every address the pattern finds starts with "http": most keystrokes stop here, and the
    // pattern is not compiled on the UI thread until an address is typed.
    if (!affected.contains(QLatin1String("http"), Qt::CaseInsensitive)) return std::nullopt;
    QRegularExpressionMatchIterator matches = urlInTextRegExp().globalMatch(affected);
    if (!matches.hasNext()) return std::nullopt;

    Delta base;
    base.retain(index + len);
    base.insert(*text);

    const AttributeMap noLink(Json{{"link", nullptr}});
    // Sizes of the text are used as document positions, which requires getPlainText to give one
    // character for each position.
    const int leftLength = static_cast<int>(left.size());
    AffectedFormatter formatter(leftLength, len);
    formatter.delta().retain(index - leftLength);
    int end = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const int start = static_cast<int>(match.capturedStart());
        // Text between addresses loses its link. When a space splits a linked address, the part
        // behind the space is no longer matched and is unlinked here.
        if (start != end) formatter.retain(start - end, noLink);
        formatter.retain(static_cast<int>(match.capturedLength()),
                         AttributeMap(Json{{"link", match.captured().toStdString()}}));
        end = static_cast<int>(match.capturedEnd());
    }
    // With 20 characters and one address from 4 to 15, the retains are 4 without a link, 11 linked
    // and these last 5 without.
    formatter.retain(static_cast<int>(affected.size()) - end, noLink);
    // The formatter counts in the document as it is after `base`; composing merges both into one
    // change against the current document.
    return base.compose(formatter.delta());
}

std::optional<Delta> PreserveInlineStylesRule::applyRule(const Document& document, int index, int len,
                                                         const RuleData& data, const Attribute*) const {
    const QString* text = textData(data);
    if (!text || text->contains(QLatin1Char('\n'))) return std::nullopt;
    const Delta content = document.toDelta();
    DeltaIterator it(content);
    // For a replacement, skipping one character further makes `prev` end with the first replaced
    // character, whose formats the new text takes.
    const std::optional<Operation> prev = it.skip(len == 0 ? index : index + 1);
    std::optional<Operation> source;
    bool dropLink = false;
    if (len != 0) {
        source = prev;
    } else {
        const std::optional<Operation> next = nextPiece(it);
        // Typing at the end of a link does not extend it, while typing between two linked pieces
        // stays linked.
        dropLink = !hasAttribute(next, "link") && hasAttribute(prev, "link");
        const QString prevText = textOf(prev);
        if (!prev || prev->isEmbed()) {
            source = next;
            dropLink = true;
        } else if (!prevText.endsWith(QLatin1Char('\n'))) {
            // Inside or at the end of a line the text before the caret decides; at the start of a
            // line with content, the text after it does.
            source = prev;
        } else if (isEmbed(next) || !textOf(next).startsWith(QLatin1Char('\n'))) {
            source = next;
            dropLink = true;
        } else if (!prevText.trimmed().isEmpty()) {
            source = prev;
        } else {
            // An empty line: continue the text of the line before, unless that text is a link.
            DeltaIterator back(content);
            // `prev` holds only white space here, so the piece in front of it is read. With bold
            // "Bold" and then two plain newlines, the caret at 5 gives a `prev` of length 1, and
            // skipping 4 returns the bold text.
            const std::optional<Operation> before = back.skip(index - prev->length());
            source = (isText(before) && !hasAttribute(before, "link")) ? before : prev;
        }
    }
    if (!source || !source->hasAttributes()) return std::nullopt;
    Json attrs = Json::object();
    const Json& sourceAttrs = source->attributes().json();
    for (auto entry = sourceAttrs.begin(); entry != sourceAttrs.end(); ++entry) {
        // The source may be a newline, whose block attributes must not end up on text.
        if (Attribute::isInlineKey(entry.key())) attrs[entry.key()] = entry.value();
    }
    if (attrs.empty()) return std::nullopt;
    // This comes after the empty check, so if the link was the only inline format the rule still
    // answers and inserts plain text.
    if (dropLink) attrs.erase("link");
    Delta result;
    result.retain(index + len);
    result.insert(*text, AttributeMap(std::move(attrs)));
    return result;
}

std::optional<Delta> CatchAllInsertRule::applyRule(const Document&, int index, int len, const RuleData& data,
                                                   const Attribute*) const {
    // Never declines, so it has to be the last insert rule asked.
    Delta change;
    change.retain(index + len);
    insertData(change, data);
    return change;
}

}  // namespace rich_text_editor
