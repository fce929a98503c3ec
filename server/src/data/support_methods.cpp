// Support tickets and feedback reports (each the author's own, with comments and attachments), and
// the consent requests of outside connectors.

#include "data/data_service_impl.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QDir>
#include <QSaveFile>

#include <cstdio>

namespace tessarine_server::data {

using tessarine_client::DateTime;
using tessarine_client::UuidValue;

namespace {

// addConsentRequest stores requests under this class and pending accepts no other, so writer and
// reader must share the one constant.
constexpr const char* kConsentClass = "ConnectorConsentRequest";
// Shared by the two size checks in uploadAttachment, so the author reads the same message
// whichever form the bytes arrived in.
constexpr const char* kAttachmentTooLarge = "The file is larger than 8 MB. Choose a smaller file.";

// What one of the two kinds of report calls its parts.
struct ReportKind {
    // The name the methods are registered under. registerSupport also compares it to tell tickets
    // from bug reports.
    const char* endpoint;
    // The class the report itself is stored under. Comments and attachments have classes of their
    // own, so listing reports never mixes them in.
    const char* recordClass;
    const char* commentClass;
    const char* attachmentClass;
    const char* idParam;     // the argument naming the report
    const char* linkField;   // the field of a comment or attachment naming it
};

// Tickets use one name for both the argument and the link field. Staff replies written by
// addStaffReply rely on the same class and field names, so a change here must be matched there.
constexpr ReportKind kTickets{"supportTicket", "SupportTicket", "SupportTicketComment", "SupportTicketAttachment",
                              "ticketId", "ticketId"};
// The two names differ for bug reports: a call names the report as reportId, while its comments
// and attachments store it as bugReportId. Mixing them up would make listBy search a field that
// the records do not have.
constexpr ReportKind kReports{"bugReport", "BugReport", "BugReportComment", "BugReportAttachment", "reportId",
                              "bugReportId"};

// Judges by the leading bytes alone, so a text file named photo.png is still recorded as
// application/octet-stream. Empty or shorter content matches no signature and gets that fallback
// too.
std::string mediaTypeOf(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return "image/png";
    if (bytes.startsWith("\xff\xd8\xff")) return "image/jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return "image/gif";
    // RIFF is a container shared with other formats such as WAV, so the form name at bytes 8 to 11
    // has to match as well. Bytes 4 to 7 hold a length and are skipped. The size test makes sure
    // all twelve bytes are there.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return "image/webp";
    return "application/octet-stream";
}

// Pads to six digits: 42 becomes T-000042. The width is a minimum, so 1234567 becomes T-1234567
// and is not cut. addStaffReply finds a ticket by comparing this exact text.
std::string ticketNumber(std::size_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "T-%06zu", n);
    return text;
}

}  // namespace

