#include "pdf/screenplay_pdf_writer.h"

#include "screenplay/screenplay_paginator.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace tessarine_export {

namespace {

// Points: the writer draws at 72 dots an inch. Ten characters an inch, six lines an inch.
constexpr double kInch = 72.0;
constexpr double kLine = 12.0;
constexpr double kChar = 7.2;
constexpr double kLeft = 1.5 * kInch;
constexpr double kTop = 1.0 * kInch;
constexpr double kTextWidth = 6.0 * kInch;

QString fieldValue(const ScriptTitleFields& fields, QStringView key) {
    for (const auto& f : fields) {
        if (f.key.compare(key, Qt::CaseInsensitive) == 0) return f.value.trimmed();
    }
    return {};
}

class Printer {
public:
    Printer(QPdfWriter& writer, QPainter& painter) : writer_(writer), painter_(painter) {
        font_.setFamilies({QStringLiteral("Courier Prime"), QStringLiteral("Liberation Mono"), QStringLiteral("Courier"),
                           QStringLiteral("monospace")});
        font_.setStyleHint(QFont::TypeWriter);
        font_.setPointSizeF(12);
        painter_.setFont(font_);
    }

    // Title in the middle, credit and authors under it, contact and date at the bottom left.
    void titlePage(const ScriptTitleFields& fields) {
        const QFontMetricsF metrics(font_, &writer_);
        double y = 3.5 * kInch;
        const auto centred = [&](const QString& value) {
            for (const QString& line : value.split(u'\n')) {
                painter_.drawText(QPointF(kLeft + (kTextWidth - metrics.horizontalAdvance(line)) / 2, y), line);
                y += kLine;
            }
        };
        centred(fieldValue(fields, u"Title").toUpper());
        for (const char16_t* key : {u"Credit", u"Author", u"Authors", u"Source"}) {
            const QString value = fieldValue(fields, key);
            if (value.isEmpty()) continue;
            y += kLine;
            centred(value);
        }
        QStringList bottom;
        for (const char16_t* key : {u"Draft date", u"Contact", u"Copyright"}) {
            const QString value = fieldValue(fields, key);
            if (!value.isEmpty()) bottom += value.split(u'\n');
        }
        double by = 9.5 * kInch - kLine * static_cast<double>(bottom.size() - 1);
        for (const QString& line : bottom) {
            painter_.drawText(QPointF(kLeft, by), line);
            by += kLine;
        }
        writer_.newPage();
    }

private:
    QPdfWriter& writer_;
    QPainter& painter_;
    QFont font_;
};

}  // namespace

void drawScreenplayPages(QPdfWriter& writer, QPainter& painter, const std::vector<ScriptPage>& pages) {
    const QFontMetricsF metrics(painter.font(), &writer);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) {
            writer.newPage();
            // Page numbers from page 2, top right, as scripts carry them.
            const QString number = QString::number(p + 1) + u'.';
            painter.drawText(QPointF(kLeft + kTextWidth - metrics.horizontalAdvance(number), 0.5 * kInch + kLine),
                             number);
        }
        for (std::size_t i = 0; i < pages[p].size(); ++i) {
            const ScriptPageLine& line = pages[p][i];
            if (line.text.isEmpty()) continue;
            painter.drawText(QPointF(kLeft + line.indent * kChar, kTop + kLine * static_cast<double>(i + 1)),
                             line.text);
        }
    }
}

QByteArray writeScreenplayPdf(const ScriptDocument& document, const ScriptTitleFields& titlePage) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Tessarine"));
        writer.setTitle(fieldValue(titlePage, u"Title"));
        QPainter painter(&writer);
        Printer printer(writer, painter);
        if (!fieldValue(titlePage, u"Title").isEmpty()) printer.titlePage(titlePage);
        drawScreenplayPages(writer, painter, ScreenplayPaginator::layout(document));
    }
    return bytes;
}

}  // namespace tessarine_export
