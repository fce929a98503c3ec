#include "core/state/guarded.h"
#include "core/state/tests/test_async.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>

namespace tessarine_studio {
namespace {

using testing::Completer;
using ::testing::ElementsAre;

QStringList* captured = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (captured) captured->append(message);
}

class GuardedTest : public ::testing::Test {
protected:
    void SetUp() override {
        captured = &lines_;
        previous_ = qInstallMessageHandler(capture);
    }
    void TearDown() override {
        qInstallMessageHandler(previous_);
        captured = nullptr;
    }
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

TEST_F(GuardedTest, RunGuardedPrintsTheOwnerAndTheErrorAndTellsTheScreen) {
    QStringList shown;
    const bool ok = runGuarded(
        QStringLiteral("LiveReloadNotifier"), [] { throw std::runtime_error("socket closed"); },
        [&](const QString& message) { shown.append(message); });
    EXPECT_FALSE(ok);
    EXPECT_THAT(lines_, ElementsAre(QStringLiteral("LiveReloadNotifier: socket closed")));
    EXPECT_THAT(shown, ElementsAre(QStringLiteral("socket closed")));
    EXPECT_TRUE(runGuarded(QStringLiteral("X"), [] {}));
}

TEST_F(GuardedTest, NonStandardExceptionsAreCaughtToo) {
    EXPECT_FALSE(runGuarded(QStringLiteral("Owner"), [] { throw 42; }));
    EXPECT_THAT(lines_, ElementsAre(QStringLiteral("Owner: unknown error")));
}

TEST_F(GuardedTest, LaunchedCoroutineFailureIsPrintedWhenItHappens) {
    Completer<int> reply;
    QStringList shown;
    launch(
        QStringLiteral("ActivityLogger"), [](Completer<int> r) -> QCoro::Task<void> { co_await r.task(); }(reply),
        [&](const QString& message) { shown.append(message); });
    EXPECT_TRUE(lines_.isEmpty());
    reply.fail("offline");
    EXPECT_THAT(lines_, ElementsAre(QStringLiteral("ActivityLogger: offline")));
    EXPECT_THAT(shown, ElementsAre(QStringLiteral("offline")));
}

}  // namespace
}  // namespace tessarine_studio
