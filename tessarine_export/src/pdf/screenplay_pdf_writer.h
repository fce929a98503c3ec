#pragma once

// A screenplay printed to PDF.

#include "screenplay/screenplay_title_page.h"
#include "screenplay/script_document.h"

#include <QByteArray>

namespace tessarine_export {

// A script printed on US Letter in 12-point fixed pitch, on exactly the pages the paginator
// counts, after a title page when it has fields. Needs a QGuiApplication.
QByteArray writeScreenplayPdf(const ScriptDocument& document, const ScriptTitleFields& titlePage);

}  // namespace tessarine_export
