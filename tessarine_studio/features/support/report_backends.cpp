/*
 * Adapts the client's ticket and bug report endpoints to the one ReportBackend interface, so that
 * callers see report items, comments and attachments and no protocol records. A single class
 * template serves both, its bool parameter picking the endpoint at compile time. A call awaits the
 * endpoint and then converts the answer with the overloads above the class. Nothing here catches
 * exceptions, so a failed call reaches whoever awaits the task.
 */
#include "features/support/report_backends.h"

#include "protocol/client.h"
#include "protocol/definitions/support_ticket_and_bug_report_records.h"
#include "protocol/endpoints/endpoint_bug_report.h"
#include "protocol/endpoints/endpoint_support_ticket.h"

namespace tessarine_studio {

using tessarine_client::UuidValue;

namespace {

ReportItem itemOf(const tessarine_client::SupportTicket& t) {
    ReportItem item;
    item.id = t.id;
    item.number = t.ticketNumber;
    item.title = t.subject;
    item.description = t.description;
    item.platform = t.platform;
    item.status = t.status;
    item.source = t.source;
    item.createdAt = t.createdAt;
    return item;
}

// A bug report fills type but leaves number and source at their ReportItem defaults; a ticket does
// the reverse.
ReportItem itemOf(const tessarine_client::BugReport& r) {
    ReportItem item;
    item.id = r.id;
    item.title = r.title;
    item.description = r.description;
    item.platform = r.platform;
    item.type = r.type;
    item.status = r.status;
    item.createdAt = r.createdAt;
    return item;
}

ReportComment commentOf(const tessarine_client::SupportTicketComment& c) {
    return {c.authorName, c.isStaffReply, c.body, c.createdAt};
}
// The staff flag is fixed at false, so a bug report comment is never marked as a staff reply.
ReportComment commentOf(const tessarine_client::BugReportComment& c) { return {c.authorName, false, c.body, c.createdAt}; }

template <typename List, typename F>
auto mapped(const List& list, F f) {
    // The expression inside decltype is not evaluated, so an empty list is fine here and gives an
    // empty vector.
    std::vector<decltype(f(*list.begin()))> out;
    for (const auto& entry : list) out.push_back(f(entry));
    return out;
}

// The twins' endpoints differ only in their list method and what a filing carries.
template <bool Tickets>
class EndpointBackend final : public ReportBackend {
public:
    explicit EndpointBackend(std::shared_ptr<tessarine_client::Client> client) : client_(std::move(client)) {}

    QCoro::Task<std::vector<ReportItem>> list() override {
        // The local copy keeps the client alive across the co_await even if this backend is
        // destroyed meanwhile. The same line opens the other coroutines, and code after a co_await
        // must not touch members.
        auto client = client_;
        if constexpr (Tickets) {
            // itemOf is overloaded and cannot be passed by name, so a lambda lets the entry's type
            // choose the overload.
            co_return mapped(co_await client->supportTicket.listMyTickets(), [](const auto& t) { return itemOf(t); });
        } else {
            co_return mapped(co_await client->bugReport.listMyReports(), [](const auto& r) { return itemOf(r); });
        }
    }
    QCoro::Task<std::vector<ReportComment>> comments(UuidValue id) override {
        auto client = client_;
        co_return mapped(co_await endpoint(*client).listComments(id), [](const auto& c) { return commentOf(c); });
    }
    QCoro::Task<std::vector<ReportAttachment>> attachments(UuidValue id) override {
        auto client = client_;
        co_return mapped(co_await endpoint(*client).listAttachments(id),
                         [](const auto& a) { return ReportAttachment{a.fileName, a.fileUrl}; });
    }
    QCoro::Task<ReportItem> submit(ReportDraft draft) override {
        auto client = client_;
        if constexpr (Tickets) {
            // draft.type and draft.appVersion are not sent for a ticket.
            co_return itemOf(co_await client->supportTicket.submit(draft.title, draft.description, kReportPlatform));
        } else {
            co_return itemOf(co_await client->bugReport.submit(draft.title, draft.description, kReportPlatform,
                                                               draft.type, draft.appVersion));
        }
    }
    // Parameters are taken by value so that they live in the coroutine frame until the upload
    // ends.
    QCoro::Task<void> upload(QByteArray bytes, std::string fileName, UuidValue id) override {
        auto client = client_;
        co_await endpoint(*client).uploadAttachment(bytes, fileName, id);
    }
    QCoro::Task<ReportComment> addComment(UuidValue id, std::string body) override {
        auto client = client_;
        co_return commentOf(co_await endpoint(*client).addComment(id, body));
    }

private:
    // The discarded branch takes no part in deducing the return type. With a plain if, the two
    // endpoint types would clash and not compile.
    static auto& endpoint(tessarine_client::Client& client) {
        if constexpr (Tickets) {
            return client.supportTicket;
        } else {
            return client.bugReport;
        }
    }

    std::shared_ptr<tessarine_client::Client> client_;
};

}  // namespace

std::shared_ptr<ReportBackend> supportTicketBackend(std::shared_ptr<tessarine_client::Client> client) {
    return std::make_shared<EndpointBackend<true>>(std::move(client));
}
std::shared_ptr<ReportBackend> bugReportBackend(std::shared_ptr<tessarine_client::Client> client) {
    return std::make_shared<EndpointBackend<false>>(std::move(client));
}

}  // namespace tessarine_studio
