#pragma once

// Picture books built in code for the fixed-layout tests: records as the server sends them, and
// the fixture book every outside check reads.

#include "fixed_layout/picture_book_pdf_generator.h"

#include "fixed_layout_checks.h"
#include "fixed_layout_fixtures.h"

#include <nlohmann/json.hpp>

namespace fixed_layout_test {

using namespace tessarine_client;
using PbJson = nlohmann::ordered_json;

// Ids that read back as themselves: 00000000-0000-4000-8000-0000000000NN.
inline UuidValue pbId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return UuidValue::parse(text);
}

inline PictureBookPageElement pbElement(int id, std::string type, int sortOrder, const PbJson& geometry,
                                        const PbJson& payload) {
    PictureBookPageElement e;
    e.id = pbId(id);
    e.type = std::move(type);
    e.sortOrder = sortOrder;
    e.geometryJson = geometry.dump();
    e.payloadJson = payload.dump();
    return e;
}

inline PbJson frame(double x, double y, double w, double h, double rotation = 0) {
    PbJson g{{"x", x}, {"y", y}, {"width", w}, {"height", h}};
    if (rotation != 0) g["rotationDegrees"] = rotation;
    return g;
}

inline PictureBookPageElement pbImage(int id, int sortOrder, const UuidValue& asset, const PbJson& geometry,
                                      std::optional<PbJson> crop = std::nullopt) {
    PbJson payload{{"assetId", asset.toString()}};
    if (crop) payload["crop"] = *crop;
    return pbElement(id, "image", sortOrder, geometry, payload);
}

inline PictureBookPageElement pbText(int id, int sortOrder, const std::string& text, const PbJson& geometry,
                                     PbJson extra = PbJson::object()) {
    PbJson payload{{"delta", PbJson::array({PbJson{{"insert", text + "\n"}}}).dump()}};
    for (auto it = extra.begin(); it != extra.end(); ++it) payload[it.key()] = it.value();
    return pbElement(id, "text", sortOrder, geometry, payload);
}

inline PictureBookPage pbPage(int id, int sortOrder, std::vector<PictureBookPageElement> elements,
                              std::string background = "#FFFFFF") {
    PictureBookPage p;
    p.id = pbId(id);
    p.sortOrder = sortOrder;
    p.backgroundColor = std::move(background);
    p.elements.emplace();
    for (auto& e : elements) p.elements->push_back(std::move(e));
    return p;
}

inline PictureBookSpread pbSpread(int id, int sortOrder, std::vector<PictureBookPage> pages) {
    PictureBookSpread s;
    s.id = pbId(id);
    s.sortOrder = sortOrder;
    s.layout = pages.size() == 2 ? "facing" : "single";
    s.pages.emplace();
    for (auto& p : pages) s.pages->push_back(std::move(p));
    return s;
}

inline IllustrationAsset pbAsset(int id, std::string fileName, std::string mime, int w, int h,
                                 std::optional<std::string> alt) {
    IllustrationAsset a;
    a.id = pbId(id);
    a.originalFileName = std::move(fileName);
    a.mimeType = std::move(mime);
    a.pixelWidth = w;
    a.pixelHeight = h;
    a.altText = std::move(alt);
    return a;
}

inline PictureBookDocument pbDocument(double trim = 612, double bleed = 9, double safe = 36) {
    PictureBookDocument d;
    d.id = pbId(1);
    d.title = "The Fox & the \"Moon\"";
    d.creator = "Ada Ink";
    d.language = "en-US";
    d.trimWidthPt = trim;
    d.trimHeightPt = trim;
    d.bleedPt = bleed;
    d.safeMarginPt = safe;
    return d;
}

// One picture book and what the studio would hand the writers with it.
struct PictureBookCase {
    PictureBookDocument document = pbDocument();
    PictureBookSpreadList spreads;
    PictureBookAssets assets;
    PictureBookAssetBytes bytes;

    void add(IllustrationAsset asset, QByteArray data) {
        bytes[asset.id.toString()] = std::move(data);
        assets.push_back(std::move(asset));
    }
};

inline QByteArray imageWithAlpha(int w, int h, const char* format) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setBrush(QColor(30, 160, 90));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0, 0, w, h));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// An evening sky from edge to edge, with a sun: no frame, so its edges show in the bleed.
inline QByteArray skyJpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    {
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor(30, 40, 110));
        sky.setColorAt(1, QColor(240, 120, 40));
        p.fillRect(image.rect(), sky);
        p.setBrush(QColor(255, 220, 90));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(w * 0.7, h * 0.75), w * 0.12, w * 0.12);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A uniform grey baseline JPEG of any size, written without holding its pixels: every 8 x 8 block
