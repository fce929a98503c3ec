// Support tickets and feedback reports are their author's alone; staff replies come from the
// command line; connector consent requests expire and take one decision.

#include "data_test_support.h"

#include <QDir>

namespace tessarine_server::testing {
namespace {

// Puts support tickets, bug reports and connector consent requests through the service as
// signed-in sessions, then checks the JSON, status codes and stored files that result. The submit
// helpers fill in the fixed arguments, so a test names only what it varies. Staff replies and new
// consent requests enter through direct service methods, and the author then reads them back
// through ordinary calls. Most refusals are checked as a status number; a refused upload arrives
// as an ApiError instead.
class SupportTest : public DataServiceTest {
protected:
    Json submitTicket(const Session& s, const std::string& subject) {
        return call(s, "supportTicket", "submit", {{"subject", subject}, {"description", "[]"}, {"platform", "Linux"}});
    }
    Json submitReport(const Session& s, const std::string& title, const std::string& type = "bug") {
        return call(s, "bugReport", "submit",
                    {{"title", title}, {"description", "[]"}, {"platform", "Linux"}, {"type", type}, {"appVersion", "1.2.3"}});
    }
    // Serves both endpoints, which name their parent differently: tickets pass ticketId as
    // idParam, reports pass reportId. It calls the service directly, so a refusal reaches the test
    // as an exception.
    Json uploadTo(const Session& s, const std::string& endpoint, const std::string& idParam, const Json& id,
                  const QByteArray& bytes, const std::string& name) {
        auto lists = std::make_shared<std::map<std::string, QByteArray>>();
        (*lists)["fileBytes"] = bytes;
        // The argument holds only an empty fileBytes array; the content travels in byteLists under
        // the same key. The context also points at the session, so s has to outlive the call.
        CallContext context{endpoint, "uploadAttachment", {{"fileBytes", Json::array()}, {"fileName", name}, {idParam, id}}, &s};
        context.byteLists = lists;
        return service->call(context);
    }
};

TEST_F(SupportTest, TicketsAreNumberedOpenAndListedToTheirAuthorOnly) {
    const Json first = submitTicket(alice, "Export fails");
    const Json second = submitTicket(bob, "Sync question");
    // One counter serves all authors: Bob's first ticket is T-000002 because Alice's took
    // T-000001. The number is padded to six digits.
    EXPECT_EQ(first.at("ticketNumber"), "T-000001");
    EXPECT_EQ(second.at("ticketNumber"), "T-000002");
    EXPECT_EQ(first.at("status"), "open");
    EXPECT_EQ(first.at("source"), "app");
    EXPECT_EQ(first.at("platform"), "Linux");
    expectDecodes(first, "SupportTicket");

    const Json mine = call(alice, "supportTicket", "listMyTickets", Json::object());
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].at("subject"), "Export fails");
    expectDecodes(mine, "List<SupportTicket>");

    // Another author reaches nothing of it.
    for (const char* method : {"listComments", "listAttachments"})
        EXPECT_EQ(status(bob, "supportTicket", method, {{"ticketId", first.at("id")}}), 403) << method;
    EXPECT_EQ(status(bob, "supportTicket", "addComment", {{"ticketId", first.at("id")}, {"body", "me too"}}), 403);
    EXPECT_THROW(uploadTo(bob, "supportTicket", "ticketId", first.at("id"), "x", "x.txt"), ApiError);
}

TEST_F(SupportTest, StaffRepliesAndTheAuthorsRepliesFormTheConversation) {
    const Json ticket = submitTicket(alice, "Where is my chapter?");
    const Json own = call(alice, "supportTicket", "addComment", {{"ticketId", ticket.at("id")}, {"body", "Hello"}});
    EXPECT_EQ(own.at("isStaffReply"), false);
    EXPECT_EQ(own.at("authorName"), "alice");
    // Staff name a ticket by its number, not its id. This ticket is the first in the test's store,
    // hence T-000001. An unknown number gives false instead of an exception.
    EXPECT_TRUE(service->addStaffReply("T-000001", "We are on it."));
    EXPECT_FALSE(service->addStaffReply("T-000099", "Nobody"));

    const Json comments = call(alice, "supportTicket", "listComments", {{"ticketId", ticket.at("id")}});
    expectDecodes(comments, "List<SupportTicketComment>");
    ASSERT_EQ(comments.size(), 2u);
    // Comments come in the order they were written: Alice's at index 0, the staff reply at 1.
    EXPECT_EQ(comments[1].at("body"), "We are on it.");
    EXPECT_EQ(comments[1].at("isStaffReply"), true);
    // A body of two spaces counts as blank, so it is refused like an empty one.
    EXPECT_EQ(status(alice, "supportTicket", "addComment", {{"ticketId", ticket.at("id")}, {"body", "  "}}), 400);
}

