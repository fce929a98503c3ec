#pragma once

// The celebration of completed quests over the whole window: the window dims, confetti falls and a
// card names the quest and the points; "Awesome!", a press on the dimmed window or six seconds
// dismiss it, and the server is told it was seen. Completions come from the celebration bus, each
// shown once, one after another; pending ones are fetched after the first frame, every 20 seconds
// and when the studio comes back to the foreground. With quests off nothing shows, yet each is
// still acknowledged. The overlay never takes the focus: typing goes on underneath.

#include "core/events/zen_bus.h"

#include "protocol/definitions/quest_records.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPainter;
class QPushButton;
class QTimer;

namespace tessarine_studio {

class CelebrationQueue;
class LiveTimer;
class ProviderContainer;

// Falling confetti, painted where the particles are; transparent to the pointer.
class ConfettiLayer : public QWidget {
public:
    explicit ConfettiLayer(QWidget* parent = nullptr);
    ~ConfettiLayer() override;
    // Emits for two seconds; the particles fall until they leave the window.
    void play();
    bool isPlaying() const;
    std::size_t particleCount() const { return particles_.size(); }
    // One frame of the animation (the frame timer calls it).
    void step();
    // Where the pieces are thrown and how they turn: random unless seeded (one seed, one shower).
    void seed(quint32 seed) { random_.seed(seed); }
    // Frames come from the layer's own timer, 60 a second, unless a caller steps it itself.
    void setOwnFrames(bool own);
    // Where a frame's changed area is painted (in this layer's coordinates); update() by default.
    void setFramePainter(std::function<void(const QRegion&)> paint) { paintFrame_ = std::move(paint); }
    // The pieces lie beneath a dimming layer: each is drawn darkened exactly as the dimming over it
    // would darken it, so that they can be drawn over the dimmed picture instead of under a layer.
    void setDimmedBy(const QColor& dimming);
    // Draws the pieces that meet area (in this layer's coordinates) with painter.
    void paintPieces(QPainter& painter, const QRegion& area);
    // Draws the pieces within a rectangle straight into image's pixels (32-bit, one pixel a
    // logical pixel), leaving out skip; offset is this layer's origin in image. False, drawing
    // nothing, where the pieces are not drawn one pixel a logical pixel.
    bool copyPieces(QImage& image, QPoint offset, const QRect& within, const QRegion& skip);
    // Where the pieces lay before the last frame moved them.
    const std::vector<QRect>& vacated() const { return vacated_; }
    // Puts the last frame into image (32-bit, one pixel a logical pixel): the pixels the pieces
    // covered before it moved them back from picture, and the pieces where they are now, within a
    // rectangle and leaving out skip; offset is this layer's origin in image, pictureOffset in
    // picture. False, doing nothing, where the pieces are not drawn one pixel a logical pixel.
    bool movePieces(QImage& image, QPoint offset, const QImage& picture, QPoint pictureOffset, const QRect& within,
                    const QRegion& skip);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Particle {
        QPointF position;
        QPointF velocity;
        QSizeF size;
        int sizeStep = 0;
        int colour = 0;
        double angle = 0;
        double spin = 0;
        QRect bounds() const;
    };
    // A piece's shape at one size and angle, drawn once: how much of each pixel it covers, and
    // where each row holds it: [begin, end), and the run [solidBegin, solidEnd) it covers wholly,
    // which is filled rather than blended.
    struct Shape {
        std::vector<quint8> coverage;
        struct Row {
            int begin = 0, end = 0, solidBegin = 0, solidEnd = 0;
        };
        std::vector<Row> rows;
    };
    void emitBurst();
    // The piece of a particle's colour and size at its angle, drawn once and kept while playing.
    const QImage& sprite(const Particle& p);
    // The shape of a particle's size at its angle, drawn once and kept with the layer (72 of
    // 1.3 KB at most).
    const Shape& shape(const Particle& p);
    const Shape& shape(int sizeStep, int angleStep);
    // Draws a shape whose corner is at, in a colour, within a rectangle of 32-bit pixels.
    static void drawShape(uchar* bits, qsizetype stride, const Shape& s, quint32 colour, QPoint at, const QRect& into);
    // A piece as it was drawn: its shape's corner in this layer and which shape.
    struct Drawn {
        QPoint at;
        int sizeStep = 0;
        int angleStep = 0;
    };
    // A particle's colour, as a pixel, dimmed as the layer is.
    quint32 colourOf(const Particle& p) const;

