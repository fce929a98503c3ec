/*
 * Turns rich text stored as Delta operations into the XHTML of book chapters, and into one HTML
 * page that previews a whole book. The walk over a text feeds runs into a pending line; at each
 * line end that line becomes a heading, paragraph or list item appended to the output. Scenes are
 * converted in order against one shared note list per chapter, so note numbers run on from scene
 * to scene and must match the notes section built afterwards. Chapter pages and the preview share
 * the same scene assembly and differ in the frame around it.
 */
#include "book/delta_walk.h"
#include "common/xml_text.h"
#include "epub/epub_generator.h"
#include "format/format_css.h"
#include "book/book_matter_pages.h"

#include <algorithm>
#include <unordered_map>

namespace tessarine_export {

namespace {

using delta::Json;

// Appends one run to the pending line, escaped and wrapped in its formatting tags. An empty run
// gets no tags, so no empty elements are written.
void appendInline(std::string& line, std::string_view text, const Json* attrs) {
    // The wrappers nest inside out: del(u(em(strong(text)))).
    static constexpr std::pair<const char*, const char*> kTags[] = {
        {"bold", "strong"}, {"italic", "em"}, {"underline", "u"}, {"strike", "del"}};
    const bool any = attrs && !text.empty();
    // Has one slot for each entry of kTags, so the two must grow together.
    const char* open[4];
    int n = 0;
    if (any) {
        for (const auto& [key, tag] : kTags) {
            if (delta::flag(attrs, key)) open[n++] = tag;
        }
    }
    // Tags were gathered from the inside out, so they open in reverse and close in order: bold
    // with underline gives open = {strong, u} and the output <u><strong>text</strong></u>.
    for (int i = n - 1; i >= 0; --i) {
        line += '<';
        line += open[i];
        line += '>';
    }
    xml::appendEscaped(line, text, xml::kEscapeMarkup | xml::kEscapeQuote);
    for (int i = 0; i < n; ++i) {
        line += "</";
        line += open[i];
        line += '>';
    }
}

// The lists that consecutive list lines open: one per nesting level, each of one kind ("ordered",
// "bullet" or "check"). A nested list stands inside the item before it; a line that is no list
// item closes them all.
class HtmlLists {
public:
    // Writes an item but leaves its <li> open, since a deeper list may still have to go inside it.
    // The closing tag comes with the next item at this level or when the list closes.
    void item(std::string& out, const std::string& kind, int level, const std::string& style,
              const std::string& content) {
        // A level may go at most one deeper than the open lists.
        level = std::min(level, int(open_.size()));
        while (int(open_.size()) > level + 1) closeLast(out);
        // A different kind at the same level needs a new list: a bullet followed by a numbered
        // line at level 0 closes the <ul> and opens an <ol>, which counts from 1.
        if (int(open_.size()) == level + 1 && open_.back() != kind) closeLast(out);
        if (int(open_.size()) == level + 1) {
            out += "</li>\n";
        } else {
            // Reached with an open list one level up, this lands inside that list's unclosed <li>,
            // which is where HTML wants a nested list.
            out += openTag(kind, level);
            open_.push_back(kind);
        }
        out += "<li" + style + '>' + content;
    }
    void close(std::string& out) {
        while (!open_.empty()) closeLast(out);
    }

private:
    // The fallback case stands for "ordered", while closeLast treats every kind but "ordered" as a
    // <ul>. A new kind has to be handled in both.
    static std::string openTag(const std::string& kind, int level) {
        if (kind == "check") return "<ul style=\"list-style-type:none\">\n";
        if (kind == "bullet") return "<ul>\n";
        // As the editor numbers nested items: 1. then a. then i.
        static constexpr const char* kTypes[] = {"<ol>\n", "<ol type=\"a\">\n", "<ol type=\"i\">\n"};
        // The three styles repeat with depth, so level 3 is numbered like level 0.
        return kTypes[level % 3];
    }
    void closeLast(std::string& out) {
        out += open_.back() == "ordered" ? "</li>\n</ol>\n" : "</li>\n</ul>\n";
        open_.pop_back();
    }
    // The index is the nesting level and the back is the innermost list. Each list in here has
    // exactly one unclosed <li>.
    std::vector<std::string> open_;
};

// Ends the pending line as a block, using the attributes of the line rather than those of its
// text. It leaves `line` empty on every path, ready for the next one.
void flushLine(std::string& out, std::string& line, const Json* attrs, HtmlLists& lists) {
    std::string style;
    // Other alignments, left among them, add no style and leave the choice to the stylesheet.
    if (const std::string* align = delta::text(attrs, "align");
        align && (*align == "center" || *align == "right" || *align == "justify")) {
        style = " style=\"text-align:" + *align + "\"";
    }
    if (const auto list = delta::listLine(attrs)) {
        std::string content = std::move(line);
        std::string kind = list->kind;
        // Both box states become the one kind "check", so ticked and unticked lines stay in the
        // same list. The state survives only as the character before the text.
        if (kind == "checked" || kind == "unchecked") {
            content = (kind == "checked" ? "\u2611 " : "\u2610 ") + content;
            kind = "check";
        }
        lists.item(out, kind, list->level, style, content);
        // The string was moved from, so its content is unspecified until it is cleared.
        line.clear();
        return;
    }
    // Must come before the block is written, or the heading or paragraph would end up inside the
    // last open list item.
    lists.close(out);
    int header = 0;
    if (attrs) {
        const auto h = attrs->find("header");
        if (h != attrs->end() && h->is_number_integer()) {
            const auto v = h->get<std::int64_t>();
            // The range is checked on the 64-bit value before narrowing. Levels outside 1 to 3
            // fall through to a paragraph.
            if (v >= 1 && v <= 3) header = int(v);
        }
    }
    if (header) {
        const std::string tag = "h" + std::to_string(header);
        out += '<' + tag + style + '>' + line + "</" + tag + ">\n";
    } else if (!line.empty()) {
        out += "<p" + style + '>' + line + "</p>\n";
    } else {
        // The no-break space gives a blank line some content. It is written as a number because
        // XML does not predefine &nbsp;.
        out += "<p>&#160;</p>\n";
    }
    line.clear();
}

// Splits at every single space, so "a  b" gives "a", "" and "b", and joining the words with spaces
// restores the text exactly. There is always at least one word, and the views point into `run`.
void splitWords(std::string_view run, std::vector<std::string_view>& words) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t sp = run.find(' ', start);
        if (sp == std::string_view::npos) {
            words.push_back(run.substr(start));
            return;
        }
        words.push_back(run.substr(start, sp - start));
        start = sp + 1;
    }
}

