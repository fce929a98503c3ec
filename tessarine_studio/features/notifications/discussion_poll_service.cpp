/*
 * Polls the server for the current author's new activity and stores notifications about what it
 * finds. A timer tick launches poll(), which copies its needs into a PollRun and awaits four
 * checks in turn; they share the run's `since` as lower bound and push `newest` forward, and the
 * result goes back into the author's mark. A separate start-up check compares due dates with the
 * local date and keeps reported task ids in the same mark. The service may be destroyed while a
 * coroutine waits, so the coroutines hold a weak_ptr to `alive_` and test it before touching
 * members again. Without a prior start() both entry points return at once.
 */
#include "features/notifications/discussion_poll_service.h"

#include "features/notifications/notification_providers.h"

#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/live_stream_connection.h"
#include "core/state/guarded.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/discussion_and_favourite_records.h"
#include "protocol/definitions/notification_and_activity_records.h"
#include "protocol/definitions/support_ticket_and_bug_report_records.h"
#include "protocol/definitions/task_record.h"

#include <QTimer>

#include <algorithm>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {

const QString kPollOwner = QStringLiteral("DiscussionPollService");

// Copies the records into a plain vector, so the PollServer interface stays free of the protocol's
// list type.
template <typename T>
std::vector<T> listOf(const RecordList<T>& list) {
    return std::vector<T>(list.begin(), list.end());
}

// Adapts the client to PollServer. Nothing is caught here: a failed call reaches the awaiting
// check as an exception, and poll() relies on that to end that check alone.
class ClientPollServer final : public PollServer {
public:
    explicit ClientPollServer(std::shared_ptr<Client> client) : client_(std::move(client)) {}
    QCoro::Task<std::vector<Task>> tasks(UuidValue authorId) override {
        co_return listOf(co_await client_->task.getTasks(std::nullopt, authorId));
    }
    QCoro::Task<std::vector<DiscussionPost>> feedPosts() override {
        co_return listOf(co_await client_->discussion.getPosts(std::nullopt, std::nullopt, 0));
    }
    QCoro::Task<std::vector<DiscussionPost>> myPosts(UuidValue authorId) override {
        co_return listOf(co_await client_->discussion.getMyPosts(authorId));
    }
    QCoro::Task<std::vector<DiscussionComment>> postComments(UuidValue postId) override {
        co_return listOf(co_await client_->discussion.getComments(postId));
    }
    QCoro::Task<std::vector<BugReport>> myReports() override {
        co_return listOf(co_await client_->bugReport.listMyReports());
    }
    QCoro::Task<std::vector<BugReportComment>> reportComments(UuidValue reportId) override {
        co_return listOf(co_await client_->bugReport.listComments(reportId));
    }
    QCoro::Task<std::vector<SupportTicket>> myTickets() override {
        co_return listOf(co_await client_->supportTicket.listMyTickets());
    }
    QCoro::Task<std::vector<SupportTicketComment>> ticketComments(UuidValue ticketId) override {
        co_return listOf(co_await client_->supportTicket.listComments(ticketId));
    }
    // The reply is dropped; the caller needs to know no more than whether the call threw.
    QCoro::Task<void> createNotification(AppNotification notification) override {
        (void)co_await client_->notifications.createNotification(notification);
    }

private:
    std::shared_ptr<Client> client_;
};

QString quote(const std::string& text) { return QLatin1Char('"') + QString::fromStdString(text) + QLatin1Char('"'); }

// What one poll needs, copied when it starts: the container may take another service meanwhile.
struct PollRun {
    // A raw pointer, so after a wait it may be used only while `alive` has not expired; the shared
    // pointers below need no such test.
    ProviderContainer* container;
    std::shared_ptr<PollServer> server;
    std::shared_ptr<LiveUpdateClock> clock;
    AuthorProfile author;
    std::int64_t since;
    std::int64_t newest;  // the newest server time seen past `since`
    std::weak_ptr<int> alive;  // the service's: the container goes with it

    // Has a side effect: a hit raises `newest`. With since = 1000, an item at 1000 is old, one at
    // 1001 is new and lifts `newest` to 1001. The comparison is strict because the newest item of
    // one poll becomes the next poll's `since` and would otherwise be reported twice. An item
    // without a time is not new.
    bool isNew(const std::optional<DateTime>& createdAt) {
        if (!createdAt || createdAt->microsecondsSinceEpoch() <= since) return false;
        newest = std::max(newest, createdAt->microsecondsSinceEpoch());
        return true;
    }

    // Stores one notification; its failure loses it alone.
    QCoro::Task<void> notify(QString title, EventComponent component) {
        AppNotification n;
        n.id = UuidValue::random();
        n.authorId = author.id;
        n.author = author;
        n.component = component;
        n.title = title.toStdString();
        n.isRead = false;
        n.createdAt = DateTime::fromMicrosecondsSinceEpoch(clock->nowMicros(), true);
        try {
            co_await server->createNotification(std::move(n));
            // Reloads the list for its watchers, the bell and the panel. The service may have gone
            // during the wait, and the container with it.
            if (!alive.expired()) container->invalidate(notificationsProvider);
        } catch (...) {
        }
    }

