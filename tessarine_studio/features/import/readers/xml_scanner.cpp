/*
 * Turns the bytes of one XML document into start, end and text tokens, one for each call of
 * next(). A single cursor, p_, moves forward through the input, and next() picks the reader for
 * the markup it stands on; open_ holds the names of the elements not yet closed, so end tags and
 * the root's close are checked against it. Attribute values are checked while the tag is read but
 * decoded only on request. Names and plain text are views into the input, while text that needs
 * decoding lives in textBuffer_ and is overwritten by later text. Every fault is thrown through
 * failAt(), and reading does not resume after it.
 */
#include "features/import/readers/xml_scanner.h"

#include "features/import/readers/utf8.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace tessarine_studio {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Names are qualified names: a prefix and a colon at most before the local name. The bytes a name
// may start with and hold, by table (a document of short runs is mostly names); bytes of 0x80 and
// above are checked as UTF-8 once the name is read.
enum : unsigned char { kNameStart = 1, kNameChar = 2 };
// Filled at compile time, so testing a byte is one lookup and a mask. 'a' carries both flags, '7'
// only kNameChar, so it may continue a name but not start one. ':' carries neither, which is what
// makes readName() stop at a prefix's end.
struct NameBytes {
    unsigned char of[256] = {};
    constexpr NameBytes() {
        for (int c = 0; c < 256; ++c) {
            const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
            const bool inside = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
            of[c] = (start ? kNameStart : 0) | (inside ? kNameChar : 0);
        }
    }
};
constexpr NameBytes kNameBytes;

// For error messages only: quoting stops after 200 bytes, so a huge name cannot blow up the
// reason. A character cut in half there becomes a replacement character.
QString view(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(std::min<std::size_t>(s.size(), 200))); }

