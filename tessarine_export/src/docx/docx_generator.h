#pragma once

// A book as a Word document (WordprocessingML).

#include "book/book_input.h"

#include <QByteArray>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine_export {

class DocxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The numbered and bulleted lists of one document: a w:num for each list as it starts, over four
// abstract definitions (numbers, bullets, open and ticked boxes), so every list counts from 1.
class DocxNumbering {
public:
    // The w:numId of a list line of `kind` ("ordered", "bullet", "checked", "unchecked") at `level`.
    int item(const std::string& kind, int level);
    // A line that is no list item ends the lists.
    void end();
    bool empty() const { return nums_.empty(); }
    std::string xml(std::string_view font) const;

private:
    std::vector<int> nums_;  // the abstract definition of each w:num, numIds from 1
    int open_[4] = {0, 0, 0, 0};
    std::vector<std::string> kinds_;  // the kind last seen at each level
};

struct DocxGenerator {
    // The document's bytes; throws DocxError("Failed to encode DOCX archive.").
    static QByteArray generate(const BookExportInput& input);

    struct RunStyle {
        bool bold = false;
        bool italic = false;
        bool smallCaps = false;
        bool strike = false;
        bool underline = false;
        int hp = 24;
    };

    static std::string _t(std::string_view text);
    static std::string _run(std::string_view text, std::string_view font, const RunStyle& style);
    static std::string _spacing(int line, std::optional<int> before, int after);
    static std::string _para(std::string_view alignment, int lineSpacing, std::string_view runs, int spaceAfter = 0);
    static std::string _centeredPara(std::string_view text, std::string_view font, const RunStyle& style,
                                     int lineSpacing = 240, int spaceAfter = 0, std::optional<int> spaceBefore = {});
    static std::string _dropCapPara(std::string_view letter, std::string_view font, int lines);
    static std::string _pageBreak();
    static std::string _ornamentPara(std::int64_t cx, int lineSpacing, int pictureId);
    static std::optional<std::pair<quint32, quint32>> _pngSize(const QByteArray& bytes);
    // Appends the paragraphs of one Delta text; stops quietly at content it cannot read.
    // List lines become numbered paragraphs when `numbering` is given.
    static void _writeDelta(std::string& buffer, const std::optional<std::string>* deltaJson, int lineSpacing,
                            std::string_view font, std::vector<std::string>& footnotes,
                            std::optional<std::pair<std::string, int>> dropCap = {}, int runInWords = 0,
                            DocxNumbering* numbering = nullptr);

    // Whole-number units of the page: twentieths of a point, half away from zero.
    static int twips(double points);
    static int lineSpacing(double lineHeight);
    static std::int64_t pictureWidthEmu(const std::optional<std::pair<quint32, quint32>>& size);

    // The first user-perceived character of the text (never half of a surrogate pair or of a
    // letter with its combining marks).
    static std::string firstGrapheme(std::string_view text);
};

}  // namespace tessarine_export
