/*
 * Checks what happens to an error that escapes a guarded body or a launched coroutine: the log
 * gets the owner and the full error, the screen gets a readable message. The fixture swaps Qt's
 * message handler for one that collects lines, so tests can compare the log exactly. A table then
 * maps each kind of failed call to its sentence, through both errorText() and callFailureText().
 */
#include "core/state/guarded.h"
#include "core/state/call_failure_text.h"
#include "core/state/tests/test_async.h"
#include "protocol/definitions/server_exceptions_and_greeting.h"
#include "protocol/endpoint_call_exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>
#include <string_view>

namespace tessarine_studio {
namespace {

using testing::Completer;
using ::testing::ElementsAre;

// Qt's message handler is a plain function without user data, so it finds the running test's list
// through this pointer. It is null between tests, and messages are then dropped.
QStringList* captured = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (captured) captured->append(message);
}

class GuardedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The target is set before the handler is installed, and TearDown() undoes the two in
        // reverse, so the handler never writes to the list of a finished test.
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
    // The owner's name goes to the log only; the screen gets the bare message.
    EXPECT_THAT(lines_, ElementsAre(QStringLiteral("LiveReloadNotifier: socket closed")));
    EXPECT_THAT(shown, ElementsAre(QStringLiteral("socket closed")));
    // The screen callback is optional, and a body that does not throw gives true.
    EXPECT_TRUE(runGuarded(QStringLiteral("X"), [] {}));
}

TEST_F(GuardedTest, NonStandardExceptionsAreCaughtToo) {
    // An int has no what(), so the log falls back to a fixed text.
    EXPECT_FALSE(runGuarded(QStringLiteral("Owner"), [] { throw 42; }));
    EXPECT_THAT(lines_, ElementsAre(QStringLiteral("Owner: unknown error")));
}

TEST_F(GuardedTest, LaunchedCoroutineFailureIsPrintedWhenItHappens) {
    Completer<int> reply;
    QStringList shown;
    // The completer is passed as a parameter, not captured: the coroutine frame keeps its
    // parameters, while a capture would die with the temporary lambda at the end of this
    // statement.
    launch(
        QStringLiteral("ActivityLogger"), [](Completer<int> r) -> QCoro::Task<void> { co_await r.task(); }(reply),
        [&](const QString& message) { shown.append(message); });
    // The coroutine is still suspended on the reply, so there is nothing to report yet.
    EXPECT_TRUE(lines_.isEmpty());
    reply.fail("offline");
    // No events are drained in between, so the failure is reported before fail() returns.
    EXPECT_THAT(lines_, ElementsAre(QStringLiteral("ActivityLogger: offline")));
    EXPECT_THAT(shown, ElementsAre(QStringLiteral("offline")));
}

// Authors read sentences, not exception dumps; the log keeps the full error.
TEST_F(GuardedTest, FailedCallsReadAsPlainSentencesAndTheLogKeepsTheFullError) {
    namespace tc = tessarine_client;
    // One failure and the exact sentence an author should see for it; the name only labels the row
    // in test output.
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString shown;
    };
    // Words sent with a 400 or 409 are shown as they are, and an empty 400 gets a general
    // sentence. The markup of the 502 and the "boom" of the 500 are replaced, while an error that
    // the studio raised itself keeps its own text.
    const Case cases[] = {
        {"network", std::make_exception_ptr(tc::EndpointCallException("Connection refused", -1)),
         QStringLiteral("Could not reach the server.")},
        {"bad request with words", std::make_exception_ptr(tc::EndpointCallException::forStatus(400, "scene is locked")),
         QStringLiteral("scene is locked")},
        {"bad request without", std::make_exception_ptr(tc::EndpointCallException::forStatus(400, "")),
         QStringLiteral("The server refused the request.")},
        {"conflict with words",
         std::make_exception_ptr(tc::EndpointCallException::forStatus(409, "The picture is still used by another book.")),
         QStringLiteral("The picture is still used by another book.")},
        {"proxy page", std::make_exception_ptr(tc::EndpointCallException::forStatus(502, "<html>Bad gateway</html>")),
         QStringLiteral("The server refused the request.")},
        {"forbidden", std::make_exception_ptr(tc::EndpointCallException::forStatus(403, "")),
         QStringLiteral("You are not allowed to do this.")},
        {"server fault", std::make_exception_ptr(tc::EndpointCallException::forStatus(500, "boom")),
         QStringLiteral("The server ran into a problem. Try again later.")},
        {"busy", std::make_exception_ptr(tc::EndpointCallException::forStatus(503, "")),
         QStringLiteral("The server is busy. Try again in a moment.")},
        {"time-out", std::make_exception_ptr(tc::CallTimeoutException(20)),
         QStringLiteral("The server did not answer in time.")},
        {"AI off", std::make_exception_ptr(tc::AiDisabledException("aiEditor")),
         QStringLiteral("This AI feature is turned off for your account.")},
        {"the studio's own", std::make_exception_ptr(std::runtime_error("The file is not a DOCX document.")),
         QStringLiteral("The file is not a DOCX document.")},
        {"not standard", std::make_exception_ptr(42), QStringLiteral("Something unexpected went wrong.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so the log check below sees only this row's lines.
        lines_.clear();
        const QString shown = errorText(c.error);
        EXPECT_EQ(shown, c.shown);
        // Screens with failures of their own take the call's sentence alone.
        const bool own = c.name == std::string_view("the studio's own") || c.name == std::string_view("not standard");
        // The last two rows are not failed calls, so callFailureText() gives nullopt and leaves
        // the wording to the screen.
        EXPECT_EQ(callFailureText(c.error), own ? std::nullopt : std::optional(c.shown));
        // Guards against a class name or a raw status field leaking into the sentence.
        EXPECT_FALSE(shown.contains(QStringLiteral("Exception"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("statusCode"))) << shown.toStdString();
        if (c.name == std::string_view("network")) {
            // Exactly one line, although both functions ran: errorText() logs the error beside its
            // sentence and callFailureText() logs nothing.
            EXPECT_THAT(lines_, ElementsAre(QStringLiteral("Shown as \"Could not reach the server.\": "
                                                           "EndpointCallException: Connection refused, statusCode = -1")));
        }
    }

    // A guarded body prints the full error and hands the screen the sentence.
    lines_.clear();
    QStringList screen;
    runGuarded(
        QStringLiteral("TargetsSection"), [] { throw tc::EndpointCallException("Connection refused", -1); },
        [&](const QString& message) { screen.append(QStringLiteral("Could not save targets: ") + message); });
    // Here the line begins with the owner, and there is no second "Shown as" line for the same
    // error.
    EXPECT_THAT(lines_, ElementsAre(QStringLiteral("TargetsSection: EndpointCallException: Connection refused, "
                                                   "statusCode = -1")));
    // The callback adds its own prefix, so it must receive the sentence without the owner or the
    // status.
    EXPECT_THAT(screen, ElementsAre(QStringLiteral("Could not save targets: Could not reach the server.")));
}

}  // namespace
}  // namespace tessarine_studio
