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
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Particle {
        QPointF position;
        QPointF velocity;
        QSizeF size;
        QColor colour;
        double angle = 0;
        double spin = 0;
        QRect bounds() const;
    };
    void emitBurst();

    std::vector<Particle> particles_;
    QTimer* frames_;
    QElapsedTimer playing_;
    QElapsedTimer sinceFrame_;
    bool emitting_ = false;
};

class QuestCelebrationHost : public QWidget {
public:
    QuestCelebrationHost(ProviderContainer& container, QWidget* root);
    ~QuestCelebrationHost() override;

    // The completion on screen (none while nothing is celebrated or quests are off).
    std::optional<tessarine_client::QuestCompletion> current() const;
    bool cardShown() const;
    QPushButton* awesomeButton() const { return awesome_; }
    ConfettiLayer* confetti() const { return confetti_; }
    // What the card says ("Quest Complete!", the quest and points, the level line).
    QStringList cardTexts() const;
    void dismissCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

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
    ConfettiLayer* confetti_;
    QWidget* card_;
    QLabel* title_;
    QLabel* message_;
    QWidget* levelUp_ = nullptr;
    QWidget* levelHost_;
    QPushButton* awesome_;
    bool dismissing_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tessarine_studio
