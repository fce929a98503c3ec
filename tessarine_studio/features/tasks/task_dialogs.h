#pragma once
// The new-task and task-details dialogs, their shared team and assignee choice, the date fields
// with their calendar, and the description editor.

#include "protocol/date_time.h"
#include "protocol/definitions/task_record.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace rich_text_editor {
class RichController;
}

namespace tessarine_studio {

class ConsumerRef;
class ProviderContainer;
class WidgetBinding;

// A date in the short numeric form of the locale, with a four-digit year ("3/5/2025").
QString shortNumericDate(const QDate& date);
// Local midnight of the day.
tessarine_client::DateTime localMidnight(const QDate& date);

// Opens the calendar chooser over the context's window (from today; 2000-01-01 to 2100-01-01);
// `picked` runs with the day the author picks, never when they cancel.
void openTaskDateChooser(QWidget* context, std::function<void(QDate)> picked);
inline const QDate kFirstTaskDate{2000, 1, 1};
inline const QDate kLastTaskDate{2100, 1, 1};

// A date field: its empty text until a day is chosen, then the day. Tapping it opens the chooser;
// cancelling keeps the earlier day. A set date cannot be cleared.
class TaskDateField : public QPushButton {
public:
    TaskDateField(QString emptyText, QWidget* parent = nullptr);
    const std::optional<QDate>& date() const { return date_; }
    void setDate(std::optional<QDate> date);
    std::optional<tessarine_client::DateTime> dateTime() const;

private:
    QString emptyText_;
    std::optional<QDate> date_;
};

// The description box: formatting toolbar, divider and editor over the controller. The one place
// that makes the description editor, so the spell-checked editor can take its place.
QWidget* makeTaskDescriptionEditor(rich_text_editor::RichController& controller, bool withScripts, QWidget* parent);
// The description as Delta JSON text. Text that is not Delta opens as plain text.
std::string descriptionDelta(const rich_text_editor::RichController& controller);
std::unique_ptr<rich_text_editor::RichController> descriptionController(const std::string& description);

// "Assign to Team" and, when the team has members, "Assign to Member". Changing the team clears
// the assignee.
class TaskTeamAssigneeFields : public QWidget {
public:
    TaskTeamAssigneeFields(ProviderContainer& container, std::optional<tessarine_client::UuidValue> teamId,
                           std::optional<tessarine_client::UuidValue> assigneeId, QWidget* parent = nullptr);
    const std::optional<tessarine_client::UuidValue>& teamId() const { return teamId_; }
    const std::optional<tessarine_client::UuidValue>& assigneeId() const { return assigneeId_; }
    QComboBox* teamBox() const { return teamBox_; }
    QComboBox* memberBox() const { return memberBox_; }
    bool showsMembers() const;
    // Runs after the author changes either choice.
    void onChanged(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    void render(ConsumerRef& ref);

    ProviderContainer& container_;
    std::optional<tessarine_client::UuidValue> teamId_;
    std::optional<tessarine_client::UuidValue> assigneeId_;
    QComboBox* teamBox_;
    QLabel* memberLabel_;
    QComboBox* memberBox_;
    WidgetBinding* binding_ = nullptr;
    bool filling_ = false;
    std::function<void()> changed_;
};

// The body of the new-task dialog.
class NewTaskForm : public QWidget {
public:
    NewTaskForm(ProviderContainer& container, QWidget* parent = nullptr);
    ~NewTaskForm() override;

    QLineEdit* titleField() const { return title_; }
    QLabel* titleError() const { return titleError_; }
    TaskDateField* dateField(int index) const { return dates_[index]; }
    QComboBox* priorityBox() const { return priority_; }
    TaskTeamAssigneeFields* teamFields() const { return team_; }
    QComboBox* linkBox() const { return link_; }
    rich_text_editor::RichController& description() { return *controller_; }

    // Checks the form; none when the title is empty. Otherwise the new task as the dialog makes it.
    std::optional<tessarine_client::Task> buildTask(const tessarine_client::DateTime& now);
    // The task the link choice names: its id and kind, or none for "No link".
    std::optional<std::pair<tessarine_client::UuidValue, QString>> link() const;

private:
    ProviderContainer& container_;
    std::unique_ptr<rich_text_editor::RichController> controller_;
    QLineEdit* title_;
    QLabel* titleError_;
    TaskDateField* dates_[3];
    QComboBox* priority_;
    TaskTeamAssigneeFields* team_;
    QComboBox* link_;
    QWidget* editor_;
    std::vector<std::pair<QString, QString>> linkKinds_;  // id text, kind
};

// The body of the details dialog.
class TaskDetailsForm : public QWidget {
public:
    TaskDetailsForm(ProviderContainer& container, tessarine_client::Task task, QWidget* parent = nullptr);
    ~TaskDetailsForm() override;

    QLineEdit* titleField() const { return title_; }
    TaskDateField* dateField(int index) const { return dates_[index]; }
    QComboBox* priorityBox() const { return priority_; }
    TaskTeamAssigneeFields* teamFields() const { return team_; }
    rich_text_editor::RichController& description() { return *controller_; }
    const tessarine_client::Task& task() const { return task_; }

    // The task with the form's changes; status and link stay as they were.
    tessarine_client::Task changedTask() const;

private:
    tessarine_client::Task task_;
    std::unique_ptr<rich_text_editor::RichController> controller_;
    QLineEdit* title_;
    TaskDateField* dates_[3];
    QComboBox* priority_;
    TaskTeamAssigneeFields* team_;
    QWidget* editor_;
};

class NewTaskDialog {
public:
    // Completes with the created task, or none when the author cancels.
    static QCoro::Task<std::optional<tessarine_client::Task>> show(QWidget* context, ProviderContainer& container);
};

class TaskDetailsDialog {
public:
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container, tessarine_client::Task task);
    // Saves the form's task and refreshes the lists it shows in; failures reach the caller.
    static QCoro::Task<void> save(ProviderContainer& container, const TaskDetailsForm& form);
};

}  // namespace tessarine_studio
