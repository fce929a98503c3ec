#include "features/quests/celebration_overlay.h"

#include "features/quests/quest_model.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/live_stream_connection.h"
#include "core/providers/quest_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/material_icon.h"
#include "ui/components/stat_pill.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/client.h"

#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <cstdlib>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

constexpr auto kPlay = std::chrono::milliseconds(2000);
constexpr auto kShown = std::chrono::seconds(6);
constexpr auto kPoll = std::chrono::seconds(20);
constexpr int kFrameMs = 16;
constexpr int kLaggingMs = 40;  // a frame this late pauses the emission
constexpr int kTile = 32;        // the confetti repaints whole tiles of this size
constexpr int kSizeSteps = 4;    // sizes, colours and angles (a piece looks the same turned by
constexpr int kColours = 5;      // half a turn) that pieces are drawn in
constexpr int kAngleSteps = 18;
constexpr int kSprite = 36;  // wide enough for the largest piece at any angle
constexpr double kEmissionChance = 0.04;
constexpr int kPerEmission = 18;
constexpr double kGravity = 0.25;
constexpr double kDrag = 0.04;
const QColor kCelebrationGold = QColor::fromRgba(0xFFE0B341);
const QColor kDim = QColor(0, 0, 0, int(0.45 * 255));
constexpr int kCardRadius = 18;

// The image a painter paints into, when it paints into one; null otherwise.
QImage* imageOf(QPainter& painter) {
    QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    return target && target->devType() == QInternal::Image ? static_cast<QImage*>(target) : nullptr;
}

// Whether pixels can be written straight into image: 32-bit, one pixel a logical pixel, its
// buffer its own.
bool takesPixels(const QImage& image) {
    const auto f = image.format();
    return (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied) && image.devicePixelRatio() == 1 &&
           image.isDetached();
}

// A pixel's channels times a / 255, rounded as the painter rounds them.
inline quint32 scaled(quint32 pixel, quint32 a) {
    quint32 rb = (pixel & 0x00FF00FF) * a;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF) + 0x00800080) >> 8) & 0x00FF00FF;
    quint32 ag = ((pixel >> 8) & 0x00FF00FF) * a;
    ag = (ag + ((ag >> 8) & 0x00FF00FF) + 0x00800080) & 0xFF00FF00;
    return rb | ag;
}

// A premultiplied pixel over an opaque one.
inline quint32 over(quint32 source, quint32 target) { return source + scaled(target, 255 - (source >> 24)); }

#if defined(__SSE2__)
// scaled() for each 16-bit channel of two pixels, rounded alike.
inline __m128i scaledChannels(__m128i channels, __m128i by) {
    const __m128i product = _mm_mullo_epi16(channels, by);
    const __m128i rounded = _mm_add_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(rounded, 8);
}

// over() of the colour scaled by each pixel's coverage, for two pixels as 16-bit channels.
inline __m128i overChannels(__m128i colour, __m128i coverage, __m128i target) {
    const __m128i source = scaledChannels(colour, coverage);
    // Each pixel's alpha in all four of its channels.
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_add_epi16(source, scaledChannels(target, _mm_sub_epi16(_mm_set1_epi16(255), alpha)));
}
#endif

// The parts of a rectangle outside all of some rectangles, each handed to take: a region made for
// each piece cost more than drawing it.
template <typename Take>
void outside(const QRect& r, const QRect* cut, const QRect* cutEnd, const Take& take) {
    for (; cut != cutEnd && !cut->intersects(r); ++cut) {
    }
    if (cut == cutEnd) {
        take(r);
        return;
    }
    const QRect c = *cut & r;
    const QRect* next = cut + 1;
    if (c.top() > r.top()) outside(QRect(r.left(), r.top(), r.width(), c.top() - r.top()), next, cutEnd, take);
    if (c.bottom() < r.bottom()) outside(QRect(QPoint(r.left(), c.bottom() + 1), r.bottomRight()), next, cutEnd, take);
    if (c.left() > r.left()) outside(QRect(QPoint(r.left(), c.top()), QPoint(c.left() - 1, c.bottom())), next, cutEnd, take);
    if (c.right() < r.right()) outside(QRect(QPoint(c.right() + 1, c.top()), QPoint(r.right(), c.bottom())), next, cutEnd, take);
}

// Count pixels of an opaque colour over opaque ones, each as much as its coverage: just what over()
// gives each of them, four at once where it can.
void blendRun(quint32* to, const quint8* coverage, int count, quint32 colour) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i colours = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero);
    for (; x + 4 <= count; x += 4) {
        quint32 four;
        std::memcpy(&four, coverage + x, 4);
        if (!four) continue;
        const __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero);
        const __m128i each = _mm_unpacklo_epi16(c, c);
        auto* at = reinterpret_cast<__m128i*>(to + x);
        const __m128i target = _mm_loadu_si128(at);
        const __m128i low = overChannels(colours, _mm_unpacklo_epi32(each, each), _mm_unpacklo_epi8(target, zero));
        const __m128i high = overChannels(colours, _mm_unpackhi_epi32(each, each), _mm_unpackhi_epi8(target, zero));
        _mm_storeu_si128(at, _mm_packus_epi16(low, high));
    }
#endif
    for (; x < count; ++x)
        if (coverage[x]) to[x] = over(scaled(colour, coverage[x]), to[x]);
}

