/*
 * Drives TtsService against a fake engine that logs the calls it gets and lets a test raise speech
 * events by hand. play() stops the engine, passes the rate, speaks and starts listening to the
 * engine's events; from then on those events, pause() and stop() move the state between idle,
 * playing and paused. The rate is kept between 0.1 and 1.0 and converted to the engine's own
 * scale. With a null or unavailable engine the service stays idle.
 */
#include "features/tools/tts_service.h"

#include "features/tools/tests/fake_speech_engine.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_testing::FakeSpeechEngine;

TEST(TtsService, PlayStopsSetsTheRateThenSpeaksTheWholeText) {
    FakeSpeechEngine engine;
    TtsService service(&engine);
    std::vector<TtsState> seen;
    QObject::connect(&service, &TtsService::stateChanged, [&seen](TtsState s) { seen.push_back(s); });
    service.play(QStringLiteral("The fog lifted.\nShe ran."));
    EXPECT_EQ(engine.calls, (QStringList{QStringLiteral("stop"), QStringLiteral("rate"), QStringLiteral("say")}));
    EXPECT_EQ(engine.spoken, QStringList{QStringLiteral("The fog lifted.\nShe ran.")});
    EXPECT_DOUBLE_EQ(engine.rates.back(), 0.0);  // 0.5 is the engine's normal speed
    EXPECT_EQ(service.state(), TtsState::playing);
    // One notification only: the stop that play() begins with does not announce idle.
    EXPECT_EQ(seen, std::vector<TtsState>{TtsState::playing});
}

TEST(TtsService, BlankTextIsNotSpoken) {
    FakeSpeechEngine engine;
    TtsService service(&engine);
    service.play(QStringLiteral("  \n\t "));
    // The text is checked before the engine is touched, so not even the leading stop is sent.
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_EQ(service.state(), TtsState::idle);
}

TEST(TtsService, EngineEventsSetTheState) {
    struct Case {
        const char* name;
        std::function<void(FakeSpeechEngine&)> report;
        TtsState after;
    };
    const std::vector<Case> cases{
        {"started", [](FakeSpeechEngine& e) { e.reportStarted(); }, TtsState::playing},
        {"resumed", [](FakeSpeechEngine& e) { e.reportResumed(); }, TtsState::playing},
        {"completed", [](FakeSpeechEngine& e) { e.reportCompleted(); }, TtsState::idle},
        {"cancelled", [](FakeSpeechEngine& e) { e.reportCancelled(); }, TtsState::idle},
        {"paused", [](FakeSpeechEngine& e) { e.reportPaused(); }, TtsState::paused},
        {"error", [](FakeSpeechEngine& e) { e.reportError(QStringLiteral("no audio device")); }, TtsState::idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so no state carries over; the engine is declared first and so
        // outlives the service that points to it.
        FakeSpeechEngine engine;
        TtsService service(&engine);
        service.play(QStringLiteral("text"));  // installs the handlers
        // Starting from paused makes a move to playing or idle a real change.
        service.pause();
        ASSERT_EQ(service.state(), TtsState::paused);
        c.report(engine);
        EXPECT_EQ(service.state(), c.after);
        // The paused event changed nothing above, so it is raised again from playing, where it has
        // to take effect.
        if (c.after == TtsState::paused) {
            engine.reportStarted();
            c.report(engine);
            EXPECT_EQ(service.state(), TtsState::paused);
        }
    }
}

TEST(TtsService, EventsBeforeTheFirstPlayAreNotHeard) {
    FakeSpeechEngine engine;
    TtsService service(&engine);
    engine.reportStarted();
    EXPECT_EQ(service.state(), TtsState::idle);
}

TEST(TtsService, PauseAndStop) {
    FakeSpeechEngine engine;
    TtsService service(&engine);
    service.play(QStringLiteral("a"));
    service.pause();
    EXPECT_EQ(engine.calls.last(), QStringLiteral("pause"));
    EXPECT_EQ(service.state(), TtsState::paused);
    service.stop();
    // play() has already logged a stop, so the last entry is what shows this one.
    EXPECT_EQ(engine.calls.last(), QStringLiteral("stop"));
    EXPECT_EQ(service.state(), TtsState::idle);
}

TEST(TtsService, RatesAreClampedAndMappedToTheEngineScale) {
    // The stored rate is clamped first, then mapped as (rate - 0.5) * 2: 0.75 gives 0.5, while -3
    // becomes 0.1 and gives -0.8.
    const std::vector<std::tuple<double, double, double>> cases{
        // given, stored, engine
        {0.5, 0.5, 0.0},   {0.1, 0.1, -0.8}, {1.0, 1.0, 1.0}, {0.2, 0.2, -0.6},
        {0.75, 0.75, 0.5}, {0.0, 0.1, -0.8}, {-3, 0.1, -0.8}, {7, 1.0, 1.0},
    };
    for (const auto& [given, stored, mapped] : cases) {
        FakeSpeechEngine engine;
        TtsService service(&engine);
        service.setRate(given);
        EXPECT_DOUBLE_EQ(service.rate(), stored) << given;
        // setRate() reaches the engine before any play; back() on an empty list would be
        // undefined.
        ASSERT_FALSE(engine.rates.empty());
        EXPECT_NEAR(engine.rates.back(), mapped, 1e-12) << given;
        // Every later play passes it again.
        service.play(QStringLiteral("x"));
        EXPECT_NEAR(engine.rates.back(), mapped, 1e-12) << given;
    }
}

TEST(TtsService, WithoutAnEngineNothingChanges) {
    TtsService none(nullptr);
    EXPECT_FALSE(none.isAvailable());
    none.play(QStringLiteral("text"));
    none.pause();
    EXPECT_EQ(none.state(), TtsState::idle);

    FakeSpeechEngine engine;
    engine.available = false;
    TtsService unavailable(&engine);
    EXPECT_FALSE(unavailable.isAvailable());
    unavailable.play(QStringLiteral("text"));
    // With a usable engine this call would be logged at once; here the log must stay empty.
    unavailable.setRate(0.8);
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_EQ(unavailable.state(), TtsState::idle);
}

}  // namespace
}  // namespace tessarine_studio