// Registers the same set of methods for both kinds of report, then the consent methods. The
// handlers run long after this function has returned, so they capture the kind and the helper
// lambdas by value; a reference to a loop variable or local would dangle.
void DataServiceImpl::registerSupport() {
    for (const ReportKind& kind : {kTickets, kReports}) {
        // Compares the text through string_view; comparing two const char* directly would compare
        // addresses.
        const bool tickets = std::string_view(kind.endpoint) == "supportTicket";
        // The report, the caller's own: 404 when missing, 403 when another author's.
        auto report = [this, kind](Call& c) {
            // Parsing the id and writing it out again gives the same form that
            // UuidValue::random().toString() gave when the report was stored. The handlers for
            // comments and attachments call this first, so nothing is read or written before
            // ownership is settled.
            return load(UuidValue::parse(c.text(kind.idParam)).toString(), kind.recordClass, c.session);
        };
        auto authorName = [this](const Call& c) {
            const auto profile = store_.get(c.author());
            // A missing profile and a profile without a pen name both end as an empty string here,
            // and both are shown as Author.
            const std::string pen = profile ? profile->body.value("penName", std::string()) : std::string();
            return pen.empty() ? std::string("Author") : pen;
        };

        add(kind.endpoint, "submit", [this, kind, tickets](Call& c) -> Json {
            // Id, author, status and time are set here and not read from the call, so a client
            // cannot choose them.
            Json body = {{"id", UuidValue::random().toString()},
                         {"authorId", c.author()},
                         {"description", c.text("description")},
                         {"platform", c.text("platform")},
                         {"status", "open"},
                         {"createdAt", now()}};
            if (tickets) {
                body["subject"] = c.text("subject");
                body["source"] = "app";
                body["ticketNumber"] = ticketNumber(store_.listByClass(kind.recordClass).size() + 1);
            } else {
                const std::string title = c.text("title");
                // Refuses a title that is empty or only spaces, tabs and line breaks. Nothing has
                // been stored yet, so a refused report leaves no trace.
                if (title.find_first_not_of(" \t\r\n") == std::string::npos) throw ApiError(400, "A report needs a title.");
                body["title"] = title;
                body["type"] = c.text("type").empty() ? std::string("bug") : c.text("type");
                body["appVersion"] = c.text("appVersion");
            }
            // A copy taken at submission. Without a profile the field is left out; a profile
            // without a pen name gives an empty string.
            if (const auto profile = store_.get(c.author())) body["penName"] = profile->body.value("penName", std::string());
            const std::string id = body.at("id").get<std::string>();
            store_.put({id, kind.recordClass, c.author(), {}, body});
            return body;
        });

        add(kind.endpoint, tickets ? "listMyTickets" : "listMyReports", [this, kind](Call& c) -> Json {
            Json out = Json::array();
            for (const auto& r : newestFirst(store_.listByOwner(kind.recordClass, c.author()))) out.push_back(r.body);
            return out;
        });

        add(kind.endpoint, "listComments", [this, kind, report](Call& c) -> Json {
            const StoredRecord parent = report(c);
            Json out = Json::array();
            for (const auto& r : store_.listBy(kind.commentClass, kind.linkField, parent.id)) out.push_back(r.body);
            return out;
        });

        add(kind.endpoint, "addComment", [this, kind, tickets, report, authorName](Call& c) -> Json {
            const StoredRecord parent = report(c);
            const std::string text = c.text("body");
            if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw ApiError(400, "A comment needs some text.");
            Json body = {{"id", UuidValue::random().toString()},
                         {kind.linkField, parent.id},
                         {"authorName", authorName(c)},
                         {"body", text},
                         {"createdAt", now()}};
            // Marks the author's own words, as opposed to the true that addStaffReply writes.
            // Comments on bug reports do not get the field from here.
            if (tickets) body["isStaffReply"] = false;
            store_.put({body.at("id").get<std::string>(), kind.commentClass, parent.owner, {}, body});
            return body;
        });

        add(kind.endpoint, "listAttachments", [this, kind, report](Call& c) -> Json {
            const StoredRecord parent = report(c);
            Json out = Json::array();
            for (const auto& r : store_.listBy(kind.attachmentClass, kind.linkField, parent.id)) out.push_back(r.body);
            return out;
        });

        add(kind.endpoint, "uploadAttachment", [this, kind, report](Call& c) -> Json {
            const StoredRecord parent = report(c);
            QByteArray bytes;
            // The bytes may come ready-made beside the JSON arguments or as a JSON list of
            // numbers; from here on both are one QByteArray.
            if (c.byteLists && c.byteLists->contains("fileBytes")) {
                bytes = c.byteLists->at("fileBytes");
            } else {
                const Json& list = c.arg("fileBytes");
                // Checked before reserving and converting, so an oversized list costs no second
                // copy in memory.
                if (static_cast<qint64>(list.size()) > kMaxAttachmentBytes) throw ApiError(413, kAttachmentTooLarge);
                bytes.reserve(static_cast<qsizetype>(list.size()));
                // Keeps the low eight bits, so 255 and -1 both become the byte 0xff.
                for (const auto& b : list) bytes.append(static_cast<char>(b.get<std::int64_t>() & 0xff));
            }
            // Needed even after the check on the list, because ready-made bytes have not been
            // measured yet.
            if (bytes.size() > kMaxAttachmentBytes) throw ApiError(413, kAttachmentTooLarge);
            // Counts what the author already stores plus this file. Filling the quota exactly is
            // still allowed; one byte more is refused.
            if (store_.fileBytesOf(c.author()) + bytes.size() > storageQuotaBytes) throw ApiError(413, kStorageFull);
            // Kept under a name of our own: the author's file name never becomes a path.
            const std::string fileId = UuidValue::random().toString();
            QDir dir(dataDir_);
            dir.mkpath(QStringLiteral("files"));
            QSaveFile file(dir.filePath(QStringLiteral("files/") + QString::fromStdString(fileId)));
            // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or
            // short write leaves no partial file under the final name. The conditions run in order
            // and stop at the first failure.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                throw ApiError(500, "Internal server error");
            // Follows the commit, so the quota is not charged for a file that failed to be
            // written.
            store_.putFile(fileId, c.author(), bytes.size());
            std::string name = c.text("fileName");
            if (name.empty()) name = "attachment";
            const std::string url = publicOrigin + "/files/" + fileId;
            Json body = {{"id", UuidValue::random().toString()},
                         {kind.linkField, parent.id},
                         {"fileName", name},
                         {"fileUrl", url},
                         {"mimeType", mediaTypeOf(bytes)},
                         {"uploadedAt", now()},
                         {"storagePath", "files/" + fileId}};
            store_.put({body.at("id").get<std::string>(), kind.attachmentClass, c.author(), {}, body});
            return url;
        });
    }

    // A request is answered by whoever is signed in when the connector sends the author to it:
    // its id is the secret, it lives ten minutes and takes one decision.
    auto pending = [this](Call& c) {
        std::optional<StoredRecord> request = store_.get(UuidValue::parse(c.text("requestId")).toString());
        // An unknown id, a record of another class, an answered request and an expired one all
        // give the same 404. The presence test comes first because the others read the record. A
        // request whose expiry equals the current time already counts as expired.
        if (!request || request->className != kConsentClass || request->body.contains("decision") ||
            microsOf(request->body, "expiresAt") <= DateTime::now().microsecondsSinceEpoch())
            throw ApiError(404, "This consent request is invalid or has expired.");
        return *request;
    };
    add("connectorOAuth", "getPendingConsent", [pending](Call& c) -> Json {
        const StoredRecord request = pending(c);
        // Reading does not use the request up. Just these three fields go out, not the whole
        // stored body.
        return Json{{"clientId", request.body.value("clientId", std::string())},
                    {"resource", request.body.value("resource", std::string())},
                    {"scopes", request.body.value("scopes", Json::array())}};
    });
    for (const auto& [method, decision] : {std::pair{"approveConsent", "approved"}, std::pair{"denyConsent", "denied"}}) {
        // The handler takes its own std::string copy, since the structured binding belongs to the
        // loop.
        add("connectorOAuth", method, [this, pending, decision = std::string(decision)](Call& c) -> Json {
            StoredRecord request = pending(c);
            request.body["decision"] = decision;
            request.body["decidedBy"] = c.author();
            request.body["decidedAt"] = now();
            // Once stored, the decision field makes pending refuse the request, so neither
            // approving nor denying works a second time.
            store_.put(request);
            return decision;
        });
    }
}

