// The celebration over the window: completions shown one after another, each once, acknowledged
// when they leave (by "Awesome!" or after six seconds), never shown again once seen; nothing
// drawn with quests off, yet each still acknowledged; and the typing underneath left alone. The
// confetti's frames paint nothing beneath again, yet what changes beneath shows at once.
#include "features/quests/celebration_overlay.h"

#include "core/providers/core_providers.h"
#include "core/providers/live_stream_connection.h"
#include "core/providers/quest_providers.h"
#include "core/providers/tests/live_reload_fakes.h"
#include "core/providers/tests/studio_test_support.h"

#include "protocol/definitions/author_profile.h"

#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tessarine_studio::testing {
namespace {

using tessarine_client::AuthorProfile;
using tessarine_client::QuestCompletion;
using tessarine_client::UuidValue;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

QuestCompletion completion(int n, bool leveledUp = false) {
    QuestCompletion c;
    c.id = UuidValue::parse(QStringLiteral("7a3c0004-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
    c.authorId = UuidValue::random();
    c.questName = "Quest " + std::to_string(n);
    c.pointsAwarded = 10 * n;
    c.levelAfter = 3;
    c.leveledUp = leveledUp;
    c.completedAt = tessarine_client::DateTime::utc(2026, 3, 1);
    return c;
}

class CelebrationTest : public StudioFixture {
protected:
    void begin(bool questsOn = true) {
        server.on("quest.getPendingCelebrations", "[]");
        server.on("quest.acknowledgeCompletions", "null");
        AuthorProfile me;
        me.id = UuidValue::random();
        me.authUserId = kUserId;
        me.questsEnabled = questsOn;
        start(true, true, {authorProfileProvider.overrideWithValue(me), liveUpdateClockProvider.overrideWithValue(clock)});
        questTracker().listen(container());
        window.resize(900, 600);
        auto* layout = new QVBoxLayout(&window);
        editor = new QLineEdit(&window);
        layout->addWidget(editor);
        window.show();
        host = new QuestCelebrationHost(container(), &window);
        editor->setFocus();
    }
    void TearDown() override {
        questTracker().forget(container());
        StudioFixture::TearDown();
    }
    std::vector<std::string> acknowledged() {
        std::vector<std::string> out;
        for (const auto& r : server.calls("quest.acknowledgeCompletions"))
            out.push_back(tessarine_client::parseJson(r.body)["ids"][0].get<std::string>());
        return out;
    }
    // The dismiss timer of six seconds.
    bool fireDismiss() {
        for (const auto& t : clock->active(false))
            if (t->delay == std::chrono::seconds(6)) {
                FakeLiveClock::fire(t);
                return true;
            }
        return false;
    }

    std::shared_ptr<FakeLiveClock> clock = std::make_shared<FakeLiveClock>();
    QWidget window;
    QLineEdit* editor = nullptr;
    QuestCelebrationHost* host = nullptr;
};

TEST_F(CelebrationTest, CompletionsShowOneAfterAnotherEachOnceAndAreAcknowledgedWhenTheyLeave) {
    begin();
    ASSERT_TRUE(waitUntil([&] { return server.calls("quest.getPendingCelebrations").size() == 1; })) << "after the first frame";
    for (int n : {1, 2, 3}) questCelebrationBus.fire(completion(n, n == 2));
    questCelebrationBus.fire(completion(1));  // from a fetch, while it is on screen
    ASSERT_TRUE(host->cardShown());
    EXPECT_TRUE(host->cardTexts().contains(QStringLiteral("Congratulations, you completed \"Quest 1\" and have been awarded 10 points!")));
    EXPECT_TRUE(host->confetti()->isPlaying());
    // Typing goes on where it was.
    EXPECT_TRUE(editor->hasFocus() || !window.isActiveWindow());
    EXPECT_EQ(host->awesomeButton()->focusPolicy(), Qt::NoFocus);

    host->awesomeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return host->current() && host->current()->questName == "Quest 2"; }));
    EXPECT_TRUE(host->cardTexts().contains(QStringLiteral("Level up! You reached level 3")));
    ASSERT_TRUE(fireDismiss()) << "left alone, it goes after six seconds";
    ASSERT_TRUE(waitUntil([&] { return host->current() && host->current()->questName == "Quest 3"; }));
    EXPECT_FALSE(host->cardTexts().join(QLatin1Char('|')).contains(QStringLiteral("Level up")));
    questCelebrationBus.fire(completion(1));  // a fetch that was under way brings the first back
    host->dismissCurrent();
    ASSERT_TRUE(waitUntil([&] { return !host->current() && acknowledged().size() == 3; }));
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(acknowledged(), (std::vector<std::string>{completion(1).id.toString(), completion(2).id.toString(),
                                                        completion(3).id.toString()}));
}

