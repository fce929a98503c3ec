#pragma once

// A strict pull reader of one UTF-8 XML document, for parts of tens of megabytes with millions of
// small elements (a Word document of short runs): it works on the bytes in place, allocates
// nothing per element and hands out names and text as views. It accepts no document type
// declaration and no entities but the five predefined ones and character references; whatever
// is not well-formed throws. Names are taken as written (no namespace processing).

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine_studio {

// Why the document cannot be read and where: `refused` marks input turned away as hostile (a
// document type declaration, an entity, nesting too deep) rather than damaged.
struct XmlScanError {
    std::size_t line = 1;
    QString reason;
    bool refused = false;
};

class XmlScanner {
public:
    enum class Token { startElement, endElement, text, end };

    // `utf8` must outlive the scanner. A UTF-8 byte order mark is skipped.
    explicit XmlScanner(std::string_view utf8, std::size_t maxDepth = 512);

    // The next token; `end` once the root element has closed and only comments, processing
    // instructions and white space follow. A self-closing element gives its start and its end.
    Token next();

    // The element just started or ended, as written ("w:p").
    std::string_view name() const { return name_; }
    // Elements open around the current token; a start element counts itself.
    std::size_t depth() const { return open_.size(); }
    // The decoded value of the started element's attribute; empty when it has none of that name.
    std::string attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;
    // The decoded text of a text token (character data, references, CDATA), line ends as "\n".
    std::string_view text() const { return text_; }

private:
    struct Attribute {
        std::string_view name;
        std::string_view raw;  // between the quotes, undecoded
    };

    [[noreturn]] void fail(const QString& reason, bool refused = false) const;
    [[noreturn]] void failAt(const char* at, const QString& reason, bool refused = false) const;
    bool atEnd() const { return p_ >= end_; }
    bool startsWith(std::string_view s) const;
    void skipSpace();
    std::string_view readName();
    void readStartTag();
    void readEndTag();
    void skipComment();
    void skipProcessingInstruction(bool declarationAllowed);
    void readDeclaration(const char* from);
    void readText();
    // Appends the reference at p_ ("&amp;", "&#x41;"), ending before `limit`, decoded to `out`.
    void decodeReference(std::string& out, const char* limit);
    void decodeInto(std::string_view raw, std::string& out, bool attribute) const;
    // Checks the UTF-8 and the characters XML allows in [from, to); fails at the first fault.
    void checkChars(const char* from, const char* to) const;

    const char* const begin_;
    const char* p_;
    const char* const end_;
    std::size_t maxDepth_;
    std::vector<std::string_view> open_;
    std::vector<Attribute> attributes_;
    std::string_view name_;
    std::string textBuffer_;
    std::string_view text_;
    bool pendingEnd_ = false;  // a self-closing element's end comes next
    bool sawRoot_ = false;
    bool started_ = false;
};

}  // namespace tessarine_studio