// Joins the half-open range from `from` to `to`; `to` must not exceed the number of words.
std::string joinWords(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) s += ' ';
        s += words[i];
    }
    return s;
}

}  // namespace

std::string EpubGenerator::_esc(std::string_view text) {
    return xml::escaped(text, xml::kEscapeMarkup | xml::kEscapeQuote);
}

std::string EpubGenerator::_deltaToHtml(const std::optional<std::string>* deltaJson,
                                        std::vector<std::string>* footnotes) {
    if (!deltaJson || !*deltaJson) return {};
    return _deltaToHtml(std::string_view(**deltaJson), footnotes);
}

std::string EpubGenerator::_deltaToHtml(std::string_view deltaJson, std::vector<std::string>* footnotes) {
    if (deltaJson.empty()) return {};
    const std::optional<Json> ops = delta::parseOps(deltaJson);
    if (!ops) return {};
    // Notes join the caller's list only once the whole text converted, so a reference never points
    // at a note that was not written.
    std::vector<std::string> notes;
    // Numbers continue after the notes already in the caller's list: with two there, the first
    // note found here becomes 3.
    const std::size_t base = footnotes ? footnotes->size() : 0;
    std::string out;
    std::string line;
    HtmlLists lists;
    delta::walk(
        *ops,
        [&](std::string_view text, const Json* attrs) {
            appendInline(line, text, attrs);
            // Without a note list the text is still converted, but no references are written.
            if (!footnotes) return;
            const std::string* note = delta::text(attrs, "footnote");
            if (!note || note->empty()) return;
            notes.push_back(*note);
            const std::string n = std::to_string(base + notes.size());
            // The href and id pair up with the fn and fnref anchors in _footnotesSection, which
            // numbers the same list from 1.
            line += "<sup class=\"fn\"><a epub:type=\"noteref\" href=\"#fn" + n + "\" id=\"fnref" + n + "\">" + n +
                    "</a></sup>";
        },
        [&](const Json* attrs) { flushLine(out, line, attrs, lists); });
    // Text after the last line end has not been flushed yet; it becomes a plain paragraph, as
    // there are no line attributes for it.
    if (!line.empty()) flushLine(out, line, nullptr, lists);
    lists.close(out);
    if (footnotes) footnotes->insert(footnotes->end(), notes.begin(), notes.end());
    return out;
}

