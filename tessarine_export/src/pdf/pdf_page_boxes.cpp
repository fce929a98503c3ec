/*
 * Rewrites a PDF in memory so that it carries exact page boxes, an author, an optional creation
 * date and font names tagged by their embedded glyphs. setPageBoxes parses the bytes, pairs pages
 * with boxes by index, edits the Info dictionary, has tagSubsets rename the fonts, then writes.
 * All edits are made in place on one QPDF object, so they must come before the writer runs.
 */
#include "pdf/pdf_page_boxes.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QCryptographicHash>

#include <algorithm>
#include <stdexcept>

namespace tessarine_export::pdf {

namespace {

QPDFObjectHandle box(double llx, double lly, double urx, double ury) {
    // Four decimals keep A4's 595.28 × 841.89 exact; trailing zeros are trimmed.
    return QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(llx, 4), QPDFObjectHandle::newReal(lly, 4),
                                       QPDFObjectHandle::newReal(urx, 4), QPDFObjectHandle::newReal(ury, 4)});
}

// Six capitals from the font program's digest, so a subset's name changes only with its glyphs.
std::string subsetTag(QPDFObjectHandle fontFile) {
    // Hashes the stream as stored, without undoing its filters, so the same font program
    // compressed differently would get another tag.
    const std::shared_ptr<Buffer> data = fontFile.getRawStreamData();
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize())),
        QCryptographicHash::Sha256);
    std::string tag;
    // The quint8 cast keeps the remainder in 0 to 25: byte 200 gives 18, so 'S', while a signed
    // char of -56 would give -4 and a character before 'A'.
    for (int i = 0; i < 6; ++i) tag += char('A' + quint8(digest[i]) % 26);
    return tag + "+";
}

// With tag "ABCDEF+", both "/Foo" and "/QWERTY+Foo" become "/ABCDEF+Foo".
QPDFObjectHandle withTag(QPDFObjectHandle name, const std::string& tag) {
    std::string n = name.getName().substr(1);
    // Qt tags some names itself, differently from run to run: one tag from the glyphs replaces it.
    if (n.size() > 7 && n[6] == '+' &&
        std::all_of(n.begin(), n.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
        n = n.substr(7);
    return QPDFObjectHandle::newName("/" + tag + n);
}

// Qt embeds only the glyphs a document uses but names the font as if whole (or tags it anew on
// every run); readers and printers go by the tag on the name.
void tagSubsets(QPDF& pdf) {
    // Two Type0 fonts may share a descendant; renaming it twice is harmless, since the same font
    // file yields the same tag and the old one is replaced.
    for (QPDFObjectHandle font : pdf.getAllObjects()) {
        {
            if (!font.isDictionary() || !font.getKey("/Type").isNameAndEquals("/Font") ||
                !font.getKey("/Subtype").isNameAndEquals("/Type0"))
                continue;
            QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
            if (!descendants.isArray() || descendants.getArrayNItems() != 1) continue;
            QPDFObjectHandle cid = descendants.getArrayItem(0);
            QPDFObjectHandle descriptor = cid.getKey("/FontDescriptor");
            if (!descriptor.isDictionary()) continue;
            // Only fonts embedded under FontFile2 are renamed; the others keep their names.
            QPDFObjectHandle file = descriptor.getKey("/FontFile2");
            if (!file.isStream() || !font.getKey("/BaseFont").isName()) continue;
            const std::string tag = subsetTag(file);
            font.replaceKey("/BaseFont", withTag(font.getKey("/BaseFont"), tag));
            if (cid.getKey("/BaseFont").isName()) cid.replaceKey("/BaseFont", withTag(cid.getKey("/BaseFont"), tag));
            if (descriptor.getKey("/FontName").isName())
                descriptor.replaceKey("/FontName", withTag(descriptor.getKey("/FontName"), tag));
        }
    }
}

}  // namespace

// The shift to UTC is what makes the literal Z true: 14:07 at two hours ahead is written as 12:07.
QString pdfDate(const QDateTime& time) { return time.toUTC().toString(QStringLiteral("'D:'yyyyMMddHHmmss'Z'")); }

FinishedPdf setPageBoxes(const QByteArray& bytes, const QList<PageBox>& boxes, const QString& author,
                         const std::optional<QDateTime>& created) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // QPDF reads from this buffer without copying it, so `bytes` must stay alive and unchanged
        // until writing ends. The name is only a label for error messages.
        pdf.processMemoryFile("document.pdf", bytes.constData(), size_t(bytes.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        // Checked before any edit, and it keeps boxes[i] below within range.
        if (pages.size() != size_t(boxes.size()))
            throw std::runtime_error("The PDF has " + std::to_string(pages.size()) + " pages, expected " +
                                     std::to_string(boxes.size()) + ".");
        for (size_t i = 0; i < pages.size(); ++i) {
            QPDFObjectHandle page = pages[i].getObjectHandle();
            const QPDFObjectHandle::Rectangle written = pages[i].getMediaBox(true).getArrayAsRectangle();
            const PageBox& want = boxes[qsizetype(i)];
            const double w = want.sizePt.width();
            const double h = want.sizePt.height();
            const double b = want.bleedPt;
            // The new box is anchored at the written page's top left corner, so any size
            // difference falls at the right and bottom. A written 0 0 595 842 with a wanted 595.28
            // × 841.89 becomes 0 0.11 595.28 842.
            const double left = written.llx;
            const double top = written.ury;
            page.replaceKey("/MediaBox", box(left, top - h, left + w, top));
            // sizePt includes the bleed: 450 × 650 with a bleed of 9 trims to 432 × 632.
            page.replaceKey("/TrimBox", box(left + b, top - h + b, left + w - b, top - b));
            if (b > 0) page.replaceKey("/BleedBox", box(left, top - h, left + w, top));
            else page.removeKey("/BleedBox");
            // A CropBox kept from the old size could cut off part of the new page.
            page.removeKey("/CropBox");
        }
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(author.toStdString()));
        // Without a date, both dates stay as the input has them.
        if (created) {
            info.replaceKey("/CreationDate", QPDFObjectHandle::newString(pdfDate(*created).toStdString()));
            info.removeKey("/ModDate");
        }
        tagSubsets(pdf);

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        // Streams are copied as stored, so the font bytes behind each tag are the ones written.
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.setDeterministicID(true);
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return {QByteArray(reinterpret_cast<const char*>(out->getBuffer()), qsizetype(out->getSize())),
                int(pages.size())};
    } catch (const std::runtime_error&) {
        // QPDF's own exceptions derive from runtime_error, so they pass through here unchanged;
        // only other kinds get the prefix below.
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("The PDF cannot be finished: ") + e.what());
    }
}

}  // namespace tessarine_export::pdf
