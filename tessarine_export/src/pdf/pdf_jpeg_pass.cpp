/*
 * Swaps small marker images in a finished PDF for the JPEG files they stand for. jpegPlaceholder
 * writes a list index into four pixels; passJpegsThrough finds images with such pixels, gives them
 * the JPEG's bytes and rewrites their dictionaries from what readJpegInfo found in the JPEG's
 * headers. The pixel layout written by the one and read by the other must stay the same, and the
 * list must be the one the indexes were counted in.
 */
#include "pdf/pdf_jpeg_pass.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstring>
#include <map>
#include <numeric>
#include <stdexcept>

namespace tessarine_export::pdf {

namespace {

// Colours no drawing would pick for a 4 x 1 image: the first two pixels mark a placeholder, the
// last two carry the index.
constexpr unsigned char kMagic[6] = {0x7A, 0x15, 0xC3, 0x3C, 0xA5, 0x51};

// Written straight into the result: a print PDF of photographs is hundreds of megabytes.
class ByteArrayPipeline final : public Pipeline {
public:
    // Ends the pipeline chain, hence no next stage. It keeps a reference, so `out` has to outlive
    // it.
    explicit ByteArrayPipeline(QByteArray& out) : Pipeline("QByteArray", nullptr), out_(out) {}
    void write(unsigned char const* data, size_t len) override {
        out_.append(reinterpret_cast<const char*>(data), qsizetype(len));
    }
    // write() holds nothing back, so there is nothing to flush.
    void finish() override {}

private:
    QByteArray& out_;
};

// Big-endian, as JPEG lengths and sizes are: 0x01 0x2C gives 300. The caller checks that both
// bytes exist.
int u16(const QByteArray& b, qsizetype at) { return (quint8(b[at]) << 8) | quint8(b[at + 1]); }

int exifOrientation(const QByteArray& b, qsizetype at, qsizetype end) {
    // "Exif\0\0" then a TIFF header: byte order, 42, the first directory's offset.
    const qsizetype tiff = at + 6;
    // Without a full TIFF header the image counts as upright, which is orientation 1.
    if (end - tiff < 8) return 1;
    const bool little = b[tiff] == 'I';
    // Reads `n` bytes in the file's byte order; for big-endian 00 06 the low byte comes from the
    // far end and the result is 6. A position outside the segment reads as 0, so a broken
    // directory offset ends as an empty directory.
    const auto read = [&](qsizetype p, int n) -> quint32 {
        if (p < tiff || p + n > end) return 0;
        quint32 v = 0;
        for (int i = 0; i < n; ++i) v |= quint32(quint8(b[p + (little ? i : n - 1 - i)])) << (8 * i);
        return v;
    };
    // The offset counts from the start of the TIFF header, not from the segment.
    const qsizetype ifd = tiff + qsizetype(read(tiff + 4, 4));
    const int count = int(read(ifd, 2));
    // The limit of 512 bounds the work when a damaged file claims a huge count.
    for (int i = 0; i < count && i < 512; ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        // A 12-byte entry holds tag, type, count and value, with the value at byte 8. A short sits
        // in the first two bytes of that field in either byte order.
        if (read(entry, 2) == 0x0112) return int(read(entry + 8, 2));
    }
    return 1;
}

}  // namespace

// Walks the segments up to the first scan. Each early return leaves `passable` false, so a damaged
// file is refused even if some fields were already filled.
JpegInfo readJpegInfo(const QByteArray& b) {
    JpegInfo info;
    if (b.size() < 4 || quint8(b[0]) != 0xFF || quint8(b[1]) != 0xD8) return info;
    // Keyed by the piece's own number, so the profile is joined in the right order even when the
    // segments are not.
    std::map<int, QByteArray> icc;
    int iccCount = 0;
    bool frame = false, huffman = false;
    int precision = 0;
    qsizetype i = 2;
    while (i + 4 <= b.size()) {
        if (quint8(b[i]) != 0xFF) return info;
        const quint8 marker = quint8(b[i + 1]);
        // Extra 0xFF bytes may pad the space before a marker; stepping one byte keeps the last of
        // them as the marker's start.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length field to skip by.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // the scan: every header is behind us
        const int len = u16(b, i + 2);
        // The length counts its own two bytes but not the marker: at i = 2 with a length of 16,
        // the body starts at 6 and the segment ends at 20.
        const qsizetype body = i + 4, end = i + 2 + len;
        if (len < 2 || end > b.size()) return info;
        // The range of frame headers, without the three codes in it that mean something else:
        // Huffman tables, a reserved code and arithmetic conditioning.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (len < 8) return info;
            frame = true;
            // C0, C1 and C2 are baseline, extended and progressive Huffman; the later codes are
            // lossless, differential or arithmetic.
            huffman = marker <= 0xC2;
            precision = quint8(b[body]);
            info.height = u16(b, body + 1);
            info.width = u16(b, body + 3);
            info.components = quint8(b[body + 5]);
        } else if (marker == 0xEE && len >= 7 && b.mid(body, 5) == "Adobe") {
            info.adobe = true;
        } else if (marker == 0xE2 && len >= 16 && b.mid(body, 12) == QByteArray("ICC_PROFILE\0", 12)) {
            // After the 12-byte name come the piece's number and the number of pieces, so the data
            // starts at byte 14.
            icc[quint8(b[body + 12])] = b.mid(body + 14, end - body - 14);
            iccCount = quint8(b[body + 13]);
        } else if (marker == 0xE1 && len >= 8 && b.mid(body, 6) == QByteArray("Exif\0\0", 6)) {
            info.exifOrientation = exifOrientation(b, body, end);
        }
        i = end;
    }
    // With a piece missing the map is smaller than the announced count, and the profile stays
    // empty.
    if (iccCount > 0 && int(icc.size()) == iccCount && icc.begin()->first == 1) {
        for (const auto& [n, part] : icc) info.iccProfile += part;
        // A profile that is no profile would make the page unreadable: keep the device colours.
        if (info.iccProfile.size() < 132 || info.iccProfile.mid(36, 4) != "acsp") info.iccProfile.clear();
    }
    // A file cut short decodes as grey in some readers and not at all in others: such a JPEG is
    // decoded and written anew instead.
    const qsizetype eoi = b.lastIndexOf(QByteArrayView("\xFF\xD9", 2));
    // The end marker may be followed by up to 62 bytes of padding. Two components are refused
    // because no device colour space here fits them; orientations outside 1 to 8 mean no turn.
    info.passable = eoi >= 0 && b.size() - eoi <= 64 && frame && huffman && precision == 8 && info.width > 0 && info.height > 0 &&
                    (info.components == 1 || info.components == 3 || info.components == 4) &&
                    (info.exifOrientation <= 1 || info.exifOrientation > 8);
    return info;
}

