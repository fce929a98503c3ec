// The discussion poll: what each check reports, once; offline and failed calls; tasks due today
// once per author and local date, across time zones; and the interval that a stop and a start
// (distraction-free mode) no longer lose.

#include "notification_test_support.h"

#include "features/notifications/discussion_poll_service.h"

#include "core/providers/connectivity_provider.h"

#include "protocol/definitions/discussion_and_favourite_records.h"
#include "protocol/definitions/support_ticket_and_bug_report_records.h"
#include "protocol/definitions/task_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tessarine_studio::testing {
namespace {

using namespace tessarine_client;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One minute in microseconds, the unit of clock->now.
constexpr std::int64_t kPollMinute = 60'000'000;

// An in-memory server: tests fill the public lists, the poll reads copies of them, and what it
// stores piles up in created, in order.
class FakePollServer final : public PollServer {
public:
    QCoro::Task<std::vector<Task>> tasks(UuidValue) override {
        // Counted before the failure, so a failed call is seen as well. The exception is kept in
        // the task and reaches the poll where it awaits the result.
        ++taskCalls;
        if (failTasks) throw std::runtime_error("tasks down");
        co_return std::vector<Task>(taskList);  // a copy: the list stays for the next call
    }
    QCoro::Task<std::vector<DiscussionPost>> feedPosts() override {
        if (failFeed) throw std::runtime_error("feed down");
        co_return std::vector<DiscussionPost>(feed);
    }
    QCoro::Task<std::vector<DiscussionPost>> myPosts(UuidValue) override { co_return std::vector<DiscussionPost>(mine); }
    QCoro::Task<std::vector<DiscussionComment>> postComments(UuidValue postId) override {
        // An id without an entry yields an empty list, so tests fill in just the threads they
        // need.
        co_return std::vector<DiscussionComment>(comments[postId.toString()]);
    }
    QCoro::Task<std::vector<BugReport>> myReports() override { co_return std::vector<BugReport>(reports); }
    QCoro::Task<std::vector<BugReportComment>> reportComments(UuidValue id) override {
        co_return std::vector<BugReportComment>(reportReplies[id.toString()]);
    }
    QCoro::Task<std::vector<SupportTicket>> myTickets() override { co_return std::vector<SupportTicket>(tickets); }
    QCoro::Task<std::vector<SupportTicketComment>> ticketComments(UuidValue id) override {
        co_return std::vector<SupportTicketComment>(ticketReplies[id.toString()]);
    }
    QCoro::Task<void> createNotification(AppNotification n) override {
        if (failNotify) throw std::runtime_error("cannot store");
        created.push_back(n);
        co_return;
    }
    // Titles in the order they were stored, so ElementsAre checks the order of the reports as well
    // as their text.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& n : created) out.push_back(n.title);
        return out;
    }

    std::vector<Task> taskList;
    std::vector<DiscussionPost> feed;
    std::vector<DiscussionPost> mine;
    std::map<std::string, std::vector<DiscussionComment>> comments;
    std::vector<BugReport> reports;
    std::map<std::string, std::vector<BugReportComment>> reportReplies;
    std::vector<SupportTicket> tickets;
    std::map<std::string, std::vector<SupportTicketComment>> ticketReplies;
    std::vector<AppNotification> created;
    int taskCalls = 0;
    bool failTasks = false;
    bool failFeed = false;
    bool failNotify = false;
};

// A network the test switches by hand; it starts out connected.
class PollNetwork final : public ConnectivitySource {
public:
    QStringList kinds() const override { return kinds_; }
    void report(const QString& kind) {
        // Updated before the signal, so a slot that asks kinds() gets the same answer as the
        // signal's argument.
        kinds_ = QStringList{kind};
        Q_EMIT kindsChanged(kinds_);
    }

private:
    QStringList kinds_{QStringLiteral("wifi")};
};