// is a zero DC difference and an end of block, one bit each under one-code tables.
inline QByteArray largeGreyJpeg(int w, int h) {
    const auto u16 = [](QByteArray& b, int v) {
        b.append(char((v >> 8) & 0xFF));
        b.append(char(v & 0xFF));
    };
    QByteArray j = QByteArray::fromHex("FFD8");
    j += QByteArray::fromHex("FFDB0043") + QByteArray(1, 0) + QByteArray(64, 1);  // quantisation table 0
    j += QByteArray::fromHex("FFC0000B08");  // baseline frame, 8 bits, one component
    u16(j, h);
    u16(j, w);
    j += QByteArray::fromHex("01011100");
    const QByteArray oneCode = QByteArray::fromHex("01000000000000000000000000000000") + QByteArray(1, 0);
    j += QByteArray::fromHex("FFC40014") + QByteArray(1, 0x00) + oneCode;  // DC table 0: category 0 is "0"
    j += QByteArray::fromHex("FFC40014") + QByteArray(1, 0x10) + oneCode;  // AC table 0: end of block is "0"
    j += QByteArray::fromHex("FFDA0008010100003F00");
    const qint64 blocks = qint64((w + 7) / 8) * ((h + 7) / 8);
    j += QByteArray(int((blocks * 2 + 7) / 8), 0);
    return j + QByteArray::fromHex("FFD9");
}

// The book every outside check reads: 612 pt square with a 9 pt bleed and a 36 pt safe margin.
// Its spreads come in reverse order; the facing spread's left page is a full-bleed JPEG with text
// turned 15 degrees over it, its right page holds a CMYK JPEG, a PNG with alpha, a gap left by a
// deleted element, a kind no writer knows and text over the safe margin; the last page a WebP and
// hostile text. The CMYK and alpha pictures and the cover have no alt text.
inline PictureBookCase fixtureBook() {
    PictureBookCase c;
    c.document.coverAssetId = pbId(50);
    c.add(pbAsset(40, "sky.jpg", "image/jpeg", 1200, 1200, "A red evening sky over the hills"), skyJpeg(1200, 1200));
    c.add(pbAsset(41, "ink.jpg", "image/jpeg", 60, 90, std::nullopt), testData("cover_cmyk_60x90.jpg"));
    c.add(pbAsset(42, "moon.png", "image/png", 400, 400, "   "), imageWithAlpha(400, 400, "PNG"));
    c.add(pbAsset(43, "fox.webp", "image/webp", 500, 500, "A fox asleep under a tree"), imageBytes(500, 500, "WEBP", QColor(230, 120, 20)));
    c.add(pbAsset(50, "cover.png", "image/png", 612, 612, std::nullopt), imageBytes(612, 612, "PNG", QColor(20, 60, 140)));
    const PbJson big{{"fontSize", 40}, {"bold", true}};
    c.spreads.push_back(pbSpread(
        20, 2,
        {pbPage(30, 0,
                {pbImage(100, 0, pbId(40), frame(0, 0, 1, 1)),
                 pbText(101, 1, "Night falls.", frame(0.2, 0.4, 0.6, 0.2, 15),
                        {{"style", big}, {"color", "#FFFFFF"}, {"alignment", "center"}})}),
         pbPage(31, 1,
                {pbImage(110, 0, pbId(41), frame(0.1, 0.1, 0.35, 0.35)),
                 pbImage(111, 2, pbId(42), frame(0.55, 0.1, 0.35, 0.35)),
                 pbElement(112, "sticker", 3, frame(0.1, 0.6, 0.2, 0.2), {{"text", "?"}}),
                 pbText(113, 5, "Over the margin", frame(0.02, 0.85, 0.5, 0.1))},
                "#FFF6E0")}));
    c.spreads.push_back(pbSpread(
        21, 1,
        {pbPage(32, 0,
                {pbImage(120, 0, pbId(43), frame(0.1, 0.1, 0.8, 0.5), PbJson{{"x", 0.25}, {"y", 0}, {"width", 0.5}, {"height", 1}}),
                 pbText(121, 1,
                        "<script>alert('x')</script> & \u202Eevil\u202C \x01 \xE4\xBD\xA0\xE5\xA5\xBD \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
                        "\xF0\x9F\xA6\x8A ]]> --",
                        frame(0.1, 0.65, 0.8, 0.25))})}));
    return c;
}

}  // namespace fixed_layout_test
