/*
 * Loads the author's cloud connections and backup schedules through the client, writes changes to
 * them, and turns the records into texts and editor values. A successful write invalidates its
 * provider so that the list is fetched again. The coroutines that write take the container and a
 * lifetime token before they first suspend, and look at the token before invalidating, because the
 * notifier may be gone by then. An edit goes from draftFor through draftProblem to scheduleFrom,
 * whose record fits create and updateSchedule.
 */
#include "features/settings/backup_provider.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"

namespace tessarine_studio {

using namespace tessarine_client;

namespace {

// Copies the client's list type into the plain vector that the notifiers hold.
template <typename T>
std::vector<T> listOf(RecordList<T> list) {
    return std::vector<T>(list.begin(), list.end());
}

// Without a signed-in author the lists are empty.
QCoro::Task<bool> signedIn(Ref& ref) {
    // Whatever makes the profile future fail counts as not signed in, so the caller gets an empty
    // list rather than an error.
    try {
        (void)co_await ref.read(authorProfileProvider.future());
        // The ref may have been unmounted during the wait; false makes fetch return before it
        // reads from the ref again.
        co_return ref.mounted();
    } catch (...) {
        co_return false;
    }
}

// Pads to two digits with zeros: 7 becomes "07", while a longer number stays whole.
QString two(std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Starts at index 0 with Monday, while a schedule counts its days from 1; cadenceText converts.
const char* const kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

}  // namespace

QCoro::Task<CloudConnections> CloudStorageConnectionsNotifier::fetch(Ref ref) {
    if (!co_await signedIn(ref)) co_return CloudConnections{};
    auto client = ref.read(clientProvider);
    // Outside the try block of signedIn, so a failing list call leaves fetch as an exception and
    // is not mistaken for an empty list.
    co_return listOf(co_await client->cloudStorage.listConnections());
}

QCoro::Task<CloudStorageConnectionStatus> CloudStorageConnectionsNotifier::connect(CloudStorageProvider provider) {
    ProviderContainer& container = ref().container();
    // Taken before the first co_await. After it the code uses only locals, since the notifier may
    // have been disposed of while the browser sign-in was running.
    const auto alive = lifetime();
    auto client = container.read(clientProvider);
    CloudOAuthCalls calls;
    // The callbacks capture the client by value, so they do not depend on the notifier during the
    // sign-in.
    calls.startOAuth = [client](CloudStorageProvider p, std::string redirectUri, std::string state,
                                std::string challenge) { return client->cloudStorage.startOAuth(p, redirectUri, state, challenge); };
    calls.completeOAuth = [client](CloudStorageProvider p, std::string code, std::string verifier,
                                   std::string redirectUri) {
        return client->cloudStorage.completeOAuth(p, code, verifier, redirectUri);
    };
    CloudOAuthOptions options = container.read(cloudOAuthOptionsProvider);
    const CloudStorageConnectionStatus status = co_await CloudBackupOAuth::connect(provider, std::move(calls), std::move(options));
    // Runs for a returned status that is not valid too, so such a connection also reaches the
    // list. An exception from the sign-in skips the reload.
    if (!alive.expired()) container.invalidate(cloudStorageConnectionsProvider);
    co_return status;
}

QCoro::Task<void> CloudStorageConnectionsNotifier::disconnect(UuidValue connectionId) {
    ProviderContainer& container = ref().container();
    const auto alive = lifetime();
    auto client = container.read(clientProvider);
    co_await client->cloudStorage.disconnect(connectionId);
    if (alive.expired()) co_return;
    container.invalidate(cloudStorageConnectionsProvider);
    // Removing an account changes the schedules as well; without this their list would go on
    // showing the removed ones.
    container.invalidate(backupSchedulesProvider);
}

const NotifierProvider<CloudStorageConnectionsNotifier> cloudStorageConnectionsProvider{"cloudStorageConnectionsProvider",
                                                                                        {kUserDataTag}};

QCoro::Task<BackupSchedules> BackupSchedulesNotifier::fetch(Ref ref) {
    if (!co_await signedIn(ref)) co_return BackupSchedules{};
    auto client = ref.read(clientProvider);
    co_return listOf(co_await client->backup.listSchedules());
}

// A write, then the list again; a failed write reaches the caller without a reload.
template <typename T>
QCoro::Task<T> BackupSchedulesNotifier::reloadAfter(QCoro::Task<T> write) {
    // Fetched before the wait, as ref() belongs to a notifier that may not outlive the write. The
    // result still reaches the caller when the notifier is gone; only the reload is left out.
    ProviderContainer& container = ref().container();
    const auto alive = lifetime();
    // A void result cannot be kept in a variable across the invalidation, so it needs a branch of
    // its own.
    if constexpr (std::is_void_v<T>) {
        co_await std::move(write);
        if (!alive.expired()) container.invalidate(backupSchedulesProvider);
    } else {
        T out = co_await std::move(write);
        if (!alive.expired()) container.invalidate(backupSchedulesProvider);
        co_return out;
    }
}

QCoro::Task<BackupSchedule> BackupSchedulesNotifier::create(BackupSchedule schedule) {
    auto write = ref().container().read(clientProvider)->backup.createSchedule(schedule);
    co_return co_await reloadAfter(std::move(write));
}

QCoro::Task<BackupSchedule> BackupSchedulesNotifier::updateSchedule(BackupSchedule schedule) {
    auto write = ref().container().read(clientProvider)->backup.updateSchedule(schedule);
    co_return co_await reloadAfter(std::move(write));
}

QCoro::Task<void> BackupSchedulesNotifier::remove(UuidValue scheduleId) {
    auto write = ref().container().read(clientProvider)->backup.deleteSchedule(scheduleId);
    co_await reloadAfter(std::move(write));
}

QCoro::Task<BackupRun> BackupSchedulesNotifier::runNow(UuidValue scheduleId) {
    // Starting a run goes through the same path as an edit, so the schedules are fetched again
    // once the call returns.
    auto write = ref().container().read(clientProvider)->backup.runNow(scheduleId);
    co_return co_await reloadAfter(std::move(write));
}

const NotifierProvider<BackupSchedulesNotifier> backupSchedulesProvider{"backupSchedulesProvider", {kUserDataTag}};

const Provider<CloudOAuthOptions> cloudOAuthOptionsProvider{"cloudOAuthOptionsProvider",
                                                            [](Ref) { return CloudOAuthOptions{}; }};

QString cloudProviderLabel(CloudStorageProvider provider) {
    switch (provider) {
        case CloudStorageProvider::googleDrive: return QStringLiteral("Google Drive");
        case CloudStorageProvider::dropbox: return QStringLiteral("Dropbox");
        case CloudStorageProvider::oneDrive: return QStringLiteral("OneDrive");
    }
    // Reached only by a value outside the listed enumerators.
    return QStringLiteral("Storage");
}

QString connectionLabel(const CloudStorageConnectionStatus& connection) {
    QString out = cloudProviderLabel(connection.provider);
    // An empty account label is treated like a missing one, which avoids a separator with nothing
    // after it.
    if (connection.accountLabel && !connection.accountLabel->empty())
        out += QStringLiteral(" · ") + QString::fromStdString(*connection.accountLabel);
    return out;
}

QString cadenceText(const BackupSchedule& s) {
    const QString time = two(s.hourUtc) + QLatin1Char(':') + two(s.minuteUtc) + QStringLiteral(" UTC");
    switch (s.frequency) {
        case BackupFrequency::weekly: {
            // Day 3 becomes index 2, Wednesday. A missing day counts as 1, and the clamp keeps the
            // array access in range: 0 reads as Monday and 9 as Sunday.
            const auto index = std::clamp<std::int64_t>(s.dayOfWeek.value_or(1) - 1, 0, 6);
            return QStringLiteral("Weekly on %1 at %2").arg(QString::fromLatin1(kWeekdays[index]), time);
        }
        case BackupFrequency::monthly:
            // The day of the month is shown as stored, without the clamp of the weekly case,
            // because it indexes nothing.
            return QStringLiteral("Monthly on day %1 at %2").arg(s.dayOfMonth.value_or(1)).arg(time);
        case BackupFrequency::daily: break;
    }
    return QStringLiteral("Daily at ") + time;
}

QString formatsText(const BackupSchedule& s) {
    QStringList parts;
    if (s.includeZip) parts << QStringLiteral("ZIP");
    if (s.includeDocx) parts << QStringLiteral("DOCX");
    if (s.includePdf) parts << QStringLiteral("PDF");
    if (s.includeEpub) parts << QStringLiteral("EPUB");
    return parts.isEmpty() ? QStringLiteral("No formats selected") : parts.join(QStringLiteral(" · "));
}

QString scheduleSummary(const BackupSchedule& s) {
    // A daily schedule at 2:00 with ZIP alone and ten copies reads "Daily at 02:00 UTC  ·  ZIP  ·
    // keep 10".
    return QStringLiteral("%1  ·  %2  ·  keep %3").arg(cadenceText(s), formatsText(s)).arg(s.retentionCount);
}

QString scheduleDestination(const BackupSchedule& s, const CloudConnections& connections) {
    QString account = QStringLiteral("Storage account");
    for (const auto& c : connections)
        if (c.id == s.connectionId) account = connectionLabel(c);
    const QString folder =
        s.destinationFolderPath ? QString::fromStdString(*s.destinationFolderPath) : QStringLiteral("chosen folder");
    return account + QStringLiteral(" → ") + folder;
}

CardMessage connectOutcome(CloudStorageProvider provider, const CloudStorageConnectionStatus& status) {
    const QString label = cloudProviderLabel(provider);
    // Validity alone decides between the plain message and the error; lastError is looked at only
    // for a connection that is not valid.
    if (status.isValid) {
        if (status.accountLabel && !status.accountLabel->empty())
            return {QStringLiteral("Connected %1 (%2).").arg(label, QString::fromStdString(*status.accountLabel)), false};
        return {QStringLiteral("Connected %1.").arg(label), false};
    }
    return {status.lastError ? QString::fromStdString(*status.lastError)
                             : QStringLiteral("Connected, but the account needs attention."),
            true};
}

QString runOutcome(const BackupRun& run) {
    // Only success counts as complete; each other status takes the failure text. A missing file
    // count is shown as 0.
    if (run.status == BackupRunStatus::success)
        return QStringLiteral("Backup complete — %1 file(s) uploaded.").arg(run.fileCount.value_or(0));
    return QStringLiteral("Backup failed: ") +
           (run.errorMessage ? QString::fromStdString(*run.errorMessage) : QStringLiteral("unknown error"));
}

std::vector<int> numberChoices(int current, int max, int step) {
    std::vector<int> out;
    // A step of 0 or less is raised to 1, as the loop would otherwise never end.
    for (int v = 0; v <= max; v += std::max(step, 1)) out.push_back(v);
    // Keeps a stored value selectable when it falls between the steps or above max: with current
    // 7, max 55 and step 5, the 7 lands between 5 and 10 and the list has 13 values.
    if (std::find(out.begin(), out.end(), current) == out.end()) {
        out.push_back(current);
        std::sort(out.begin(), out.end());
    }
    return out;
}

QString numberChoiceText(int value, const QString& suffix) { return two(value) + suffix; }

ScheduleDraft draftFor(const CloudConnections& connections, const std::optional<BackupSchedule>& edited) {
    ScheduleDraft d;
    if (!edited) {
        // A new draft prefers a working connection and falls back to the first one; with no
        // connections the id stays unset. The folder is left unset too, so draftProblem refuses
        // the draft until one is chosen.
        for (const auto& c : connections)
            if (c.isValid) {
                d.connectionId = c.id;
                break;
            }
        if (!d.connectionId && !connections.empty()) d.connectionId = connections.front().id;
        return d;
    }
    const BackupSchedule& s = *edited;
    d.connectionId = s.connectionId;
    d.projectId = s.projectId;
    d.folderId = s.destinationFolderId;
    d.folderPath = s.destinationFolderPath;
    d.frequency = s.frequency;
    d.hour = static_cast<int>(s.hourUtc);
    d.minute = static_cast<int>(s.minuteUtc);
    // A schedule stores a day only for its own frequency, so the absent one starts at 1 and the
    // editor has a value ready if the frequency is switched.
    d.dayOfWeek = static_cast<int>(s.dayOfWeek.value_or(1));
    d.dayOfMonth = static_cast<int>(s.dayOfMonth.value_or(1));
    d.zip = s.includeZip;
    d.docx = s.includeDocx;
    d.pdf = s.includePdf;
    d.epub = s.includeEpub;
    d.keep = static_cast<int>(s.retentionCount);
    return d;
}

// Reports one problem at a time: a draft with neither folder nor formats names only the folder.
std::optional<QString> draftProblem(const ScheduleDraft& d) {
    // The root's id is empty and still a choice.
    if (!d.folderId) return QStringLiteral("Choose a destination folder.");
    if (!d.zip && !d.docx && !d.pdf && !d.epub) return QStringLiteral("Select at least one format to back up.");
    return std::nullopt;
}

BackupSchedule scheduleFrom(const ScheduleDraft& d, const UuidValue& authorId, const std::optional<BackupSchedule>& edited) {
    BackupSchedule s;
    // A new schedule gets its id here, before it is sent to the server.
    s.id = edited ? edited->id : UuidValue::random();
    s.authorId = authorId;
    if (d.connectionId) s.connectionId = *d.connectionId;
    s.projectId = d.projectId;
    s.destinationFolderId = d.folderId.value_or(std::string());
    s.destinationFolderPath = d.folderPath;
    s.frequency = d.frequency;
    s.hourUtc = d.hour;
    s.minuteUtc = d.minute;
    // Only the day that fits the frequency is written. A monthly draft with weekday 3 and day 15
    // stores just the 15, and draftFor gives weekday 1 when that schedule is opened again.
    if (d.frequency == BackupFrequency::weekly) s.dayOfWeek = d.dayOfWeek;
    if (d.frequency == BackupFrequency::monthly) s.dayOfMonth = d.dayOfMonth;
    s.includeZip = d.zip;
    s.includeDocx = d.docx;
    s.includePdf = d.pdf;
    s.includeEpub = d.epub;
    s.retentionCount = d.keep;
    // A paused schedule stays paused after an edit; a new one starts active.
    s.isActive = edited ? edited->isActive : true;
    // Set to the current time, not worked out from the cadence.
    s.nextRunAt = DateTime::now();
    return s;
}

// With "Work" and then "Backups" opened, this gives "Work / Backups", while useFolderLabel names
// only the last one. An empty list stands for the account's root in both.
QString folderPath(const QStringList& openedNames) {
    return openedNames.isEmpty() ? QStringLiteral("Root") : openedNames.join(QStringLiteral(" / "));
}

QString useFolderLabel(const QStringList& openedNames) {
    return openedNames.isEmpty() ? QStringLiteral("Use root folder")
                                 : QStringLiteral("Use \"%1\"").arg(openedNames.last());
}

}  // namespace tessarine_studio
