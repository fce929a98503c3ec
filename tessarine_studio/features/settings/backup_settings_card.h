#pragma once

// The "Automatic Backups" card: the connected cloud storage accounts with their connect and
// disconnect buttons, the backup schedules with "Back up now", edit, delete and the active
// switch, and the schedule editor with its folder picker. Backups run on the server; the card
// only manages accounts and schedules.

#include "features/settings/backup_provider.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;
class ToggleSwitch;
class WidgetBinding;

inline const QColor kBackupRed{0x8A, 0x4A, 0x4A};
inline const QColor kBackupGreen{0x5C, 0x8A, 0x64};
inline const QColor kBackupGrey{0x96, 0x98, 0xB4};

// An on/off switch that shows the stored value; without a change action it is disabled.
class BackupScheduleActiveToggle : public QWidget {
    Q_OBJECT
public:
    explicit BackupScheduleActiveToggle(QWidget* parent = nullptr);
    void setValue(bool value, std::function<void(bool)> onChanged);
    ToggleSwitch* toggle() const { return switch_; }

private:
    ToggleSwitch* switch_;
    std::function<void(bool)> onChanged_;
};

class BackupScheduleTile;

class BackupSettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit BackupSettingsCard(ProviderContainer& container, QWidget* parent = nullptr);

    // The message line: text and whether it is an error.
    CardMessage message() const { return message_; }
    void setMessage(const CardMessage& message);
    QPushButton* connectButton(tessarine_client::CloudStorageProvider provider) const;
    QPushButton* addScheduleButton() const { return addSchedule_; }
    BackupScheduleTile* tile(const tessarine_client::UuidValue& scheduleId) const;
    // Opens the editor for a new schedule (none) or for an edit.
    void openEditor(std::optional<tessarine_client::BackupSchedule> schedule);

protected:
    // The buttons' icons are drawn in the page's accent, which comes with the palette.
    void changeEvent(QEvent* event) override;

private:
    void render();
    void connectProvider(tessarine_client::CloudStorageProvider provider);
    void disconnectAccount(const tessarine_client::CloudStorageConnectionStatus& connection);

    ProviderContainer& container_;
    QWidget* loading_;
    QLabel* loadError_;
    QWidget* body_;
    QVBoxLayout* accounts_;
    QLabel* accountsHint_;
    std::map<tessarine_client::CloudStorageProvider, QPushButton*> connectButtons_;
    QPushButton* addSchedule_;
    QWidget* schedulesLoading_;
    QLabel* schedulesHint_;
    QVBoxLayout* schedules_;
    std::map<std::string, BackupScheduleTile*> tiles_;
    QLabel* message_label_;
    CardMessage message_;
    std::optional<tessarine_client::CloudStorageProvider> connecting_;
    CloudConnections connections_;
    WidgetBinding* binding_;
};

class BackupScheduleTile : public QWidget {
    Q_OBJECT
public:
    BackupScheduleTile(ProviderContainer& container, BackupSettingsCard* card, QWidget* parent = nullptr);
    void setSchedule(const tessarine_client::BackupSchedule& schedule, const CloudConnections& connections);
    const tessarine_client::BackupSchedule& schedule() const { return schedule_; }
    QString titleText() const;
    QString destinationText() const;
    QString summaryText() const;
    QString lastRunText() const;
    QPushButton* runNowButton() const { return runNow_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    BackupScheduleActiveToggle* activeToggle() const { return active_; }
    bool busy() const { return busy_; }

private:
    void setBusy(bool busy);
    void runNow();
    void remove();
    void setActive(bool value);

    ProviderContainer& container_;
    QPointer<BackupSettingsCard> card_;
    tessarine_client::BackupSchedule schedule_;
    bool busy_ = false;
    QLabel* title_;
    QLabel* destination_;
    QLabel* summary_;
    QLabel* lastRun_;
    BackupScheduleActiveToggle* active_;
    QPushButton* runNow_;
    QPushButton* edit_;
    QPushButton* delete_;
};

// The schedule editor: its working values in a dialog; Save closes with the record.
class BackupScheduleEditor : public QWidget {
    Q_OBJECT
public:
    BackupScheduleEditor(ProviderContainer& container, CloudConnections connections,
                         std::optional<tessarine_client::BackupSchedule> edited, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<tessarine_client::BackupSchedule>> show(
        QWidget* context, ProviderContainer& container, CloudConnections connections,
        std::optional<tessarine_client::BackupSchedule> edited);

    const ScheduleDraft& draft() const { return draft_; }
    QString errorText() const;
    // Save's checks; the record when they pass.
    std::optional<tessarine_client::BackupSchedule> save();
    void chooseConnection(int index);
    void chooseFolder(const tessarine_client::CloudStorageFolder& folder);
    QComboBox* connectionBox() const { return connection_; }
    QComboBox* frequencyBox() const { return frequency_; }
    QComboBox* hourBox() const { return hour_; }
    QComboBox* minuteBox() const { return minute_; }
    QComboBox* weekdayBox() const { return weekday_; }
    QComboBox* dayBox() const { return day_; }
    QComboBox* keepBox() const { return keep_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* formatChip(const QString& label) const;
    // Set by the dialog: closes it with the saved record.
    std::function<void()> onSaved;

private:
    void render();
    QCoro::Task<void> loadProjects();
    void fillNumbers(QComboBox* box, int current, int max, int step, const QString& suffix);

    ProviderContainer& container_;
    CloudConnections connections_;
    std::optional<tessarine_client::BackupSchedule> edited_;
    ScheduleDraft draft_;
    std::optional<QString> error_;
    QComboBox* connection_;
    QComboBox* project_;
    QLabel* folder_;
    QPushButton* choose_;
    QComboBox* frequency_;
    QComboBox* hour_;
    QComboBox* minute_;
    QComboBox* weekday_;
    QComboBox* day_;
    QComboBox* keep_;
    std::map<QString, QPushButton*> chips_;
    QLabel* errorLabel_;
};

// Browses one account's folders; can make a folder; closes with the chosen one.
class BackupFolderPicker : public QWidget {
    Q_OBJECT
public:
    BackupFolderPicker(ProviderContainer& container, tessarine_client::UuidValue connectionId, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<tessarine_client::CloudStorageFolder>> show(QWidget* context,
                                                                                 ProviderContainer& container,
                                                                                 tessarine_client::UuidValue connectionId);

    QString pathText() const;
    QString useLabel() const;
    QStringList listedNames() const;
    QString bodyText() const;
    bool loading() const { return loading_; }
    void open(int row);
    void up();
    QCoro::Task<void> createFolder(QString name);
    // What "Use" closes with.
    tessarine_client::CloudStorageFolder chosen() const;
    QPushButton* upButton() const { return up_; }
    QPushButton* newFolderButton() const { return newFolder_; }
    QPushButton* useButton() const { return use_; }
    std::function<void()> onUse;

private:
    QCoro::Task<void> load();
    void render();

    ProviderContainer& container_;
    tessarine_client::UuidValue connectionId_;
    std::vector<tessarine_client::CloudStorageFolder> stack_;
    std::vector<tessarine_client::CloudStorageFolder> folders_;
    bool loading_ = true;
    std::optional<QString> error_;
    QPushButton* up_;
    QLabel* path_;
    QPushButton* newFolder_;
    QWidget* spinner_;
    QLabel* message_;
    QVBoxLayout* rows_;
    QWidget* rowsBox_;
    QPushButton* use_;
};

}  // namespace tessarine_studio