QImage jpegPlaceholder(int index) {
    QImage image(4, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(kMagic[0], kMagic[1], kMagic[2]));
    image.setPixel(1, 0, qRgb(kMagic[3], kMagic[4], kMagic[5]));
    // The index takes 24 bits: 70000 is 0x011170 and becomes the colour (0x01, 0x11, 0x70). Higher
    // bits would be lost.
    image.setPixel(2, 0, qRgb((index >> 16) & 0xFF, (index >> 8) & 0xFF, index & 0xFF));
    image.setPixel(3, 0, qRgb(0x11, 0x22, 0x33));
    return image;
}

QByteArray passJpegsThrough(const QByteArray& bytes, const QList<QByteArray>& jpegs) {
    if (jpegs.isEmpty()) return bytes;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("document.pdf", bytes.constData(), size_t(bytes.size()));
        std::map<int, QPDFObjectHandle> profiles;
        // The first image of each JPEG; later placeholders of the same one are pointed at it.
        std::map<int, QPDFObjectHandle> firsts;
        std::map<QPDFObjGen, QPDFObjectHandle> duplicates;
        for (QPDFObjectHandle o : pdf.getAllObjects()) {
            if (!o.isStream()) continue;
            QPDFObjectHandle dict = o.getDict();
            // The size is tested first, so the large images of a document are not decoded just to
            // be ruled out.
            if (!dict.getKey("/Subtype").isNameAndEquals("/Image") || !dict.getKey("/Width").isInteger() ||
                dict.getKey("/Width").getIntValue() != 4 || !dict.getKey("/Height").isInteger() ||
                dict.getKey("/Height").getIntValue() != 1)
                continue;
            const std::shared_ptr<Buffer> data = o.getStreamData(qpdf_dl_generalized);
            // Four RGB pixels make 12 bytes; a real 4 x 1 image fails on the marker colours.
            if (data->getSize() != 12 || std::memcmp(data->getBuffer(), kMagic, 6) != 0) continue;
            const unsigned char* p = data->getBuffer();
            const int index = (p[6] << 16) | (p[7] << 8) | p[8];
            if (index >= jpegs.size()) throw std::runtime_error("An image placeholder names no JPEG.");
            // A JPEG drawn again is stored once: this object is only noted here, and references to
            // it are moved further down.
            if (const auto first = firsts.find(index); first != firsts.end()) {
                duplicates.emplace(o.getObjGen(), first->second);
                continue;
            }
            firsts.emplace(index, o);
            const QByteArray& jpeg = jpegs[index];
            const JpegInfo info = readJpegInfo(jpeg);
            if (!info.passable) throw std::runtime_error("A JPEG cannot be embedded as it is.");
            // The JPEG's own memory, not a copy: the list outlives the writing.
            auto jpegData = std::make_shared<Buffer>(
                reinterpret_cast<unsigned char*>(const_cast<char*>(jpeg.constData())), size_t(jpeg.size()));
            // The bytes are already DCT-encoded, so the filter is named and no encoding takes
            // place.
            o.replaceStreamData(jpegData, QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
            dict = o.getDict();
            dict.replaceKey("/Width", QPDFObjectHandle::newInteger(info.width));
            dict.replaceKey("/Height", QPDFObjectHandle::newInteger(info.height));
            dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
            // These keys described the placeholder's pixels and would be applied to the
            // photograph.
            dict.removeKey("/SMask");
            dict.removeKey("/Decode");
            dict.removeKey("/DecodeParms");
            const char* device = info.components == 1 ? "/DeviceGray" : info.components == 3 ? "/DeviceRGB" : "/DeviceCMYK";
            if (!info.iccProfile.isEmpty()) {
                auto it = profiles.find(index);
                if (it == profiles.end()) {
                    QPDFObjectHandle profile = pdf.newStream(info.iccProfile.toStdString());
                    // The component count must match the profile's; the alternate serves readers
                    // that do not use the profile.
                    profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(info.components));
                    profile.getDict().replaceKey("/Alternate", QPDFObjectHandle::newName(device));
                    it = profiles.emplace(index, profile).first;
                }
                QPDFObjectHandle space = QPDFObjectHandle::newArray();
                space.appendItem(QPDFObjectHandle::newName("/ICCBased"));
                space.appendItem(it->second);
                dict.replaceKey("/ColorSpace", space);
            } else {
                dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(device));
            }
            if (info.components == 4 && info.adobe) {
                // Adobe's CMYK JPEGs hold inverted values.
                QPDFObjectHandle decode = QPDFObjectHandle::newArray();
                // Builds [1 0 1 0 1 0 1 0], which maps the stored maximum to 0 and 0 to the
                // maximum in all four channels.
                for (int k = 0; k < 4; ++k) {
                    decode.appendItem(QPDFObjectHandle::newInteger(1));
                    decode.appendItem(QPDFObjectHandle::newInteger(0));
                }
                dict.replaceKey("/Decode", decode);
            }
        }
        // Runs after the first walk, when every duplicate is known. Duplicates that nothing refers
        // to any more are left out by the writer.
        if (!duplicates.empty()) {
            for (QPDFObjectHandle o : pdf.getAllObjects()) {
                QPDFObjectHandle dict = o.isStream() ? o.getDict() : o;
                if (!dict.isDictionary()) continue;
                QPDFObjectHandle xobjects = dict.getKey("/XObject");
                if (!xobjects.isDictionary()) continue;
                for (const std::string& key : xobjects.getKeys()) {
                    const QPDFObjectHandle value = xobjects.getKey(key);
                    if (!value.isIndirect()) continue;
                    if (const auto it = duplicates.find(value.getObjGen()); it != duplicates.end())
                        xobjects.replaceKey(key, it->second);
                }
            }
        }
        QByteArray out;
        out.reserve(bytes.size() + std::accumulate(jpegs.begin(), jpegs.end(), qsizetype(0),
                                                   [](qsizetype n, const QByteArray& j) { return n + j.size(); }));
        ByteArrayPipeline sink(out);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&sink);
        // Keeps streams as they are stored, so the JPEG data is not touched on the way out.
        writer.setStreamDataMode(qpdf_s_preserve);
        // The file identifier comes from the content instead of the time, so equal input gives an
        // equal identifier.
        writer.setDeterministicID(true);
        writer.write();
        return out;
    } catch (const std::runtime_error&) {
        // Errors of this type, qpdf's own among them, go on unchanged; other standard exceptions
        // are turned into it, so callers have one type to catch.
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("The PDF cannot be finished: ") + e.what());
    }
}

}  // namespace tessarine_export::pdf