    QCoro::Task<void> newPosts() {
        const auto posts = co_await server->feedPosts();
        for (const auto& post : posts) {
            // isNew() stands last so that unapproved posts and the author's own do not move
            // `newest`.
            if (post.status != DiscussionStatus::approved || post.authorId == author.id || !isNew(post.createdAt))
                continue;
            const QString title = QStringLiteral("New discussion post: ") + quote(post.title);
            co_await notify(title, EventComponent::collaboration);
        }
    }

    // Groups by post: three new comments on one post give a single notification with the count 3.
    // Comments are requested post by post, so unapproved posts are skipped before that call.
    QCoro::Task<void> commentsOnMyPosts() {
        const auto posts = co_await server->myPosts(author.id);
        for (const auto& post : posts) {
            if (post.status != DiscussionStatus::approved) continue;
            int count = 0;
            const auto comments = co_await server->postComments(post.id);
            for (const auto& c : comments)
                if (c.status == DiscussionStatus::approved && c.authorId != author.id && isNew(c.createdAt)) ++count;
            if (count == 0) continue;
            // Worked out before the wait: a temporary inside a co_await operand is not safe here.
            const QString title = count == 1 ? QStringLiteral("New comment on your post ") + quote(post.title)
                                             : QStringLiteral("%1 new comments on your post ").arg(count) + quote(post.title);
            co_await notify(title, EventComponent::collaboration);
        }
    }

    QCoro::Task<void> bugReportResponses() {
        const auto reports = co_await server->myReports();
        for (const auto& report : reports) {
            if (report.status == "resolved") continue;
            int count = 0;
            // Comments of reports carry no author: every new one counts, the author's own too.
            const auto comments = co_await server->reportComments(report.id);
            for (const auto& c : comments)
                if (isNew(c.createdAt)) ++count;
            if (count == 0) continue;
            const QString kind =
                report.type == "feature_request" ? QStringLiteral("feature request") : QStringLiteral("bug report");
            // The title is appended after arg() has run, so a "%1" typed by a user in a title is
            // not taken for a place marker.
            const QString title = count == 1 ? QStringLiteral("New response on your %1 ").arg(kind) + quote(report.title)
                                             : QStringLiteral("%1 new responses on your %2 ").arg(count).arg(kind) +
                                                   quote(report.title);
            co_await notify(title, EventComponent::task);
        }
    }

    // Counts staff replies alone; the author's own comments on a ticket neither notify nor move
    // `newest`.
    QCoro::Task<void> supportReplies() {
        const auto tickets = co_await server->myTickets();
        for (const auto& ticket : tickets) {
            if (ticket.status == "closed") continue;
            int count = 0;
            const auto comments = co_await server->ticketComments(ticket.id);
            for (const auto& c : comments)
                if (c.isStaffReply && isNew(c.createdAt)) ++count;
            if (count == 0) continue;
            const QString title = count == 1 ? QStringLiteral("Support replied to your ticket ") + quote(ticket.subject)
                                             : QStringLiteral("Support posted %1 replies on ").arg(count) +
                                                   quote(ticket.subject);
            co_await notify(title, EventComponent::task);
        }
    }
};

QDate localDateOf(std::int64_t micros) {
    return DateTime::fromMicrosecondsSinceEpoch(micros, false).toQDateTime().toLocalTime().date();
}

}  // namespace

// Converts to local time before taking the date: a task due at 23:00 UTC belongs to the next day
// for a user two hours ahead. A task without a due date is not due.
bool isDueOn(const std::optional<DateTime>& dueDate, const QDate& today) {
    return dueDate && dueDate->toQDateTime().toLocalTime().date() == today;
}

// Watching the client gives a new server object when the client changes; a poll under way keeps
// the old one through its shared pointer.
const Provider<std::shared_ptr<PollServer>> pollServerProvider{
    "pollServerProvider", [](Ref ref) -> std::shared_ptr<PollServer> {
        return std::make_shared<ClientPollServer>(ref.watch(clientProvider));
    }};

const Provider<std::shared_ptr<DiscussionPollService>> discussionPollServiceProvider{
    "discussionPollServiceProvider", [](Ref) { return std::make_shared<DiscussionPollService>(); }};

DiscussionPollService::DiscussionPollService() = default;

// Defined here because the header merely declares LiveTimer, and destroying the unique_ptr needs
// the full type. After stop(), `alive_` goes with the members, which tells waiting coroutines to
// leave them alone.
DiscussionPollService::~DiscussionPollService() { stop(); }

void DiscussionPollService::start(ProviderContainer& container) {
    container_ = &container;
    // The author's interval starts here the first time; afterwards it goes on from their last check.
    if (const AuthorProfile* author = currentAuthor())
        markFor(author->id, container.read(liveUpdateClockProvider)->nowMicros());
    timer_.reset();
    timer_ = container.read(liveUpdateClockProvider)->start(interval_, true, [this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) launch(kPollOwner, poll());
    });
    // Runs on a later turn of the event loop, so stop() may come first; hence the test of
    // `container_`. Two starts in a row queue two checks, and the ids kept in the mark stop a
    // second report.
    QTimer::singleShot(0, [this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired() && container_) launch(kPollOwner, runStartupChecks());
    });
}

