/*
 * Draws a script onto US Letter pages with a single QPainter whose PDF writer fills a byte buffer,
 * then has setPageBoxes put the exact page sizes into those bytes. writeScreenplayPdf places the
 * title page's lines itself, opens a fresh page and hands the paginator's pages to the printer,
 * which gives each line a height fixed by its index. The printer is on its first page as soon as
 * it is built, so newPage is needed just between pages. finish comes last, because it ends the
 * painter and destroys the writer.
 */
#include "pdf/screenplay_pdf_writer.h"

#include "pdf/font_bytes_loader.h"
#include "pdf/pdf_font_fallback.h"
#include "pdf/pdf_layout.h"
#include "pdf/pdf_page_boxes.h"
#include "screenplay/screenplay_paginator.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace tessarine_export {

namespace {

// Points. Ten characters an inch, six lines an inch.
constexpr double kInch = 72.0;
constexpr double kLine = 12.0;
constexpr double kChar = 7.2;
constexpr double kLeft = 1.5 * kInch;
constexpr double kTop = 1.0 * kInch;
// 432 points hold 60 characters of 7.2 points; after the 108-point left edge this leaves 72 points
// to the right edge of the page.
constexpr double kTextWidth = 6.0 * kInch;
const QSizeF kLetter(8.5 * kInch, 11 * kInch);

// The first field whose key matches, ignoring case, decides the result. A missing key and a blank
// value both give an empty string.
QString fieldValue(const ScriptTitleFields& fields, QStringView key) {
    for (const auto& f : fields) {
        if (f.key.compare(key, Qt::CaseInsensitive) == 0) return f.value.trimmed();
    }
    return {};
}

// The bundled face, else the one Debian installs (the server has no bundle beside it).
pdf::PdfFacePtr monoFace() {
    const QString name = QStringLiteral("LiberationMono-Regular.ttf");
    try {
        return pdf::loadPdfFace(name, RootBundleFontLoader());
    } catch (const std::runtime_error&) {
    }
    // Reached when the loader threw a std::runtime_error; a face that comes back null lets the
    // next folder be tried.
    for (const char* folder : {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation"}) {
        const QString path = QLatin1String(folder) + QLatin1Char('/') + name;
        if (!QFile::exists(path)) continue;
        if (pdf::PdfFacePtr face = pdf::loadInstalledPdfFace(path, QFont::Normal)) return face;
    }
    throw std::runtime_error("The screenplay font LiberationMono-Regular.ttf is not installed.");
}

}  // namespace

// Member order matters: members are destroyed from last to first, so the painter goes before the
// writer it draws on, and the writer before its buffer and bytes.
struct ScreenplayPrinter::Impl {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    pdf::TextStyle style;
    // Starts at 1 for the page that is open from the beginning. It must match the PDF's real page
    // count, or setPageBoxes throws.
    int pageCount = 1;
};

ScreenplayPrinter::ScreenplayPrinter(const QString& title, const QString& creator) : d(std::make_unique<Impl>()) {
    d->style.face = monoFace();
    d->style.sizePt = 12;
    d->style.scripts = pdf::FontFallback::standard(false, false, false);
    d->buffer.open(QIODevice::WriteOnly);
    d->writer = std::make_unique<QPdfWriter>(&d->buffer);
    d->writer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // The layout kit's units: a tenth of a point.
    d->writer->setResolution(int(72 * pdf::kDeviceUnitsPerPt));
    d->writer->setCreator(creator);
    d->writer->setTitle(title);
    if (!d->painter.begin(d->writer.get())) throw std::runtime_error("The PDF could not be started.");
}

// Defined here because the unique_ptr can delete Impl only where that type is complete.
ScreenplayPrinter::~ScreenplayPrinter() = default;

void ScreenplayPrinter::line(const QString& text, double leftPt, double baselinePt, double widthPt, Align align) {
    if (text.isEmpty()) return;
    const pdf::TextAlign a = align == Align::centre ? pdf::TextAlign::center
                             : align == Align::end  ? pdf::TextAlign::right
                                                    : pdf::TextAlign::left;
    // The box is drawn from its top, so its ascent is subtracted to bring the baseline to
    // baselinePt.
    const pdf::TextBox box({pdf::Block::text(text, d->style, a)}, widthPt, d->writer.get());
    box.draw(d->painter, QPointF(leftPt, baselinePt - box.ascentPt()));
}

void ScreenplayPrinter::newPage() {
    if (!d->writer->newPage()) throw std::runtime_error("The PDF cannot be written.");
    ++d->pageCount;
}

void ScreenplayPrinter::pages(const std::vector<ScriptPage>& pages) {
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) {
            newPage();
            // Page numbers from page 2, top right, as scripts carry them.
            line(QString::number(p + 1) + u'.', kLeft, 0.5 * kInch + kLine, kTextWidth, Align::end);
        }
        // Skipped blank lines still count in i, so the text below keeps its place: index 0 has its
        // baseline at 72 + 12 = 84 points, index 2 at 108.
        for (std::size_t i = 0; i < pages[p].size(); ++i) {
            const ScriptPageLine& l = pages[p][i];
            if (l.text.isEmpty()) continue;
            // A right-to-left line ends where its element's column ends; any other line may run on
            // to the page's edge rather than break onto the line below.
            const double left = kLeft + l.indent * kChar;
            const bool rtl = l.text.isRightToLeft();
            const double width = rtl ? ScreenplayPaginator::charsPerLine(l.type) * kChar : kLetter.width() - left;
            line(l.text, left, kTop + kLine * static_cast<double>(i + 1), width, rtl ? Align::end : Align::start);
        }
    }
}

