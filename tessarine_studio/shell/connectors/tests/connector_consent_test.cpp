// A connector's consent request: read from the address, shown in place of the content, decided
// once, and the address a second launch hands over.

#include "shell/connectors/launch_address.h"
#include "shell/connectors/oauth_consent_gate.h"
#include "shell/connectors/oauth_consent_request.h"
#include "shell/connectors/oauth_consent_screen.h"
#include "shell/connectors/single_instance.h"

#include "core/providers/client_provider.h"
#include "core/providers/impersonation_provider.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"

#include "test_wait.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessarine_studio {
namespace {

using tessarine_testing::waitUntil;

// Each case is named so that a failure tells which address broke. The refused ones cover the
// separate rules: the exact key, a single value, and the dashed form with nothing around it.
TEST(OAuthConsentRequest, ReadsExactlyOneUuidFromTheAddress) {
    const char* const id = "3f2a9c1e-7b4d-4e8a-9c2f-1a2b3c4d5e6f";
    struct Case {
        const char* name;
        QString address;
        const char* expected;  // null: no request
    };
    const std::vector<Case> cases = {
        {"plain", QStringLiteral("tessarine-studio://consent?connector_oauth_request=%1").arg(QLatin1String(id)), id},
        {"capitals", QStringLiteral("tessarine-studio://consent?connector_oauth_request=3F2A9C1E-7B4D-4E8A-9C2F-1A2B3C4D5E6F"), id},
        {"among others", QStringLiteral("x:/?a=1&connector_oauth_request=%1&b=2").arg(QLatin1String(id)), id},
        {"braces", QStringLiteral("x:/?connector_oauth_request={%1}").arg(QLatin1String(id)), nullptr},
        {"no dashes", QStringLiteral("x:/?connector_oauth_request=3f2a9c1e7b4d4e8a9c2f1a2b3c4d5e6f"), nullptr},
        {"twice, the same", QStringLiteral("x:/?connector_oauth_request=%1&connector_oauth_request=%1").arg(QLatin1String(id)), nullptr},
        {"another key", QStringLiteral("x:/?oauth_request=%1").arg(QLatin1String(id)), nullptr},
        {"empty value", QStringLiteral("x:/?connector_oauth_request="), nullptr},
        {"trailing text", QStringLiteral("x:/?connector_oauth_request=%1x").arg(QLatin1String(id)), nullptr},
        {"no address", QString(), nullptr},
    };
    for (const Case& c : cases) {
        const auto request = OAuthConsentRequest::fromUri(QUrl(c.address));
        if (!c.expected) {
            EXPECT_FALSE(request) << c.name;
            continue;
        }
        ASSERT_TRUE(request) << c.name;
        // For the "capitals" case this also checks the lower-casing, as the expected id is the
        // lower-case one.
        EXPECT_EQ(request->id.toString(), c.expected) << c.name;
    }
}

TEST(OAuthConsentScreen, ScopesAreDescribedOrShownAsTheyCame) {
    EXPECT_EQ(scopeDescription(QStringLiteral("workspace:read")), QStringLiteral("Read your Tessarine workspace"));
    EXPECT_EQ(scopeDescription(QStringLiteral("workspace:write")), QStringLiteral("Create and edit Tessarine content"));
    EXPECT_EQ(scopeDescription(QStringLiteral("workspace:delete")), QStringLiteral("Permanently delete Tessarine content"));
    EXPECT_EQ(scopeDescription(QStringLiteral("billing:all")), QStringLiteral("billing:all"));
    // Empty actions and an empty continue callback will do, because nothing is pressed here.
    OAuthConsentScreen screen(QStringLiteral("client"), QStringLiteral("res"),
                              {QStringLiteral("workspace:read"), QStringLiteral("billing:all")}, {}, {}, {});
    QStringList lines;
    for (auto* l : screen.findChildren<QLabel*>(QStringLiteral("consentScope"))) lines << l->text();
    // Checks the order as well as the wording: the lines follow the order of the scopes passed in.
    EXPECT_EQ(lines, QStringList({QStringLiteral("• Read your Tessarine workspace"), QStringLiteral("• billing:all")}));
}

// A decision that waits until the test lets it end, failing or not.
struct HeldDecision {
    // Counted before the wait, so a second run would show up even while the first is still held.
    int calls = 0;
    // Read only after the timer has fired, so a test can change the outcome up to that moment.
    bool fail = false;
    std::shared_ptr<QTimer> gate = std::make_shared<QTimer>();
    // Single shot: one start(0) lets one held call go, and a retry needs a start of its own.
    HeldDecision() { gate->setSingleShot(true); }
    OAuthConsentScreen::Action action() {
        // The action points back to this object, which therefore has to outlive it; the tests
        // declare it ahead of the screen so that it is destroyed later.
        return [this]() -> QCoro::Task<void> {
            ++calls;
            // This copy in the coroutine's frame keeps the timer alive for as long as it is
            // awaited.
            auto held = gate;
            co_await qCoro(held.get(), &QTimer::timeout);
            if (fail) throw std::runtime_error("offline");
        };
    }
};

TEST(OAuthConsentScreen, AllowPressedTwiceSendsOneApprovalAndEndsDone) {
    HeldDecision approve;
    HeldDecision deny;
    bool continued = false;
    OAuthConsentScreen screen(QStringLiteral("llm"), QStringLiteral("res"), {}, approve.action(), deny.action(),
                              [&] { continued = true; });
    // isVisible is false for every child of a window that is not shown, so the visibility checks
    // below depend on this.
    screen.show();
    screen.allowButton()->click();
    // The first press has already hidden the button, but click() still works on a hidden one, so
    // it is the busy_ check in submit that stops this press.
    screen.allowButton()->click();
    // The same check holds for a direct call with a newly made action, not only for the buttons.
    screen.submit(approve.action());
    EXPECT_TRUE(screen.isBusy());
    EXPECT_FALSE(screen.allowButton()->isVisible());
    // By now the action is waiting for the timeout; the timer fires from the event loop that
    // waitUntil runs.
    approve.gate->start(0);
    ASSERT_TRUE(waitUntil([&] { return screen.isDone(); }));
    // Three attempts, one call.
    EXPECT_EQ(approve.calls, 1);
    EXPECT_EQ(deny.calls, 0);
    EXPECT_TRUE(screen.continueButton()->isVisible());
    EXPECT_FALSE(screen.denyButton()->isVisible());
    screen.continueButton()->click();
    EXPECT_TRUE(continued);
}

TEST(OAuthConsentScreen, AFailedDenialIsRetriedAsADenial) {
    HeldDecision approve;
    HeldDecision deny;
    deny.fail = true;
    OAuthConsentScreen screen(QStringLiteral("llm"), QStringLiteral("res"), {}, approve.action(), deny.action(), {});
    screen.show();
    // The first run: calls becomes 1 and the action waits on the gate.
    screen.denyButton()->click();
    deny.gate->start(0);
    ASSERT_TRUE(waitUntil([&] { return screen.hasFailed(); }));
    EXPECT_TRUE(screen.retryButton()->isVisible());
    // After a failure the choice is not offered again, so the author cannot turn a denial into an
    // approval by way of the retry.
    EXPECT_FALSE(screen.allowButton()->isVisible());
    // Changed before the second run is let go, so that run ends normally.
    deny.fail = false;
    screen.retryButton()->click();
    deny.gate->start(0);
    ASSERT_TRUE(waitUntil([&] { return screen.isDone(); }));
    // One failed run and one retry, with the approval never run.
    EXPECT_EQ(deny.calls, 2);
    EXPECT_EQ(approve.calls, 0);
}

TEST(OAuthConsentGate, ShowsTheContentWithoutARequestAndSendsNothingWhileImpersonating) {
    // A server that is not there: a request that is asked for fails as invalid.
    ProviderContainer container(
        {clientProvider.overrideWithValue(std::make_shared<tessarine_client::Client>("http://127.0.0.1:9/"))});
    // Not deleted here, because the gate makes it its child.
    auto* content = new QWidget;
    OAuthConsentGate gate(container, content);
    gate.show();
    EXPECT_TRUE(gate.showsContent());

    // A default profile is enough, since the gate only asks whether there is one.
    tessarine_client::AuthorProfile viewed;
    container.read(impersonatedProfileProvider.notifier()).enter(viewed);
    // Set after the impersonation has begun, so the gate meets the request for the first time
    // while impersonating.
    container.read(launchAddressProvider.notifier())
        .set(QStringLiteral("x:/?connector_oauth_request=3f2a9c1e-7b4d-4e8a-9c2f-1a2b3c4d5e6f"));
    // Waits, as the gate need not have rendered again by the time set returns.
    ASSERT_TRUE(waitUntil([&] { return !gate.showsContent(); }));
    EXPECT_EQ(gate.messageText(), QStringLiteral("End the impersonation to answer this request."));

    // Once the impersonation ends the request is asked for; this one cannot be had.
    container.read(impersonatedProfileProvider.notifier()).stop();
    // The request id has not changed since the last render; only waitingForImpersonation_ lets the
    // gate start the flow again. The failed load then leads to this message.
    ASSERT_TRUE(waitUntil([&] { return gate.messageText() == QStringLiteral("This consent request is invalid or has expired."); }));

    // An address without a request shows the content again.
    container.read(launchAddressProvider.notifier()).set(QStringLiteral("x:/"));
    // Here render finds no request, drops the message page and forgets the id.
    ASSERT_TRUE(waitUntil([&] { return gate.showsContent(); }));
}

TEST(SingleInstance, ASecondLaunchHandsItsAddressToTheFirst) {
    // A socket in a folder of its own keeps the test away from a studio the user may have running.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("studio.socket"));
    // Nobody listens yet, so the connection fails and nothing is sent.
    EXPECT_FALSE(handOverToRunningStudio(QStringLiteral("x:/?a=1"), name));
    QStringList received;
    SingleInstanceListener listener([&](const QString& address) { received << address; });
    // Has to come before the hand-over, which makes just one attempt to connect.
    ASSERT_TRUE(listener.listen(name));
    // The hand-over waits for the running studio's answer, so it runs beside the event loop.
    bool handed = false;
    QTimer::singleShot(0, [&] { handed = handOverToRunningStudio(QStringLiteral("x:/?a=1"), name); });
    // Both conditions matter: received shows that the listener got the line, handed that the
    // sender counts it as delivered.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1 && handed; }));
    // The line end added for the transfer has been trimmed off again.
    EXPECT_EQ(received.first(), QStringLiteral("x:/?a=1"));
}

}  // namespace
}  // namespace tessarine_studio
