#include "screenplay/fountain_codec.h"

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

bool isCommentLine(QStringView rawLine) { return FountainCodec::blockIdComment(trimmedView(rawLine)).has_value(); }

class FountainDecoder {
public:
    explicit FountainDecoder(const QString& text) : lines_(splitScriptLines(text)) {}

    ScriptDocument run() {
        const std::size_t n = lines_.size();
        bool inTitlePage = true;
        std::size_t i = 0;
        while (i < n) {
            const QStringView line = lines_[i];
            const QStringView t = trimmedView(line);
            if (t.isEmpty()) {
                ++i;
                continue;
            }
            // Title-page keys count only in the title page at the top of the file; further down
            // "Contact: the lab" is part of the script.
            if (inTitlePage && FountainCodec::isTitlePageKey(t)) {
                ++i;
                continue;
            }
            inTitlePage = false;
            if (auto id = FountainCodec::blockIdComment(t)) {
                pendingId_ = std::move(*id);
                ++i;
                continue;
            }
            if (t == u"===" || t == u"***") {
                ++i;
                continue;
            }
            const bool forced = t.size() > 1 && t.front() == u'.';
            const QStringView heading = forced ? trimmedStart(t.sliced(1)) : t;
            if (forced || FountainCodec::isSceneHeading(heading)) {
                add(T::sceneHeading, heading.toString());
                ++i;
                continue;
            }
            if (t.front() == u'>' && t.back() == u'<' && t.size() >= 2) {
                add(T::centeredText, trimmedView(t.sliced(1, t.size() - 2)).toString());
                ++i;
                continue;
            }
            if (FountainCodec::isTransition(t)) {
                add(T::transition, transitionText(t).toString());
                ++i;
                continue;
            }
            if (isCharacter(t, i)) {
                add(T::character, t.toString());
                i = readSpeech(i + 1);
                continue;
            }
            i = readAction(i);
        }
        return ScriptDocument(ScriptFormatProfile::screen, std::move(blocks_));
    }

private:
    static QStringView trimmedStart(QStringView s) {
        qsizetype b = 0;
        while (b < s.size() && isScriptSpace(s[b].unicode())) ++b;
        return s.sliced(b);
    }

    // The text with one trailing " TO:" and the white space before it removed.
    static QStringView transitionText(QStringView t) {
        if (t.size() >= 4 && startsWithAsciiCi(t.last(3), u"TO:") && isPatternSpace(t[t.size() - 4].unicode())) {
            qsizetype e = t.size() - 3;
            while (e > 0 && isPatternSpace(t[e - 1].unicode())) --e;
            return t.first(e);
        }
        return t;
    }

    void add(T type, QString text) {
        QString id;
        if (pendingId_) {
            id = std::move(*pendingId_);
            pendingId_.reset();
        } else {
            id = QString::number(++generated_);
        }
        blocks_.append(ScriptBlock(std::move(id), type, std::move(text)));
    }

    bool isCharacter(QStringView t, std::size_t index) const {
        if (t.front() == u'(' || t.contains(u':') || t.size() >= 46 || !isUpperCaseText(t)) return false;
        std::size_t j = index + 1;
        while (j < lines_.size() && isCommentLine(lines_[j])) ++j;
        if (j >= lines_.size() || isBlankText(lines_[j])) return false;
        return !FountainCodec::isSceneHeading(t) && !FountainCodec::isTransition(t);
    }

    std::size_t readSpeech(std::size_t i) {
        while (i < lines_.size()) {
            const QStringView t = trimmedView(lines_[i]);
            if (t.isEmpty()) break;
            if (auto id = FountainCodec::blockIdComment(t)) {
                pendingId_ = std::move(*id);
            } else {
                add(t.front() == u'(' ? T::parenthetical : T::dialogue, t.toString());
            }
            ++i;
        }
        return i;
    }

    std::size_t readAction(std::size_t i) {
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
            text += trimmedEndView(lines_[k]);
        }
        add(T::action, std::move(text));
        return end;
    }

    std::vector<QStringView> lines_;
    ScriptBlocks blocks_;
    std::optional<QString> pendingId_;
    int generated_ = 0;
};

bool isSpeechPart(T type) { return type == T::parenthetical || type == T::dialogue; }

}  // namespace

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

bool FountainCodec::isTransition(QStringView line) {
    // No character outside ASCII upper-cases to "T", "O", or the letters of "FADE OUT.".
    if (line.size() >= 4 && line[line.size() - 4] == u' ' && startsWithAsciiCi(line.last(3), u"TO:")) {
        return true;
    }
    return line.size() == 9 && startsWithAsciiCi(line, u"FADE OUT.");
}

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
    if (line.size() < 4 || !line.startsWith(u"/*") || !line.endsWith(u"*/")) return std::nullopt;
    qsizetype b = 2;
    const qsizetype e = line.size() - 2;
    while (b < e && isPatternSpace(line[b].unicode())) ++b;
    if (e - b < kTag.size() || line.sliced(b, kTag.size()) != kTag) return std::nullopt;
    b += kTag.size();
    const QStringView middle = line.sliced(b, e - b);
    if (middle.isEmpty()) return std::nullopt;
    for (QChar c : middle) {
        if (c == QChar(0x2028) || c == QChar(0x2029)) return std::nullopt;
    }
    qsizetype end = middle.size();
    while (end > 0 && isPatternSpace(middle[end - 1].unicode())) --end;
    // The id is at least one character, even when that character is a blank.
    return middle.first(std::max<qsizetype>(end, 1)).toString();
}

ScriptDocument FountainCodec::decode(const QString& text) { return FountainDecoder(text).run(); }

QString FountainCodec::encode(const ScriptDocument& document, const QString& title) {
    QString out;
    const QStringView trimmedTitle = trimmedView(title);
    if (!trimmedTitle.isEmpty()) {
        out += u"Title: ";
        out += trimmedTitle;
        out += u"\n\n\n";
    }
    const auto& blocks = document.blocks();
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const ScriptBlock& block = blocks[i];
        out += u"/* @tessarine:";
        out += block.id();
        out += u" */\n";
        const QString& text = block.text();
        switch (block.type()) {
            case T::sceneHeading: {
                // A heading without an INT/EXT prefix is forced, or it would read back as action.
                const QStringView t = trimmedView(text);
                if (!t.isEmpty() && !isSceneHeading(t)) out += u'.';
                out += text.toUpper();
                break;
            }
            case T::character:
            case T::scene:
                out += text.toUpper();
                break;
            case T::transition: {
                out += text.toUpper();
                // "FADE OUT." and "FADE IN:" are complete as they stand.
                const QStringView t = trimmedView(text);
                if (!t.isEmpty() && t.back() != u':' && t.back() != u'.') out += u" TO:";
                break;
            }
            case T::parenthetical: {
                const QStringView t = trimmedView(text);
                if (t.startsWith(u'(')) {
                    out += t;
                } else {
                    out += u'(';
                    out += t;
                    out += u')';
                }
                break;
            }
            case T::centeredText:
                out += u"> ";
                out += text;
                out += u" <";
                break;
            case T::action:
            case T::dialogue:
            case T::shot:
            case T::act:
            case T::stageDirection:
            case T::songLyric:
                out += text;
                break;
        }
        out += u'\n';
        const bool inSpeech = (block.type() == T::character || isSpeechPart(block.type())) && i + 1 < blocks.size() &&
                              isSpeechPart(blocks[i + 1].type());
        if (!inSpeech) out += u'\n';
    }
    out.truncate(trimmedEndView(out).size());
    out += u'\n';
    return out;
}

}  // namespace tessarine_export
