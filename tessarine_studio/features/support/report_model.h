#pragma once

// What the support dialog and its feedback twin share: one shape for tickets and reports, their
// comments and attachments, the server calls behind them, and the two configurations.

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rich_text_editor {
class RichController;
}

namespace tessarine_studio {

// A support ticket or a feedback report.
struct ReportItem {
    tessarine_client::UuidValue id;
    std::optional<std::string> number;  // tickets: "T-000001"
    std::string title;                  // a ticket's subject, a report's title
    std::string description;            // Delta JSON for those filed here
    std::optional<std::string> platform;
    std::string type = "bug";  // reports only
    std::string status = "open";
    std::string source = "app";  // tickets only
    tessarine_client::DateTime createdAt;
};

struct ReportComment {
    std::string authorName;
    bool isStaffReply = false;
    std::string body;
    tessarine_client::DateTime createdAt;
};

struct ReportAttachment {
    std::string fileName;
    std::string fileUrl;
};

// What a new ticket or report carries.
struct ReportDraft {
    std::string title;
    std::string description;
    std::string type;        // reports only
    std::string appVersion;  // reports only
};

// The server calls of one twin (supportTicket or bugReport).
class ReportBackend {
public:
    virtual ~ReportBackend() = default;
    virtual QCoro::Task<std::vector<ReportItem>> list() = 0;
    virtual QCoro::Task<std::vector<ReportComment>> comments(tessarine_client::UuidValue id) = 0;
    virtual QCoro::Task<std::vector<ReportAttachment>> attachments(tessarine_client::UuidValue id) = 0;
    virtual QCoro::Task<ReportItem> submit(ReportDraft draft) = 0;
    virtual QCoro::Task<void> upload(QByteArray bytes, std::string fileName, tessarine_client::UuidValue id) = 0;
    virtual QCoro::Task<ReportComment> addComment(tessarine_client::UuidValue id, std::string body) = 0;
};

// The platform word sent with every ticket and report.
inline constexpr const char* kReportPlatform = "Linux";

// Where the twins differ.
struct ReportFlavor {
    bool feedback = false;  // false: support tickets
    QString title;
    QString newButton;
    QString emptyList;
    QString emptyComments;
    int fixedWidth = 920;  // support; feedback follows the window
    int fixedHeight = 640;

    static const ReportFlavor& support();
    static const ReportFlavor& feedbackReports();
};

// ---- status, type and dates --------------------------------------------------------------

// Support: "in_progress" → "IN PROGRESS". Feedback: "Open", "In Progress", "Resolved", else as is.
QString statusLabel(const ReportFlavor& flavor, const std::string& status);
// The badge's colour; `forListIcon` picks the fainter grey of an unknown feedback status.
QColor statusColor(const ReportFlavor& flavor, const std::string& status, bool forListIcon = false);
// "Bug" for "bug", "Feature Request" for anything else.
QString reportTypeLabel(const std::string& type);
// "MMM d", "MMM d, y" and "MMM d, h:mm a" in local time.
QString shortDate(const tessarine_client::DateTime& at);
QString longDate(const tessarine_client::DateTime& at);
QString commentTime(const tessarine_client::DateTime& at);
// The list tile's second line: number and date joined by "  ·  ", or the date alone.
QString ticketSubtitle(const ReportItem& item);
// The avatar letter of a comment's author: the first character in upper case, "?" when empty.
QString avatarLetter(const std::string& name);

// ---- attachments -------------------------------------------------------------------------

// The largest file a ticket or report takes (the server refuses more).
inline constexpr qint64 kMaxAttachmentBytes = 8LL * 1024 * 1024;
inline constexpr const char* kAttachmentTooLarge = "Too large — 8 MB at most";

// A picked file: its name, its path (empty when the platform gave none) and whether it is too
// large to send.
struct PendingAttachment {
    QString name;
    QString path;
    bool tooLarge = false;
};
PendingAttachment pendingAttachmentAt(const QString& path);

// The file's bytes, read no further than the limit and one byte: none when it cannot be read or
// has grown past the limit since it was picked.
std::optional<QByteArray> readAttachment(const QString& path, qint64 limit = kMaxAttachmentBytes);

// ---- descriptions ------------------------------------------------------------------------

// A controller over the stored description: a Delta JSON list as rich text, anything else as
// plain text, an empty text as an empty document.
std::unique_ptr<rich_text_editor::RichController> richFromDescription(const std::string& description);
// The controller's document as Delta JSON text.
std::string descriptionOf(const rich_text_editor::RichController& controller);

// ---- stale answers -----------------------------------------------------------------------

// Tells answers for the selection they were asked for from later ones: each selection takes a
// new token, and an answer is applied only while its token is the current one.
class SelectionToken {
public:
    std::uint64_t next() { return ++current_; }
    std::uint64_t current() const { return current_; }
    bool isCurrent(std::uint64_t token) const { return token == current_; }

private:
    std::uint64_t current_ = 0;
};

}  // namespace tessarine_studio
