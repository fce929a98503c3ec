// What the twins share: status labels and colours, descriptions read back, attachment sizes.

#include "features/support/report_model.h"
#include "ui/theme/tessarine_colors.h"

#include "controller/rich_controller.h"
#include "document/document.h"

#include "protocol/json.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

// Both flavours are run over overlapping status keys, because the same key reads differently in
// each: "open" must give "OPEN" for support and "Open" for feedback, each with its own colour.
TEST(ReportStatus, LabelsAndColoursOfBothTwins) {
    struct Case {
        bool feedback;
        const char* status;
        const char* label;
        QColor colour;
    };
    // This is a copy, so lowering the alpha leaves the shared ink colour as it is.
    QColor grey40 = TessarineColors::ink;
    grey40.setAlphaF(0.4f);
    // The last row pins the fallback for feedback: a status it doesn't know keeps its raw key as
    // label, underscore included, and gets the ink at 40% alpha.
    const std::vector<Case> cases = {
        {false, "open", "OPEN", QColor::fromRgba(0xFF22C55E)},
        {false, "in_progress", "IN PROGRESS", QColor::fromRgba(0xFFF59E0B)},
        {false, "closed", "CLOSED", TessarineColors::softInk},
        {false, "waiting_on_author", "WAITING ON AUTHOR", TessarineColors::softInk},
        {true, "open", "Open", QColor::fromRgba(0xFF8A4A4A)},
        {true, "in_progress", "In Progress", QColor::fromRgba(0xFFB88A3B)},
        {true, "resolved", "Resolved", QColor::fromRgba(0xFF5C8A64)},
        {true, "wont_fix", "wont_fix", grey40},
    };
    for (const Case& c : cases) {
        const ReportFlavor& flavor = c.feedback ? ReportFlavor::feedbackReports() : ReportFlavor::support();
        EXPECT_EQ(statusLabel(flavor, c.status), QString::fromUtf8(c.label)) << c.status;
        EXPECT_EQ(statusColor(flavor, c.status), c.colour) << c.status;
    }
    // The list icon of an unknown feedback status is fainter still.
    EXPECT_NEAR(statusColor(ReportFlavor::feedbackReports(), "wont_fix", true).alphaF(), 0.3, 0.01);
    EXPECT_EQ(reportTypeLabel("bug"), QStringLiteral("Bug"));
    EXPECT_EQ(reportTypeLabel("feature_request"), QStringLiteral("Feature Request"));
    // Unlike an unknown status, an unknown type isn't shown raw; it takes the feature request
    // label.
    EXPECT_EQ(reportTypeLabel("question"), QStringLiteral("Feature Request"));
}

TEST(ReportTexts, SubtitleAndAvatarLetter) {
    ReportItem item;
    // Local noon keeps the expected day and hour the same in whatever time zone the test runs, and
    // checks that hour 12 prints as 12:00 PM.
    item.createdAt = tessarine_client::DateTime::local(2026, 3, 7, 12);
    // The number is still empty here, so the subtitle must be the date alone, without the
    // separating dot.
    EXPECT_EQ(ticketSubtitle(item), QStringLiteral("Mar 7"));
    item.number = "T-000012";
    EXPECT_EQ(ticketSubtitle(item), QStringLiteral("T-000012  ·  Mar 7"));
    EXPECT_EQ(longDate(item.createdAt), QStringLiteral("Mar 7, 2026"));
    EXPECT_EQ(commentTime(item.createdAt), QStringLiteral("Mar 7, 12:00 PM"));
    EXPECT_EQ(avatarLetter("ana"), QStringLiteral("A"));
    EXPECT_EQ(avatarLetter(""), QStringLiteral("?"));
}

TEST(ReportDescription, StoredTextsReadBackAsRichOrPlainText) {
    struct Case {
        const char* name;
        std::string stored;
        QString text;  // the document's plain text
        bool boldFirst;
    };
    // Only a JSON list of inserts is read as rich text. Anything else, even valid JSON such as []
    // or a lone object, must come back verbatim as plain text, so that what an author typed isn't
    // lost. Each expected text ends in the newline that closes the document, which is why an empty
    // description reads as "\n".
    const std::vector<Case> cases = {
        {"empty", "", QStringLiteral("\n"), false},
        {"rich", R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":" there\n"}])", QStringLiteral("Hello there\n"), true},
        {"plain text", "It crashes when I export.", QStringLiteral("It crashes when I export.\n"), false},
        {"empty list", "[]", QStringLiteral("[]\n"), false},
        {"not inserts", R"([{"retain":3}])", QStringLiteral("[{\"retain\":3}]\n"), false},
        {"an object", R"({"insert":"x"})", QStringLiteral("{\"insert\":\"x\"}\n"), false},
        {"broken JSON", "[{\"insert\":", QStringLiteral("[{\"insert\":\n"), false},
    };
    for (const Case& c : cases) {
        const auto controller = richFromDescription(c.stored);
        // A null controller has to end the test here, since the next lines dereference it.
        ASSERT_TRUE(controller) << c.name;
        EXPECT_EQ(controller->document().toPlainText(), c.text) << c.name;
        // Writing the document back shows that bold survives the round trip, and that plain rows
        // don't gain it. The search expects compact JSON, with no space after the colon.
        const std::string delta = descriptionOf(*controller);
        EXPECT_EQ(delta.find("\"bold\":true") != std::string::npos, c.boldFirst) << c.name << ": " << delta;
    }
}

TEST(ReportAttachments, SizesAreCheckedWhenPickedAndWhileRead) {
    QTemporaryDir dir;
    // Resizing gives the file its length without writing the content from memory. The checks are
    // EXPECT because ASSERT can't be used in a lambda that returns a value.
    auto write = [&](const QString& name, qint64 size) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return file.fileName();
    };
    // The limit is inclusive: exactly kMaxAttachmentBytes passes, one byte more is too large.
    const QString fits = write(QStringLiteral("fits.bin"), kMaxAttachmentBytes);
    const QString over = write(QStringLiteral("over.bin"), kMaxAttachmentBytes + 1);
    EXPECT_FALSE(pendingAttachmentAt(fits).tooLarge);
    EXPECT_TRUE(pendingAttachmentAt(over).tooLarge);
    EXPECT_EQ(pendingAttachmentAt(over).name, QStringLiteral("over.bin"));
    ASSERT_TRUE(readAttachment(fits));
    EXPECT_EQ(readAttachment(fits)->size(), kMaxAttachmentBytes);
    // A file that grew after it was picked is not read past the limit.
    EXPECT_FALSE(readAttachment(over));
    // A missing file and an empty path both give no value, which callers can tell apart from an
    // empty file's content.
    EXPECT_FALSE(readAttachment(dir.filePath(QStringLiteral("gone.bin"))));
    EXPECT_FALSE(readAttachment(QString()));
    // The second argument replaces the default limit, so 3 bytes against a limit of 2 are refused.
    EXPECT_EQ(readAttachment(write(QStringLiteral("small"), 3), 2), std::nullopt);
}

TEST(ReportSelection, AnAnswerCountsOnlyForTheLatestSelection) {
    SelectionToken selection;
    const std::uint64_t first = selection.next();
    EXPECT_TRUE(selection.isCurrent(first));
    // Taking a new token is enough to retire the earlier one; a slow answer still holding the
    // first then fails isCurrent.
    const std::uint64_t second = selection.next();
    EXPECT_FALSE(selection.isCurrent(first));
    EXPECT_TRUE(selection.isCurrent(second));
}

}  // namespace
}  // namespace tessarine_studio