// The palette's blue is read when a piece is drawn: it follows the palette.
QColor pieceColour(int n) {
    switch (n) {
    case 0: return TessarineColors::interfaceBlue;
    case 1: return kCelebrationGold;
    case 2: return QColor::fromRgba(0xFF7EB8A4);
    case 3: return QColor::fromRgba(0xFFCF7070);
    default: return QColor::fromRgba(0xFFF2EBDD);
    }
}

// From 20 by 10 to 30 by 15.
QSizeF pieceSize(int sizeStep) {
    const double scale = (sizeStep + 0.5) / kSizeSteps;
    return {20 + 10 * scale, 10 + 5 * scale};
}

int angleStepOf(double angle) {
    const double turn = std::fmod(std::fmod(angle, 180.0) + 180.0, 180.0);
    return int(std::lround(turn * kAngleSteps / 180.0)) % kAngleSteps;
}

}  // namespace

// ---- confetti ----

QRect ConfettiLayer::Particle::bounds() const {
    // Half the diagonal, at any angle, and a pixel for the drawn position's rounding and the edge.
    const double r = std::hypot(size.width(), size.height()) / 2 + 2;
    return QRectF(position.x() - r, position.y() - r, 2 * r, 2 * r).toAlignedRect();
}

ConfettiLayer::ConfettiLayer(QWidget* parent)
    : QWidget(parent), frames_(new QTimer(this)), random_(QRandomGenerator::global()->generate()) {
    setObjectName(QStringLiteral("confetti"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    frames_->setInterval(kFrameMs);
    connect(frames_, &QTimer::timeout, this, &ConfettiLayer::step);
}

ConfettiLayer::~ConfettiLayer() = default;

void ConfettiLayer::play() {
    emitting_ = true;
    playing_.start();
    sinceFrame_.start();
    emitBurst();
    if (ownFrames_) frames_->start();
}

bool ConfettiLayer::isPlaying() const { return emitting_ || !particles_.empty(); }

void ConfettiLayer::setOwnFrames(bool own) {
    ownFrames_ = own;
    if (!own) frames_->stop();
}

void ConfettiLayer::setDimmedBy(const QColor& dimming) {
    // The same factor the dimmed picture beneath is darkened by, so that edges blend exactly.
    const int keep = 256 - dimming.alpha();
    if (keep == keep_) return;
    keep_ = keep;
    sprites_.clear();
    update();
}

void ConfettiLayer::emitBurst() {
    auto* rng = &random_;
    for (int i = 0; i < kPerEmission; ++i) {
        Particle p;
        // From the top centre, straight down with a little spread.
        const double angle = std::numbers::pi / 2 + (rng->generateDouble() - 0.5) * 0.9;
        const double force = 8 + rng->generateDouble() * 14;
        p.position = QPointF(width() / 2.0, 0);
        p.velocity = QPointF(std::cos(angle) * force, std::sin(angle) * force);
        p.sizeStep = int(rng->bounded(kSizeSteps));
        p.size = pieceSize(p.sizeStep);
        p.colour = int(rng->bounded(kColours));
        p.angle = rng->generateDouble() * 360;
        p.spin = (rng->generateDouble() - 0.5) * 20;
        particles_.push_back(p);
    }
}

void ConfettiLayer::step() {
    // Frames that lag pause the emission, so that a busy studio is not burdened more.
    const bool lagging = sinceFrame_.isValid() && sinceFrame_.elapsed() > kLaggingMs;
    sinceFrame_.restart();
    if (emitting_ && playing_.elapsed() >= kPlay.count()) emitting_ = false;
    if (emitting_ && !lagging && random_.generateDouble() < kEmissionChance) emitBurst();
    // Only where particles were and are is painted again: the tiles they touch, joined in runs
    // along each row of tiles (a region of a rectangle per particle costs more to build than the
    // few pixels it saves).
    const int columns = (width() + kTile - 1) / kTile;
    const int rows = (height() + kTile - 1) / kTile;
    std::vector<char> touched(std::size_t(std::max(0, columns * rows)), 0);
    vacated_.clear();
    vacatedPieces_.clear();
    for (auto& p : particles_) {
        const QRect before = p.bounds();
        if (const QRect left = before & rect(); !left.isEmpty()) {
            vacated_.push_back(left);
            vacatedPieces_.push_back({p.position.toPoint() - QPoint(kSprite / 2, kSprite / 2), p.sizeStep, angleStepOf(p.angle)});
        }
        p.velocity = QPointF(p.velocity.x() * (1 - kDrag), p.velocity.y() * (1 - kDrag) + kGravity);
        p.position += p.velocity;
        p.angle += p.spin;
        const QRect area = before.united(p.bounds()) & rect();
        if (area.isEmpty()) continue;
        for (int row = area.top() / kTile; row <= area.bottom() / kTile; ++row)
            for (int column = area.left() / kTile; column <= area.right() / kTile; ++column)
                touched[std::size_t(row * columns + column)] = 1;
    }
    std::erase_if(particles_, [this](const Particle& p) { return p.position.y() - 20 > height(); });
    if (particles_.empty() && !emitting_) {
        frames_->stop();
        sprites_.clear();
    }
    QRegion dirty;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns;) {
            if (!touched[std::size_t(row * columns + column)]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && touched[std::size_t(row * columns + column)]) ++column;
            dirty += QRect(first * kTile, row * kTile, (column - first) * kTile, kTile) & rect();
        }
    if (dirty.isEmpty()) return;
    if (paintFrame_)
        paintFrame_(dirty);
    else
        update(dirty);
}

namespace {

void drawPiece(QPainter& painter, const QColor& colour, QSizeF size, int angleStep) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.translate(kSprite / 2.0, kSprite / 2.0);
    painter.rotate(angleStep * 180.0 / kAngleSteps);
    painter.drawRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
}

}  // namespace