std::string EpubGenerator::_sceneBreakHtml(const BookFormatSettings& format, const std::string* ornamentPath) {
    // The custom style without an ornament path falls back to the text break, which is what the
    // preview gets.
    if (format.sceneBreakStyle == SceneBreakStyle::custom && ornamentPath) {
        return "<p class=\"scene-break\"><img src=\"" + _esc(*ornamentPath) + "\" alt=\"* * *\"/></p>";
    }
    return "<p class=\"scene-break\">" + _esc(format.sceneBreakText()) + "</p>";
}

// Wraps the first n words of the first text run, which ends at the next tag. With n = 2, "<p>One
// two three</p>" becomes "<p><span class="run-in">One two</span> three</p>".
std::string EpubGenerator::_applyRunIn(const std::string& html, int n) {
    if (n <= 0) return html;
    const std::size_t gt = html.find('>');
    if (gt == std::string::npos) return html;
    const std::string_view head(html.data(), gt + 1);
    const std::string_view rest = std::string_view(html).substr(gt + 1);
    const std::size_t lt = rest.find('<');
    const std::string_view run = rest.substr(0, lt);
    const std::string_view tail = lt == std::string_view::npos ? std::string_view() : rest.substr(lt);
    if (delta::isBlank(run)) return html;
    std::vector<std::string_view> words;
    splitWords(run, words);
    std::string out(head);
    out += "<span class=\"run-in\">";
    // A run of n words or fewer is wrapped whole. The words are not carried on into the next tag,
    // which keeps the span properly nested.
    if (std::size_t(n) >= words.size()) {
        out += run;
        out += "</span>";
    } else {
        out += joinWords(words, 0, std::size_t(n));
        // Splitting dropped the space between the two halves, so it is put back here, outside the
        // span.
        out += "</span> ";
        out += joinWords(words, std::size_t(n), words.size());
    }
    out += tail;
    return out;
}

std::string EpubGenerator::_footnotesSection(const std::vector<std::string>& footnotes) {
    if (footnotes.empty()) return {};
    std::string s = "<section epub:type=\"endnotes\" class=\"footnotes\"><hr/>";
    for (std::size_t i = 0; i < footnotes.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        s += "<aside epub:type=\"footnote\" id=\"fn" + n + "\"><p class=\"fn-item\"><a href=\"#fnref" + n + "\">" + n +
             ".</a> " + _esc(footnotes[i]) + "</p></aside>";
    }
    s += "</section>";
    return s;
}

namespace {

// The scenes of one chapter as body pieces, with the chapter's notes section last.
std::vector<std::string> chapterPieces(const tessarine_client::Chapter& chapter, const SceneContents& contents,
                                       const BookFormatSettings& format, const std::string* ornamentPath) {
    std::vector<std::string> pieces;
    const std::string sceneBreak = EpubGenerator::_sceneBreakHtml(format, ornamentPath);
    // Shared by the scenes of the chapter: if the first adds two notes, the second starts at 3.
    std::vector<std::string> footnotes;
    const auto scenes = scenesInOrder(chapter);
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (i > 0) pieces.push_back(sceneBreak);
        std::string html = EpubGenerator::_deltaToHtml(sceneContent(contents, scenes[i]->id), &footnotes);
        if (i == 0) {
            // Matches only a bare <p> at the very start, so a heading, list or aligned paragraph
            // gets no drop cap class. The run-in step looks for the first '>' and so works with
            // the longer tag too.
            if (format.dropCapEnabled && html.rfind("<p>", 0) == 0) html.replace(0, 3, "<p class=\"first-para\">");
            html = EpubGenerator::_applyRunIn(html, format.firstLineSmallCapsWords);
        }
        pieces.push_back(html.empty() ? std::string("<p>&#160;</p>") : std::move(html));
    }
    // Added even when it is empty, so the result is never empty and its last piece is always the
    // notes. previewHtml relies on both.
    pieces.push_back(EpubGenerator::_footnotesSection(footnotes));
    return pieces;
}

}  // namespace