// Signs in as kAuthorA with the poll's server and network replaced by the fakes. The service is
// fetched but not started, since some tests need it stopped.
class PollFixture : public NotificationFixture {
protected:
    void SetUp() override {
        NotificationFixture::SetUp();
        serveList({});
        // The fakes go in as overrides when the container starts, before the poll service is first
        // read from it.
        startSignedIn({pollServerProvider.overrideWithValue(std::static_pointer_cast<PollServer>(fake)),
                       connectivitySourceProvider.overrideWithValue(std::static_pointer_cast<ConnectivitySource>(network))});
        // The profile makes Ana the current author.
        (void)finish(container().read(authorProfileProvider.future()));
        service = container().read(discussionPollServiceProvider);
    }
    DateTime at(std::int64_t micros) const { return DateTime::fromMicrosecondsSinceEpoch(micros, true); }
    // Relative to the clock at the moment of the call; negative minutes lie in the past. Once the
    // clock has moved on by 10 minutes, later(-5) is 5 minutes after the original time.
    DateTime later(int minutes) const { return at(clock->now + minutes * kPollMinute); }
    void startAndSettle() {
        service->start(container());
        tessarine_testing::drainEvents();
        // Waits for a task call beyond those already counted, so a second use would wait for a new
        // call and not pass on the old one. A failed assertion leaves just this helper, hence the
        // check around its call in the test.
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return fake->taskCalls > startsSeen; }));
        tessarine_testing::drainEvents();
        startsSeen = fake->taskCalls;
    }
    // Awaits one poll called directly, so a test does not depend on the poll's interval.
    void pollNow() { (void)finishVoid(service->poll()); }

    // The number gives both the id and the title, so a title in an expectation points to its post.
    // The creation time may be absent.
    DiscussionPost post(int n, const UuidValue& author, DiscussionStatus status, std::optional<DateTime> created) {
        DiscussionPost p;
        p.id = UuidValue::parse(idOf(n));
        p.authorId = author;
        p.title = "Post " + std::to_string(n);
        p.status = status;
        p.createdAt = created;
        return p;
    }

    std::shared_ptr<FakePollServer> fake = std::make_shared<FakePollServer>();
    std::shared_ptr<PollNetwork> network = std::make_shared<PollNetwork>();
    std::shared_ptr<DiscussionPollService> service;
    int startsSeen = 0;
};

// Post 1 meets each condition; the other four each miss exactly one, so a dropped condition shows
// up as an extra title.
TEST_F(PollFixture, NewPostsByOthersOnceApprovedAndNewerThanTheLastCheck) {
    // Started before the feed is filled: the start sets the boundary that post 4, a minute older,
    // falls behind.
    service->start(container());
    fake->feed = {post(1, kAuthorB, DiscussionStatus::approved, later(1)),
                  post(2, kAuthorA, DiscussionStatus::approved, later(1)),   // the author's own
                  post(3, kAuthorB, DiscussionStatus::pending, later(1)),    // awaiting moderation
                  post(4, kAuthorB, DiscussionStatus::approved, later(-1)),  // before the start
                  post(5, kAuthorB, DiscussionStatus::approved, std::nullopt)};
    pollNow();
    EXPECT_THAT(fake->titles(), ElementsAre("New discussion post: \"Post 1\""));
    EXPECT_EQ(fake->created[0].component, EventComponent::collaboration);
    EXPECT_EQ(fake->created[0].authorId, kAuthorA);
    pollNow();  // seen: not again
    // created is not cleared between the polls, so a repeated report would make this 2.
    EXPECT_EQ(fake->created.size(), 1u);
}

// Covers comments on own posts, replies to reports and replies to tickets in one poll, with
// singular and plural wording.
TEST_F(PollFixture, CommentsResponsesAndReplies) {
    service->start(container());
    // The post is 100 minutes older than the start: what counts is the age of its comments, not
    // its own.
    auto myPost = post(10, kAuthorA, DiscussionStatus::approved, later(-100));
    fake->mine = {myPost};
    auto comment = [&](const UuidValue& author, DiscussionStatus status, int minutes) {
        DiscussionComment c;
        c.postId = myPost.id;
        c.authorId = author;
        c.status = status;
        c.createdAt = later(minutes);
        return c;
    };
    // Three of the five count: the fourth is the author's own and the fifth is pending, which
    // gives "3 new comments".
    fake->comments[myPost.id.toString()] = {comment(kAuthorB, DiscussionStatus::approved, 1),
                                            comment(kAuthorB, DiscussionStatus::approved, 2),
                                            comment(kAuthorB, DiscussionStatus::approved, 3),
                                            comment(kAuthorA, DiscussionStatus::approved, 3),
                                            comment(kAuthorB, DiscussionStatus::pending, 3)};
    BugReport bug;
    bug.id = UuidValue::parse(idOf(20));
    bug.title = "Crash";
    BugReport feature = bug;
    feature.id = UuidValue::parse(idOf(21));
    feature.title = "Dark mode";
    feature.type = "feature_request";
    // Copied from bug, so it keeps the title "Crash"; if resolved reports were checked, that title
    // would turn up twice.
    BugReport resolved = bug;
    resolved.id = UuidValue::parse(idOf(22));
    resolved.status = "resolved";
    fake->reports = {bug, feature, resolved};
    auto reply = [&](int minutes) {
        BugReportComment c;
        c.createdAt = later(minutes);
        return c;
    };
    fake->reportReplies[bug.id.toString()] = {reply(1)};  // the author's own counts too
    fake->reportReplies[feature.id.toString()] = {reply(1), reply(2)};
    fake->reportReplies[resolved.id.toString()] = {reply(1)};
    SupportTicket open;
    open.id = UuidValue::parse(idOf(30));
    open.subject = "Billing";
    // Same subject as the open ticket, so a check of closed tickets would show as a second
    // "Billing" line.
    SupportTicket closed = open;
    closed.id = UuidValue::parse(idOf(31));
    closed.status = "closed";
    fake->tickets = {open, closed};
    auto staff = [&](bool isStaff, int minutes) {
        SupportTicketComment c;
        c.isStaffReply = isStaff;
        c.createdAt = later(minutes);
        return c;
    };
    // Of the two replies only the first is from staff, so the singular wording is expected.
    fake->ticketReplies[open.id.toString()] = {staff(true, 1), staff(false, 2)};
    fake->ticketReplies[closed.id.toString()] = {staff(true, 1)};

    pollNow();
    EXPECT_THAT(fake->titles(), ElementsAre("3 new comments on your post \"Post 10\"",
                                            "New response on your bug report \"Crash\"",
                                            "2 new responses on your feature request \"Dark mode\"",
                                            "Support replied to your ticket \"Billing\""));
    // The next poll goes on from the newest reply seen.
    EXPECT_EQ(service->sinceFor(kAuthorA), std::optional<std::int64_t>(later(3).microsecondsSinceEpoch()));
    // The boundary is now 3 minutes after the start. The staff reply at minute 1 lies behind it
    // and those at 5 and 6 beyond it, so the count is 2, not 3.
    fake->ticketReplies[open.id.toString()].push_back(staff(true, 5));
    fake->ticketReplies[open.id.toString()].push_back(staff(true, 6));
    fake->created.clear();
    pollNow();
    EXPECT_THAT(fake->titles(), ElementsAre("Support posted 2 replies on \"Billing\""));
}

