#pragma once

// A script drawn as a PDF the way it prints: US Letter, 12-point fixed pitch (other scripts and
// emoji from the installed Noto faces), on the pages the paginator lays out, page numbers from the
// second page, and the title page first when one is set. Drawing text needs the server's GUI
// application (offscreen).

#include "screenplay/screenplay_title_page.h"
#include "screenplay/script_document.h"

#include <QByteArray>
#include <QString>

namespace tessarine_server::data {

// Whether this process can draw PDFs (it runs a GUI application, on any platform).
bool canDrawScreenplayPdf();

// The PDF file's bytes. Throws std::runtime_error when this process cannot draw.
QByteArray drawScreenplayPdf(const tessarine_export::ScriptDocument& script, const QString& title,
                             const tessarine_export::ScreenplayTitlePageData& titlePage);

}  // namespace tessarine_server::data
