/*
 * Reads Fountain text into script blocks and writes blocks as Fountain text. The decoder first
 * strips notes and boneyard, then takes the title page, then tests each remaining line against an
 * ordered list of rules, where the first match decides. Ids found in a comment line wait in a
 * queue and are handed out to the blocks that follow. The encoder mirrors these rules: it writes a
 * group's ids on the line before it and adds a forcing mark where text would otherwise be read as
 * another element. A change to a reading rule therefore needs a look at the writing side too.
 */
#include "screenplay/fountain_codec.h"

#include "screenplay/script_emphasis.h"
#include "screenplay/script_lines.h"
#include "screenplay/script_text.h"

namespace tessarine_export {

using T = ScriptElementType;

namespace {

// Word characters of a pattern's word boundary.
bool isWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// White space as the id comment and transition patterns see it (no U+0085, unlike trimming).
bool isPatternSpace(char16_t c) { return c != 0x85 && isScriptSpace(c); }

// The ids of a line made of one or more block id comments, or nothing when it is not one.
std::optional<QStringList> idCommentLine(QStringView t) {
    // Without this test an empty line would skip the loop and pass as a comment line with no ids.
    if (!t.startsWith(u"/*")) return std::nullopt;
    QStringList ids;
    while (!t.isEmpty()) {
        const qsizetype close = t.indexOf(u"*/");
        if (close < 0) return std::nullopt;
        // Each piece up to the next closing mark must be an id comment by itself. Two of them, for
        // a and b, give the list a, b; other text before, between or after them makes the whole
        // line an ordinary one.
        auto id = FountainCodec::blockIdComment(t.first(close + 2));
        if (!id) return std::nullopt;
        ids << std::move(*id);
        t = trimmedView(t.sliced(close + 2));
    }
    return ids;
}

bool isCommentLine(QStringView rawLine) { return idCommentLine(trimmedView(rawLine)).has_value(); }

// The text without boneyard ("/* … */" that is no block id comment) and notes ("[[ … ]]"); a
// line that held nothing else goes with them instead of turning into a blank line that would
// split a speech. One pass.
QString withoutBoneyardAndNotes(const QString& text) {
    if (!text.contains(u"/*") && !text.contains(u"[[")) return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype lineStart = 0;  // in out
    bool removedOnLine = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            // The line break goes too when nothing but blanks is left of a line that lost
            // something. A line that was blank from the start has removedOnLine false and keeps
            // its break, so real paragraph breaks survive.
            if (removedOnLine && isBlankText(QStringView(out).sliced(lineStart))) {
                out.truncate(lineStart);
                // A carriage return with its line feed counts as one break; taking just the first
                // would leave a blank line behind.
                if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
                ++i;
                removedOnLine = false;
                continue;
            }
            out += c;
            ++i;
            lineStart = out.size();
            removedOnLine = false;
            continue;
        }
        const bool bone = c == u'/' && i + 1 < n && text[i + 1] == u'*';
        const bool note = c == u'[' && i + 1 < n && text[i + 1] == u'[';
        if (bone || note) {
            const qsizetype close = text.indexOf(bone ? u"*/" : u"]]", i + 2);
            // Id comments are the one kind of boneyard that stays, because run() and readSpeech()
            // need them later.
            const bool keep = bone && close >= 0 && FountainCodec::blockIdComment(QStringView(text).sliced(i, close + 2 - i));
            if (close >= 0 && !keep) {
                // The removed part may span several lines. What follows its end then continues the
                // output line on which it began.
                i = close + 2;
                removedOnLine = true;
                continue;
            }
            // Here a closed construct is an id comment to keep. It is copied in one piece so that
            // its content is not scanned for further marks. An opening mark that is never closed
            // falls through and stays as plain text.
            if (close >= 0) {
                out += QStringView(text).sliced(i, close + 2 - i);
                i = close + 2;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

bool isTitleKeyName(QStringView key) {
    static constexpr const char16_t* kKeys[] = {u"Title",     u"Credit",    u"Author",   u"Authors",
                                                u"Source",    u"Draft date", u"Contact",  u"Copyright",
                                                u"Notes",     u"Revision",  u"Date"};
    for (const char16_t* k : kKeys) {
        if (key.compare(QStringView(k), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// "Key:" at the start of an unindented line: the key, else nothing.
std::optional<QStringView> titleKeyOf(QStringView line, bool anyKey) {
    // An indented line is never a key, so a continuation line may contain a colon.
    if (line.isEmpty() || isScriptSpace(line.front().unicode())) return std::nullopt;
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0 || colon > 40) return std::nullopt;
    const QStringView key = line.first(colon);
    for (QChar c : key) {
        if (!c.isLetter() && c != u' ') return std::nullopt;
    }
    // The first line of a title page has to use a known key; later lines may use any. This keeps a
    // script that opens with "FADE IN:" from being read as a title page.
    if (!anyKey && !isTitleKeyName(key)) return std::nullopt;
    return key;
}

// A key that differs from a standard one just in case takes the standard spelling; others stay as
// written.
QString canonicalTitleKey(QStringView key) {
    for (const QString& k : standardTitleKeys()) {
        if (key.compare(k, Qt::CaseInsensitive) == 0) return k;
    }
    return key.toString();
}

// Plain text gets the common empty metadata, so a JSON object is built only when there is emphasis
// or a dual mark to store.
ScriptMetadata inlineMetadata(const EmphasisRuns& runs, bool dual = false) {
    if (runs.empty() && !dual) return emptyScriptMetadata();
    nlohmann::ordered_json m = nlohmann::ordered_json::object();
    if (dual) m[FountainCodec::kDualDialogueKey] = true;
    return withEmphasis(m, runs);
}

// Holds the state of one decoding run. The lines are views into text_, which must therefore live
// as long as they do and stay unchanged. An object is good for one run(), since that moves the
// collected blocks and title fields out.
class FountainDecoder {
public:
    explicit FountainDecoder(const QString& text) : text_(withoutBoneyardAndNotes(text)), lines_(splitScriptLines(text_)) {}

    // The order of the tests is part of the grammar. Marks that force a type come before the
    // guesses made from a line's wording, and whatever matches nothing becomes action. Each branch
    // moves i forward, so the loop ends.
    FountainScript run() {
        const std::size_t n = lines_.size();
        std::size_t i = readTitlePage();
        while (i < n) {
            const QStringView line = lines_[i];
            const QStringView t = trimmedView(line);
            if (t.isEmpty()) {
                ++i;
                continue;
            }
            if (auto ids = idCommentLine(t)) {
                // Replaces the queue and does not add to it. Ids left over from an earlier group
                // are dropped and cannot slip onto the wrong blocks.
                pending_ = std::move(*ids);
                ++i;
                continue;
            }
            // Page breaks, sections and synopses print nothing.
            if (t.startsWith(u"===") || t == u"***" || t.front() == u'#' || t.front() == u'=') {
                ++i;
                continue;
            }
            if (t.front() == u'~') {
                i = readLyrics(i);
                continue;
            }
            if (t.front() == u'!') {
                i = readAction(i, true);
                continue;
            }
            // A full stop by itself forces nothing and goes on to the later rules.
            const bool forced = t.size() > 1 && t.front() == u'.';
            const QStringView heading = forced ? trimmedStart(t.sliced(1)) : t;
            if (forced || FountainCodec::isSceneHeading(heading)) {
                addInline(T::sceneHeading, heading);
                ++i;
                continue;
            }
            // Tested before the transition below, which also starts with ">" and would swallow
            // centred text.
            if (t.front() == u'>' && t.back() == u'<' && t.size() >= 2) {
                addInline(T::centeredText, trimmedView(t.sliced(1, t.size() - 2)));
                ++i;
                continue;
            }
            if (t.front() == u'>') {
                addInline(T::transition, trimmedView(t.sliced(1)));
                ++i;
                continue;
            }
            if (FountainCodec::isTransition(t)) {
                addInline(T::transition, transitionText(t));
                ++i;
                continue;
            }
            // Without a speech after it, the line is not taken as a forced cue and goes on to the
            // rules below.
            if (t.front() == u'@' && t.size() > 1 && hasSpeechAfter(i)) {
                addCue(trimmedView(t.sliced(1)));
                i = readSpeech(i + 1);
                continue;
            }
            if (isCharacter(t, i)) {
                addCue(t);
                i = readSpeech(i + 1);
                continue;
            }
            i = readAction(i, false);
        }
        return {ScriptDocument(ScriptFormatProfile::screen, std::move(blocks_)), std::move(titlePage_)};
    }

private:
    static QStringView trimmedStart(QStringView s) {
        qsizetype b = 0;
        while (b < s.size() && isScriptSpace(s[b].unicode())) ++b;
        return s.sliced(b);
    }

    // The text with one trailing " TO:" and the white space before it removed.
    static QStringView transitionText(QStringView t) {
        // "CUT TO:" is stored as "CUT", and the encoder adds the ending again. "FADE OUT." has no
        // such ending and stays whole.
        if (t.size() >= 4 && startsWithAsciiCi(t.last(3), u"TO:") && isPatternSpace(t[t.size() - 4].unicode())) {
            qsizetype e = t.size() - 3;
            while (e > 0 && isPatternSpace(t[e - 1].unicode())) --e;
            return t.first(e);
        }
        return t;
    }

    // A title page is a block of "Key: value" lines at the very top, values continued on
    // indented lines, ended by a blank line. Returns the first line after it.
    std::size_t readTitlePage() {
        std::size_t i = 0;
        while (i < lines_.size() && isBlankText(lines_[i])) ++i;
        // Returning 0 means nothing was consumed, and the script starts at the first line.
        if (i >= lines_.size() || !titleKeyOf(lines_[i], false)) return 0;
        for (; i < lines_.size(); ++i) {
            const QStringView line = lines_[i];
            // An id comment belongs to the script's first block, so it ends the title page even
            // without a blank line.
            if (isBlankText(line) || isCommentLine(line)) break;
            if (auto key = titleKeyOf(line, true)) {
                const QStringView value = trimmedView(line.sliced(key->size() + 1));
                titlePage_.append({canonicalTitleKey(*key), value.toString()});
            } else if (!titlePage_.isEmpty()) {
                QString& value = titlePage_.back().value;
                // A key with nothing after its colon starts with an empty value. The test avoids a
                // leading line end: "Contact:" and two indented lines give a value of two lines.
                if (!value.isEmpty()) value += u'\n';
                value += trimmedView(line);
            }
        }
        return i;
    }

    // Takes ids from the front of the queue, so blocks must be added in the order their ids were
    // written. Once the queue is empty, ids come from a counter that starts at 1 and moves on only
    // when used.
    void add(T type, QString text, ScriptMetadata metadata = emptyScriptMetadata()) {
        QString id;
        if (!pending_.isEmpty()) {
            id = pending_.takeFirst();
        } else {
            id = QString::number(++generated_);
        }
        blocks_.append(ScriptBlock(std::move(id), type, std::move(text), std::move(metadata)));
    }

    // The marks are taken out of the text first. The runs refer to the parsed text, so that is
    // what the block must store.
    void addInline(T type, QStringView text, bool dual = false) {
        FountainInline parsed = parseFountainEmphasis(text);
        add(type, std::move(parsed.text), inlineMetadata(parsed.runs, dual));
    }

    // A cue keeps its extension; a trailing "^" marks the second speech of dual dialogue.
    void addCue(QStringView t) {
        // "GUARD ^" becomes the cue "GUARD" with the dual flag set; the blank before the mark is
        // trimmed.
        const bool dual = t.endsWith(u'^');
        addInline(T::character, dual ? trimmedView(t.chopped(1)) : t, dual);
    }

    // Id comments between a cue and its speech are looked through. A blank line or the end of the
    // text means there is no speech.
    bool hasSpeechAfter(std::size_t index) const {
        std::size_t j = index + 1;
        while (j < lines_.size() && isCommentLine(lines_[j])) ++j;
        return j < lines_.size() && !isBlankText(lines_[j]);
    }

    // An upper-case line is a cue only if a speech follows; a shouted line standing alone is
    // action. The name must be under 46 characters and have no colon. In "GUARD (cont'd)" only the
    // part before the parenthesis has to be upper case.
    bool isCharacter(QStringView t, std::size_t index) const {
        QStringView name = t.endsWith(u'^') ? trimmedView(t.chopped(1)) : t;
        if (name.isEmpty() || name.front() == u'(' || name.contains(u':') || name.size() >= 46) return false;
        // An extension in parentheses, "(cont'd)", may be in any case.
        const qsizetype paren = name.indexOf(u'(');
        if (!isUpperCaseText(paren < 0 ? name : name.first(paren))) return false;
        if (!hasSpeechAfter(index)) return false;
        return !FountainCodec::isSceneHeading(t) && !FountainCodec::isTransition(t);
    }

    // Each line up to the blank one becomes a block of its own: "(quietly)" a parenthetical, the
    // "Go." below it a dialogue. Returns the index of the ending line, which run() then skips.
    std::size_t readSpeech(std::size_t i) {
        while (i < lines_.size()) {
            const QStringView t = trimmedView(lines_[i]);
            if (t.isEmpty()) break;
            if (auto ids = idCommentLine(t)) {
                pending_ = std::move(*ids);
            } else if (t.front() == u'~') {
                addInline(T::songLyric, trimmedStart(t.sliced(1)));
            } else {
                addInline(t.front() == u'(' ? T::parenthetical : T::dialogue, t);
            }
            ++i;
        }
        return i;
    }

    // Neighbouring "~" lines form one lyric block with line ends between them, unlike those inside
    // a speech, which become one block each. An empty lyric line is written as a bare "~" and so
    // does not end the song.
    std::size_t readLyrics(std::size_t i) {
        QString text;
        std::size_t end = i;
        for (; end < lines_.size(); ++end) {
            const QStringView t = trimmedView(lines_[end]);
            if (t.isEmpty() || t.front() != u'~') break;
            if (end > i) text += u'\n';
            text += trimmedStart(t.sliced(1));
        }
        addInline(T::songLyric, text);
        return end;
    }

    // Takes everything up to the next blank line without testing the later lines, so a heading
    // directly under action stays part of that action. Just line ends are trimmed, which keeps
    // indentation. With forced set, the first line must begin with "!", since one character is cut
    // off there.
    std::size_t readAction(std::size_t i, bool forced) {
        std::size_t end = i + 1;
        qsizetype size = trimmedEndView(lines_[i]).size();
        while (end < lines_.size() && !isBlankText(lines_[end])) {
            size += 1 + trimmedEndView(lines_[end]).size();
            ++end;
        }
        QString text;
        text.reserve(size);
        for (std::size_t k = i; k < end; ++k) {
            if (k > i) text += u'\n';
            QStringView line = trimmedEndView(lines_[k]);
            if (k == i && forced) line = trimmedStart(line).sliced(1);
            text += line;
        }
        addInline(T::action, text);
        return end;
    }

    // Must stay declared before lines_: members are initialised in declaration order, and the
    // lines are split from this string.
    QString text_;
    std::vector<QStringView> lines_;
    ScriptBlocks blocks_;
    ScriptTitleFields titlePage_;
    // Ids read from comments but not yet given to a block.
    QStringList pending_;
    int generated_ = 0;
};

bool isSpeechPart(T type) { return type == T::parenthetical || type == T::dialogue; }

// Characters that open a Fountain construct at the start of a line.
bool opensConstruct(QChar c) {
    return c == u'.' || c == u'!' || c == u'@' || c == u'~' || c == u'#' || c == u'=' || c == u'>' || c == u'[' ||
           c == u'/' || c == u'(';
}

// The wording part of the decoder's isCharacter(), without its look at the next line. The two must
// agree on the limit of 46, the colon and the parenthesis, or the encoder would leave out a mark
// the decoder needs.
bool readsAsCue(QStringView t) {
    const qsizetype paren = t.indexOf(u'(');
    return !t.isEmpty() && t.front() != u'(' && !t.contains(u':') && t.size() < 46 &&
           isUpperCaseText(paren < 0 ? t : t.first(paren));
}

// Action-like text that would read back as something else gets the forcing "!".
bool needsForcedAction(QStringView written) {
    // The first line decides how the whole block is read, because readAction() takes the rest
    // unseen.
    const qsizetype nl = written.indexOf(u'\n');
    const QStringView first = trimmedView(nl < 0 ? written : written.first(nl));
    if (first.isEmpty()) return false;
    if (opensConstruct(first.front()) || FountainCodec::isSceneHeading(first) || FountainCodec::isTransition(first)) {
        return true;
    }
    // An upper-case line is mistaken for a cue only when text follows directly. "BANG" alone needs
    // no mark, as the encoder puts a blank line after it; "BANG" with a second line does.
    return nl >= 0 && readsAsCue(first);
}

}  // namespace

// "INT. HOUSE" matches because a full stop follows the prefix. "INTERIOR" does not, as the next
// character is a letter. A line that is nothing but a prefix also counts.
bool FountainCodec::isSceneHeading(QStringView line) {
    static constexpr const char16_t* kPrefixes[] = {u"INT./EXT", u"INT", u"EXT", u"EST", u"I/E"};
    for (const char16_t* prefix : kPrefixes) {
        const QStringView p(prefix);
        if (!startsWithAsciiCi(line, p)) continue;
        // A word boundary follows the prefix or its full stop: the prefix ends in a letter, so
        // either way the next character must not be a word character.
        if (line.size() == p.size() || !isWordChar(line[p.size()].unicode())) return true;
    }
    return false;
}

// Needs a plain space before "TO:", so "CUT TO:" passes and "TO:" by itself does not. "FADE OUT."
// has to be the entire line, in any case.
bool FountainCodec::isTransition(QStringView line) {
    // No character outside ASCII upper-cases to "T", "O", or the letters of "FADE OUT.".
    if (line.size() >= 4 && line[line.size() - 4] == u' ' && startsWithAsciiCi(line.last(3), u"TO:")) {
        return true;
    }
    return line.size() == 9 && startsWithAsciiCi(line, u"FADE OUT.");
}

// Looks at the beginning of the line only, colon included and case ignored. What follows the colon
// plays no part.
bool FountainCodec::isTitlePageKey(QStringView line) {
    static constexpr const char16_t* kKeys[] = {u"Title:",  u"Credit:",     u"Author:",
                                                u"Source:", u"Draft date:", u"Contact:"};
    for (const char16_t* key : kKeys) {
        if (startsWithAsciiCi(line, QStringView(key))) return true;
    }
    return false;
}

std::optional<QString> FountainCodec::blockIdComment(QStringView line) {
    static constexpr QStringView kTag = u"@tessarine:";
    // The minimum of 4 keeps the opening and closing marks from sharing the same star.
    if (line.size() < 4 || !line.startsWith(u"/*") || !line.endsWith(u"*/")) return std::nullopt;
    qsizetype b = 2;
    const qsizetype e = line.size() - 2;
    while (b < e && isPatternSpace(line[b].unicode())) ++b;
    // The length is checked first because sliced() needs its range inside the view.
    if (e - b < kTag.size() || line.sliced(b, kTag.size()) != kTag) return std::nullopt;
    b += kTag.size();
    const QStringView middle = line.sliced(b, e - b);
    // Blanks right after the tag belong to the id, while trailing ones are cut below. A tag
    // followed by nothing is no id comment.
    if (middle.isEmpty()) return std::nullopt;
    for (QChar c : middle) {
        if (c == QChar(0x2028) || c == QChar(0x2029)) return std::nullopt;
    }
    qsizetype end = middle.size();
    while (end > 0 && isPatternSpace(middle[end - 1].unicode())) --end;
    // The id is at least one character, even when that character is a blank.
    return middle.first(std::max<qsizetype>(end, 1)).toString();
}

// Drops the title page; decodeWithTitlePage returns it along with the blocks.
ScriptDocument FountainCodec::decode(const QString& text) { return FountainDecoder(text).run().document; }

FountainScript FountainCodec::decodeWithTitlePage(const QString& text) { return FountainDecoder(text).run(); }

QString FountainCodec::encode(const ScriptDocument& document, const QString& title) {
    return encode(document, titleFieldsWithTitle({}, title));
}

namespace {

// The line (or lines) one block is written as.
QString blockLines(const ScriptBlock& block) {
    const QString& text = block.text();
    const EmphasisRuns runs = emphasisOf(block);
    // Text goes through the emphasis writer if it has runs or holds a star or underscore of its
    // own, because those characters are Fountain's emphasis marks. Other text is returned as it
    // is.
    const auto marked = [&](const QString& t) { return runs.empty() && !t.contains(u'*') && !t.contains(u'_') ? t : writeFountainEmphasis(t, runs); };
    QString out;
    switch (block.type()) {
        case T::sceneHeading: {
            // A heading without an INT/EXT prefix is forced, or it would read back as action.
            const QStringView t = trimmedView(text);
            if (!t.isEmpty() && !FountainCodec::isSceneHeading(t)) out += u'.';
            out += marked(text.toUpper());
            break;
        }
        case T::character: {
            const QString cue = marked(text.toUpper());
            // A cue that would not read as one is forced.
            if (!readsAsCue(trimmedView(cue)) || FountainCodec::isSceneHeading(trimmedView(cue)) ||
                FountainCodec::isTransition(trimmedView(cue)) || cue.contains(u'\n')) {
                out += u'@';
            }
            out += cue;
            const auto& m = block.metadata();
            if (const auto it = m.find(FountainCodec::kDualDialogueKey); it != m.end() && it->is_boolean() && it->get<bool>()) {
                // Comes last on the line, since addCue() looks for the mark at the very end.
                out += u" ^";
            }
            break;
        }
        case T::scene:
            out += marked(text.toUpper());
            break;
        case T::transition: {
            QString line = marked(text.toUpper());
            // "FADE OUT." and "FADE IN:" are complete as they stand.
            const QStringView t = trimmedView(line);
            if (!t.isEmpty() && t.back() != u':' && t.back() != u'.') line += u" TO:";
            // "CUT" has become "CUT TO:" and reads as a transition without help. "FADE IN:"
            // matches no pattern and is written with the leading mark; "FADE OUT." is known and
            // stays bare.
            if (!FountainCodec::isTransition(trimmedView(line))) out += u"> ";
            out += line;
            break;
        }
        case T::parenthetical: {
            const QString m = marked(trimmedText(text));
            // Reading keeps the parentheses in the block's text, so adding them without this test
            // would double them on each round trip. They cannot be left out, as readSpeech() tells
            // a parenthetical by its first character.
            if (m.startsWith(u'(')) {
                out += m;
            } else {
                out += u'(';
                out += m;
                out += u')';
            }
            break;
        }
        case T::centeredText:
            out += u"> ";
            out += marked(text);
            out += u" <";
            break;
        case T::songLyric: {
            const QString m = marked(text);
            // Each line needs its own mark; readLyrics() joins them into one block again.
            for (const QStringView line : QStringView(m).split(u'\n')) {
                if (!out.isEmpty()) out += u'\n';
                out += u'~';
                out += line;
            }
            break;
        }
        case T::dialogue:
            out += marked(text);
            break;
        case T::action:
        case T::shot:
        case T::act:
        case T::stageDirection: {
            const QString m = marked(text);
            if (needsForcedAction(m)) out += u'!';
            out += m;
            break;
        }
    }
    return out;
}

// Writes the form blockIdComment() reads. The tag must match kTag there, and the blanks around it
// are ones that function strips.
void appendIdComment(QString& out, const ScriptBlock& block) {
    out += u"/* @tessarine:";
    out += block.id();
    out += u" */";
}

}  // namespace

// Writes the title fields, then the blocks in groups separated by blank lines. The result ends in
// exactly one line end, also for a document with no blocks.
QString FountainCodec::encode(const ScriptDocument& document, const ScriptTitleFields& titlePage) {
    QString out;
    for (const auto& field : titlePage) {
        const QStringView value = trimmedView(field.value);
        if (trimmedView(field.key).isEmpty() || value.isEmpty()) continue;
        out += trimmedView(field.key);
        out += u':';
        // A value of several lines starts below its key, and the indent keeps a line such as
        // "Phone: none" from being read as a new key.
        if (value.contains(u'\n')) {
            for (const QStringView line : value.split(u'\n')) {
                out += u"\n    ";
                out += trimmedView(line);
            }
        } else {
            out += u' ';
            out += value;
        }
        out += u'\n';
    }
    // The blank line this leaves ends the title page for the decoder.
    if (!out.isEmpty()) out += u"\n\n";
    const auto& blocks = document.blocks();
    qsizetype i = 0;
    while (i < blocks.size()) {
        // One element group: a cue with its speech, or a single element. Its ids go on one
        // comment line before it, never between its lines.
        qsizetype end = i + 1;
        // Dialogue and parentheticals without a cue before them are grouped as well, starting from
        // the first one.
        if (blocks[i].type() == T::character || isSpeechPart(blocks[i].type())) {
            while (end < blocks.size() && isSpeechPart(blocks[end].type())) ++end;
        }
        QStringList lines;
        QString ids;
        for (qsizetype k = i; k < end; ++k) {
            const bool inSpeech = end - i > 1;
            // A blank line inside a speech would end it.
            if (inSpeech && k > i && isBlankText(blocks[k].text())) continue;
            // A block skipped above gets neither a line nor an id, which keeps ids and written
            // blocks in step.
            QString written = blockLines(blocks[k]);
            if (inSpeech && blocks[k].type() == T::dialogue) {
                // Blank lines inside a dialogue text would end the speech too.
                QStringList parts = written.split(u'\n');
                // Done for dialogue inside a group. Its remaining lines stay together, so the next
                // blank line is the one that ends the speech.
                parts.removeIf([](const QString& p) { return isBlankText(p); });
                written = parts.join(u'\n');
            }
            if (!ids.isEmpty()) ids += u' ';
            // Ids are written in block order, the order in which add() hands them out. With cue 4
            // and dialogue 5, the decoder queues 4 and 5, gives 4 to the cue and 5 to the first
            // line of speech.
            appendIdComment(ids, blocks[k]);
            lines << written;
        }
        out += ids;
        out += u'\n';
        out += lines.join(u'\n');
        // The blank line ends a speech or action for the decoder; without it the next group would
        // be read as part of this one.
        out += u"\n\n";
        i = end;
    }
    out.truncate(trimmedEndView(out).size());
    out += u'\n';
    return out;
}

}  // namespace tessarine_export
