#pragma once

// Cover pictures as the checks and the PDF writer read them: the pixel size from the file's header,
// and the crop decoded no larger than print needs. Print artwork is often far larger than Qt decodes
// in one piece (it refuses images over 128 MB), so PNGs are read row by row and averaged down while
// they are read, and other formats are decoded at a reduced scale where their decoder can.

#include "cover/print_cover_geometry.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

namespace tessarine_export::cover {

// The highest resolution a cover picture is embedded at.
inline constexpr double kCoverImageMaxDpi = 600;

// The picture's size in pixels as its header states it; an invalid size when the bytes are no
// picture of a known format.
QSize coverImageSize(const QByteArray& bytes);

// The pixels a crop keeps, each edge taken to the nearest pixel (halves away from zero), at least
// one pixel wide and high and inside the picture.
QRect coverCropRect(QSize imageSize, const PrintCoverCrop& crop);

// The crop of the picture, scaled down (never up, proportions kept) to fit `maxSize`. A null image
// when the bytes cannot be decoded.
QImage decodeCoverImage(const QByteArray& bytes, const PrintCoverCrop& crop, QSize maxSize);

// The pixel size at which a crop of `cropPixels` is worth decoding when drawn to cover (or to fit
// inside, `cover` false) a box of `boxPt` points: at most kCoverImageMaxDpi.
QSize coverImageDecodeSize(QSize cropPixels, QSizeF boxPt, bool cover);

}  // namespace tessarine_export::cover