TEST_F(SupportTest, AttachmentsAreRecordedWithTheirAddressAndBytes) {
    // Set before anything is uploaded or listed, so that fileUrl starts with a known origin.
    service->publicOrigin = "http://127.0.0.1:4242";
    const Json ticket = submitTicket(alice, "Picture");
    // The length is given outright: eight bytes of PNG signature and four of "rest" make 12. The
    // name and the content both say PNG, so the image/png below fits either.
    const QByteArray bytes("\x89PNG\r\n\x1a\nrest", 12);
    uploadTo(alice, "supportTicket", "ticketId", ticket.at("id"), bytes, "shot.png");
    // A file picked twice is two uploads.
    uploadTo(alice, "supportTicket", "ticketId", ticket.at("id"), bytes, "shot.png");
    const Json listed = call(alice, "supportTicket", "listAttachments", {{"ticketId", ticket.at("id")}});
    expectDecodes(listed, "List<SupportTicketAttachment>");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].at("fileName"), "shot.png");
    EXPECT_EQ(listed[0].at("mimeType"), "image/png");
    const std::string url = listed[0].at("fileUrl").get<std::string>();
    ASSERT_TRUE(url.starts_with("http://127.0.0.1:4242/files/")) << url;
    // The stored name is what follows the last slash of the address: a path ending in /files/abc
    // gives abc. Comparing whole byte arrays shows that the content survived unchanged.
    EXPECT_EQ(service->storedFile(url.substr(url.rfind('/') + 1)), bytes);
}

TEST_F(SupportTest, AnAttachmentOverEightMegabytesIsRefusedAndNothingKept) {
    const Json report = submitReport(alice, "Crash");
    // The limit is inclusive: exactly kMaxAttachmentBytes is accepted, and one byte more is
    // answered with 413.
    const QByteArray largest(kMaxAttachmentBytes, 'a');
    EXPECT_NO_THROW(uploadTo(alice, "bugReport", "reportId", report.at("id"), largest, "log.txt"));
    try {
        uploadTo(alice, "bugReport", "reportId", report.at("id"), QByteArray(kMaxAttachmentBytes + 1, 'a'), "big.bin");
        FAIL() << "an attachment over the limit was taken";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 413);
    }
    EXPECT_EQ(call(alice, "bugReport", "listAttachments", {{"reportId", report.at("id")}}).size(), 1u);
    // The single file on disk is the accepted log.txt. Listing and directory are both counted, so
    // a refused upload may leave neither a record nor a stray file.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("files"))).entryList(QDir::Files).size(), 1);
}

TEST_F(SupportTest, ReportsKeepTypeVersionAndPlatformAndNeedATitle) {
    const Json report = submitReport(alice, "Dark mode", "feature_request");
    expectDecodes(report, "BugReport");
    EXPECT_EQ(report.at("type"), "feature_request");
    EXPECT_EQ(report.at("appVersion"), "1.2.3");
    EXPECT_EQ(report.at("platform"), "Linux");
    EXPECT_EQ(report.at("status"), "open");
    // The other fields are filled in, so the 400 comes from the title of two spaces.
    EXPECT_EQ(status(alice, "bugReport", "submit",
                     {{"title", "  "}, {"description", "[]"}, {"platform", "Linux"}, {"type", "bug"}, {"appVersion", "1"}}),
              400);
    // For an author without reports the list is empty, not an error.
    EXPECT_EQ(call(bob, "bugReport", "listMyReports", Json::object()).size(), 0u);
    const Json comment = call(alice, "bugReport", "addComment", {{"reportId", report.at("id")}, {"body", "Please"}});
    expectDecodes(comment, "BugReportComment");
    EXPECT_EQ(call(alice, "bugReport", "listComments", {{"reportId", report.at("id")}}).size(), 1u);
}

TEST_F(SupportTest, AMegabyteDescriptionIsKeptWhole) {
    const std::string description(1'000'000, 'w');
    const Json ticket =
        call(alice, "supportTicket", "submit", {{"subject", "Long"}, {"description", description}, {"platform", "Linux"}});
    // Read back through the list, so this measures what was stored, not what submit echoed.
    EXPECT_EQ(call(alice, "supportTicket", "listMyTickets", Json::object())[0].at("description").get<std::string>().size(),
              description.size());
}

TEST_F(SupportTest, AConsentRequestIsShownUntilItsOneDecisionOrItsExpiry) {
    const std::string id = service->addConsentRequest("claude-connector", "https://example.org/mcp",
                                                      {"workspace:read", "workspace:write"});
    // Reading does not use the request up: the approval below still finds it pending.
    const Json consent = call(alice, "connectorOAuth", "getPendingConsent", {{"requestId", id}});
    expectDecodes(consent, "ConnectorOAuthConsent");
    EXPECT_EQ(consent.at("clientId"), "claude-connector");
    EXPECT_EQ(consent.at("scopes"), Json::array({"workspace:read", "workspace:write"}));

    EXPECT_EQ(call(alice, "connectorOAuth", "approveConsent", {{"requestId", id}}), "approved");
    // Decided once: neither a second approval nor a denial nor a read gets through.
    for (const char* method : {"approveConsent", "denyConsent", "getPendingConsent"})
        EXPECT_EQ(status(alice, "connectorOAuth", method, {{"requestId", id}}), 404) << method;

    // A lifetime of 0 is over by the first read, so expiry is tested without waiting.
    const std::string expired = service->addConsentRequest("c", "r", {"workspace:read"}, 0);
    EXPECT_EQ(status(alice, "connectorOAuth", "getPendingConsent", {{"requestId", expired}}), 404);
    EXPECT_EQ(status(alice, "connectorOAuth", "denyConsent", {{"requestId", expired}}), 404);
    // An id that was never issued gets the same 404 as an expired or decided one.
    EXPECT_EQ(status(alice, "connectorOAuth", "getPendingConsent", {{"requestId", "33333333-3333-4333-8333-333333333333"}}), 404);
}

}  // namespace
}  // namespace tessarine_server::testing
