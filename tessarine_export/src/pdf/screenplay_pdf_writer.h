#pragma once

// A screenplay printed to PDF.

#include "screenplay/screenplay_paginator.h"
#include "screenplay/screenplay_title_page.h"
#include "screenplay/script_document.h"

#include <QByteArray>
#include <QDateTime>

#include <memory>
#include <optional>

class QIODevice;

namespace tessarine_export {

// A script printed on US Letter in 12-point fixed pitch, on exactly the pages the paginator
// counts, after a title page when it has fields. Needs a QGuiApplication.
QByteArray writeScreenplayPdf(const ScriptDocument& document, const ScriptTitleFields& titlePage);

// Prints a script's pages in points on US Letter: 12-point Liberation Mono, with the characters
// it lacks (Arabic, Hebrew, Chinese, Japanese, emoji) from the installed Noto faces, every font
// an embedded subset. A right-to-left line starts at the right edge of its box. Needs a
// QGuiApplication.
class ScreenplayPrinter {
public:
    ScreenplayPrinter(const QString& title, const QString& creator);
    ~ScreenplayPrinter();
    ScreenplayPrinter(const ScreenplayPrinter&) = delete;
    ScreenplayPrinter& operator=(const ScreenplayPrinter&) = delete;

    enum class Align { start, centre, end };
    // One line with its baseline at `baselinePt`, in the box from `leftPt` `widthPt` wide.
    void line(const QString& text, double leftPt, double baselinePt, double widthPt, Align align = Align::start);
    void newPage();
    // The laid-out pages from the current page on, numbered from the second.
    void pages(const std::vector<ScriptPage>& pages);
    // The file, dated `created` when given (else by the clock).
    QByteArray finish(const std::optional<QDateTime>& created = std::nullopt);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tessarine_export