QByteArray ScreenplayPrinter::finish(const std::optional<QDateTime>& created) {
    // The painter must end while its device still exists, and the writer must go before the buffer
    // under it is closed; after that the bytes are complete.
    d->painter.end();
    d->writer.reset();
    d->buffer.close();
    return pdf::setPageBoxes(d->bytes, QList<pdf::PageBox>(d->pageCount, pdf::PageBox{kLetter}), QString(), created)
        .bytes;
}

QByteArray writeScreenplayPdf(const ScriptDocument& document, const ScriptTitleFields& titlePage) {
    const QString title = fieldValue(titlePage, u"Title");
    ScreenplayPrinter printer(title, QStringLiteral("Tessarine"));
    // The title alone decides whether there is a title page; the other fields are not looked at
    // without it.
    if (!title.isEmpty()) {
        // Title in the middle, credit and authors under it, contact and date at the bottom left.
        double y = 3.5 * kInch;
        const auto centred = [&](const QString& value) {
            for (const QString& l : value.split(u'\n')) {
                printer.line(l, kLeft, y, kTextWidth, ScreenplayPrinter::Align::centre);
                y += kLine;
            }
        };
        centred(title.toUpper());
        for (const char16_t* key : {u"Credit", u"Author", u"Authors", u"Source"}) {
            const QString value = fieldValue(titlePage, key);
            if (value.isEmpty()) continue;
            y += kLine;
            centred(value);
        }
        QStringList bottom;
        for (const char16_t* key : {u"Draft date", u"Contact", u"Copyright"}) {
            const QString value = fieldValue(titlePage, key);
            if (!value.isEmpty()) bottom += value.split(u'\n');
        }
        // Counts back from the last line, which lands at 684 points: three lines start at 660.
        double by = 9.5 * kInch - kLine * static_cast<double>(bottom.size() - 1);
        for (const QString& l : bottom) {
            printer.line(l, kLeft, by, kTextWidth);
            by += kLine;
        }
        // Page numbers come from the index of the script page, so this extra page does not shift
        // them.
        printer.newPage();
    }
    printer.pages(ScreenplayPaginator::layout(document));
    bool ok = false;
    // An unset, unparsable or negative value leaves the date to the clock.
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").trimmed().toLongLong(&ok);
    return printer.finish(ok && epoch >= 0 ? std::optional(QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC))
                                           : std::nullopt);
}

}  // namespace tessarine_export