quint32 ConfettiLayer::colourOf(const Particle& p) const {
    const QColor c = pieceColour(p.colour);
    return 0xFF000000u | quint32((c.red() * keep_) >> 8) << 16 | quint32((c.green() * keep_) >> 8) << 8 |
           quint32((c.blue() * keep_) >> 8);
}

const QImage& ConfettiLayer::sprite(const Particle& p) {
    const int angleStep = angleStepOf(p.angle);
    const std::size_t at = std::size_t((p.colour * kSizeSteps + p.sizeStep) * kAngleSteps + angleStep);
    const qreal ratio = devicePixelRatioF();
    if (sprites_.size() != std::size_t(kColours * kSizeSteps * kAngleSteps))
        sprites_.assign(std::size_t(kColours * kSizeSteps * kAngleSteps), QImage());
    QImage& image = sprites_[at];
    if (image.isNull() || image.devicePixelRatio() != ratio) {
        image = QImage(QSize(kSprite, kSprite) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawPiece(painter, QColor::fromRgb(colourOf(p)), p.size, angleStep);
    }
    return image;
}

const ConfettiLayer::Shape& ConfettiLayer::shape(const Particle& p) { return shape(p.sizeStep, angleStepOf(p.angle)); }

const ConfettiLayer::Shape& ConfettiLayer::shape(int sizeStep, int angleStep) {
    if (shapes_.size() != std::size_t(kSizeSteps * kAngleSteps)) shapes_.assign(std::size_t(kSizeSteps * kAngleSteps), Shape());
    Shape& shape = shapes_[std::size_t(sizeStep * kAngleSteps + angleStep)];
    if (!shape.rows.empty()) return shape;
    QImage image(kSprite, kSprite, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        drawPiece(painter, Qt::white, pieceSize(sizeStep), angleStep);
    }
    shape.coverage.resize(std::size_t(kSprite * kSprite));
    shape.rows.resize(std::size_t(kSprite));
    for (int y = 0; y < kSprite; ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        quint8* coverage = shape.coverage.data() + y * kSprite;
        for (int x = 0; x < kSprite; ++x) coverage[x] = quint8(line[x] >> 24);
        int begin = 0, end = kSprite;
        while (begin < end && coverage[begin] == 0) ++begin;
        while (end > begin && coverage[end - 1] == 0) --end;
        int solidBegin = begin, solidEnd = end;
        while (solidBegin < solidEnd && coverage[solidBegin] != 255) ++solidBegin;
        while (solidEnd > solidBegin && coverage[solidEnd - 1] != 255) --solidEnd;
        // A turned rectangle covers every pixel between its edges; else each is blended.
        if (!std::all_of(coverage + solidBegin, coverage + solidEnd, [](quint8 c) { return c == 255; }))
            solidBegin = solidEnd = end;
        shape.rows[std::size_t(y)] = {begin, end, solidBegin, solidEnd};
    }
    return shape;
}

void ConfettiLayer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QTransform& toDevice = painter.deviceTransform();
    if (QImage* drawn = imageOf(painter);
        drawn && takesPixels(*drawn) && toDevice.type() <= QTransform::TxTranslate && devicePixelRatioF() == 1) {
        // The same pixels as a frame puts straight into the window.
        const QPoint offset(qRound(toDevice.dx()), qRound(toDevice.dy()));
        for (const QRect& r : event->region()) copyPieces(*drawn, offset, r, {});
        return;
    }
    paintPieces(painter, event->region());
}

void ConfettiLayer::paintPieces(QPainter& painter, const QRegion& area) {
    // Each piece is a copy of a piece drawn before: drawing turned shapes anew every frame cost more
    // than all the rest of a frame.
    for (const auto& p : particles_) {
        if (!area.intersects(p.bounds())) continue;
        painter.drawImage(p.position.toPoint() - QPoint(kSprite / 2, kSprite / 2), sprite(p));
    }
}

void ConfettiLayer::drawShape(uchar* bits, qsizetype stride, const Shape& s, quint32 colour, QPoint at, const QRect& into) {
    for (int y = into.top(); y <= into.bottom(); ++y) {
        const Shape::Row& row = s.rows[std::size_t(y - at.y())];
        const int begin = std::max(at.x() + row.begin, into.left());
        const int end = std::min(at.x() + row.end, into.right() + 1);
        if (begin >= end) continue;
        const int solidBegin = std::clamp(at.x() + row.solidBegin, begin, end);
        const int solidEnd = std::clamp(at.x() + row.solidEnd, solidBegin, end);
        const quint8* coverage = s.coverage.data() + (y - at.y()) * kSprite - at.x();
        auto* to = reinterpret_cast<quint32*>(bits + y * stride);
        blendRun(to + begin, coverage + begin, solidBegin - begin, colour);
        std::fill(to + solidBegin, to + solidEnd, colour);
        blendRun(to + solidEnd, coverage + solidEnd, end - solidEnd, colour);
    }
}