// The marks stay, so a later start() continues each author's interval instead of beginning a new
// one.
void DiscussionPollService::stop() {
    timer_.reset();
    container_ = nullptr;
}

void DiscussionPollService::setInterval(std::chrono::milliseconds interval) {
    interval_ = interval;
    // Restarting also queues the start-up check again. When stopped, the new value waits for the
    // next start().
    if (container_) start(*container_);
}

std::optional<std::int64_t> DiscussionPollService::sinceFor(const UuidValue& authorId) const {
    // Uses find(), not operator[], so that asking does not create a mark.
    auto it = marks_.find(authorId.toString());
    if (it == marks_.end()) return std::nullopt;
    return it->second.since;
}

// Sets the time on the first call for an author alone: a call at 1000 stores 1000, and one at 5000
// still returns the mark with 1000.
DiscussionPollService::AuthorMark& DiscussionPollService::markFor(const UuidValue& authorId, std::int64_t nowMicros) {
    auto [it, added] = marks_.try_emplace(authorId.toString());
    if (added) it->second.since = nowMicros;  // nothing from before the first check is reported
    return it->second;
}

QCoro::Task<void> DiscussionPollService::runStartupChecks() {
    ProviderContainer* container = container_;
    if (!container || !isOnline(*container)) co_return;
    const AuthorProfile* current = currentAuthor();
    if (!current) co_return;
    // The two zeros are `since` and `newest`, which this check does not use: it selects by due
    // date, not by isNew().
    PollRun run{container, container->read(pollServerProvider), container->read(liveUpdateClockProvider), *current,
                0, 0, alive_};
    const std::int64_t now = run.clock->nowMicros();
    const QDate today = localDateOf(now);
    // Each task once per local date: showing the bar again does not repeat them.
    AuthorMark& mark = markFor(run.author.id, now);
    // A new local date empties the set, so ids do not pile up from day to day.
    if (mark.dueDay != today) {
        mark.dueDay = today;
        mark.dueReported.clear();
    }
    const std::weak_ptr<int> alive = alive_;
    const std::string key = run.author.id.toString();
    std::vector<Task> tasks;
    try {
        tasks = co_await run.server->tasks(run.author.id);
    } catch (...) {
        co_return;  // tried again at the next start
    }
    for (const auto& task : tasks) {
        if (task.status == "completed" || !isDueOn(task.dueDate, today)) continue;
        // Tested in each round, because notify() waits and `marks_` belongs to the service.
        if (alive.expired()) co_return;
        auto& reported = marks_[key];
        // The id goes in before the wait, so an overlapping check skips the task. If another check
        // has moved the mark to a new date meanwhile, this one's tasks are stale and stay out of
        // its set.
        if (reported.dueDay != today || !reported.dueReported.insert(task.id.toString()).second) continue;
        const QString title = QStringLiteral("Task due today: ") + quote(task.title);
        co_await run.notify(title, EventComponent::task);
    }
}

QCoro::Task<void> DiscussionPollService::poll() {
    // A tick during a slow poll is dropped; two polls at once would start from the same `since`
    // and report the same items twice.
    if (busy_ || !container_) co_return;
    ProviderContainer* container = container_;
    // Offline or signed out: the interval waits for the next poll that runs.
    if (!isOnline(*container)) co_return;
    const AuthorProfile* current = currentAuthor();
    if (!current) co_return;
    PollRun run{container, container->read(pollServerProvider), container->read(liveUpdateClockProvider), *current,
                0, 0, alive_};
    AuthorMark& mark = markFor(run.author.id, run.clock->nowMicros());
    run.since = mark.since;
    // Starting at the mark means a poll that sees nothing new leaves it unchanged.
    run.newest = mark.since;
    // Set after the early returns, so none of them can leave the service busy.
    busy_ = true;
    const std::weak_ptr<int> alive = alive_;
    // A failed call ends its own check; the others go on.
    try {
        // `since` stays fixed for the whole run: a post at 2000 found here raises `newest` but
        // does not hide a comment at 1500 from the next check.
        co_await run.newPosts();
    } catch (...) {
    }
    try {
        co_await run.commentsOnMyPosts();
    } catch (...) {
    }
    try {
        co_await run.bugReportResponses();
    } catch (...) {
    }
    try {
        co_await run.supportReplies();
    } catch (...) {
    }
    // The checks work on the run's own copies; from here on members are touched again.
    if (alive.expired()) co_return;
    busy_ = false;
    // The next poll goes on from the newest item seen, by the server's own clock.
    auto& after = marks_[run.author.id.toString()];
    // With a mark of 1000 and items at 1200 and 1700, the next poll starts from 1700. Taking the
    // maximum keeps the mark from moving back.
    after.since = std::max(after.since, run.newest);
}

}  // namespace tessarine_studio
