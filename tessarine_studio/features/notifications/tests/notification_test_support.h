/*
 * Starts a studio whose profile, clock and notification stream are under the test's control, and
 * builds the ids, profiles and notifications to feed it. A test sets the canned replies and, if
 * needed, the author, then calls startSignedIn and reads providers from the container. The
 * overrides share the author, clock and stream objects with the fixture, so a test can change them
 * after the start. A new author takes effect once authorProfileProvider is invalidated.
 */
#pragma once

// What the notification tests share: a studio on a canned server whose signed-in profile the test
// changes, a fake clock and a fake notification stream.

#include "core/providers/tests/live_reload_fakes.h"
#include "core/providers/tests/studio_test_support.h"

#include "features/notifications/notification_providers.h"

#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/live_stream_connection.h"

#include "protocol/definitions/author_profile.h"

#include <stdexcept>

namespace tessarine_studio::testing {

inline const tessarine_client::UuidValue kAuthorA =
    tessarine_client::UuidValue::parse("aaaaaaaa-1111-4111-8111-111111111111");
inline const tessarine_client::UuidValue kAuthorB =
    tessarine_client::UuidValue::parse("bbbbbbbb-2222-4222-8222-222222222222");

// Any id other than kAuthorA gets the pen name "Bo".
inline tessarine_client::AuthorProfile profileOf(const tessarine_client::UuidValue& id) {
    tessarine_client::AuthorProfile p;
    p.id = id;
    p.authUserId = kUserId;
    p.penName = id == kAuthorA ? "Ana" : "Bo";
    return p;
}

// Component and creation time are fixed, so rows differ only in what the caller passes. The id
// must be a parseable UUID, which idOf provides.
inline tessarine_client::AppNotification notificationOf(const std::string& id, const tessarine_client::UuidValue& author,
                                                        const std::string& title, bool read = false) {
    tessarine_client::AppNotification n;
    n.id = tessarine_client::UuidValue::parse(id);
    n.authorId = author;
    n.component = tessarine_client::EventComponent::task;
    n.title = title;
    n.isRead = read;
    n.createdAt = tessarine_client::DateTime::utc(2026, 3, 1, 10);
    return n;
}

// An id of the form 00000000-0000-4000-8000-<twelve digits of n>.
inline std::string idOf(int n) {
    // Room for the 36 characters and the terminator. An int has at most ten digits, so twelve
    // places always suffice: 120 ends in 000000000120.
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

class NotificationFixture : public StudioFixture {
protected:
    struct Signed {
        std::optional<tessarine_client::UuidValue> author = kAuthorA;
    };

    void startSignedIn(std::vector<Override> extra = {}) {
        // A copy of the shared pointer, so the override holds the author's state itself instead of
        // reaching through the fixture.
        auto s = signed_;
        std::vector<Override> overrides{
            authorProfileProvider.overrideWith([s](Ref) -> QCoro::Task<tessarine_client::AuthorProfile> {
                // Checked on each run of the provider, not once at the start. Without an author
                // the load fails before setCurrentAuthor is reached.
                if (!s->author) throw std::runtime_error("Cannot load author profile: not authenticated");
                const auto profile = profileOf(*s->author);
                setCurrentAuthor(profile);
                co_return profile;
            }),
            liveUpdateClockProvider.overrideWithValue(clock),
            notificationUpdatesConnectProvider.overrideWithValue(
                [st = streams](tessarine_client::OutgoingStream<std::string> out, tessarine_client::UuidValue id) {
                    return st->open(std::move(out), id);
                }),
        };
        for (auto& o : extra) overrides.push_back(std::move(o));
        start(true, true, std::move(overrides));
    }
    void TearDown() override {
        // The hook is set outside the container, so it is cleared before the base class tears
        // down; otherwise it could outlive the container it was installed for.
        setNotificationHook({});
        StudioFixture::TearDown();
    }

    // The list once it has stopped loading.
    AsyncValue<NotificationList> loadedList() {
        auto& c = container();
        const auto sub = c.listen(notificationsProvider, [](const auto*, const auto&) {});
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. After a
        // timeout the caller gets the state that is still loading.
        EXPECT_TRUE(tessarine_testing::waitUntil([&] { return !c.read(notificationsProvider).isLoading(); }));
        return c.read(notificationsProvider);
    }
    void serveList(const std::vector<tessarine_client::AppNotification>& list) {
        server.onJson("notifications.getNotifications", jsonList(list));
    }
    static std::vector<std::string> titlesOf(const NotificationList& list) {
        std::vector<std::string> out;
        for (const auto& n : list) out.push_back(n.title);
        return out;
    }

    std::shared_ptr<Signed> signed_ = std::make_shared<Signed>();
    std::shared_ptr<FakeLiveClock> clock = std::make_shared<FakeLiveClock>();
    std::shared_ptr<FakeStreams<tessarine_client::AppNotification>> streams =
        std::make_shared<FakeStreams<tessarine_client::AppNotification>>();
};

}  // namespace tessarine_studio::testing
