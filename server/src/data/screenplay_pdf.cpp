#include "data/screenplay_pdf.h"

#include "screenplay/screenplay_paginator.h"
#include "screenplay/script_profile.h"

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
using tessarine_export::ScriptBlock;
using tessarine_export::ScriptDocument;
using tessarine_export::ScriptElementType;
using tessarine_export::ScriptProfileRules;
using tessarine_export::ScriptTextAlign;

// Points (the writer draws at 72 dots an inch).
constexpr double kInch = 72.0;
constexpr double kLine = 12.0;
constexpr double kLeft = 1.5 * kInch;
constexpr double kTextWidth = 6.0 * kInch;
constexpr double kTop = 1.0 * kInch;

// Elements that must not end a page alone.
bool keepsWithNext(ScriptElementType type) {
    return type == ScriptElementType::sceneHeading || type == ScriptElementType::character ||
           type == ScriptElementType::parenthetical || type == ScriptElementType::act ||
           type == ScriptElementType::scene;
}

struct PlacedLine {
    double x = 0;
    QString text;
};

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
        const auto& rules = ScriptProfileRules::forProfile(document.profile());
        const auto& blocks = document.blocks();
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            auto lines = placed(rules, blocks[i]);
            const int gap = used_ > 0 ? 1 : 0;
            int needed = gap + static_cast<int>(lines.size());
            if (keepsWithNext(blocks[i].type()) && i + 1 < blocks.size()) needed += 2;
            if (used_ > 0 && used_ + needed > ScreenplayPaginator::kLinesPerPage) newPage();
            if (used_ > 0) ++used_;
            for (auto& line : lines) {
                if (used_ >= ScreenplayPaginator::kLinesPerPage) newPage();
                painter_.drawText(QPointF(line.x, kTop + kLine * (used_ + 1)), line.text);
                ++used_;
            }
        }
    }

private:
    std::vector<PlacedLine> placed(const ScriptProfileRules& rules, const ScriptBlock& block) {
        const auto layout = rules.displayLayoutFor(block.type());
        const QString text = layout.uppercase ? block.text().toUpper() : block.text();
        const QFontMetricsF metrics(font_, &writer_);
        const double indent = kLeft + layout.indentInches * kInch;
        std::vector<PlacedLine> out;
        for (const QString& line :
             ScreenplayPaginator::wrapText(text, ScreenplayPaginator::charsPerLine(block.type()))) {
            double x = indent;
            const double width = metrics.horizontalAdvance(line);
            if (layout.align == ScriptTextAlign::center) x = kLeft + (kTextWidth - width) / 2;
            if (layout.align == ScriptTextAlign::right) x = kLeft + kTextWidth - width;
            out.push_back({x, line});
        }
        return out;
    }

    void newPage() {
        writer_.newPage();
        ++page_;
        used_ = 0;
        const QString number = QString::number(page_) + QLatin1Char('.');
        const QFontMetricsF metrics(font_, &writer_);
        painter_.drawText(QPointF(kLeft + kTextWidth - metrics.horizontalAdvance(number), 0.5 * kInch + kLine), number);
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    QFont font_;
    int page_ = 1;
    int used_ = 0;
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