bool ConfettiLayer::copyPieces(QImage& image, QPoint offset, const QRect& within, const QRegion& skip) {
    // A painter's copy of each piece blends all its pixels and costs more than the rest of a
    // frame; most of a piece's pixels are opaque and are copied, only its edges are blended.
    if (devicePixelRatioF() != 1) return false;
    const QRect clip = within.translated(offset) & image.rect();
    const QRect skipBounds = skip.boundingRect().translated(offset);
    std::vector<QRect> skipped;
    for (const QRect& r : skip) skipped.push_back(r.translated(offset));
    // One look at the image's sharing, not one for each row.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto copy = [bits, stride](const Shape& s, quint32 colour, QPoint at, const QRect& into) {
        drawShape(bits, stride, s, colour, at, into);
    };
    for (const Particle& p : particles_) {
        const QPoint at = p.position.toPoint() - QPoint(kSprite / 2, kSprite / 2) + offset;
        const QRect box = QRect(at, QSize(kSprite, kSprite)) & clip;
        if (box.isEmpty()) continue;
        const Shape& s = shape(p);
        const quint32 colour = colourOf(p);
        if (!box.intersects(skipBounds)) {
            copy(s, colour, at, box);
            continue;
        }
        outside(box, skipped.data(), skipped.data() + skipped.size(), [&](const QRect& r) { copy(s, colour, at, r); });
    }
    return true;
}

bool ConfettiLayer::movePieces(QImage& image, QPoint offset, const QImage& picture, QPoint pictureOffset, const QRect& within,
                               const QRegion& skip) {
    if (devicePixelRatioF() != 1) return false;
    const QRect clip = within.translated(offset) & image.rect() & picture.rect().translated(offset - pictureOffset);
    if (clip.isEmpty()) return true;
    const QRect skipBounds = skip.boundingRect().translated(offset);
    std::vector<QRect> skipped;
    for (const QRect& r : skip) skipped.push_back(r.translated(offset));
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const uchar* const from = picture.constBits();
    const qsizetype fromStride = picture.bytesPerLine();
    const QPoint shift = pictureOffset - offset;  // from the image's pixels to the picture's
    // Each piece where it was (its colour unused) and where it is now.
    struct Move {
        QPoint at;
        QRect box;
        const Shape* shape;
        quint32 colour;
    };
    std::vector<Move> moves;
    moves.reserve(vacatedPieces_.size() + particles_.size());
    for (const Drawn& d : vacatedPieces_)
        if (const QRect box = QRect(d.at + offset, QSize(kSprite, kSprite)) & clip; !box.isEmpty())
            moves.push_back({d.at + offset, box, &shape(d.sizeStep, d.angleStep), 0});
    const std::size_t vacatedCount = moves.size();
    for (const Particle& p : particles_) {
        const QPoint at = p.position.toPoint() - QPoint(kSprite / 2, kSprite / 2) + offset;
        if (const QRect box = QRect(at, QSize(kSprite, kSprite)) & clip; !box.isEmpty())
            moves.push_back({at, box, &shape(p), colourOf(p)});
    }
    const auto restore = [&](const Move& m, const QRect& into) {
        for (int y = into.top(); y <= into.bottom(); ++y) {
            const Shape::Row& row = m.shape->rows[std::size_t(y - m.at.y())];
            const int begin = std::max(m.at.x() + row.begin, into.left());
            const int end = std::min(m.at.x() + row.end, into.right() + 1);
            if (begin >= end) continue;
            std::memcpy(bits + y * stride + qsizetype(begin) * 4,
                        from + (y + shift.y()) * fromStride + qsizetype(begin + shift.x()) * 4, std::size_t(end - begin) * 4);
        }
    };
    const auto draw = [&](const Move& m, const QRect& into) { drawShape(bits, stride, *m.shape, m.colour, m.at, into); };
    // Band by band, the pieces taken away and then drawn anew: a piece's rows are fetched once for
    // both, instead of once when all are taken away and again when all are drawn.
    constexpr int kBand = 64;
    const int bands = (clip.height() + kBand - 1) / kBand;
    std::vector<std::vector<int>> inBand(std::size_t(bands) * 2);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const std::size_t side = i < vacatedCount ? 0 : 1;
        for (int band = (moves[i].box.top() - clip.top()) / kBand; band <= (moves[i].box.bottom() - clip.top()) / kBand; ++band)
            inBand[std::size_t(band) * 2 + side].push_back(int(i));
    }
    for (int band = 0; band < bands; ++band) {
        const QRect rows(clip.left(), clip.top() + band * kBand, clip.width(), kBand);
        for (std::size_t side = 0; side < 2; ++side)
            for (const int i : inBand[std::size_t(band) * 2 + side]) {
                const Move& m = moves[std::size_t(i)];
                const QRect part = m.box & rows;
                const auto& paint = [&](const QRect& r) { side == 0 ? restore(m, r) : draw(m, r); };
                if (!part.intersects(skipBounds))
                    paint(part);
                else
                    outside(part, skipped.data(), skipped.data() + skipped.size(), paint);
            }
    }
    return true;
}

// ---- the picture beneath ----

CelebrationBackdrop::CelebrationBackdrop(QWidget* parent) : QWidget(parent), confetti_(new ConfettiLayer(this)) {
    confetti_->setFramePainter(
        [this](const QRegion& region) { paintFrame(region.translated(confetti_->pos()), &confetti_->vacated()); });
}

CelebrationBackdrop::~CelebrationBackdrop() = default;

void CelebrationBackdrop::setDimmed(bool dimmed) {
    if (dimmed_ == dimmed) return;
    dimmed_ = dimmed;
    // The confetti lies beneath the dimming.
    confetti_->setDimmedBy(dimmed ? kDim : QColor(Qt::transparent));
    stale_ = rect();
    update();
}

void CelebrationBackdrop::paintFrame(const QRegion& region) { paintFrame(region, nullptr); }