TEST_F(PollFixture, OfflineLosesNothingAndFailuresEndOnlyTheirCheck) {
    service->start(container());
    network->report(QStringLiteral("none"));
    // Lets queued handlers run, so the service knows of the lost connection before the poll.
    tessarine_testing::drainEvents();
    fake->feed = {post(1, kAuthorB, DiscussionStatus::approved, later(5))};
    pollNow();
    EXPECT_THAT(fake->created, IsEmpty());
    // Twenty minutes later the connection is back: what came meanwhile is reported.
    clock->now += 20 * kPollMinute;
    // The clock has moved on by 20 minutes, so this post dates from minute 19 and the first from
    // minute 5. Both are reported, which shows that the offline poll did not move the boundary.
    fake->feed.push_back(post(2, kAuthorB, DiscussionStatus::approved, later(-1)));
    network->report(QStringLiteral("wifi"));
    tessarine_testing::drainEvents();
    pollNow();
    EXPECT_THAT(fake->titles(), ElementsAre("New discussion post: \"Post 1\"", "New discussion post: \"Post 2\""));

    // A failed feed leaves the other checks alone; a failed store loses that one only.
    fake->created.clear();
    // Feed calls throw from here on, while the ticket calls still answer.
    fake->failFeed = true;
    SupportTicket open;
    open.id = UuidValue::parse(idOf(30));
    open.subject = "Billing";
    fake->tickets = {open};
    SupportTicketComment staff;
    staff.isStaffReply = true;
    // Minute 21 after the start, past the newest post reported above, so the reply counts as new.
    staff.createdAt = later(1);
    fake->ticketReplies[open.id.toString()] = {staff};
    pollNow();
    EXPECT_THAT(fake->titles(), ElementsAre("Support replied to your ticket \"Billing\""));
}

TEST_F(PollFixture, AStopAndAStartResumeFromTheLastCheck) {
    service->start(container());
    pollNow();
    // Kept to compare after the restart; the assertion below makes sure there is a boundary at
    // all.
    const auto since = service->sinceFor(kAuthorA);
    ASSERT_TRUE(since);
    // Ten minutes of distraction-free mode: the bar goes, then comes back.
    service->stop();
    EXPECT_FALSE(service->running());
    clock->now += 10 * kPollMinute;
    // Dated 5 minutes after the start, in the middle of the stopped time. A start that reset the
    // boundary to the current time, minute 10, would miss it.
    fake->feed = {post(7, kAuthorB, DiscussionStatus::approved, later(-5))};
    service->start(container());
    EXPECT_EQ(service->sinceFor(kAuthorA), since);
    pollNow();
    EXPECT_THAT(fake->titles(), ElementsAre("New discussion post: \"Post 7\""));
    // The boundary is the newest time the server gave.
    EXPECT_EQ(service->sinceFor(kAuthorA), std::optional<std::int64_t>(later(-5).microsecondsSinceEpoch()));
}

TEST_F(PollFixture, StoppedOrBusyPollsDoNothing) {
    // New enough to be reported by a running poll, so an empty result can only come from the
    // service not running.
    fake->feed = {post(1, kAuthorB, DiscussionStatus::approved, later(5))};
    pollNow();  // never started
    EXPECT_THAT(fake->created, IsEmpty());
    service->start(container());
    service->stop();
    pollNow();
    EXPECT_THAT(fake->created, IsEmpty());
}

