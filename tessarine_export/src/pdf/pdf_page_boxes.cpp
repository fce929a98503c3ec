#include "pdf/pdf_page_boxes.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

namespace tessarine_export::pdf {

namespace {

QPDFObjectHandle box(double llx, double lly, double urx, double ury) {
    // Four decimals keep A4's 595.28 × 841.89 exact; trailing zeros are trimmed.
    return QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(llx, 4), QPDFObjectHandle::newReal(lly, 4),
                                       QPDFObjectHandle::newReal(urx, 4), QPDFObjectHandle::newReal(ury, 4)});
}

}  // namespace

FinishedPdf setPageBoxes(const QByteArray& bytes, const QList<PageBox>& boxes, const QString& author) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("document.pdf", bytes.constData(), size_t(bytes.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pages.size() != size_t(boxes.size()))
            throw std::runtime_error("The PDF has " + std::to_string(pages.size()) + " pages, expected " +
                                     std::to_string(boxes.size()) + ".");
        for (size_t i = 0; i < pages.size(); ++i) {
            QPDFObjectHandle page = pages[i].getObjectHandle();
            const QPDFObjectHandle::Rectangle written = pages[i].getMediaBox(true).getArrayAsRectangle();
            const double w = boxes[qsizetype(i)].sizePt.width();
            const double h = boxes[qsizetype(i)].sizePt.height();
            const double top = written.ury;
            page.replaceKey("/MediaBox", box(written.llx, top - h, written.llx + w, top));
            page.replaceKey("/TrimBox", box(written.llx, top - h, written.llx + w, top));
            page.removeKey("/CropBox");
        }
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(author.toStdString()));

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.setDeterministicID(true);
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return {QByteArray(reinterpret_cast<const char*>(out->getBuffer()), qsizetype(out->getSize())),
                int(pages.size())};
    } catch (const std::runtime_error&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("The PDF cannot be finished: ") + e.what());
    }
}

}  // namespace tessarine_export::pdf