    std::vector<Particle> particles_;
    std::vector<QImage> sprites_;
    std::vector<Shape> shapes_;
    std::vector<QRect> vacated_;
    std::vector<Drawn> vacatedPieces_;
    std::function<void(const QRegion&)> paintFrame_;
    QTimer* frames_;
    QRandomGenerator random_;
    bool ownFrames_ = true;
    QElapsedTimer playing_;
    QElapsedTimer sinceFrame_;
    int keep_ = 256;  // of 256, what the dimming leaves of each piece's colour
    bool emitting_ = false;
};

// Over the whole of its parent, what lies beneath it (the parent and its children below this one),
// dimmed on request, with the confetti falling on it. What lies beneath is kept as a picture,
// taken where it is painted, so that the confetti's frames copy it and leave the content beneath
// (an editor's text) alone; typing beneath still shows at once.
class CelebrationBackdrop : public QWidget {
public:
    explicit CelebrationBackdrop(QWidget* parent = nullptr);
    ~CelebrationBackdrop() override;
    ConfettiLayer* confetti() const { return confetti_; }
    void setDimmed(bool dimmed);
    // Paints region of what lies above the picture (the confetti) without painting what lies
    // beneath again.
    void paintFrame(const QRegion& region);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Where what lies above the confetti hides it wholly (in this layer's coordinates): a frame
    // paints nothing there. The opaque part of the cards among this layer's children.
    QRegion hiddenAbove() const;

private:
    // Paints the frame's region straight into the window's pixels where nothing lies above the
    // confetti: the picture beneath and the pieces, and flushes it; no widget paints. Only the
    // vacated rectangles, when given, need the picture again. Returns what is left to paint the
    // usual way.
    QRegion paintIntoWindow(const QRegion& region, const std::vector<QRect>* vacated);
    void paintFrame(const QRegion& region, const std::vector<QRect>* vacated);
    // What lies above the confetti: this layer's children above it and the widgets stacked above
    // this layer, in this layer's coordinates.
    QRegion above() const;
    // Takes into the picture what the painter's target shows beneath this layer in region.
    void keepBeneath(QPainter& painter, const QRegion& region);
    // Paints what lies beneath into the picture (where it cannot be taken).
    void paintBeneath(const QRegion& region);
    void dim(const QRegion& region);

    ConfettiLayer* confetti_;
    QImage beneath_;
    QRegion stale_;  // where the picture may differ from what lies beneath
    bool dimmed_ = false;
    QRegion frame_;  // the area of the frame being painted, while it is
};

// The card in the middle of the dimmed window: a trophy in a gold ring, "Quest Complete!", the quest
// and its points, the level reached when it rose, and "Awesome!".
class CelebrationCard : public QWidget {
public:
    explicit CelebrationCard(QWidget* parent = nullptr);
    void setCompletion(const tessarine_client::QuestCompletion& completion);
    QPushButton* awesomeButton() const { return awesome_; }
    QStringList texts() const;
    // Where the card is painted opaque, in its own coordinates: all of it but its rounded corners.
    QRegion opaqueArea() const;

private:
    QLabel* title_;
    QLabel* message_;
    QWidget* levelUp_ = nullptr;
    QWidget* levelHost_;
    QPushButton* awesome_;
};

class QuestCelebrationHost : public CelebrationBackdrop {
public:
    QuestCelebrationHost(ProviderContainer& container, QWidget* root);
    ~QuestCelebrationHost() override;

    // The completion on screen (none while nothing is celebrated or quests are off).
    std::optional<tessarine_client::QuestCompletion> current() const;
    bool cardShown() const;
    QPushButton* awesomeButton() const { return card_->awesomeButton(); }
    // What the card says ("Quest Complete!", the quest and points, the level line).
    QStringList cardTexts() const;
    void dismissCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void enqueue(const tessarine_client::QuestCompletion& completion);
    void showNext();
    void present(const tessarine_client::QuestCompletion& completion);
    void cover();
    void fetchPending();

    ProviderContainer& container_;
    QPointer<QWidget> root_;
    std::unique_ptr<CelebrationQueue> queue_;
    ZenBusSubscription<tessarine_client::QuestCompletion> subscription_;
    std::unique_ptr<LiveTimer> poll_;
    std::unique_ptr<LiveTimer> dismiss_;
    CelebrationCard* card_;
    bool dismissing_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tessarine_studio