void CelebrationBackdrop::paintFrame(const QRegion& region, const std::vector<QRect>* vacated) {
    if (!isVisible() || region.isEmpty()) return;
    // Whatever changed beneath is painted first, the usual way, and lands in the picture.
    if (QWidget* top = window(); top != this) QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
    const QRegion rest = paintIntoWindow(region, vacated);
    if (rest.isEmpty()) return;
    // Beneath what lies above the confetti: for the frame alone, this layer counts as opaque, so
    // that nothing beneath is painted for it. A frame that is painted later after all is painted
    // the usual way: slower, never stale.
    frame_ = rest;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    repaint(rest);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    frame_ = QRegion();
}

QRegion CelebrationBackdrop::above() const {
    // Children lie in their stacking order, the lowest first.
    QRegion out;
    const auto stackedAbove = [&out](const QObjectList& siblings, const QObject* w, QPoint offset) {
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            const auto* s = qobject_cast<const QWidget*>(siblings[i]);
            if (s && !s->isWindow() && !s->isHidden()) out += s->geometry().translated(offset);
        }
    };
    stackedAbove(children(), confetti_, QPoint());
    // The widgets stacked above this one, and above each of its parents, up to the window.
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget())
        stackedAbove(w->parentWidget()->children(), w, mapFrom(w->parentWidget(), QPoint()));
    return out & rect();
}

namespace {

// Whether rectangles go from one image to the other as rows of bytes: opaque 32-bit pixels of one
// kind, moved without scaling.
bool copiesAsRows(const QImage& from, const QImage& to, const QTransform& between) {
    const auto f = from.format();
    return f == to.format() && (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied) &&
           between.type() <= QTransform::TxTranslate && from.devicePixelRatio() == to.devicePixelRatio();
}

// Copies a rectangle of pixels, darkened as the dimming colour over them would darken them when
// dim is set (in the same pass: the picture is taken at every change beneath, typing included).
// With back, the darkened pixels also go back where they came from (back is from).
void copyRows(const QImage& from, QPoint at, QImage& to, const QRect& into, bool dim, QImage* back = nullptr) {
    const int width = into.width();
    const int height = into.height();
    if (width <= 0 || height <= 0) return;
    // The rows are reached from the first one: a scanLine() for each row checks the image's sharing
    // every time.
    const qsizetype fromStride = from.bytesPerLine();
    const qsizetype toStride = to.bytesPerLine();
    const uchar* source = from.constBits() + at.y() * fromStride + qsizetype(at.x()) * 4;
    uchar* target = to.bits() + into.y() * toStride + qsizetype(into.x()) * 4;
    uchar* returned = back ? back->bits() + at.y() * fromStride + qsizetype(at.x()) * 4 : nullptr;
    if (!dim) {
        for (int y = 0; y < height; ++y, source += fromStride, target += toStride)
            std::memcpy(target, source, std::size_t(width) * 4);
        return;
    }
    const quint32 keep = 256 - quint32(kDim.alpha());
    const auto darkenOne = [keep](quint32 p) {
        const quint32 rb = (((p & 0x00FF00FF) * keep) >> 8) & 0x00FF00FF;
        const quint32 g = (((p & 0x0000FF00) * keep) >> 8) & 0x0000FF00;
        return 0xFF000000 | rb | g;  // what lies beneath is opaque
    };
#if defined(__SSE2__)
    // Eight pixels at once, each channel c as (c << 8) * keep >> 16, which is c * keep >> 8: a loop
    // over single pixels was most of a frame's own cost.
    const __m128i keeps = _mm_set1_epi16(short(keep));
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000));
    const auto darken = [&keeps, &opaque](__m128i b) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, b), keeps);
        const __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, b), keeps);
        // Every channel is below 256 now: packing saturates nothing.
        return _mm_or_si128(_mm_packus_epi16(low, high), opaque);
    };
#endif
    for (int y = 0; y < height; ++y, source += fromStride, target += toStride) {
        int x = 0;
#if defined(__SSE2__)
        for (; x + 8 <= width; x += 8) {
            const __m128i a = darken(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x * 4)));
            const __m128i b = darken(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x * 4 + 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x * 4), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x * 4 + 16), b);
            if (returned) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(returned + x * 4), a);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(returned + x * 4 + 16), b);
            }
        }
#endif
        for (; x < width; ++x) {
            quint32 p;
            std::memcpy(&p, source + x * 4, 4);
            p = darkenOne(p);
            std::memcpy(target + x * 4, &p, 4);
            if (returned) std::memcpy(returned + x * 4, &p, 4);
        }
        if (returned) returned += fromStride;
    }
}

// An image for the picture beneath, in large memory pages where the system gives them: a frame
// reads a row of it for each row of each piece, every row a page of its own, and with small pages
// finding where each page lies took longer than copying its pixels.
QImage pictureOfSize(QSize size, QImage::Format format) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    const qsizetype stride = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(stride) * std::size_t(std::max(0, size.height()));
    if (bytes >= kLargePage) {
        const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        if (void* memory = std::aligned_alloc(kLargePage, rounded)) {
            madvise(memory, rounded, MADV_HUGEPAGE);
            return QImage(static_cast<uchar*>(memory), size.width(), size.height(), stride, format, [](void* m) { std::free(m); },
                          memory);
        }
    }
#endif
    return QImage(size, format);
}

// A rectangle in logical pixels as the pixels of an image with the given ratio.
QRect inPixels(const QRect& r, qreal ratio) {
    return QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect();
}

}  // namespace