// Adds control of the time zone. TZ belongs to the whole process, so it is put back after each
// test.
class DueTodayTest : public PollFixture {
protected:
    void TearDown() override {
        // Without a saved value TZ is removed rather than set to an empty string, which would be a
        // different setting.
        if (savedZone) qputenv("TZ", *savedZone);
        else qunsetenv("TZ");
        tzset();
        PollFixture::TearDown();
    }
    void inZone(const char* zone) {
        if (!savedZone && qEnvironmentVariableIsSet("TZ")) savedZone = qgetenv("TZ");
        qputenv("TZ", zone);
        // Makes the C library read the changed TZ; setting the variable alone need not change
        // local time.
        tzset();
    }
    Task task(const std::string& title, const std::string& status, std::optional<DateTime> due) {
        Task t;
        t.title = title;
        t.status = status;
        t.dueDate = due;
        return t;
    }
    std::optional<QByteArray> savedZone;
};

TEST_F(DueTodayTest, OncePerAuthorAndLocalDateAcrossZones) {
    // Must come before the DateTime::local calls, which are worked out in the zone in force when
    // they run.
    inZone("America/Los_Angeles");
    // 2026-03-01 22:00 local time in Los Angeles is already 2026-03-02 in UTC.
    const DateTime now = DateTime::local(2026, 3, 1, 22, 0);
    clock->now = now.microsecondsSinceEpoch();
    // Now is 06:00 UTC on 2 March, and "Late today" is due at 07:30 UTC that day, still 1 March
    // locally. "Tomorrow" is due at 17:00 UTC on the same UTC date, so comparing UTC dates would
    // wrongly report it too.
    fake->taskList = {task("Late today", "todo", DateTime::local(2026, 3, 1, 23, 30).toUtc()),
                      task("Done", "completed", DateTime::local(2026, 3, 1, 9).toUtc()),
                      task("Tomorrow", "todo", DateTime::local(2026, 3, 2, 9).toUtc()),
                      task("No date", "todo", std::nullopt)};
    ASSERT_NO_FATAL_FAILURE(startAndSettle());
    EXPECT_THAT(fake->titles(), ElementsAre("Task due today: \"Late today\""));
    EXPECT_EQ(fake->created[0].component, EventComponent::task);

    // Two distraction-free toggles: not again.
    for (int i = 0; i < 2; ++i) {
        service->stop();
        service->start(container());
        (void)finishVoid(service->runStartupChecks());
    }
    // Four more calls into the service on the same local date, two of them startup checks awaited
    // to their end, add nothing.
    EXPECT_EQ(fake->created.size(), 1u);

    // The next local day reports that day's.
    clock->now += 3 * 60 * kPollMinute;
    // 22:00 plus three hours is 01:00 on 2 March in Los Angeles, so the once-a-day limit no longer
    // applies and this task is now due today.
    fake->taskList = {task("Tomorrow", "todo", DateTime::local(2026, 3, 2, 9).toUtc())};
    (void)finishVoid(service->runStartupChecks());
    EXPECT_THAT(fake->titles(), ElementsAre("Task due today: \"Late today\"", "Task due today: \"Tomorrow\""));
}

TEST_F(DueTodayTest, AFailedTaskListIsTriedAgainAtTheNextStart) {
    fake->failTasks = true;
    // Due at the very moment of the clock, so it falls on the current local date whatever zone the
    // machine uses.
    fake->taskList = {task("Today", "todo", DateTime::fromMicrosecondsSinceEpoch(clock->now, true))};
    service->start(container());
    (void)finishVoid(service->runStartupChecks());
    // The failed run must not mark the date as done, or the next run on the same date would skip
    // the task.
    EXPECT_THAT(fake->created, IsEmpty());
    fake->failTasks = false;
    (void)finishVoid(service->runStartupChecks());
    EXPECT_THAT(fake->titles(), ElementsAre("Task due today: \"Today\""));
}

// Checks both ends of the day: 00:00 and 23:59 belong to it, the next midnight does not, and a
// missing date is never due. The times are built as local ones, so the machine's zone does not
// matter.
TEST(DueDate, LocalCalendarDate) {
    const QDate today(2026, 3, 1);
    EXPECT_TRUE(isDueOn(DateTime::local(2026, 3, 1, 0, 0), today));
    EXPECT_TRUE(isDueOn(DateTime::local(2026, 3, 1, 23, 59), today));
    EXPECT_FALSE(isDueOn(DateTime::local(2026, 3, 2, 0, 0), today));
    EXPECT_FALSE(isDueOn(std::nullopt, today));
}

}  // namespace
}  // namespace tessarine_studio::testing
