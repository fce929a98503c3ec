#include "data/screenplay_pdf.h"

#include "pdf/screenplay_pdf_writer.h"
#include "screenplay/screenplay_paginator.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace tessarine_server::data {

namespace {

using tessarine_export::ScreenplayPaginator;
using tessarine_export::ScreenplayTitlePageData;
using tessarine_export::ScriptDocument;

// Points (the writer draws at 72 dots an inch).
constexpr double kInch = 72.0;
constexpr double kLine = 12.0;
constexpr double kLeft = 1.5 * kInch;
constexpr double kTextWidth = 6.0 * kInch;

class ScriptPainter {
public:
    ScriptPainter(QPdfWriter& writer, QPainter& painter) : writer_(writer), painter_(painter) {
        font_.setFamilies({QStringLiteral("Courier"), QStringLiteral("Liberation Mono"), QStringLiteral("monospace")});
        font_.setStyleHint(QFont::TypeWriter);
        font_.setPointSizeF(12);
        painter_.setFont(font_);
    }

    void titlePage(const ScreenplayTitlePageData& page, const QString& fallbackTitle) {
        const QFontMetricsF metrics(font_, &writer_);
        const auto centred = [&](const QString& text, double y) {
            painter_.drawText(QPointF(kLeft + (kTextWidth - metrics.horizontalAdvance(text)) / 2, y), text);
        };
        double y = 3.5 * kInch;
        const QString title = ScreenplayTitlePageData::value(page.title).value_or(fallbackTitle).toUpper();
        for (const QString& line : title.split(QLatin1Char('\n'))) {
            centred(line, y);
            y += kLine;
        }
        if (const auto credit = ScreenplayTitlePageData::value(page.credit)) {
            y += 2 * kLine;
            for (const QString& line : credit->split(QLatin1Char('\n'))) {
                centred(line, y);
                y += kLine;
            }
        }
        double bottom = 9.5 * kInch;
        if (const auto contact = ScreenplayTitlePageData::value(page.contact)) {
            const QStringList lines = contact->split(QLatin1Char('\n'));
            double cy = bottom - kLine * (lines.size() - 1);
            for (const QString& line : lines) {
                painter_.drawText(QPointF(kLeft, cy), line);
                cy += kLine;
            }
        }
        QStringList right;
        if (const auto date = ScreenplayTitlePageData::value(page.draftDate)) right << *date;
        if (const auto revision = ScreenplayTitlePageData::value(page.revisionLabel)) right << *revision;
        double ry = bottom - kLine * (right.size() - 1);
        for (const QString& line : right) {
            painter_.drawText(QPointF(kLeft + kTextWidth - metrics.horizontalAdvance(line), ry), line);
            ry += kLine;
        }
        writer_.newPage();
    }

    void script(const ScriptDocument& document) {
        // The pages the paginator counts, so the file has as many as the script says it has.
        tessarine_export::drawScreenplayPages(writer_, painter_, ScreenplayPaginator::layout(document));
    }

private:
    QPdfWriter& writer_;
    QPainter& painter_;
    QFont font_;
};

}  // namespace

bool canDrawScreenplayPdf() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QByteArray drawScreenplayPdf(const ScriptDocument& script, const QString& title,
                             const ScreenplayTitlePageData& titlePage) {
    // Fonts exist only in a GUI application; without one Qt would abort the whole server.
    if (!canDrawScreenplayPdf()) throw std::runtime_error("This server cannot draw PDF files.");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tessarine Studio"));
        QPainter painter;
        if (!painter.begin(&writer)) throw std::runtime_error("The PDF could not be started.");
        ScriptPainter drawing(writer, painter);
        const bool hasTitlePage =
            ScreenplayTitlePageData::value(titlePage.title) || ScreenplayTitlePageData::value(titlePage.credit) ||
            ScreenplayTitlePageData::value(titlePage.contact) || ScreenplayTitlePageData::value(titlePage.draftDate) ||
            ScreenplayTitlePageData::value(titlePage.revisionLabel);
        if (hasTitlePage) drawing.titlePage(titlePage, title);
        drawing.script(script);
        painter.end();
    }
    return bytes;
}

}  // namespace tessarine_server::data