void CelebrationBackdrop::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    QPainter painter(this);
    QImage* drawn = imageOf(painter);
    // Of the kind of the window's pixels, so that the two copy as rows.
    const QImage::Format kind = drawn && drawn->format() == QImage::Format_ARGB32_Premultiplied
                                    ? QImage::Format_ARGB32_Premultiplied
                                    : QImage::Format_RGB32;
    if (beneath_.size() != pixels || beneath_.devicePixelRatio() != ratio || beneath_.format() != kind) {
        beneath_ = pictureOfSize(pixels, kind);
        beneath_.setDevicePixelRatio(ratio);
        stale_ = rect();
    }
    const QRegion& region = event->region();
    const QTransform toDevice = painter.deviceTransform();
    if (frame_.isEmpty()) {
        // Painted the usual way: what lies beneath has just been painted where this paints. Where
        // the window's pixels are a plain image of the picture's kind, they are darkened where
        // they are and kept in the same pass.
        if (drawn && drawn->isDetached() && copiesAsRows(*drawn, beneath_, toDevice)) {
            bool fits = true;
            for (const QRect& r : region)
                fits = fits && (toDevice.mapRect(QRectF(r)).toAlignedRect() & drawn->rect()).size() ==
                                   (inPixels(r, ratio) & beneath_.rect()).size();
            if (fits) {
                for (const QRect& r : region) {
                    const QRect from = toDevice.mapRect(QRectF(r)).toAlignedRect() & drawn->rect();
                    copyRows(*drawn, from.topLeft(), beneath_, inPixels(r, ratio) & beneath_.rect(), dimmed_, drawn);
                }
                stale_ -= region;
                return;
            }
        }
        keepBeneath(painter, region);
    } else if (const QRegion missing = region & stale_; !missing.isEmpty()) {
        paintBeneath(missing);
    }
    // Straight into the window's pixels where they are a plain image of the same kind: only
    // within the area this paint owns, as the painter would.
    const bool rows = drawn && drawn->isDetached() && copiesAsRows(beneath_, *drawn, toDevice);
    for (const QRect& r : region) {
        const QRect from = inPixels(r, ratio) & beneath_.rect();
        if (rows) {
            const QRect into = toDevice.mapRect(QRectF(r)).toAlignedRect() & drawn->rect();
            if (from.size() == into.size()) {
                copyRows(beneath_, from.topLeft(), *drawn, into, false);
                continue;
            }
        }
        painter.drawImage(QRectF(r), beneath_, QRectF(from));
    }
}

QRegion CelebrationBackdrop::paintIntoWindow(const QRegion& region, const std::vector<QRect>* vacated) {
    // A widget's repaint, even of this layer alone, costs as much as the frame's own drawing
    // (the window's paint pass and its flush); where nothing lies above the confetti, the frame
    // needs no widget at all.
    QWidget* top = window();
    QBackingStore* store = top != this ? top->backingStore() : nullptr;
    QWindow* handle = top->windowHandle();
    if (!store || !handle || handle->surfaceType() != QSurface::RasterSurface || beneath_.isNull() || !updatesEnabled())
        return region;
    const QRegion over = above();
    const QRegion hidden = over & hiddenAbove();
    const QRegion direct = region - over;
    const QRegion rest = (region & over) - hidden;
    if (direct.isEmpty()) return rest;
    if (const QRegion missing = direct & stale_; !missing.isEmpty()) {
        paintBeneath(missing);
        vacated = nullptr;  // the picture is new there: all of it goes out
    }
    const QPoint offset = mapTo(top, QPoint());
    const QRegion inWindow = direct.translated(offset);
    store->beginPaint(inWindow);
    QPaintDevice* device = store->paintDevice();
    const bool image = device->devType() == QInternal::Image;
    if (image) {
        auto& drawn = *static_cast<QImage*>(device);
        // A window with see-through pixels has its region cleared at the start of a paint.
        if (drawn.hasAlphaChannel()) vacated = nullptr;
        const qreal ratio = drawn.devicePixelRatio();
        const bool rows =
            drawn.isDetached() && copiesAsRows(beneath_, drawn, QTransform::fromTranslate(offset.x(), offset.y()));
        // The picture back where the pieces were; all of the region when it is not known where.
        QRegion left;
        const QRect overBounds = over.boundingRect();
        const auto restore = [&](const QRect& r) {
            const QRect from = inPixels(r, ratio) & beneath_.rect();
            const QRect into = inPixels(r.translated(offset), ratio) & drawn.rect();
            if (rows && from.size() == into.size())
                copyRows(beneath_, from.topLeft(), drawn, into, false);
            else
                left += r;
        };
        const QPoint layer = offset + confetti_->pos();
        const QRegion skip = over.translated(-confetti_->pos());
        // Where it is known where the pieces were, just the pixels they covered go back, and the
        // pieces are drawn anew, in one pass.
        const bool moved = vacated && rows && takesPixels(drawn) &&
                           confetti_->movePieces(drawn, layer, beneath_, confetti_->pos(),
                                                 confetti_->rect() & rect().translated(-confetti_->pos()), skip);
        if (!moved && vacated) {
            const QPoint toThis = confetti_->pos();
            for (const QRect& v : *vacated) {
                const QRect r = v.translated(toThis) & rect();
                if (!r.intersects(overBounds))
                    restore(r);
                else
                    for (const QRect& part : direct & r) restore(part);
            }
        } else if (!moved) {
            for (const QRect& r : direct) restore(r);
        }
        std::optional<QPainter> painter;
        if (!left.isEmpty()) {
            painter.emplace(&drawn);
            for (const QRect& r : left)
                painter->drawImage(QRectF(r.translated(offset)), beneath_, QRectF(inPixels(r, ratio) & beneath_.rect()));
        }
        if (!moved && (!takesPixels(drawn) || !confetti_->copyPieces(drawn, layer, confetti_->rect(), skip))) {
            if (!painter) painter.emplace(&drawn);
            // Pieces reach a little past the area they were given; not onto what lies above.
            if (!over.isEmpty()) painter->setClipRegion(inWindow);
            painter->translate(layer);
            confetti_->paintPieces(*painter, direct.translated(-confetti_->pos()));
        }
    }
    store->endPaint();
    if (!image) return region;
    store->flush(inWindow, handle);
    return rest;
}