// Adds to the ticket's comments, where the author sees it through listComments. Returns false,
// storing nothing, when no ticket has that number. Bug reports have no number and cannot be
// answered this way.
bool DataServiceImpl::addStaffReply(const std::string& ticketNumber, const std::string& text) {
    for (const auto& ticket : store_.listByClass("SupportTicket")) {
        if (ticket.body.value("ticketNumber", std::string()) != ticketNumber) continue;
        Json body = {{"id", UuidValue::random().toString()},
                     {"ticketId", ticket.id},
                     {"authorName", "Tessarine Support"},
                     {"isStaffReply", true},
                     {"body", text},
                     {"createdAt", now()}};
        // Owned by the ticket's author, like the comments that the author adds.
        store_.put({body.at("id").get<std::string>(), "SupportTicketComment", ticket.owner, {}, body});
        return true;
    }
    return false;
}

// Creates the request that pending later looks up and returns its id, which the author's client
// must send back as requestId. It has no owner, since nobody is known to be answering it yet.
std::string DataServiceImpl::addConsentRequest(const std::string& clientId, const std::string& resource,
                                               const std::vector<std::string>& scopes, std::int64_t lifetimeSeconds) {
    const std::string id = UuidValue::random().toString();
    Json body = {{"id", id},
                 {"clientId", clientId},
                 {"resource", resource},
                 {"scopes", scopes},
                 {"createdAt", now()},
                 {"expiresAt", DateTime::fromMicrosecondsSinceEpoch(DateTime::now().microsecondsSinceEpoch() +
                                                                    lifetimeSeconds * 1'000'000)
                                   .toIso8601Utc()}};
    store_.put({id, kConsentClass, {}, {}, std::move(body)});
    return id;
}

}  // namespace tessarine_server::data