TEST_F(CelebrationTest, WithQuestsOffNothingShowsYetEachIsAcknowledged) {
    begin(false);
    questCelebrationBus.fire(completion(7));
    EXPECT_FALSE(host->cardShown());
    EXPECT_FALSE(host->confetti()->isPlaying());
    ASSERT_TRUE(fireDismiss());
    ASSERT_TRUE(waitUntil([&] { return acknowledged().size() == 1; }));
    EXPECT_FALSE(host->cardShown());
}

TEST_F(CelebrationTest, TheFetchOfPendingCompletionsRunsOnceAtATime) {
    server.hold("quest.getPendingCelebrations");
    begin();
    ASSERT_TRUE(waitUntil([&] { return questTracker().isFlushing(); }));
    launch(QStringLiteral("test"), questTracker().flushPending());
    launch(QStringLiteral("test"), questTracker().flushPending());
    server.onJson("quest.getPendingCelebrations", jsonList(std::vector{completion(4)}));
    server.release("quest.getPendingCelebrations");
    ASSERT_TRUE(waitUntil([&] { return host->current().has_value(); }));
    EXPECT_EQ(server.calls("quest.getPendingCelebrations").size(), 1u);
    EXPECT_FALSE(questTracker().isFlushing());
}

TEST_F(CelebrationTest, ConfettiFramesAroundTheCardShowWhatPaintingTheWholeWindowShows) {
    begin();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    questCelebrationBus.fire(completion(1));
    ASSERT_TRUE(host->cardShown());
    drainEvents();
    // The pieces fall from the top centre, through the card and past its corners.
    for (int frame = 0; frame < 40; ++frame) host->confetti()->step();
    ASSERT_GT(host->confetti()->particleCount(), 0u);
    const QImage frames = window.screen()->grabWindow(window.winId()).toImage();
    window.repaint();
    EXPECT_TRUE(frames == window.screen()->grabWindow(window.winId()).toImage())
        << "the frames left the window other than it is";
}

// The frames leave out where the card hides the confetti: it must be opaque there, and only there,
// so that a piece under its rounded corners shows.
TEST_F(CelebrationTest, TheCardHidesTheConfettiOnlyWhereItIsOpaque) {
    CelebrationCard card;
    card.setCompletion(completion(2, true));
    card.adjustSize();
    QImage drawn(card.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    card.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRegion opaque = card.opaqueArea();
    int seeThrough = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const int alpha = qAlpha(drawn.pixel(x, y));
            if (opaque.contains(QPoint(x, y))) {
                ASSERT_EQ(alpha, 255) << "not opaque at " << x << "," << y;
            } else if (alpha < 255) {
                ++seeThrough;
            }
        }
    EXPECT_GT(seeThrough, 0) << "the corners are rounded";
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
}

// A plain colour that counts its paintings.
class Swatch : public QWidget {
public:
    explicit Swatch(QWidget* parent) : QWidget(parent) { setColour(Qt::white); }
    void setColour(const QColor& colour) {
        colour_ = colour;
        update();
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QPainter(this).fillRect(event->rect(), colour_);
    }

private:
    QColor colour_;
};

