/*
 * Turns report data into the texts, colors and editor documents that a dialog shows, and an edited
 * document back into a string. The chosen ReportFlavor decides how a status is worded and colored.
 * Attachments are measured when picked and again when read, since the file can change in between.
 * The two flavors are the only state kept here.
 */
#include "features/support/report_model.h"

#include "ui/theme/tessarine_colors.h"

#include "controller/rich_controller.h"
#include "delta/delta.h"
#include "document/document.h"

#include "protocol/json.h"

#include <QFile>
#include <QFileInfo>

namespace tessarine_studio {

const ReportFlavor& ReportFlavor::support() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The values go by position: reordering the fields of ReportFlavor means reordering both
    // initializers.
    static const ReportFlavor flavor{false,
                                     QStringLiteral("Support"),
                                     QStringLiteral("New Ticket"),
                                     QStringLiteral("No tickets yet"),
                                     QStringLiteral("No replies yet")};
    return flavor;
}

const ReportFlavor& ReportFlavor::feedbackReports() {
    static const ReportFlavor flavor{true,
                                     QStringLiteral("Feedback"),
                                     QStringLiteral("New Feedback"),
                                     QStringLiteral("No reports yet"),
                                     QStringLiteral("No comments yet")};
    return flavor;
}

// Tickets transform whatever status arrives, so "in_progress" becomes "IN PROGRESS". Feedback
// words three known statuses and shows an unknown one unchanged.
QString statusLabel(const ReportFlavor& flavor, const std::string& status) {
    const QString text = QString::fromStdString(status);
    if (!flavor.feedback) return QString(text).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
    if (status == "open") return QStringLiteral("Open");
    if (status == "in_progress") return QStringLiteral("In Progress");
    if (status == "resolved") return QStringLiteral("Resolved");
    return text;
}

// forListIcon matters only for a feedback status outside the three known ones, which gets the ink
// color at alpha 0.3 in the list and 0.4 elsewhere. For tickets, everything but "open" and
// "in_progress" shares one soft color.
QColor statusColor(const ReportFlavor& flavor, const std::string& status, bool forListIcon) {
    if (!flavor.feedback) {
        if (status == "open") return QColor::fromRgba(0xFF22C55E);
        if (status == "in_progress") return QColor::fromRgba(0xFFF59E0B);
        return TessarineColors::softInk;
    }
    if (status == "open") return QColor::fromRgba(0xFF8A4A4A);
    if (status == "in_progress") return QColor::fromRgba(0xFFB88A3B);
    if (status == "resolved") return QColor::fromRgba(0xFF5C8A64);
    QColor grey = TessarineColors::ink;
    grey.setAlphaF(forListIcon ? 0.3f : 0.4f);
    return grey;
}

// Any value other than "bug", the empty string included, reads as a feature request.
QString reportTypeLabel(const std::string& type) {
    return type == "bug" ? QStringLiteral("Bug") : QStringLiteral("Feature Request");
}

namespace {

QString localText(const tessarine_client::DateTime& at, const QString& format) {
    // Month names in English whatever the locale, as the rest of the studio writes them.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(at.toLocal().toQDateTime(), format);
}

}  // namespace

QString shortDate(const tessarine_client::DateTime& at) { return localText(at, QStringLiteral("MMM d")); }
QString longDate(const tessarine_client::DateTime& at) { return localText(at, QStringLiteral("MMM d, yyyy")); }
// AP switches h to the twelve-hour clock: 14:07 on March 5 gives "Mar 5, 2:07 PM".
QString commentTime(const tessarine_client::DateTime& at) { return localText(at, QStringLiteral("MMM d, h:mm AP")); }

QString ticketSubtitle(const ReportItem& item) {
    const QString date = shortDate(item.createdAt);
    if (!item.number) return date;
    return QString::fromStdString(*item.number) + QStringLiteral("  ·  ") + date;
}

QString avatarLetter(const std::string& name) {
    const QString text = QString::fromStdString(name);
    if (text.isEmpty()) return QStringLiteral("?");
    // A letter outside the first plane is two code units.
    const int length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    // Upper-casing comes last and can lengthen the result, as "ß" becomes "SS".
    return text.left(length).toUpper();
}

PendingAttachment pendingAttachmentAt(const QString& path) {
    const QFileInfo info(path);
    // A file of exactly kMaxAttachmentBytes is not flagged, and neither is a missing one, which
    // shows up only when readAttachment cannot open it.
    return {info.fileName(), path, info.exists() && info.size() > kMaxAttachmentBytes};
}

// An empty path, a failed open, a read error and an oversized file all give nullopt, so the caller
// cannot tell them apart. An empty file is a success with an empty array.
std::optional<QByteArray> readAttachment(const QString& path, qint64 limit) {
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte more than the limit tells a file that grew meanwhile, without reading all of it.
    QByteArray bytes = file.read(limit + 1);
    // A failed read also returns a short or empty array, so without the error check a partial file
    // would pass as whole. With a limit of 10, a 10-byte file yields 10 bytes and passes, while a
    // longer one yields 11 and is refused.
    if (bytes.size() > limit || file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

// Accepts either a JSON array of delta operations or plain text. Whatever does not parse into a
// usable delta leaves document null and is shown as the literal text, so a description is not lost
// for being in another format.
std::unique_ptr<rich_text_editor::RichController> richFromDescription(const std::string& description) {
    namespace rte = rich_text_editor;
    std::unique_ptr<rte::Document> document;
    if (description.empty()) {
        document = std::make_unique<rte::Document>();
    } else {
        try {
            const tessarine_client::Json json = tessarine_client::parseJson(description);
            if (json.is_array()) {
                const rte::Delta delta = rte::Delta::fromJson(json);
                // Only inserts describe a whole document; retains and deletes are edits to some
                // other text. An empty array starts out false and so takes the plain text path
                // too.
                bool inserts = !delta.operations().empty();
                for (const auto& op : delta.operations()) inserts = inserts && op.isInsert();
                if (inserts) document = rte::Document::fromDelta(delta);
            }
        } catch (const std::exception&) {
            document.reset();
        }
        if (!document) {
            rte::Delta delta;
            QString text = QString::fromStdString(description);
            // A delta document has to end with a line break, so "Hi" is inserted as "Hi\n".
            if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
            delta.insert(text);
            document = rte::Document::fromDelta(delta);
        }
    }
    return std::make_unique<rte::RichController>(std::shared_ptr<rte::Document>(std::move(document)));
}

// Counterpart of richFromDescription: it writes the delta and not the bare text, which is how
// formatting is kept.
std::string descriptionOf(const rich_text_editor::RichController& controller) {
    return tessarine_client::dumpJson(controller.document().toDelta().toJson());
}

}  // namespace tessarine_studio
