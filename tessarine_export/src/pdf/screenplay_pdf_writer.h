#pragma once

// A screenplay printed to PDF.

#include "screenplay/screenplay_paginator.h"
#include "screenplay/screenplay_title_page.h"
#include "screenplay/script_document.h"

#include <QByteArray>

class QPainter;
class QPdfWriter;

namespace tessarine_export {

// A script printed on US Letter in 12-point fixed pitch, on exactly the pages the paginator
// counts, after a title page when it has fields. Needs a QGuiApplication.
QByteArray writeScreenplayPdf(const ScriptDocument& document, const ScriptTitleFields& titlePage);

// Draws laid-out pages from the writer's current page on, in the painter's fixed-pitch font at
// 72 dots an inch, numbering them from the second.
void drawScreenplayPages(QPdfWriter& writer, QPainter& painter, const std::vector<ScriptPage>& pages);

}  // namespace tessarine_export