// What the window shows at a point, as the screen has it.
QColor shownAt(QWidget& window, QPoint at) {
    return window.screen()->grabWindow(window.winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

TEST(CelebrationBackdropTest, ConfettiFramesPaintNothingBeneathYetWhatChangesBeneathShowsAtOnce) {
    QWidget window;
    window.resize(400, 300);
    auto* swatch = new Swatch(&window);
    swatch->setGeometry(window.rect());
    auto* backdrop = new CelebrationBackdrop(&window);
    backdrop->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    ASSERT_TRUE(waitUntil([&] { return swatch->paints > 0; }));
    // The confetti falls from the top centre: no piece reaches this corner.
    const QPoint corner(3, 3);
    ASSERT_TRUE(waitUntil([&] { return shownAt(window, corner) == QColor(Qt::white); })) << "the picture shows what lies beneath";
    drainEvents();

    // Frames, with nothing else going on between them.
    swatch->paints = 0;
    backdrop->confetti()->play();
    backdrop->confetti()->step();
    const QImage top = window.screen()->grabWindow(window.winId(), 100, 0, 200, 60).toImage();
    bool pieces = false;
    for (int y = 0; y < top.height() && !pieces; ++y)
        for (int x = 0; x < top.width() && !pieces; ++x) pieces = top.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(pieces) << "no confetti shows";
    for (int frame = 0; frame < 30; ++frame) backdrop->confetti()->step();
    EXPECT_GT(backdrop->confetti()->particleCount(), 0u);
    EXPECT_EQ(swatch->paints, 0) << "a frame of the confetti painted the content beneath again";

    // A change beneath and a frame over the very same place, at once: the change shows.
    swatch->setColour(Qt::red);
    backdrop->paintFrame(backdrop->rect());
    EXPECT_EQ(shownAt(window, corner), QColor(Qt::red));
    EXPECT_GT(swatch->paints, 0);

    // Dimmed, it shows through darker.
    backdrop->setDimmed(true);
    swatch->setColour(Qt::green);
    ASSERT_TRUE(waitUntil([&] {
        const QColor c = shownAt(window, corner);
        return c.red() == 0 && c.green() > 100 && c.green() < 160 && c.blue() == 0;
    })) << "the green beneath, dimmed";
}

// The confetti lies beneath the dimming: no piece shows brighter than the dimmed window around it,
// though four of its five colours are brighter than that undimmed.
TEST(CelebrationBackdropTest, ConfettiFallsBeneathTheDimming) {
    QWidget window;
    window.resize(403, 300);  // rows not a multiple of four pixels
    auto* swatch = new Swatch(&window);
    swatch->setGeometry(window.rect());
    auto* backdrop = new CelebrationBackdrop(&window);
    backdrop->setGeometry(window.rect());
    backdrop->setDimmed(true);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    const QPoint corner(3, 3);
    ASSERT_TRUE(waitUntil([&] { return shownAt(window, corner).red() < 160; })) << "the window dims";
    const QColor ground = shownAt(window, corner);
    const int dimmedWhite = ground.red();
    EXPECT_EQ(shownAt(window, QPoint(402, 299)), ground) << "the last pixels of a row dim alike";
    drainEvents();

    backdrop->confetti()->play();
    backdrop->confetti()->step();
    const QImage top = window.screen()->grabWindow(window.winId(), 100, 0, 200, 60).toImage();
    int pieces = 0;
    int brightest = 0;
    for (int y = 0; y < top.height(); ++y)
        for (int x = 0; x < top.width(); ++x) {
            const QColor c = top.pixelColor(x, y);
            if (c == ground) continue;
            ++pieces;
            brightest = std::max({brightest, c.red(), c.green(), c.blue()});
        }
    ASSERT_GT(pieces, 0) << "no confetti shows";
    EXPECT_LE(brightest, dimmedWhite + 1) << "a piece shows above the dimming";
}


// What the window shows, as the screen has it.
QImage shown(QWidget& window) { return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32); }

// Frames of confetti show just what painting the whole window again shows, also where something
// lies above the confetti (a card in the layer, a widget stacked above the layer): they paint
// nothing over it, nor leave pieces behind beneath it.
TEST(CelebrationBackdropTest, FramesShowWhatPaintingTheWholeWindowShows) {
    enum class Above { nothing, aChildOfTheLayer, aWidgetAboveTheLayer, aCardsCorner };
    for (const Above above : {Above::nothing, Above::aChildOfTheLayer, Above::aWidgetAboveTheLayer, Above::aCardsCorner}) {
        SCOPED_TRACE(int(above));
        QWidget window;
        window.resize(400, 300);
        auto* swatch = new Swatch(&window);
        swatch->setGeometry(window.rect());
        auto* backdrop = new CelebrationBackdrop(&window);
        backdrop->setGeometry(window.rect());
        backdrop->setDimmed(true);
        Swatch* card = nullptr;
        // Where the pieces fall: from the top centre.
        if (above == Above::aChildOfTheLayer) card = new Swatch(backdrop);
        if (above == Above::aWidgetAboveTheLayer) card = new Swatch(&window);
        if (card) {
            card->setColour(Qt::blue);
            card->setGeometry(150, 40, 100, 60);
        }
        // The real card with its rounded top left corner where the pieces fall.
        CelebrationCard* roundCard = nullptr;
        if (above == Above::aCardsCorner) {
            roundCard = new CelebrationCard(backdrop);
            roundCard->adjustSize();
            roundCard->move(195, 30);
        }
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        ASSERT_TRUE(waitUntil([&] { return shownAt(window, QPoint(3, 3)).red() < 160; })) << "the window dims";
        const QColor ground = shownAt(window, QPoint(3, 3));
        drainEvents();

        backdrop->confetti()->seed(80);
        backdrop->confetti()->play();
        // The corner's see-through pixels: what lies beneath shows there, and the pieces falling on it.
        int piecesInTheCorner = 0;
        for (int frame = 0; frame < 12; ++frame) {
            backdrop->confetti()->step();
            if (!roundCard) continue;
            const QImage corner = shown(window).copy(195, 30, 6, 6);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3 - y; ++x) piecesInTheCorner += corner.pixelColor(x, y) != ground;
        }
        ASSERT_GT(backdrop->confetti()->particleCount(), 0u);
        const QImage frames = shown(window);
        if (card) {
            EXPECT_EQ(frames.pixelColor(200, 70), QColor(Qt::blue)) << "a frame painted over what lies above";
        }
        if (roundCard) {
            EXPECT_GT(piecesInTheCorner, 0) << "no piece showed under the card's rounded corner";
            EXPECT_EQ(frames.pixelColor(260, 60), QColor(Qt::white)) << "a piece showed through the card";
        }
        window.repaint();
        EXPECT_TRUE(frames == shown(window)) << "the frames left the window other than it is";
    }
}

}  // namespace
}  // namespace tessarine_studio::testing
