#pragma once

// What the fixed-layout print PDFs (comics, picture books) share: every page of one size, each
// picture decoded or passed through once, and the exact page boxes set when the pages are done.
// The painter works in device units of pdf::kDeviceUnitsPerPt a point, y downwards.

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class QPainter;
class QPaintDevice;

namespace tessarine_export::fixed_layout {

// Artwork as drawn: each asset decoded once and, drawn from the same image, embedded once. JPEGs
// that can go into the file as they are become placeholders that the JPEG pass fills with their
// own bytes; decoded pictures are kept only while pages still to come use them.
class PrintArtwork {
public:
    struct Art {
        const QImage* image = nullptr;
        QSize pixels;  // the picture's own size (a placeholder is tiny)
        bool lossless = true;
    };

    // `bytes` by asset id (none stands for an asset without bytes); `lastPage` the index of the
    // last page that draws each asset.
    PrintArtwork(std::unordered_map<std::string, const QByteArray*> bytes,
                 std::unordered_map<std::string, std::size_t> lastPage);

    // None when the asset has no bytes or they do not decode.
    std::optional<Art> art(const std::string& id);
    const QList<QByteArray>& jpegs() const { return jpegs_; }
    // Forgets the decoded pictures no later page draws.
    void pageDone(std::size_t page);

private:
    std::unordered_map<std::string, const QByteArray*> bytes_;
    std::unordered_map<std::string, std::size_t> lastPage_;
    std::unordered_map<std::string, QImage> images_;
    std::unordered_map<std::string, bool> jpeg_;
    std::unordered_map<std::string, std::pair<QImage, QSize>> placeholders_;
    QList<QByteArray> jpegs_;
};

// A PDF whose pages all have one size in points, which may be fractional: Qt writes whole points,
// so each page is drawn a little larger from its top-left corner and cut to size at the end.
class PrintPdf {
public:
    // Fails with FixedLayoutStateError when the writer cannot start.
    PrintPdf(QSizeF pagePt, const std::string& title);
    ~PrintPdf();
    PrintPdf(const PrintPdf&) = delete;
    PrintPdf& operator=(const PrintPdf&) = delete;

    QPainter& painter();
    QPaintDevice* device();
    // Starts the next page (the first one is open from the start).
    void newPage();
    // Ends the file: every page's MediaBox exact, its TrimBox inset by the bleed and its BleedBox
    // the whole page, the author and creation date (the wall clock when none), and the JPEGs'
    // own bytes in place of their placeholders.
    QByteArray finish(std::size_t pageCount, double bleedPt, const std::optional<std::string>& author,
                      const std::optional<QDateTime>& created, const QList<QByteArray>& jpegs);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tessarine_export::fixed_layout
