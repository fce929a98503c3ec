/*
 * Parses a PDF in memory with qpdf, then decodes its streams one after another until something
 * throws.
 */
#include "pdf_stream_problem.h"

#include <qpdf/QPDF.hh>

#include <exception>

namespace fixed_layout_test {

std::string pdfStreamProblem(const QByteArray& pdf) {
    try {
        QPDF q;
        // Only stops the printing: warnings are still collected for anyWarnings() below.
        q.setSuppressWarnings(true);
        q.processMemoryFile("mutated.pdf", pdf.constData(), size_t(pdf.size()));
        if (q.anyWarnings()) return "qpdf warned while reading";
        for (QPDFObjectHandle o : q.getAllObjects()) {
            if (!o.isStream()) continue;
            // Called for its exception, thrown when qpdf cannot undo the filters, lossy ones
            // included.
            o.getStreamData(qpdf_dl_all);
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace fixed_layout_test