// The length of the well-formed UTF-8 sequence at `p` (lead byte 0x80 or above) whose character
// XML allows, or 0.
std::size_t xmlSequence(const unsigned char* u, std::size_t left) {
    // The bound is tested before the byte is read, so a sequence cut off by the end of the range
    // gives 0 instead of reading past it.
    auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < left && u[i] >= lo && u[i] <= hi;
    };
    // The lead byte decides the length and, for some leads, a narrower range for the second byte.
    // E2 82 AC passes as 3 bytes; C0 and C1 match no case, since they could only begin overlong
    // forms.
    const unsigned char b = u[0];
    if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
    // E0 A0 80 is U+0800, the first character that needs three bytes; a second byte below A0 would
    // be an overlong form.
    if (b == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if (b >= 0xE1 && b <= 0xEC) return cont(1) && cont(2) ? 3 : 0;
    if (b == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;  // no surrogates
    if (b == 0xEE) return cont(1) && cont(2) ? 3 : 0;
    if (b == 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        return u[1] == 0xBF && u[2] >= 0xBE ? 0 : 3;  // U+FFFE and U+FFFF are no characters
    }
    // The same rule for four bytes: F0 90 80 80 is U+10000, and anything lower fits in three.
    if (b == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    // F4 8F BF BF is U+10FFFF, the last code point, so a second byte above 8F is out of range.
    if (b == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// The counterpart of checkChars() for code points written as numbers. A reference such as &#0; or
// &#xD800; passes the byte checks as plain ASCII, so it has to be stopped here.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

XmlScanner::XmlScanner(std::string_view utf8, std::size_t maxDepth)
    : begin_(utf8.data()), p_(utf8.data()), end_(utf8.data() + utf8.size()), maxDepth_(maxDepth) {
    // begin_ stays on the mark while p_ moves past it. Line counting is not affected, as the mark
    // holds no line break.
    if (utf8.size() >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
}

void XmlScanner::fail(const QString& reason, bool refused) const { failAt(p_, reason, refused); }

void XmlScanner::failAt(const char* at, const QString& reason, bool refused) const {
    const char* upTo = std::min(std::max(at, begin_), end_);
    throw XmlScanError{std::size_t(1 + std::count(begin_, upTo, '\n')), reason, refused};
}

// The length is compared first, so callers may test for markup right up to the end of the input.
bool XmlScanner::startsWith(std::string_view s) const {
    return std::size_t(end_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
}

void XmlScanner::skipSpace() {
    while (p_ < end_ && isSpace(*p_)) ++p_;
}

// Used on stretches that were found by searching for their closing mark and so were not looked at
// byte by byte: comments, instructions, CDATA, attribute values, and names with bytes of 0x80 and
// above.
void XmlScanner::checkChars(const char* from, const char* to) const {
    const auto* u = reinterpret_cast<const unsigned char*>(from);
    const auto* const e = reinterpret_cast<const unsigned char*>(to);
    while (u < e) {
        const unsigned char c = *u;
        if (c >= 0x20 && c < 0x80) {
            ++u;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            ++u;
        } else if (c >= 0x80) {
            const std::size_t n = xmlSequence(u, std::size_t(e - u));
            if (n == 0) failAt(reinterpret_cast<const char*>(u), QStringLiteral("the text is not in UTF-8."));
            // Stepping over the whole sequence keeps `u` on a first byte; a continuation byte met
            // there would be taken as a fault.
            u += n;
        } else {
            failAt(reinterpret_cast<const char*>(u), QStringLiteral("it holds a control character."));
        }
    }
}

// Returns an empty view and leaves p_ in place when no name starts here, so callers choose the
// error. For "w:p>" the first round reads "w", the colon is stepped over, the second round reads
// "p", and p_ rests on ">".
std::string_view XmlScanner::readName() {
    const char* from = p_;
    const unsigned char* const table = kNameBytes.of;
    if (p_ >= end_ || !(table[static_cast<unsigned char>(*p_)] & kNameStart)) return {};
    unsigned char all = 0;  // every byte or'ed: 0x80 tells a byte to check as UTF-8
    for (int part = 0; part < 2; ++part) {
        for (; p_ < end_ && (table[static_cast<unsigned char>(*p_)] & kNameChar); ++p_) all |= static_cast<unsigned char>(*p_);
        // The colon is taken only after the first part and only when a name byte follows. In
        // "a:b:c" the second colon, and in "a:" the only one, stays under p_ and fails below.
        if (part > 0 || !(p_ + 1 < end_ && *p_ == ':' && (table[static_cast<unsigned char>(p_[1])] & kNameChar))) break;
        ++p_;  // the prefix's colon
    }
    if (p_ < end_ && *p_ == ':') fail(QStringLiteral("a name has a misplaced \":\"."));
    if (all & 0x80) checkChars(from, p_);
    return {from, std::size_t(p_ - from)};
}

// The caller has already matched "<!--", so the jump of four bytes stays within the input.
void XmlScanner::skipComment() {
    const char* from = p_;
    p_ += 4;  // "<!--"
    for (;;) {
        // Jumps from dash to dash. A single one, as in "well-known", is stepped over; the first
        // "--" must be the one in "-->", so a comment that ends in "--->" fails too.
        const void* dash = std::memchr(p_, '-', std::size_t(end_ - p_));
        if (!dash) failAt(from, QStringLiteral("a comment is not closed."));
        p_ = static_cast<const char*>(dash);
        if (startsWith("--")) {
            if (!startsWith("-->")) fail(QStringLiteral("a comment holds \"--\"."));
            checkChars(from + 4, p_);
            p_ += 3;
            return;
        }
        ++p_;
    }
}

// Instructions give no token. `declarationAllowed` is true only for the call next() makes at the
// very start of the document.
void XmlScanner::skipProcessingInstruction(bool declarationAllowed) {
    const char* from = p_;
    p_ += 2;  // "<?"
    const std::string_view target = readName();
    if (target.empty()) fail(QStringLiteral("a processing instruction has no name."));
    // Only element and attribute names take a prefix: a target is one name without a colon.
    if (target.find(':') != std::string_view::npos)
        failAt(from, QStringLiteral("a processing instruction's name holds a \":\"."));
    // Setting bit 0x20 lowers ASCII letters, so "XML" and "Xml" count as the reserved name as well
    // and are turned away rather than skipped as ordinary instructions.
    const bool declaration = target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
                             (target[2] | 0x20) == 'l';
    if (declaration && !declarationAllowed) failAt(from, QStringLiteral("an XML declaration stands after the start."));
    if (declaration) {
        readDeclaration(from);
        return;
    }
    // After the name comes either the close or white space. Without this, "<?a+b?>" would pass as
    // an instruction named "a".
    if (!startsWith("?>") && (p_ >= end_ || !isSpace(*p_)))
        failAt(from, QStringLiteral("a processing instruction is damaged."));
    const std::string_view rest(p_, std::size_t(end_ - p_));
    const std::size_t close = rest.find("?>");
    if (close == std::string_view::npos) failAt(from, QStringLiteral("a processing instruction is not closed."));
    checkChars(p_, p_ + close);
    p_ += close + 2;
}

// Enters with p_ just behind "xml" and leaves it behind "?>". Errors point to `from`, the start of
// the declaration.
void XmlScanner::readDeclaration(const char* from) {
    // version="1.0", then perhaps encoding (UTF-8) and standalone (yes or no), in that order.
    const auto pseudoAttribute = [&](std::string_view name) -> std::optional<std::string_view> {
        // An absent pseudo-attribute puts p_ back before the white space, so the next one tried
        // still finds the space it requires. This is how encoding can be missing while standalone
        // is present. Once the name has matched, a fault throws instead.
        const char* before = p_;
        skipSpace();
        if (p_ == before || !startsWith(name)) {
            p_ = before;
            return std::nullopt;
        }
        p_ += name.size();
        skipSpace();
        if (p_ >= end_ || *p_ != '=') failAt(from, QStringLiteral("the XML declaration is damaged."));
        ++p_;
        skipSpace();
        if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) failAt(from, QStringLiteral("the XML declaration is damaged."));
        const char quote = *p_++;
        const char* close = static_cast<const char*>(std::memchr(p_, quote, std::size_t(end_ - p_)));
        if (!close) failAt(from, QStringLiteral("the XML declaration is damaged."));
        const std::string_view value(p_, std::size_t(close - p_));
        p_ = close + 1;
        return value;
    };
    const auto version = pseudoAttribute("version");
    if (!version || *version != "1.0") failAt(from, QStringLiteral("the XML declaration names no version 1.0."));
    if (const auto encoding = pseudoAttribute("encoding")) {
        std::string lower(*encoding);
        // "UTF-8" becomes "utf-8": the letters gain bit 0x20, while "-" and "8" already have it.
        for (char& c : lower) c = char(c | 0x20);
        if (lower != "utf-8" && lower != "utf8")
            failAt(from, QStringLiteral("it declares the encoding %1; only UTF-8 is read.").arg(view(*encoding)));
    }
    if (const auto standalone = pseudoAttribute("standalone"); standalone && *standalone != "yes" && *standalone != "no")
        failAt(from, QStringLiteral("the XML declaration is damaged."));
    skipSpace();
    // Catches whatever is left over, such as an unknown pseudo-attribute or standalone written
    // before encoding.
    if (!startsWith("?>")) failAt(from, QStringLiteral("the XML declaration is damaged."));
    p_ += 2;
}

// Leaves p_ behind the semicolon. `limit` keeps the search inside the current value or text run,
// so an "&" cannot pair with a semicolon further on in the document.
void XmlScanner::decodeReference(std::string& out, const char* limit) {
    const char* from = p_;
    ++p_;  // '&'
    // The semicolon must come within 64 bytes, which also bounds the work that each stray "&"
    // costs.
    const void* semicolon = std::memchr(p_, ';', std::min<std::size_t>(std::size_t(limit - p_), 64));
    if (!semicolon) failAt(from, QStringLiteral("an \"&\" starts no reference."));
    const std::string_view body(p_, std::size_t(static_cast<const char*>(semicolon) - p_));
    p_ = static_cast<const char*>(semicolon) + 1;
    if (!body.empty() && body[0] == '#') {
        const bool hex = body.size() > 1 && body[1] == 'x';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        // Eight digits are the most that cannot overflow 32 bits: FFFFFFFF just fits, and 99999999
        // in decimal fits easily. Longer forms fail even when they only have leading zeros.
        if (digits.empty() || digits.size() > 8) failAt(from, QStringLiteral("a character reference is damaged."));
        char32_t c = 0;
        for (const char d : digits) {
            int v = -1;
            if (d >= '0' && d <= '9') v = d - '0';
            else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
            if (v < 0) failAt(from, QStringLiteral("a character reference is damaged."));
            // For "&#x41;" the value goes 4, then 4 * 16 + 1 = 65, which is appended as "A".
            c = c * (hex ? 16 : 10) + char32_t(v);
        }
        if (!isXmlChar(c)) failAt(from, QStringLiteral("a character reference names no allowed character."));
        appendUtf8(out, c);
        return;
    }
    // With no document type declaration accepted, nothing can define further entities, so a name
    // like "nbsp" ends in the refused error.
    if (body == "amp") out += '&';
    else if (body == "lt") out += '<';
    else if (body == "gt") out += '>';
    else if (body == "quot") out += '"';
    else if (body == "apos") out += '\'';
    else if (body.empty()) failAt(from, QStringLiteral("an \"&\" starts no reference."));
    else failAt(from, QStringLiteral("it refers to an entity, which is not accepted."), true);
}

// Works on a value readStartTag() has already checked, so its references decode without failing
// here. That matters because an error from the inner scanner would count lines from the start of
// the value.
void XmlScanner::decodeInto(std::string_view raw, std::string& out, bool attribute) const {
    XmlScanner inner(raw, 0);
    inner.p_ = raw.data();  // no byte order mark inside a value
    while (inner.p_ < inner.end_) {
        const char c = *inner.p_;
        if (c == '&') {
            inner.decodeReference(out, inner.end_);
        } else if (c == '\r') {
            // CR LF and a lone CR each count as one line end, so the pair gives one character. In
            // an attribute line ends and tabs turn into spaces, but characters written as
            // references, such as "&#10;", keep their value.
            out += attribute ? ' ' : '\n';
            ++inner.p_;
            if (inner.p_ < inner.end_ && *inner.p_ == '\n') ++inner.p_;
        } else if (attribute && (c == '\n' || c == '\t')) {
            out += ' ';
            ++inner.p_;
        } else {
            out += c;
            ++inner.p_;
        }
    }
}

// Sets name_ and attributes_ for the token and pushes the element on open_. Attributes stay
// readable until the next start tag clears them.
void XmlScanner::readStartTag() {
    const char* from = p_;
    ++p_;  // '<'
    name_ = readName();
    if (name_.empty()) fail(QStringLiteral("a \"<\" starts no tag."));
    attributes_.clear();
    for (;;) {
        // Remembered to tell whether white space stood before an attribute: a="1"b="2" is refused
        // because p_ has not moved when b begins.
        const char* beforeSpace = p_;
        skipSpace();
        if (p_ >= end_) failAt(from, QStringLiteral("the tag <%1> is not closed.").arg(view(name_)));
        if (*p_ == '>') {
            ++p_;
            break;
        }
        if (startsWith("/>")) {
            p_ += 2;
            // The element is still pushed below like any other; the next call of next() pops it
            // and reports its end, so callers see the same pair as for <a></a>.
            pendingEnd_ = true;
            break;
        }
        if (p_ == beforeSpace) fail(QStringLiteral("the tag <%1> is damaged.").arg(view(name_)));
        const std::string_view attributeName = readName();
        if (attributeName.empty()) fail(QStringLiteral("the tag <%1> is damaged.").arg(view(name_)));
        skipSpace();
        if (p_ >= end_ || *p_ != '=') fail(QStringLiteral("the attribute %1 has no value.").arg(view(attributeName)));
        ++p_;
        skipSpace();
        if (p_ >= end_ || (*p_ != '"' && *p_ != '\''))
            fail(QStringLiteral("the value of %1 is not quoted.").arg(view(attributeName)));
        const char quote = *p_++;
        const void* close = std::memchr(p_, quote, std::size_t(end_ - p_));
        if (!close) failAt(from, QStringLiteral("the tag <%1> is not closed.").arg(view(name_)));
        const std::string_view raw(p_, std::size_t(static_cast<const char*>(close) - p_));
        if (raw.find('<') != std::string_view::npos)
            fail(QStringLiteral("the value of %1 holds a \"<\".").arg(view(attributeName)));
        checkChars(raw.data(), raw.data() + raw.size());
        if (raw.find('&') != std::string_view::npos) {
            // Broken references fail here, with the line they stand on.
            std::string scratch;
            // p_ walks through the value so that decodeReference() reports the right place, then
            // returns. The decoded text is thrown away, as attribute() decodes again when asked.
            const char* const after = p_;
            for (p_ = raw.data(); p_ < raw.data() + raw.size();) {
                if (*p_ == '&') decodeReference(scratch, raw.data() + raw.size());
                else ++p_;
            }
            p_ = after;
        }
        for (const Attribute& a : attributes_)
            if (a.name == attributeName)
                fail(QStringLiteral("the tag <%1> has the attribute %2 twice.").arg(view(name_), view(attributeName)));
        attributes_.push_back({attributeName, raw});
        p_ = static_cast<const char*>(close) + 1;
    }
    // Checked before the push, so with a limit of 512 the 513th nested element is refused.
    // Self-closing elements count as well.
    if (open_.size() >= maxDepth_)
        failAt(from, QStringLiteral("elements are nested deeper than %1.").arg(maxDepth_), true);
    open_.push_back(name_);
}

// The name must equal the innermost open one byte for byte, prefix included. name_ is set from the
// closing tag and the element popped, so depth() no longer counts it at its end token.
void XmlScanner::readEndTag() {
    const char* from = p_;
    p_ += 2;  // "</"
    const std::string_view closing = readName();
    skipSpace();
    if (p_ >= end_ || *p_ != '>') failAt(from, QStringLiteral("an end tag is damaged."));
    ++p_;
    if (open_.empty() || open_.back() != closing)
        failAt(from, open_.empty() ? QStringLiteral("the end tag </%1> closes nothing.").arg(view(closing))
                                   : QStringLiteral("the end tag </%1> does not close <%2>.")
                                         .arg(view(closing), view(open_.back())));
    name_ = closing;
    open_.pop_back();
}

// Reads up to the next "<" or the end of the input in two passes. The first checks each character
// and notes whether decoding is needed; the second runs only if it is. Comments and CDATA split
// text, so one element may give several text tokens in a row.
void XmlScanner::readText() {
    // Most text needs no decoding: it is handed out where it lies.
    const char* from = p_;
    bool plain = true;
    while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '<') break;
        if ((c >= 0x20 && c < 0x80 && c != '&' && c != ']') || c == '\t' || c == '\n') {
            ++p_;
        } else if (c >= 0x80) {
            const std::size_t n = xmlSequence(reinterpret_cast<const unsigned char*>(p_), std::size_t(end_ - p_));
            if (n == 0) fail(QStringLiteral("the text is not in UTF-8."));
            p_ += n;
        } else if (c == ']') {
            if (startsWith("]]>")) fail(QStringLiteral("the text holds \"]]>\"."));
            ++p_;
        } else if (c == '&' || c == '\r') {
            // Only an "&" or a carriage return makes the text differ from its bytes.
            plain = false;
            ++p_;
        } else {
            fail(QStringLiteral("it holds a control character."));
        }
    }
    const std::string_view raw(from, std::size_t(p_ - from));
    if (plain) {
        text_ = raw;
        return;
    }
    // The buffer is reused and keeps its capacity. It also ends the validity of a text() view that
    // pointed into it.
    textBuffer_.clear();
    const char* const stop = p_;
    p_ = from;
    // References are checked as they are decoded, so an error names their line.
    while (p_ < stop) {
        const char* next = p_;
        while (next < stop && *next != '&' && *next != '\r') ++next;
        // Copies the stretch up to the next special byte in one go. For "a&amp;b" this appends
        // "a", then decodeReference() adds "&", then "b" follows.
        textBuffer_.append(p_, std::size_t(next - p_));
        p_ = next;
        if (p_ >= stop) break;
        if (*p_ == '&') {
            decodeReference(textBuffer_, stop);
        } else {
            textBuffer_ += '\n';
            ++p_;
            if (p_ < stop && *p_ == '\n') ++p_;
        }
    }
    p_ = stop;
    text_ = textBuffer_;
}

// Decodes afresh on each call and returns its own string. A missing attribute and an empty one
// both give "", so hasAttribute() is needed to tell them apart.
std::string XmlScanner::attribute(std::string_view attributeName) const {
    for (const Attribute& a : attributes_) {
        if (a.name != attributeName) continue;
        std::string out;
        decodeInto(a.raw, out, true);
        return out;
    }
    return {};
}

bool XmlScanner::hasAttribute(std::string_view attributeName) const {
    return std::any_of(attributes_.begin(), attributes_.end(), [&](const Attribute& a) { return a.name == attributeName; });
}

// Loops past comments and instructions until there is a token to return. After the root has
// closed, repeated calls keep giving Token::end.
XmlScanner::Token XmlScanner::next() {
    // Must come before anything else: p_ is already behind "/>", and the element is still on
    // open_.
    if (pendingEnd_) {
        pendingEnd_ = false;
        name_ = open_.back();
        open_.pop_back();
        return Token::endElement;
    }
    if (!started_) {
        started_ = true;
        // The byte after "<?xml" is tested so that an instruction named, for example,
        // "xml-stylesheet" is not taken for the declaration.
        if (startsWith("<?xml") && std::size_t(end_ - p_) > 5 && (isSpace(p_[5]) || p_[5] == '?'))
            skipProcessingInstruction(true);
    }
    for (;;) {
        if (open_.empty()) {
            // Before the root element and after it: only white space, comments and instructions.
            skipSpace();
            if (p_ >= end_) {
                if (!sawRoot_) fail(QStringLiteral("the document has no element."));
                return Token::end;
            }
            if (*p_ != '<') fail(QStringLiteral("text stands outside the document's element."));
            if (startsWith("<!--")) {
                skipComment();
                continue;
            }
            if (startsWith("<?")) {
                skipProcessingInstruction(false);
                continue;
            }
            if (startsWith("<!DOCTYPE"))
                fail(QStringLiteral("it has a document type declaration, which is not accepted."), true);
            if (startsWith("<!") || startsWith("</")) fail(QStringLiteral("markup stands outside the document's element."));
            // An empty open_ after a root was seen means that root has closed, so another tag
            // would be a second root.
            if (sawRoot_) fail(QStringLiteral("the document has a second element after its first."));
            readStartTag();
            sawRoot_ = true;
            return Token::startElement;
        }
        // Inside an element the end of the input is an error; the message names the innermost
        // element still open.
        if (p_ >= end_) fail(QStringLiteral("the document ends before </%1>.").arg(view(open_.back())));
        if (*p_ != '<') {
            readText();
            return Token::text;
        }
        // Most markup is a tag: the second byte tells.
        const char second = p_ + 1 < end_ ? p_[1] : '\0';
        if (second != '/' && second != '!' && second != '?') {
            readStartTag();
            return Token::startElement;
        }
        if (second == '/') {
            readEndTag();
            return Token::endElement;
        }
        if (startsWith("<!--")) {
            skipComment();
            continue;
        }
        if (startsWith("<![CDATA[")) {
            const char* from = p_;
            // The section's content runs to the first "]]>", and "<" and "&" in it are plain
            // characters. Only line ends are rewritten, so without a carriage return the text is
            // handed out in place. An empty section still gives a text token, with empty text.
            const std::string_view rest(p_ + 9, std::size_t(end_ - p_ - 9));
            const std::size_t close = rest.find("]]>");
            if (close == std::string_view::npos) failAt(from, QStringLiteral("a CDATA section is not closed."));
            checkChars(rest.data(), rest.data() + close);
            p_ = rest.data() + close + 3;
            const std::string_view raw = rest.substr(0, close);
            if (raw.find('\r') == std::string_view::npos) {
                text_ = raw;
            } else {
                textBuffer_.clear();
                for (std::size_t i = 0; i < raw.size(); ++i) {
                    if (raw[i] != '\r') {
                        textBuffer_ += raw[i];
                    } else {
                        textBuffer_ += '\n';
                        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
                    }
                }
                text_ = textBuffer_;
            }
            return Token::text;
        }
        if (startsWith("<?")) {
            skipProcessingInstruction(false);
            continue;
        }
        if (startsWith("<!DOCTYPE"))
            fail(QStringLiteral("it has a document type declaration, which is not accepted."), true);
        if (startsWith("<!")) fail(QStringLiteral("a \"<!\" starts no comment and no CDATA section."));
        readStartTag();
        return Token::startElement;
    }
}

}  // namespace tessarine_studio