void CelebrationBackdrop::keepBeneath(QPainter& painter, const QRegion& region) {
    const QImage* drawn = imageOf(painter);
    if (!drawn) {
        paintBeneath(region);
        return;
    }
    const QTransform toDevice = painter.deviceTransform();
    const bool rows = copiesAsRows(*drawn, beneath_, toDevice);
    QRegion left;
    for (const QRect& r : region) {
        const QRect from = toDevice.mapRect(QRectF(r)).toAlignedRect() & drawn->rect();
        const QRect into = inPixels(r, beneath_.devicePixelRatio()) & beneath_.rect();
        if (rows && from.size() == into.size()) {
            copyRows(*drawn, from.topLeft(), beneath_, into, dimmed_);
            continue;
        }
        {
            QPainter keep(&beneath_);
            keep.setCompositionMode(QPainter::CompositionMode_Source);
            keep.drawImage(QRectF(r), *drawn, QRectF(from));
        }
        left += r;
    }
    dim(left);
    stale_ -= region;
}

void CelebrationBackdrop::paintBeneath(const QRegion& region) {
    // The parent's own painting, then its children below this one, in their stacking order.
    QWidget* parent = parentWidget();
    if (!parent) {
        beneath_.fill(palette().window().color());
    } else {
        const QPoint offset = pos();
        const QRegion inParent = region.translated(offset);
        if (!parent->isWindow()) {
            QPainter fill(&beneath_);
            for (const QRect& r : region) fill.fillRect(r, parent->palette().window());
        }
        parent->render(&beneath_, -offset, inParent,
                       parent->isWindow() ? QWidget::RenderFlags(QWidget::DrawWindowBackground) : QWidget::RenderFlags());
        for (QObject* o : parent->children()) {
            if (o == this) break;
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || w->isHidden()) continue;
            const QRegion part = inParent & w->geometry();
            if (!part.isEmpty()) w->render(&beneath_, w->pos() - offset, part.translated(-w->pos()), QWidget::DrawChildren);
        }
    }
    dim(region);
    stale_ -= region;
}

void CelebrationBackdrop::dim(const QRegion& region) {
    // The dimming goes into the picture, so that a frame only copies it.
    if (!dimmed_ || region.isEmpty()) return;
    QPainter dim(&beneath_);
    for (const QRect& r : region) dim.fillRect(r, kDim);
}

void CelebrationBackdrop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    confetti_->setGeometry(rect());
    stale_ = rect();
}

void CelebrationBackdrop::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    stale_ = rect();
}

void CelebrationBackdrop::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    beneath_ = QImage();
    stale_ = rect();
}

QRegion CelebrationBackdrop::hiddenAbove() const {
    QRegion out;
    const QObjectList& kids = children();
    for (qsizetype i = kids.indexOf(confetti_) + 1; i < kids.size(); ++i)
        if (const auto* card = dynamic_cast<const CelebrationCard*>(kids[i]); card && !card->isHidden())
            out += card->opaqueArea().translated(card->pos());
    return out;
}

// ---- the card ----

CelebrationCard::CelebrationCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("celebrationCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#celebrationCard { background: white; border-radius: %1px; }").arg(kCardRadius));
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(12);
    auto* trophy = new QLabel(this);
    trophy->setAlignment(Qt::AlignCenter);
    trophy->setFixedSize(72, 72);
    trophy->setPixmap(materialIcon(QStringLiteral("emoji_events"), 40, kCelebrationGold).pixmap(40, 40));
    trophy->setStyleSheet(QStringLiteral("border: 3px solid %1; border-radius: 36px;").arg(kCelebrationGold.name()));
    column->addWidget(trophy, 0, Qt::AlignHCenter);
    title_ = new QLabel(QStringLiteral("Quest Complete!"), this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 800; color: %1;").arg(TessarineColors::ink.name()));
    column->addWidget(title_);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("celebrationMessage"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    message_->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(TessarineColors::ink.name()));
    column->addWidget(message_);
    levelHost_ = new QWidget(this);
    auto* levelRow = new QHBoxLayout(levelHost_);
    levelRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(levelHost_, 0, Qt::AlignHCenter);
    awesome_ = new QPushButton(QStringLiteral("Awesome!"), this);
    awesome_->setObjectName(QStringLiteral("awesome"));
    awesome_->setFocusPolicy(Qt::NoFocus);  // typing goes on where it was
    awesome_->setCursor(Qt::PointingHandCursor);
    awesome_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                           " padding: 10px 28px; font-weight: 700; }")
                                .arg(TessarineColors::interfaceBlue.name()));
    column->addWidget(awesome_, 0, Qt::AlignHCenter);
}

void CelebrationCard::setCompletion(const tc::QuestCompletion& c) {
    message_->setText(QStringLiteral("Congratulations, you completed \"%1\" and have been awarded %2 points!")
                          .arg(QString::fromStdString(c.questName))
                          .arg(c.pointsAwarded));
    if (levelUp_) {
        levelUp_->deleteLater();
        levelUp_ = nullptr;
    }
    if (c.leveledUp) {
        levelUp_ = new StatPill(QStringLiteral("trending_up"), QStringLiteral("Level up! You reached level %1").arg(c.levelAfter),
                                levelHost_);
        levelHost_->layout()->addWidget(levelUp_);
    }
}

