#pragma once

// The author's cloud storage connections and backup schedules, read from the server (no cache,
// no queue: both need a connection), and the texts the backups card shows for them.

#include "core/services/cloud_backup_oauth/cloud_backup_oauth.h"
#include "core/state/fetch_notifier.h"

#include "protocol/definitions/backup_cloud_storage_and_connector_records.h"
#include "protocol/record_support.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tessarine_studio {

using CloudConnections = std::vector<tessarine_client::CloudStorageConnectionStatus>;
using BackupSchedules = std::vector<tessarine_client::BackupSchedule>;

// Holds the list; a write reloads it (keeping the old list on screen meanwhile), and a failed
// write reaches the caller without a reload.
class CloudStorageConnectionsNotifier : public FetchNotifier<CloudConnections> {
public:
    // Signs in through the browser, then reloads; the status the sign-in returned.
    QCoro::Task<tessarine_client::CloudStorageConnectionStatus> connect(tessarine_client::CloudStorageProvider provider);
    // The server also removes the schedules that used the account.
    QCoro::Task<void> disconnect(tessarine_client::UuidValue connectionId);

protected:
    QCoro::Task<CloudConnections> fetch(Ref ref) override;
    QString owner() const override { return QStringLiteral("CloudStorageConnectionsNotifier"); }
};
extern const NotifierProvider<CloudStorageConnectionsNotifier> cloudStorageConnectionsProvider;

class BackupSchedulesNotifier : public FetchNotifier<BackupSchedules> {
public:
    QCoro::Task<tessarine_client::BackupSchedule> create(tessarine_client::BackupSchedule schedule);
    QCoro::Task<tessarine_client::BackupSchedule> updateSchedule(tessarine_client::BackupSchedule schedule);
    QCoro::Task<void> remove(tessarine_client::UuidValue scheduleId);
    QCoro::Task<tessarine_client::BackupRun> runNow(tessarine_client::UuidValue scheduleId);

protected:
    QCoro::Task<BackupSchedules> fetch(Ref ref) override;
    QString owner() const override { return QStringLiteral("BackupSchedulesNotifier"); }

private:
    template <typename T>
    QCoro::Task<T> reloadAfter(QCoro::Task<T> write);
};
extern const NotifierProvider<BackupSchedulesNotifier> backupSchedulesProvider;

// The sign-in's listener port and clock; tests that run side by side give their own port.
extern const Provider<CloudOAuthOptions> cloudOAuthOptionsProvider;

// ---- texts ----
QString cloudProviderLabel(tessarine_client::CloudStorageProvider provider);
// "Google Drive · ana@fake", or the provider alone.
QString connectionLabel(const tessarine_client::CloudStorageConnectionStatus& connection);
// "Weekly on Monday at 07:05 UTC"
QString cadenceText(const tessarine_client::BackupSchedule& schedule);
// "ZIP · EPUB", or "No formats selected"
QString formatsText(const tessarine_client::BackupSchedule& schedule);
// "<cadence>  ·  <formats>  ·  keep <n>"
QString scheduleSummary(const tessarine_client::BackupSchedule& schedule);
// "<account> → <folder>": "Storage account" when no connection matches, "chosen folder" when the
// schedule has no path.
QString scheduleDestination(const tessarine_client::BackupSchedule& schedule, const CloudConnections& connections);
// "Connected Google Drive (ana@fake)." and the like, with whether it is an error.
struct CardMessage {
    QString text;
    bool isError = false;
    friend bool operator==(const CardMessage&, const CardMessage&) = default;
};
CardMessage connectOutcome(tessarine_client::CloudStorageProvider provider,
                           const tessarine_client::CloudStorageConnectionStatus& status);
// "Backup complete — n file(s) uploaded." or "Backup failed: …"
QString runOutcome(const tessarine_client::BackupRun& run);

// The number drop-down's values: 0 to max by step, with the current one added in order.
std::vector<int> numberChoices(int current, int max, int step = 1);
// "02h", "05m"
QString numberChoiceText(int value, const QString& suffix);

// The editor's working values.
struct ScheduleDraft {
    std::optional<tessarine_client::UuidValue> connectionId;
    std::optional<tessarine_client::UuidValue> projectId;
    // Chosen only once the picker returned a folder: the account's root has the empty id.
    std::optional<std::string> folderId;
    std::optional<std::string> folderPath;
    tessarine_client::BackupFrequency frequency = tessarine_client::BackupFrequency::daily;
    int hour = 2;
    int minute = 0;
    int dayOfWeek = 1;
    int dayOfMonth = 1;
    bool zip = true, docx = false, pdf = false, epub = false;
    int keep = 10;
};
// The starting values for a new schedule (the first valid connection, else the first) or an
// edited one.
ScheduleDraft draftFor(const CloudConnections& connections, const std::optional<tessarine_client::BackupSchedule>& edited);
// The first thing Save must refuse, or none.
std::optional<QString> draftProblem(const ScheduleDraft& draft);
// The record Save closes with; `edited` keeps its id and whether it is active.
tessarine_client::BackupSchedule scheduleFrom(const ScheduleDraft& draft, const tessarine_client::UuidValue& authorId,
                                              const std::optional<tessarine_client::BackupSchedule>& edited);

// The picker's path: the opened folders' names joined by " / ", or "Root".
QString folderPath(const QStringList& openedNames);
// "Use \"Backups\"" or "Use root folder".
QString useFolderLabel(const QStringList& openedNames);

}  // namespace tessarine_studio
