/*
 * Lays out a prose book on one PdfDocument in reading order: the cover if wanted, the title page,
 * front matter, chapters with their part pages, and back matter. The format settings are first
 * turned into faces, text styles and margins that these sections share. Rich text passes through
 * _deltaToWidgets, and the blocks it returns go to addFlow together with callbacks that supply
 * margins, headers and footers by page index. The header and footer callbacks note the first page
 * they are asked about and count from it, so sections must be added, and their pages asked for, in
 * order.
 */
#include "prose_pdf/pdf_generator.h"

#include "book/book_matter_pages.h"
#include "format/book_format_settings.h"
#include "format/export_stamp.h"
#include "pdf/font_bytes_loader.h"
#include "pdf/pdf_font_fallback.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <stdexcept>

namespace tessarine_export {

using namespace pdf;
using tessarine_client::BookPart;
using tessarine_client::Chapter;
using tessarine_client::Scene;
using tessarine_client::UuidValue;

namespace {

// Scene-break text tries these, in order, for ornaments the body face lacks: the symbol font,
// then a serif with the full-width asterisk, then a small subset with the asterism and the
// reference mark, which neither of the others has.
constexpr const char* kSymbolFont = "NotoSansSymbols2-Regular.ttf";
constexpr const char* kBreakFallbacks[] = {"NotoSerif-Regular.ttf", "DroidSansFallback-Ornaments.ttf"};

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString qs(const std::optional<std::string>& s) { return s ? QString::fromStdString(*s) : QString(); }

// Judges by the size the reader reports and the format it recognises; the pixels are not decoded
// here. An image whose reader gives no size counts as unreadable.
bool decodable(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() && reader.canRead();
}

// Text in every script: what the face lacks comes from the Noto face of the character's script,
// in the face's own design (serif or sans) and weight.
TextStyle style(const PdfFacePtr& face, double size, const std::shared_ptr<const FontFallback>& scripts) {
    TextStyle s;
    s.face = face;
    s.sizePt = size;
    s.scripts = scripts;
    return s;
}

// "sans-serif" also ends in "serif", so it has to be excluded by name. A fallback with neither
// ending counts as sans.
bool serifDesign(const BookFont& font) {
    return font.cssFallback.ends_with("serif") && !font.cssFallback.ends_with("sans-serif");
}

}  // namespace

// The format's body and heading fonts must be set; dropCapFont may be null, and the bold heading
// face then serves for drop caps. A cover that cannot be read stops the export with an exception,
// while a scene without content or a part id without a matching part does not.
ProsePdfResult PdfGenerator::generateResult(
    const std::optional<QString>& authorName, const tessarine_client::Book& book, const std::vector<Chapter>& chapters,
    const BookFormatSettings& format, const std::vector<tessarine_client::FrontMatterPage>& matterPages,
    bool includeCover, const std::vector<BookPart>& parts, const std::optional<QByteArray>& sceneBreakImage,
    const SceneContents& sceneContents, const std::optional<QByteArray>& coverImageBytes, const Options& options) {
    static const RootBundleFontLoader packaged;
    const FontBytesLoader& fonts = options.fonts ? *options.fonts : packaged;
    const QString author = authorName.value_or(QString());
    const QString title = QString::fromStdString(book.title);

    PdfDocument doc(title, author);
    // Placement is recorded just when the caller passed somewhere to put it; the end of this
    // method copies it there.
    doc.setRecording(options.placed != nullptr);
    doc.setCreated(exportStamp(book));

    const auto load = [&](std::string_view file) { return loadPdfFace(qs(file), fonts); };
    const PdfFacePtr body = load(format.bodyFont->regularFile);
    const PdfFacePtr bodyBold = load(format.bodyFont->boldFile);
    const PdfFacePtr bodyItalic = load(format.bodyFont->italicFile);
    const PdfFacePtr bodyBoldItalic = load(format.bodyFont->boldItalicFile);
    const PdfFacePtr headingBold = load(format.headingFont->boldFile);
    const PdfFacePtr dropCapFace = format.dropCapFont ? load(format.dropCapFont->boldFile) : headingBold;
    const PdfFacePtr symbol = load(kSymbolFont);
    QList<PdfFacePtr> breakFallbacks{symbol};
    for (const char* f : kBreakFallbacks) breakFallbacks << load(f);

    const QSizeF pageSize(widthPt(format.trimSize), heightPt(format.trimSize));
    const bool mirror = format.mirrorMargins;
    // QMarginsF takes left, top, right, bottom, so with mirroring this is the margin set of an odd
    // page. Without mirroring each side is 72 points and the format's own margins are not used.
    const QMarginsF content =
        mirror ? QMarginsF(format.marginInsidePt, format.marginTopPt, format.marginOutsidePt, format.marginBottomPt)
               : QMarginsF(72, 72, 72, 72);
    // The inside margin lies at the binding: left on odd pages, right on even ones. The line width
    // is the same on both, so the text breaks the same way.
    const PageMarginsBuilder marginsFor = [&](int pageIndex) {
        // The index counts from 0: index 0 is page 1 and keeps the inside margin on the left,
        // index 1 is page 2 and has the two sides swapped.
        if (!mirror || (pageIndex + 1) % 2 == 1) return content;
        return QMarginsF(content.right(), content.top(), content.left(), content.bottom());
    };
    const PageSetup contentPage{pageSize, content};

    const bool serif = serifDesign(*format.bodyFont), headingSerif = serifDesign(*format.headingFont);
    const auto regularScripts = FontFallback::standard(serif, false, false);
    const auto italicScripts = FontFallback::standard(serif, false, true);
    const auto headingScripts = FontFallback::standard(headingSerif, true, false);
    const TextAlign paragraphAlign =
        format.textAlign == FormatTextAlign::justify ? TextAlign::justify : TextAlign::left;
    const double baseSize = format.baseFontSizePt;
    const double lineHeight = format.lineHeight;
    TextStyle base = style(body, baseSize, regularScripts);
    // This is the space added beyond the font size: 12 points at a line height of 1.5 give 6.
    base.lineSpacingPt = baseSize * (lineHeight - 1);
    // Copied after the spacing is set, so the four variants share size and spacing and differ in
    // face and script fallbacks.
    TextStyle bold = base, italic = base, boldItalic = base;
    bold.face = bodyBold;
    bold.scripts = FontFallback::standard(serif, true, false);
    italic.face = bodyItalic;
    italic.scripts = italicScripts;
    boldItalic.face = bodyBoldItalic;
    boldItalic.scripts = FontFallback::standard(serif, true, true);
    const TextStyle pageNumberStyle = style(body, 10, regularScripts);
    TextStyle headerStyle = style(body, 9, regularScripts);
    headerStyle.color = QColor(117, 117, 117);

    // An ornament image that cannot be read gives way to the text break.
    std::optional<QByteArray> breakImage;
    // The image is used when the style is custom, bytes were given and they can be read; otherwise
    // breakImage stays empty and the text is printed.
    if (format.sceneBreakStyle == SceneBreakStyle::custom && sceneBreakImage && decodable(*sceneBreakImage))
        breakImage = sceneBreakImage;
    TextStyle breakStyle = style(body, 12, regularScripts);
    breakStyle.fallbacks = breakFallbacks;
    const QString breakText = QString::fromStdString(format.sceneBreakText());

    // A cover that is wanted but has no bytes is left out without an error.
    if (includeCover && coverImageBytes) {
        if (!decodable(*coverImageBytes)) throw std::runtime_error("The cover image cannot be read.");
        doc.addImagePage(PageSetup{pageSize, QMarginsF()}, *coverImageBytes);
    }

    {
        // The title page has fixed 72-point margins and is given no header or footer, but it still
        // counts as a page in the positions used below.
        QList<Block> column{Block::text(title, style(headingBold, 28, headingScripts), TextAlign::center)};
        if (book.subtitle && !book.subtitle->empty())
            column << Block::gap(12)
                   << Block::text(qs(book.subtitle), style(bodyItalic, 16, italicScripts), TextAlign::center);
        if (!author.isEmpty())
            column << Block::gap(32)
                   << Block::text(QStringLiteral("by ") + author, style(body, 14, regularScripts), TextAlign::center);
        doc.addCentredPage(PageSetup{pageSize, QMarginsF(72, 72, 72, 72)}, column);
    }

    // Page numbers: 1-based positions in the whole document, counted from where a run starts.
    std::optional<int> frontStart, bodyStart, sharedStart;
    // The first call of a run fixes its start. If front matter opens on page 3 and the body on
    // page 5, Roman numbering gives i and ii, then 1; otherwise both share one start and the body
    // opens with 3. Part pages print no number but take up a position, so a part page between two
    // chapters leaves a gap in the printed numbers.
    const auto numberText = [&](int pageIndex, bool front) -> std::optional<PageText> {
        if (!format.pageNumbersEnabled) return std::nullopt;
        const int page = pageIndex + 1;
        QString text;
        if (format.frontMatterRomanNumerals) {
            std::optional<int>& start = front ? frontStart : bodyStart;
            if (!start) start = page;
            text = front ? _romanize(page - *start + 1) : QString::number(page - *start + 1);
        } else {
            if (!sharedStart) sharedStart = page;
            text = QString::number(page - *sharedStart + 1);
        }
        TextAlign align = TextAlign::center;
        // Odd pages have their binding on the left, so their outer edge is the right.
        if (format.pageNumberPosition == PageNumberPosition::footerOuter)
            align = page % 2 == 0 ? TextAlign::left : TextAlign::right;
        return PageText{text, pageNumberStyle, align, 0};
    };
    const PageTextBuilder frontFooter = [&](int i) { return numberText(i, true); };
    const PageTextBuilder bodyFooter = [&](int i) { return numberText(i, false); };

    // No drop cap and no footnote list are passed here, so footnote attributes in matter pages
    // produce no numbers.
    const auto matterBlocks = [&](const tessarine_client::FrontMatterPage& page) {
        QList<Block> blocks = _deltaToWidgets(page.content, paragraphAlign, base, boldItalic, bold, headingBold,
                                              baseSize, lineHeight, italic);
        // A page without printable text still passes one block, of no height, instead of an empty
        // list.
        if (blocks.isEmpty()) blocks << Block::gap(0);
        return blocks;
    };

    const BookMatterPageSections matter = splitBookMatterPages(matterPages);
    for (const auto& page : matter.front) doc.addFlow(contentPage, matterBlocks(page), {}, frontFooter, marginsFor);

    std::vector<const Chapter*> ordered;
    ordered.reserve(chapters.size());
    for (const Chapter& c : chapters) ordered.push_back(&c);
    // Chapters with equal sort order stay as they were given; the same holds for the scenes below.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Chapter* a, const Chapter* b) { return a->sortOrder < b->sortOrder; });

    std::optional<UuidValue> previousPart;
    for (const Chapter* chapter : ordered) {
        // Compared with the chapter just before, so leading chapters without a part match the
        // empty start value. A part page comes from a change between chapters: a part that has
        // none is not printed, and one that resumes after other chapters gets its page again.
        if (chapter->partId != previousPart) {
            previousPart = chapter->partId;
            const auto part = std::find_if(parts.begin(), parts.end(), [&](const BookPart& p) {
                return chapter->partId && p.id == *chapter->partId;
            });
            if (part != parts.end()) {
                QList<Block> column{Block::text(QString::fromStdString(part->title),
                                                style(headingBold, 26, headingScripts), TextAlign::center)};
                if (part->subtitle && !part->subtitle->empty())
                    column << Block::gap(12)
                           << Block::text(qs(part->subtitle), style(bodyItalic, 15, italicScripts), TextAlign::center);
                // The number of pages so far is the zero-based index of the page about to be
                // added, so the part page gets the margins of its own side.
                doc.addCentredPage(PageSetup{pageSize, marginsFor(doc.pageCount())}, column);
            }
        }

        std::vector<const Scene*> scenes;
        // A chapter without scenes still gets its heading.
        if (chapter->scenes)
            for (const Scene& s : *chapter->scenes) scenes.push_back(&s);
        std::stable_sort(scenes.begin(), scenes.end(),
                         [](const Scene* a, const Scene* b) { return a->sortOrder < b->sortOrder; });

        const QString chapterTitle = QString::fromStdString(chapter->title);
        // Small caps are set as capitals too; what sets the uppercase style apart is the 1.5
        // points of letter spacing.
        const bool upper = format.chapterHeadingStyle == ChapterHeadingStyle::uppercase ||
                           format.chapterHeadingStyle == ChapterHeadingStyle::smallCaps;
        TextStyle headingStyle = style(headingBold, 20, headingScripts);
        headingStyle.letterSpacingPt = format.chapterHeadingStyle == ChapterHeadingStyle::uppercase ? 1.5 : 0;
        const TextAlign headingAlign = format.chapterHeadingAlign == HeadingAlign::left    ? TextAlign::left
                                       : format.chapterHeadingAlign == HeadingAlign::right ? TextAlign::right
                                                                                           : TextAlign::center;
        QList<Block> blocks{Block::text(upper ? chapterTitle.toUpper() : chapterTitle, headingStyle, headingAlign),
                            Block::gap(28)};

        // One list for the whole chapter: numbers run on from scene to scene and start again at 1
        // in the next chapter.
        QStringList footnotes;
        for (size_t i = 0; i < scenes.size(); ++i) {
            // A break stands between neighbouring scenes, even if one of them has no content.
            if (i > 0) {
                blocks << Block::gap(14);
                blocks << (breakImage ? Block::image(*breakImage, 1.6 * baseSize)
                                      : Block::text(breakText, breakStyle, TextAlign::center));
                blocks << Block::gap(14);
            }
            const auto it = sceneContents.find(scenes[i]->id);
            const std::optional<std::string> text = it == sceneContents.end() ? std::nullopt : it->second;
            std::optional<PdfDropCap> cap;
            // The first scene alone is offered the cap, so if it holds no ordinary paragraph the
            // chapter goes without one.
            if (i == 0 && format.dropCapEnabled) cap = PdfDropCap{dropCapFace, format.dropCapLines};
            blocks << _deltaToWidgets(text, paragraphAlign, base, boldItalic, bold, headingBold, baseSize, lineHeight,
                                      italic, cap, &footnotes);
        }
        if (!footnotes.isEmpty()) {
            blocks << Block::gap(20) << Block::rule(16, 0.5, 200)
                   << Block::text(QStringLiteral("Notes"), style(headingBold, 12, headingScripts), TextAlign::left)
                   << Block::gap(6);
            // The list is in the order the markers were given out, so n + 1 matches the number in
            // the text. The note goes in with the last arg call, which keeps a "%1" inside it as
            // written.
            for (qsizetype n = 0; n < footnotes.size(); ++n)
                blocks << Block::paragraph(
                    {Span{QStringLiteral("%1. %2").arg(n + 1).arg(footnotes[n]), style(body, 10, regularScripts)}},
                    TextAlign::left, 3);
        }

        std::optional<int> firstPage;
        // Leaves the chapter's opening page without a header, taking the first page it is asked
        // about as that page. It holds references to this iteration's locals, so it is valid only
        // while the chapter is being added.
        const PageTextBuilder header = [&](int pageIndex) -> std::optional<PageText> {
            if (!format.runningHeaderEnabled) return std::nullopt;
            const int page = pageIndex + 1;
            if (!firstPage) firstPage = page;
            if (page == *firstPage) return std::nullopt;
            QString text;
            switch (format.runningHeaderContent) {
                // Odd pages carry the title and even pages the author; a book without an author
                // has the title on both.
                case RunningHeaderContent::authorTitle:
                    text = page % 2 == 1 || author.isEmpty() ? title : author;
                    break;
                case RunningHeaderContent::chapter:
                    text = chapterTitle;
                    break;
                case RunningHeaderContent::none:
                    return std::nullopt;
            }
            return PageText{text, headerStyle, TextAlign::center, 8};
        };
        doc.addFlow(contentPage, blocks, header, bodyFooter, marginsFor);
    }

    // Back matter uses the body's footer, so its numbers carry on from the last chapter, also when
    // front matter is in Roman numerals.
    for (const auto& page : matter.back) doc.addFlow(contentPage, matterBlocks(page), {}, bodyFooter, marginsFor);

    FinishedPdf pdf = doc.finish();
    // Read after finish, when the pages are all in place.
    if (options.placed) *options.placed = doc.placed();
    return ProsePdfResult{std::move(pdf.bytes), pdf.pageCount};
}

}  // namespace tessarine_export
