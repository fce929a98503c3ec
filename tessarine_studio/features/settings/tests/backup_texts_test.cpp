#include "features/settings/backup_provider.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace tessarine_client;

BackupSchedule weekly(std::optional<std::int64_t> day, std::int64_t hour = 7, std::int64_t minute = 5) {
    BackupSchedule s;
    s.frequency = BackupFrequency::weekly;
    s.dayOfWeek = day;
    s.hourUtc = hour;
    s.minuteUtc = minute;
    return s;
}

CloudStorageConnectionStatus connection(bool valid, std::optional<std::string> account = std::nullopt) {
    CloudStorageConnectionStatus c;
    c.id = UuidValue::random();
    c.provider = CloudStorageProvider::googleDrive;
    c.accountLabel = std::move(account);
    c.isValid = valid;
    return c;
}

TEST(BackupTextsTest, Cadences) {
    BackupSchedule daily;
    daily.frequency = BackupFrequency::daily;
    daily.hourUtc = 0;
    daily.minuteUtc = 0;
    BackupSchedule monthly;
    monthly.frequency = BackupFrequency::monthly;
    monthly.hourUtc = 23;
    monthly.minuteUtc = 55;
    const std::pair<BackupSchedule, const char*> cases[] = {
        {weekly(1), "Weekly on Monday at 07:05 UTC"},     {weekly(std::nullopt), "Weekly on Monday at 07:05 UTC"},
        {weekly(0), "Weekly on Monday at 07:05 UTC"},     {weekly(9), "Weekly on Sunday at 07:05 UTC"},
        {weekly(7), "Weekly on Sunday at 07:05 UTC"},     {daily, "Daily at 00:00 UTC"},
        {monthly, "Monthly on day 1 at 23:55 UTC"},
    };
    for (const auto& [schedule, text] : cases) EXPECT_EQ(cadenceText(schedule), QString::fromUtf8(text));
}

TEST(BackupTextsTest, RowLines) {
    BackupSchedule s = weekly(1);
    s.includeZip = true;
    s.includeEpub = true;
    s.retentionCount = 3;
    EXPECT_EQ(scheduleSummary(s), QStringLiteral("Weekly on Monday at 07:05 UTC  ·  ZIP · EPUB  ·  keep 3"));
    s.includeZip = s.includeEpub = false;
    EXPECT_EQ(formatsText(s), QStringLiteral("No formats selected"));
    s.includeZip = s.includeDocx = s.includePdf = s.includeEpub = true;
    EXPECT_EQ(formatsText(s), QStringLiteral("ZIP · DOCX · PDF · EPUB"));

    const auto account = connection(true, "ana@fake");
    s.connectionId = account.id;
    s.destinationFolderPath = "Backups";
    EXPECT_EQ(scheduleDestination(s, {account}), QStringLiteral("Google Drive · ana@fake → Backups"));
    s.destinationFolderPath.reset();
    EXPECT_EQ(scheduleDestination(s, {}), QStringLiteral("Storage account → chosen folder"));
}

TEST(BackupTextsTest, Outcomes) {
    EXPECT_EQ(connectOutcome(CloudStorageProvider::googleDrive, connection(true, "ana@fake")),
              (CardMessage{QStringLiteral("Connected Google Drive (ana@fake)."), false}));
    EXPECT_EQ(connectOutcome(CloudStorageProvider::dropbox, connection(true)),
              (CardMessage{QStringLiteral("Connected Dropbox."), false}));
    EXPECT_EQ(connectOutcome(CloudStorageProvider::oneDrive, connection(false)),
              (CardMessage{QStringLiteral("Connected, but the account needs attention."), true}));
    BackupRun run;
    run.status = BackupRunStatus::success;
    run.fileCount = 2;
    EXPECT_EQ(runOutcome(run), QStringLiteral("Backup complete — 2 file(s) uploaded."));
    run.status = BackupRunStatus::running;
    run.fileCount.reset();
    EXPECT_EQ(runOutcome(run), QStringLiteral("Backup failed: unknown error"));
}

TEST(BackupTextsTest, NumberChoicesKeepAStoredMinute) {
    const auto minutes = numberChoices(7, 59, 5);
    ASSERT_EQ(minutes.size(), 13u);
    EXPECT_EQ(minutes[1], 5);
    EXPECT_EQ(minutes[2], 7);
    EXPECT_EQ(minutes[3], 10);
    EXPECT_EQ(numberChoiceText(7, QStringLiteral("m")), QStringLiteral("07m"));
    EXPECT_EQ(numberChoices(2, 23).size(), 24u);
    EXPECT_EQ(numberChoiceText(2, QStringLiteral("h")), QStringLiteral("02h"));
}

TEST(BackupTextsTest, EditorStartsOnTheFirstValidConnection) {
    const auto broken = connection(false), good = connection(true);
    EXPECT_EQ(draftFor({broken, good}, std::nullopt).connectionId, good.id);
    EXPECT_EQ(draftFor({broken}, std::nullopt).connectionId, broken.id);
    const ScheduleDraft fresh = draftFor({good}, std::nullopt);
    EXPECT_EQ(fresh.hour, 2);
    EXPECT_EQ(fresh.keep, 10);
    EXPECT_TRUE(fresh.zip);
    EXPECT_FALSE(fresh.folderId);
}

TEST(BackupTextsTest, EditorChecksInTheirOrder) {
    ScheduleDraft d = draftFor({connection(true)}, std::nullopt);
    d.zip = false;
    EXPECT_EQ(draftProblem(d), QStringLiteral("Choose a destination folder."));
    d.folderId = "";  // the root
    EXPECT_EQ(draftProblem(d), QStringLiteral("Select at least one format to back up."));
    d.epub = true;
    EXPECT_EQ(draftProblem(d), std::nullopt) << "the root is a destination";
}

TEST(BackupTextsTest, SavedRecordsCarryOnlyTheirCadencesDay) {
    const auto account = connection(true);
    BackupSchedule stored = weekly(3);
    stored.isActive = false;
    stored.connectionId = account.id;
    stored.destinationFolderId = "f1";
    ScheduleDraft d = draftFor({account}, stored);
    EXPECT_EQ(d.dayOfWeek, 3);
    d.frequency = BackupFrequency::daily;
    const UuidValue author = UuidValue::random();
    const BackupSchedule saved = scheduleFrom(d, author, stored);
    EXPECT_FALSE(saved.dayOfWeek);
    EXPECT_FALSE(saved.dayOfMonth);
    EXPECT_EQ(saved.id, stored.id);
    EXPECT_FALSE(saved.isActive);
    EXPECT_EQ(saved.authorId, author);
    const BackupSchedule fresh = scheduleFrom(draftFor({account}, std::nullopt), author, std::nullopt);
    EXPECT_TRUE(fresh.isActive);
    EXPECT_NE(fresh.id, stored.id);
}

TEST(BackupTextsTest, PickerPaths) {
    EXPECT_EQ(folderPath({}), QStringLiteral("Root"));
    EXPECT_EQ(folderPath({QStringLiteral("Backups"), QStringLiteral("2026")}), QStringLiteral("Backups / 2026"));
    EXPECT_EQ(useFolderLabel({}), QStringLiteral("Use root folder"));
    EXPECT_EQ(useFolderLabel({QStringLiteral("Backups")}), QStringLiteral("Use \"Backups\""));
}

}  // namespace
}  // namespace tessarine_studio
