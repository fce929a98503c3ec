/*
 * Draws a script as PDF bytes in one pass over a single printer: an optional title page, then the
 * pages the paginator lays out, then the finished data. Drawing order is page order, so the title
 * page has to come before the script's pages. Without a GUI application the call ends in an
 * exception before the printer is built.
 */
#include "data/screenplay_pdf.h"

#include "pdf/screenplay_pdf_writer.h"
#include "screenplay/screenplay_paginator.h"

#include <QGuiApplication>

#include <stdexcept>

namespace tessarine_server::data {

namespace {

using tessarine_export::ScreenplayPaginator;
using tessarine_export::ScreenplayTitlePageData;
using tessarine_export::ScriptDocument;

// Points.
constexpr double kInch = 72.0;
constexpr double kLine = 12.0;
// 108 points of margin plus 432 of text end at 540, which leaves one inch on the right of a
// 612-point Letter page.
constexpr double kLeft = 1.5 * kInch;
constexpr double kTextWidth = 6.0 * kInch;

using Align = tessarine_export::ScreenplayPrinter::Align;

void drawTitlePage(tessarine_export::ScreenplayPrinter& printer, const ScreenplayTitlePageData& page,
                   const QString& fallbackTitle) {
    double y = 3.5 * kInch;
    // Moves the shared y down one line per text line, so a longer title pushes the credit down. A
    // one-line title at 252 leaves y at 264, and the credit starts at 288.
    const auto centred = [&](const QString& text) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            printer.line(line, kLeft, y, kTextWidth, Align::centre);
            y += kLine;
        }
    };
    centred(ScreenplayTitlePageData::value(page.title).value_or(fallbackTitle).toUpper());
    if (const auto credit = ScreenplayTitlePageData::value(page.credit)) {
        y += 2 * kLine;
        centred(*credit);
    }
    const double bottom = 9.5 * kInch;
    if (const auto contact = ScreenplayTitlePageData::value(page.contact)) {
        const QStringList lines = contact->split(QLatin1Char('\n'));
        // Counts back from the last line so the block grows upward: three lines start at 660 and
        // end at 684.
        double cy = bottom - kLine * double(lines.size() - 1);
        for (const QString& line : lines) {
            printer.line(line, kLeft, cy, kTextWidth);
            cy += kLine;
        }
    }
    QStringList right;
    if (const auto date = ScreenplayTitlePageData::value(page.draftDate)) right << *date;
    if (const auto revision = ScreenplayTitlePageData::value(page.revisionLabel)) right << *revision;
    double ry = bottom - kLine * double(right.size() - 1);
    for (const QString& line : right) {
        printer.line(line, kLeft, ry, kTextWidth, Align::end);
        ry += kLine;
    }
    printer.newPage();
}

}  // namespace

// The cast gives null both when no application exists and when it is a plain QCoreApplication.
bool canDrawScreenplayPdf() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QByteArray drawScreenplayPdf(const ScriptDocument& script, const QString& title,
                             const ScreenplayTitlePageData& titlePage) {
    // Fonts exist only in a GUI application; without one Qt would abort the whole server.
    if (!canDrawScreenplayPdf()) throw std::runtime_error("This server cannot draw PDF files.");
    tessarine_export::ScreenplayPrinter printer(title, QStringLiteral("Tessarine Studio"));
    // One set value is enough; a page with only a contact still shows the script's own title as
    // fallback.
    const bool hasTitlePage =
        ScreenplayTitlePageData::value(titlePage.title) || ScreenplayTitlePageData::value(titlePage.credit) ||
        ScreenplayTitlePageData::value(titlePage.contact) || ScreenplayTitlePageData::value(titlePage.draftDate) ||
        ScreenplayTitlePageData::value(titlePage.revisionLabel);
    if (hasTitlePage) drawTitlePage(printer, titlePage, title);
    // The pages the paginator counts, so the file has as many as the script says it has.
    printer.pages(ScreenplayPaginator::layout(script));
    return printer.finish();
}

}  // namespace tessarine_server::data