QStringList CelebrationCard::texts() const {
    QStringList out{title_->text(), message_->text()};
    if (levelUp_) out << static_cast<StatPill*>(levelUp_)->text();
    return out;
}

QRegion CelebrationCard::opaqueArea() const {
    const QRect all = rect();
    return QRegion(all.adjusted(kCardRadius, 0, -kCardRadius, 0)) + all.adjusted(0, kCardRadius, 0, -kCardRadius);
}

// ---- the host ----

QuestCelebrationHost::QuestCelebrationHost(ProviderContainer& container, QWidget* root)
    : CelebrationBackdrop(root), container_(container), root_(root), queue_(std::make_unique<CelebrationQueue>()) {
    setObjectName(QStringLiteral("questCelebration"));
    setFocusPolicy(Qt::NoFocus);
    setDimmed(true);  // shown only with its card
    card_ = new CelebrationCard(this);
    connect(card_->awesomeButton(), &QPushButton::clicked, this, &QuestCelebrationHost::dismissCurrent);
    card_->hide();
    hide();

    subscription_ = questCelebrationBus.listen([this](const tc::QuestCompletion& c) { enqueue(c); });
    const auto clock = container_.read(liveUpdateClockProvider);
    const std::weak_ptr<int> alive = alive_;
    poll_ = clock->start(kPoll, true, [this, alive] {
        if (!alive.expired()) fetchPending();
    });
    // After the first frame: one left before a restart is shown now.
    QTimer::singleShot(0, this, [this] { fetchPending(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) fetchPending();
    });
    if (root) {
        root->installEventFilter(this);
        // Once over the whole window the host is no child of the root any more, yet it reads the
        // container, which goes right after the root: the host goes with the root.
        connect(root, &QObject::destroyed, this, [this] { delete this; });
    }
}

QuestCelebrationHost::~QuestCelebrationHost() = default;

void QuestCelebrationHost::fetchPending() { launch(QStringLiteral("QuestCelebrationHost"), questTracker().flushPending()); }

std::optional<tc::QuestCompletion> QuestCelebrationHost::current() const { return queue_->current(); }

bool QuestCelebrationHost::cardShown() const { return isVisible() && card_->isVisible(); }

QStringList QuestCelebrationHost::cardTexts() const { return card_->texts(); }

void QuestCelebrationHost::enqueue(const tc::QuestCompletion& completion) {
    if (!queue_->offer(completion)) return;
    if (!queue_->current() && !dismissing_) showNext();
}

void QuestCelebrationHost::showNext() {
    dismiss_.reset();
    const auto next = queue_->takeNext();
    if (!next) {
        card_->hide();
        hide();
        return;
    }
    if (container_.read(questsEnabledProvider)) present(*next);
    const std::weak_ptr<int> alive = alive_;
    dismiss_ = container_.read(liveUpdateClockProvider)->start(std::chrono::duration_cast<std::chrono::milliseconds>(kShown), false,
                                                               [this, alive] {
                                                                   if (!alive.expired()) dismissCurrent();
                                                               });
}

void QuestCelebrationHost::present(const tc::QuestCompletion& c) {
    card_->setCompletion(c);
    cover();
    card_->show();
    card_->adjustSize();
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    confetti()->play();
}

void QuestCelebrationHost::cover() {
    // Above everything of the window, dialogs and sheets included.
    QWidget* window = root_ ? root_->window() : nullptr;
    if (window && parentWidget() != window) {
        setParent(window);
        window->installEventFilter(this);
    }
    if (parentWidget()) setGeometry(parentWidget()->rect());
    show();
    raise();
    card_->raise();
}

void QuestCelebrationHost::dismissCurrent() {
    const auto current = queue_->current();
    dismiss_.reset();
    if (!current || dismissing_) return;
    dismissing_ = true;
    card_->hide();
    hide();
    const auto client = container_.read(clientProvider);
    const std::weak_ptr<int> alive = alive_;
    ProviderContainer* c = &container_;
    const tc::UuidValue id = current->id;
    // The current one stays set until the server has answered, so that a copy arriving meanwhile
    // is dropped; it is remembered afterwards, so that a fetch already under way does not bring it
    // back either.
    launch(QStringLiteral("QuestCelebrationHost"),
           [](QuestCelebrationHost* self, std::weak_ptr<int> alive, std::shared_ptr<tc::Client> client, ProviderContainer* c,
              tc::UuidValue id) -> QCoro::Task<void> {
               try {
                   const std::vector<tc::UuidValue> ids{id};
                   co_await client->quest.acknowledgeCompletions(ids);
               } catch (...) {
               }
               if (alive.expired()) co_return;
               c->invalidate(questBoardProvider);
               c->invalidate(authorProfileProvider);
               self->queue_->acknowledged(id);
               self->queue_->clearCurrent();
               self->dismissing_ = false;
               self->showNext();
           }(this, alive, client, c, id));
}

bool QuestCelebrationHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    }
    return false;
}

void QuestCelebrationHost::mousePressEvent(QMouseEvent* event) {
    // A press anywhere on the dimmed window dismisses; the press on the card's button too.
    if (card_->isVisible() && !card_->geometry().contains(event->position().toPoint())) dismissCurrent();
}

}  // namespace tessarine_studio