std::string EpubGenerator::_chapterXhtml(const tessarine_client::Chapter& chapter, const std::string& title,
                                         const SceneContents& contents, const BookFormatSettings& format,
                                         const std::string* ornamentPath) {
    const std::string t = _esc(title);
    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n";
    // The epub prefix has to be declared here because the note references and the notes section
    // use epub:type.
    s += "<html xmlns=\"http://www.w3.org/1999/xhtml\"\n      xmlns:epub=\"http://www.idpf.org/2007/ops\">\n";
    s += "<head>\n  <title>" + t + "</title>\n";
    s += "  <link rel=\"stylesheet\" type=\"text/css\" href=\"css/styles.css\"/>\n</head>\n";
    s += "<body>\n  <h1 class=\"chapter-title\">" + t + "</h1>\n  ";
    const auto pieces = chapterPieces(chapter, contents, format, ornamentPath);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i) s += "\n  ";
        s += pieces[i];
    }
    s += "\n</body>\n</html>";
    return s;
}

std::string EpubGenerator::previewHtml(const tessarine_client::Book& book,
                                       const std::vector<tessarine_client::Chapter>& chapters,
                                       const BookFormatSettings& format, const SceneContents& contents,
                                       const std::vector<tessarine_client::FrontMatterPage>& frontMatterPages,
                                       const std::vector<tessarine_client::BookPart>& parts) {
    const BookMatterPageSections matter = splitBookMatterPages(frontMatterPages);
    std::string body;
    body += "<h1 class=\"chapter-title\">" + _esc(bookTitleOrDefault(book.title)) + "</h1>\n";
    if (book.subtitle && !book.subtitle->empty()) body += "<p class=\"front-title\">" + _esc(*book.subtitle) + "</p>\n";
    for (const auto& page : matter.front) body += _deltaToHtml(&page.content);
    // Points into `parts`, which outlives the map. If an id occurs twice, the first part wins.
    std::unordered_map<tessarine_client::UuidValue, const tessarine_client::BookPart*> partById;
    for (const auto& p : parts) partById.emplace(p.id, &p);
    std::optional<tessarine_client::UuidValue> previous;
    int partNumber = 0;
    int chapterNumber = 0;
    for (const auto* chapter : chaptersInOrder(chapters)) {
        // Counts through the whole book and does not restart at a new part.
        ++chapterNumber;
        // A part heading appears where the part id changes. Ids A, A, none, B give headings before
        // the first and fourth chapters, numbered 1 and 2. An id not found in `parts` gets no
        // heading and uses up no number.
        if (chapter->partId != previous) {
            previous = chapter->partId;
            if (chapter->partId) {
                if (const auto it = partById.find(*chapter->partId); it != partById.end()) {
                    ++partNumber;
                    body += "<h1 class=\"chapter-title\">" + _esc(partTitleOrDefault(it->second->title, partNumber)) +
                            "</h1>\n";
                    if (it->second->subtitle && !it->second->subtitle->empty())
                        body += "<p class=\"front-title\">" + _esc(*it->second->subtitle) + "</p>\n";
                }
            }
        }
        body += "<h1 class=\"chapter-title\">" + _esc(chapterTitleOrDefault(chapter->title, chapterNumber)) + "</h1>\n";
        auto pieces = chapterPieces(*chapter, contents, format, nullptr);
        // Stops before the notes piece, which is appended after the loop. Comparing i + 1 avoids
        // subtracting from an unsigned size.
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            body += pieces[i];
            if (pieces[i].empty() || pieces[i].back() != '\n') body += '\n';
        }
        body += pieces.back();
    }
    for (const auto& page : matter.back) body += _deltaToHtml(&page.content);
    std::string s = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
    s += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // The styles are embedded so that the preview is a single page, whereas chapter pages link to
    // css/styles.css.
    s += "<style>\n" + formatCss(format) + "\n</style>\n</head>\n<body>\n";
    s += body;
    s += "\n</body>\n</html>";
    return s;
}

}  // namespace tessarine_export
