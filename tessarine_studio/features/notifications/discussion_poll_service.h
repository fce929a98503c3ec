#pragma once

// Turns activity the author has not seen into stored notifications: new approved discussion
// posts by others, new approved comments by others on the author's posts, new responses on the
// author's open bug reports and new staff replies on their open support tickets, every poll
// interval while the desktop bar is on screen and the studio is online; and the author's open
// tasks due today, each once per local date in a run.

#include "core/state/provider.h"

#include "protocol/records_fwd.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessarine_studio {

class LiveTimer;
class LiveUpdateClock;

// What the poll reads and writes on the server: the studio's client, or a test's fake.
class PollServer {
public:
    virtual ~PollServer() = default;
    virtual QCoro::Task<std::vector<tessarine_client::Task>> tasks(tessarine_client::UuidValue authorId) = 0;
    virtual QCoro::Task<std::vector<tessarine_client::DiscussionPost>> feedPosts() = 0;
    virtual QCoro::Task<std::vector<tessarine_client::DiscussionPost>> myPosts(tessarine_client::UuidValue authorId) = 0;
    virtual QCoro::Task<std::vector<tessarine_client::DiscussionComment>> postComments(
        tessarine_client::UuidValue postId) = 0;
    virtual QCoro::Task<std::vector<tessarine_client::BugReport>> myReports() = 0;
    virtual QCoro::Task<std::vector<tessarine_client::BugReportComment>> reportComments(
        tessarine_client::UuidValue reportId) = 0;
    virtual QCoro::Task<std::vector<tessarine_client::SupportTicket>> myTickets() = 0;
    virtual QCoro::Task<std::vector<tessarine_client::SupportTicketComment>> ticketComments(
        tessarine_client::UuidValue ticketId) = 0;
    virtual QCoro::Task<void> createNotification(tessarine_client::AppNotification notification) = 0;
};
extern const Provider<std::shared_ptr<PollServer>> pollServerProvider;

inline constexpr std::chrono::seconds kDiscussionPollInterval{300};

class DiscussionPollService {
public:
    DiscussionPollService();
    ~DiscussionPollService();
    DiscussionPollService(const DiscussionPollService&) = delete;
    DiscussionPollService& operator=(const DiscussionPollService&) = delete;

    // Polls every interval with the container's server, clock and connection state, and runs the
    // start-up check (tasks due today) once the current work of the event loop is done. Starting
    // again takes the new container and restarts the timer; each author's interval goes on from
    // their last check.
    void start(ProviderContainer& container);
    // Ends polling; a poll under way finishes.
    void stop();
    bool running() const { return container_ != nullptr; }
    // Takes effect at once when running.
    void setInterval(std::chrono::milliseconds interval);

    // One tick of the timer (tests call it).
    QCoro::Task<void> poll();
    // The start-up check (tests call it).
    QCoro::Task<void> runStartupChecks();

    // The time after which an author's items count as new; none before their first check.
    std::optional<std::int64_t> sinceFor(const tessarine_client::UuidValue& authorId) const;

private:
    struct AuthorMark {
        std::int64_t since = 0;  // microseconds: the last check, as the server's times tell
        QDate dueDay;                       // the local date the tasks below were reported on
        std::set<std::string> dueReported;  // ids of the tasks reported as due that day
    };
    AuthorMark& markFor(const tessarine_client::UuidValue& authorId, std::int64_t nowMicros);

    ProviderContainer* container_ = nullptr;
    std::unique_ptr<LiveTimer> timer_;
    std::chrono::milliseconds interval_ = kDiscussionPollInterval;
    std::map<std::string, AuthorMark> marks_;
    bool busy_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The one service of a container.
extern const Provider<std::shared_ptr<DiscussionPollService>> discussionPollServiceProvider;

// Whether the due date falls on the local calendar date `today`.
bool isDueOn(const std::optional<tessarine_client::DateTime>& dueDate, const QDate& today);

}  // namespace tessarine_studio
