/*
 * Builds the forms with which an author creates and edits a task, and runs the dialogs around
 * them. Small helpers make the shared fields; the description editor works on a controller owned
 * by the form, and the team and member choices redraw themselves from watched team lists.
 * NewTaskForm turns its fields into a fresh task, while TaskDetailsForm lays its fields over a
 * copy of the task it was given. The two show coroutines wrap a form in a dialog, start the
 * request from the confirming button and close the dialog when it succeeds. Since the dialog can
 * go away during a request, code that continues after a wait checks its guarded pointers first.
 */
#include "features/tasks/task_dialogs.h"

#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/providers/team_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "features/manuscript/spell_checked_rich_editor.h"
#include "features/tasks/task_board_model.h"
#include "features/tasks/task_providers.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "controller/rich_controller.h"
#include "delta/delta.h"
#include "document/document.h"
#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"
#include "toolbar/simple_toolbar.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/json.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace tessarine_studio {

using rich_text_editor::RichController;
using tessarine_client::DateTime;
using tessarine_client::Task;
using tessarine_client::UuidValue;

namespace dialogs_detail {

// The order here is the order of the entries in the priority choice.
const char* const kPriorities[] = {TaskPriority::low, TaskPriority::medium, TaskPriority::high};

QLabel* fieldLabel(const QString& text, bool bold = false) {
    auto* label = new QLabel(text);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// Stacks a caption over the field and returns the box around both. The box becomes the field's
// parent widget, which TaskTeamAssigneeFields relies on to show or hide the member choice together
// with its caption.
QWidget* labelled(const QString& text, QWidget* field) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(fieldLabel(text));
    layout->addWidget(field);
    return box;
}

// Items show a capitalised label but carry the raw priority text as data, and that data is what
// the forms write back to the task. The three usual priorities take indices 0 to 2.
QComboBox* priorityChoice(const std::string& current) {
    auto* box = new QComboBox;
    box->setObjectName(QStringLiteral("priorityChoice"));
    for (const char* p : kPriorities) box->addItem(capitalised(QString::fromLatin1(p)), QString::fromLatin1(p));
    const int at = box->findData(QString::fromStdString(current));
    // A priority text of another client stays as it is until the author picks one.
    if (at >= 0) {
        box->setCurrentIndex(at);
    } else {
        // A task with priority "urgent", for example, gets a fourth entry labelled "Urgent" with
        // the data "urgent" at index 3. Without it the box would stand on another entry and saving
        // would change the priority unasked.
        box->addItem(capitalised(QString::fromStdString(current)), QString::fromStdString(current));
        box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

// Reads the id a combo entry carries. The "No team" and "Unassigned" entries hold an empty string
// and give no id, and text that does not parse gives none either instead of throwing into a signal
// handler.
std::optional<UuidValue> uuidOf(const QVariant& data) {
    const QString text = data.toString();
    if (text.isEmpty()) return std::nullopt;
    try {
        return UuidValue::parse(text.toLower().toStdString());
    } catch (...) {
        return std::nullopt;
    }
}

QString idText(const UuidValue& id) { return QString::fromStdString(id.toString()); }

}  // namespace dialogs_detail
using namespace dialogs_detail;

// Starts from the locale's short format and adjusts it: "dd.MM.yy" becomes "dd.MM.yyyy", so 5
// March 2025 reads 05.03.2025. A format with a month name, recognised by "MMM", is replaced as a
// whole by M/d/yyyy.
QString shortNumericDate(const QDate& date) {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Numeric day, month and a four-digit year, in the locale's order where its short form has it.
    if (format.contains(QStringLiteral("MMM"))) format = QStringLiteral("M/d/yyyy");
    // The test comes first because replacing "yy" inside a format that already has "yyyy" would
    // double it to eight letters.
    if (!format.contains(QStringLiteral("yyyy"))) format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return QLocale().toString(date, format);
}

// A picked day is stored as the moment it begins in local time: 5 March becomes 5 March 00:00.
// Reading such a value back as a day therefore has to convert to local time first, as
// TaskDetailsForm does.
DateTime localMidnight(const QDate& date) { return DateTime::local(date.year(), date.month(), date.day()); }

// Returns at once; the chosen day arrives later through the callback. Cancelling calls nothing, so
// the field keeps what it had. OK and activating a day in the calendar both end in accept, which
// leaves one place that reports the day.
void openTaskDateChooser(QWidget* context, std::function<void(QDate)> picked) {
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("taskDateChooser"));
    dialog->setWindowTitle(QStringLiteral("Select date"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget;
    calendar->setDateRange(kFirstTaskDate, kLastTaskDate);
    calendar->setSelectedDate(QDate::currentDate());  // today, whatever the field holds
    calendar->setGridVisible(false);
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    // The callback is moved into the connection, so it lives as long as the dialog does and not
    // just until this function returns.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [calendar, picked = std::move(picked)] { picked(calendar->selectedDate()); });
    dialog->open();
}

TaskDateField::TaskDateField(QString emptyText, QWidget* parent)
    : QPushButton(parent), emptyText_(std::move(emptyText)) {
    setText(emptyText_);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        QStringLiteral("QPushButton{text-align:left;padding:8px 10px;border:1px solid #d6d7e4;"
                       "border-radius:8px;background:white;}"));
    // The chooser belongs to the window, not to this field, so the field may be destroyed while
    // the chooser is still open. The guarded pointer turns a late pick into nothing instead of a
    // call on a deleted widget.
    connect(this, &QPushButton::clicked, this, [this] {
        openTaskDateChooser(this, [self = QPointer<TaskDateField>(this)](QDate day) {
            if (self) self->setDate(day);
        });
    });
}

// Passing no date clears the field and brings its placeholder text back.
void TaskDateField::setDate(std::optional<QDate> date) {
    date_ = date;
    setText(date ? shortNumericDate(*date) : emptyText_);
}

std::optional<DateTime> TaskDateField::dateTime() const {
    if (!date_) return std::nullopt;
    return localMidnight(*date_);
}

// Toolbar and editor share the caller's controller by reference, so the controller must outlive
// the returned box. Both forms delete the box in their destructors for this reason. withScripts
// adds the subscript and superscript buttons and also selects the editor's background.
QWidget* makeTaskDescriptionEditor(RichController& controller, bool withScripts, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("taskDescriptionBox"));
    box->setFixedHeight(200);
    box->setStyleSheet(QStringLiteral("#taskDescriptionBox{border:1px solid #c9cad6;border-radius:8px;}"));
    // The toolbar reads its texts from its window; a dialog's body is built before it has one.
    if (!rich_text_editor::RichLocalizations::of(parent))
        rich_text_editor::installRichLocalizations(
            box, rich_text_editor::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    auto* layout = new QVBoxLayout(box);
    // One pixel on each side keeps the toolbar and the editor from covering the frame's one-pixel
    // border.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    rich_text_editor::RichSimpleToolbarConfig config;
    config.showFontFamily = false;
    config.showFontSize = false;
    config.showInlineCode = false;
    config.showTextColor = false;
    config.showBackgroundColor = false;
    config.showClearFormat = true;
    config.showAlignment = false;
    config.showHeaderStyle = false;
    config.showChecklist = true;
    config.showCodeBlock = false;
    config.showQuote = false;
    config.showIndent = true;
    config.showLink = true;
    config.showUndo = false;
    config.showRedo = false;
    config.showSearch = false;
    config.showSubscript = withScripts;
    config.showSuperscript = withScripts;
    layout->addWidget(new rich_text_editor::RichSimpleToolbar(controller, config, box));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#e3e3ec;"));
    layout->addWidget(divider);
    rich_text_editor::RichEditorConfig editorConfig;
    editorConfig.padding = rich_text_editor::EdgeInsets::all(8);
    auto* editor = new SpellCheckedRichEditor(controller, editorConfig, nullptr, box);
    editor->setObjectName(QStringLiteral("taskDescriptionEditor"));
    editor->setStyleSheet(QStringLiteral("background:%1;")
                              .arg(withScripts ? QStringLiteral("rgba(255,255,255,0.5)") : QStringLiteral("#F7F7FC")));
    layout->addWidget(editor, 1);
    return box;
}

std::string descriptionDelta(const RichController& controller) {
    return tessarine_client::dumpJson(controller.document().toDelta().toJson());
}

// Tries the description as a Delta list first. Text that does not parse, JSON that is not a list
// and a list the document rejects all leave the document unset and fall through to the plain text
// branch, so opening a task does not fail on its description.
std::unique_ptr<RichController> descriptionController(const std::string& description) {
    std::shared_ptr<rich_text_editor::Document> document;
    try {
        const auto ops = rich_text_editor::Json::parse(description);
        if (ops.is_array() && !ops.empty()) document = rich_text_editor::Document::fromJson(ops);
    } catch (...) {
    }
    if (!document) {
        // Text of another client that is not Delta: kept as plain text, saved as Delta.
        rich_text_editor::Delta delta;
        QString text = QString::fromStdString(description);
        // The line feed is added only where it is missing: "Call back" becomes "Call back\n", an
        // empty description becomes a single empty line, and text that already ends in one gains
        // no extra line.
        if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
        delta.insert(text);
        document = rich_text_editor::Document::fromDelta(delta);
    }
    return std::make_unique<RichController>(std::move(document));
}

// ---- team and assignee ------------------------------------------------------------------------

TaskTeamAssigneeFields::TaskTeamAssigneeFields(ProviderContainer& container, std::optional<UuidValue> teamId,
                                               std::optional<UuidValue> assigneeId, QWidget* parent)
    : QWidget(parent), container_(container), teamId_(teamId), assigneeId_(assigneeId) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The handlers below use binding_, which is created last. The boxes stay empty until then, so
    // no index change can reach a handler before binding_ is set.
    teamBox_ = new QComboBox;
    teamBox_->setObjectName(QStringLiteral("teamChoice"));
    memberBox_ = new QComboBox;
    memberBox_->setObjectName(QStringLiteral("memberChoice"));
    layout->addWidget(labelled(QStringLiteral("Assign to Team"), teamBox_));
    auto* memberRow = labelled(QStringLiteral("Assign to Member"), memberBox_);
    // The caption is the only label in the row at this point, so searching by type finds it.
    memberLabel_ = memberRow->findChild<QLabel*>();
    layout->addWidget(memberRow);
    // filling_ separates the author's picks from the changes render makes itself. Clearing and
    // refilling the box also emits index changes, and without the flag those would overwrite
    // teamId_ and drop the assignee.
    connect(teamBox_, &QComboBox::currentIndexChanged, this, [this] {
        if (filling_) return;
        teamId_ = uuidOf(teamBox_->currentData());
        // The assignee was picked from the previous team's members, so it is dropped with the
        // team. This happens before changed_ runs, which lets the callback see the new team and
        // the empty assignee together.
        assigneeId_.reset();
        if (changed_) changed_();
        binding_->render();  // the member choice follows the team at once
    });
    connect(memberBox_, &QComboBox::currentIndexChanged, this, [this] {
        if (filling_) return;
        assigneeId_ = uuidOf(memberBox_->currentData());
        if (changed_) changed_();
    });
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

// Asks whether the row is hidden relative to this widget, so the answer is right even while the
// dialog itself is not on screen.
bool TaskTeamAssigneeFields::showsMembers() const { return memberBox_->parentWidget()->isVisibleTo(this); }

// Rebuilds both boxes from the watched lists and from teamId_ and assigneeId_. Those two fields
// hold the choice and the boxes merely display it, which is why a rebuild can empty the boxes
// without losing anything.
void TaskTeamAssigneeFields::render(ConsumerRef& ref) {
    const auto owned = ref.watch(teamsIOwnProvider);
    const auto memberships = ref.watch(myTeamMembershipsProvider);
    // Loading or failed lists count as empty.
    const std::vector<tessarine_client::Team> teams =
        owned.isLoading() || owned.hasError() ? std::vector<tessarine_client::Team>{} : owned.valueOr({});
    const std::vector<tessarine_client::TeamMember> joined = memberships.isLoading() || memberships.hasError()
                                                                 ? std::vector<tessarine_client::TeamMember>{}
                                                                 : memberships.valueOr({});
    filling_ = true;
    teamBox_->clear();
    teamBox_->addItem(QStringLiteral("No team"), QString());
    bool teamListed = !teamId_;
    for (const auto& option : teamOptions(teams, joined)) {
        teamBox_->addItem(option.name, idText(option.id));
        if (teamId_ && option.id == *teamId_) teamListed = true;
    }
    // A team that is not (or not yet) listed stays chosen rather than being dropped on save.
    if (!teamListed) teamBox_->addItem(QStringLiteral("Team not available"), idText(*teamId_));
    // The lookup by id succeeds because a chosen team missing from the options has just been
    // added.
    teamBox_->setCurrentIndex(teamId_ ? teamBox_->findData(idText(*teamId_)) : 0);

    memberBox_->clear();
    std::vector<MemberOption> members;
    if (teamId_) members = memberOptions(*teamId_, teams, joined);
    memberBox_->addItem(QStringLiteral("Unassigned"), QString());
    bool memberListed = !assigneeId_;
    for (const auto& m : members) {
        memberBox_->addItem(m.label, idText(m.id));
        if (assigneeId_ && m.id == *assigneeId_) memberListed = true;
    }
    // Keeps an assignee who is not among the team's members, for instance while the lists load, so
    // that saving does not unassign the task.
    if (!memberListed) memberBox_->addItem(QStringLiteral("Unknown"), idText(*assigneeId_));
    memberBox_->setCurrentIndex(assigneeId_ ? memberBox_->findData(idText(*assigneeId_)) : 0);
    // Hides the whole row, caption included, when no team is chosen or the team offers no members.
    // An assignee held in assigneeId_ is kept while the row is hidden.
    memberBox_->parentWidget()->setVisible(teamId_ && !members.empty());
    filling_ = false;
}

// ---- new task ---------------------------------------------------------------------------------

NewTaskForm::NewTaskForm(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), controller_(RichController::basic()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    title_ = new QLineEdit;
    title_->setObjectName(QStringLiteral("taskTitleField"));
    TessarineDialog::inputDecoration(QStringLiteral("Task Title")).applyTo(title_);
    titleError_ = new QLabel(QStringLiteral("Required"));
    titleError_->setStyleSheet(QStringLiteral("color:#c62828;"));
    // Hidden explicitly, so that showing the form does not reveal it. buildTask shows it when the
    // title is empty, and the next edit of the title hides it again.
    titleError_->hide();
    auto* titleBox = labelled(QStringLiteral("Task Title"), title_);
    titleBox->layout()->addWidget(titleError_);
    layout->addWidget(titleBox);
    connect(title_, &QLineEdit::textChanged, titleError_, &QWidget::hide);

    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(10);
    // The order matters: buildTask reads index 0 as the start, 1 as the end and 2 as the due date.
    const QString dateLabels[] = {QStringLiteral("Start Date"), QStringLiteral("End Date"), QStringLiteral("Due Date")};
    for (int i = 0; i < 3; ++i) {
        dates_[i] = new TaskDateField(QStringLiteral("Select date"));
        dates_[i]->setObjectName(QStringLiteral("dateField%1").arg(i));
        dateRow->addWidget(labelled(dateLabels[i], dates_[i]), 1);
    }
    layout->addLayout(dateRow);

    priority_ = priorityChoice(TaskPriority::medium);
    layout->addWidget(labelled(QStringLiteral("Priority"), priority_));

    team_ = new TaskTeamAssigneeFields(container_, std::nullopt, std::nullopt);
    layout->addWidget(team_);

    link_ = new QComboBox;
    link_->setObjectName(QStringLiteral("linkChoice"));
    layout->addWidget(labelled(QStringLiteral("Link to Element"), link_));
    // Refills the link choice when the project changes. The binding is parented to the combo box
    // and so ends with it.
    new WidgetBinding(link_, container_, [this](ConsumerRef& ref) {
        const auto project = ref.watch(initialLoadProvider);
        std::optional<tessarine_client::Project> loaded;
        // While the project reloads its last value stands: clearing the list then would drop the
        // author's choice of link.
        if (project.valueOrNull()) loaded = *project.valueOrNull();
        // The choice is remembered by id, not by position, because elements may move: a scene at
        // index 3 is found again at index 4 after a chapter is added before it. An element that is
        // gone falls back to "No link".
        const QString chosen = link_->currentData().toString();
        link_->blockSignals(true);
        link_->clear();
        // Rebuilt in step with the box, which carries ids alone; link() needs this list to find
        // the kind that belongs to the chosen id.
        linkKinds_.clear();
        link_->addItem(QStringLiteral("No link"), QString());
        for (const auto& e : linkableElements(loaded)) {
            link_->addItem(e.label, idText(e.id));
            linkKinds_.emplace_back(idText(e.id), e.kind);
        }
        const int at = link_->findData(chosen);
        link_->setCurrentIndex(at >= 0 ? at : 0);
        link_->blockSignals(false);
    });

    layout->addWidget(fieldLabel(QStringLiteral("Description"), true));
    editor_ = makeTaskDescriptionEditor(*controller_, true, this);
    layout->addWidget(editor_);
    title_->setFocus();
}

// The destructor body runs before the members are destroyed, and child widgets are deleted later
// still, by the QWidget base. Left to that order, the editor would outlive controller_ and hold a
// reference to a destroyed object.
NewTaskForm::~NewTaskForm() { delete editor_; }  // before the controller it shows

std::optional<std::pair<UuidValue, QString>> NewTaskForm::link() const {
    const QString id = link_->currentData().toString();
    if (id.isEmpty()) return std::nullopt;
    QString kind;
    for (const auto& [elementId, elementKind] : linkKinds_)
        if (elementId == id) kind = elementKind;
    return std::pair{UuidValue::parse(id.toLower().toStdString()), kind};
}

// Has two ways to give no task: an empty title marks the field and returns nothing, while a
// missing author throws. The caller shows a message only for the second, since the first is
// already visible in the form.
std::optional<Task> NewTaskForm::buildTask(const DateTime& now) {
    if (title_->text().isEmpty()) {
        titleError_->show();
        return std::nullopt;
    }
    const auto* author = currentAuthor();
    if (!author) throw std::runtime_error("no signed-in author");
    Task task;
    task.id = UuidValue::random();
    task.title = title_->text().trimmed().toStdString();
    task.description = descriptionDelta(*controller_);
    task.status = TaskStatus::todo;
    task.priority = priority_->currentData().toString().toStdString();
    task.startTime = dates_[0]->dateTime();
    task.endTime = dates_[1]->dateTime();
    task.dueDate = dates_[2]->dateTime();
    // Id and kind are set together or not at all, so a task does not get a link without its type.
    if (const auto l = link()) {
        task.linkedEntityId = l->first;
        task.linkedEntityType = l->second.toStdString();
    }
    task.authorProfileId = author->id;
    task.teamId = team_->teamId();
    task.assignedToProfileId = team_->assigneeId();
    task.createdAt = now;
    return task;
}

// The button callbacks capture this coroutine's locals by reference. That holds because the
// coroutine stays suspended at the co_await below, with its frame alive, while the dialog is
// shown. The result is shared instead, as the request may still be running after this coroutine
// has returned.
QCoro::Task<std::optional<Task>> NewTaskDialog::show(QWidget* context, ProviderContainer& container) {
    auto* form = new NewTaskForm(container);
    auto result = std::make_shared<std::optional<Task>>();
    QPointer<TessarineDialog> dialog;
    // Declared ahead of its callback, which reads the pointer to check and set the loading state
    // of its own button.
    DialogActionButton* create = nullptr;
    auto* cancel = TessarineDialog::actionButton(
        QStringLiteral("Cancel"),
        [&dialog] {
            if (dialog) dialog->closeWith(std::nullopt);
        },
        false);
    create = TessarineDialog::actionButton(QStringLiteral("Create Task"), [&] {
        // A second click while the request runs is ignored, so one form does not create the task
        // twice.
        if (create->isLoading()) return;
        std::optional<Task> task;
        QString problem;
        runGuarded(
            QStringLiteral("NewTaskDialog"), [&] { task = form->buildTask(DateTime::now().toLocal()); },
            [&](const QString& e) { problem = e; });
        if (!problem.isEmpty()) {
            showShellMessage(dialog, QStringLiteral("Error creating task: ") + problem);
            return;
        }
        if (!task) return;
        // Set only after the task was built, so a missing title or author leaves the button ready
        // for another try.
        create->setLoading(true);
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine's frame, whereas captures would live in the temporary lambda and be
        // gone after the first suspension. The container is passed by reference and must outlive
        // the request.
        launch(QStringLiteral("NewTaskDialog"),
               [](QPointer<TessarineDialog> dialog, QPointer<DialogActionButton> button, ProviderContainer& c,
                  Task task, std::shared_ptr<std::optional<Task>> result) -> QCoro::Task<void> {
                   try {
                       Task created = co_await TaskActions(c).createTask(task);
                       if (dialog && !dialog->isClosed()) {
                           *result = created;
                           // The result is stored before closing because show reads it once the
                           // dialog is done. If the dialog was closed during the request, the
                           // result stays empty and show returns no task.
                           dialog->closeWith(1);
                       }
                   } catch (const std::exception& e) {
                       if (dialog && !dialog->isClosed())
                           showShellMessage(dialog,
                                            QStringLiteral("Error creating task: ") + QString::fromUtf8(e.what()));
                   }
                   // Reached after success and failure alike, but it matters for failure: the
                   // dialog is then still open and the author can try again.
                   if (button && dialog && !dialog->isClosed()) button->setLoading(false);
               }(dialog, create, container, *task, result));
    });
    dialog = new TessarineDialog(QStringLiteral("New Task"), form,
                                 QList<QWidget*>{cancel, TessarineDialog::actionGap(), create}, 700);
    dialog->setObjectName(QStringLiteral("newTaskDialog"));
    co_await showTessarineDialog(context, dialog);
    co_return *result;
}

// ---- details ----------------------------------------------------------------------------------

TaskDetailsForm::TaskDetailsForm(ProviderContainer& container, Task task, QWidget* parent)
    : QWidget(parent), task_(std::move(task)), controller_(descriptionController(task_.description)) {
    // The controller was built from task_, not from the parameter, which has been moved from by
    // then. Members are initialised in declaration order, so task_ has to stay declared before
    // controller_.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    title_ = new QLineEdit(QString::fromStdString(task_.title));
    title_->setObjectName(QStringLiteral("taskTitleField"));
    TessarineDialog::inputDecoration(QStringLiteral("Title")).applyTo(title_);
    layout->addWidget(labelled(QStringLiteral("Title"), title_));
    priority_ = priorityChoice(task_.priority);
    layout->addWidget(labelled(QStringLiteral("Priority"), priority_));
    team_ = new TaskTeamAssigneeFields(container, task_.teamId, task_.assignedToProfileId);
    layout->addWidget(team_);

    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(10);
    const QString labels[] = {QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Due")};
    const std::optional<DateTime> values[] = {task_.startTime, task_.endTime, task_.dueDate};
    for (int i = 0; i < 3; ++i) {
        dates_[i] = new TaskDateField(QStringLiteral("Select"));
        dates_[i]->setObjectName(QStringLiteral("dateField%1").arg(i));
        // The stored moment is turned into a local day, the same conversion changedTask uses to
        // tell whether the field was touched.
        if (values[i]) dates_[i]->setDate(values[i]->toQDateTime().toLocalTime().date());
        dateRow->addWidget(labelled(labels[i], dates_[i]), 1);
    }
    layout->addLayout(dateRow);
    layout->addWidget(fieldLabel(QStringLiteral("Description"), true));
    editor_ = makeTaskDescriptionEditor(*controller_, false, this);
    layout->addWidget(editor_);
}

// The editor refers to controller_, so it has to go first, as in NewTaskForm.
TaskDetailsForm::~TaskDetailsForm() { delete editor_; }

// Starts from a copy of the original task, so values the form does not offer, such as the id, the
// status and the link, pass through unchanged.
Task TaskDetailsForm::changedTask() const {
    Task out = task_;
    out.title = title_->text().trimmed().toStdString();
    out.description = descriptionDelta(*controller_);
    // A date the author did not touch keeps its exact time.
    const std::optional<DateTime> kept[] = {task_.startTime, task_.endTime, task_.dueDate};
    std::optional<DateTime> dates[3];
    for (int i = 0; i < 3; ++i) {
        // Compares days, not moments. A task due on 5 March at 17:30 keeps 17:30 when the field
        // still says 5 March, even if that day was picked again; choosing 6 March gives 6 March
        // 00:00. A field without a stored or picked date stays empty.
        const bool unchanged = kept[i] && dates_[i]->date() == kept[i]->toQDateTime().toLocalTime().date();
        dates[i] = unchanged ? kept[i] : dates_[i]->dateTime();
    }
    out.startTime = dates[0];
    out.endTime = dates[1];
    out.dueDate = dates[2];
    out.priority = priority_->currentData().toString().toStdString();
    out.teamId = team_->teamId();
    out.assignedToProfileId = team_->assigneeId();
    return out;
}

// The form is read completely before the first co_await, because the dialog and the form may be
// deleted while the update runs. An update that throws skips the invalidations below and reaches
// the caller's error message.
QCoro::Task<void> TaskDetailsDialog::save(ProviderContainer& container, const TaskDetailsForm& form) {
    const Task changed = form.changedTask();
    const auto before = form.task().teamId;
    co_await TaskActions(container).updateTask(changed);
    container.invalidate(tasksProvider);
    if (before) container.invalidate(teamTasksProvider(*before));
    // Moving a task from one team to another refreshes both teams' lists, the old one so that the
    // task leaves it and the new one so that it appears. With an unchanged team the line above has
    // already covered it.
    if (changed.teamId && changed.teamId != before) container.invalidate(teamTasksProvider(*changed.teamId));
}

// Works like NewTaskDialog::show, including the captures by reference that rely on this coroutine
// being suspended, but returns no value: save refreshes the task lists itself.
QCoro::Task<void> TaskDetailsDialog::show(QWidget* context, ProviderContainer& container, Task task) {
    // The task is copied into the form, not moved, because its title is still needed for the
    // dialog's heading.
    auto* form = new TaskDetailsForm(container, task);
    QPointer<TessarineDialog> dialog;
    DialogActionButton* save = nullptr;
    auto* cancel = TessarineDialog::actionButton(
        QStringLiteral("Cancel"),
        [&dialog] {
            if (dialog) dialog->closeWith(std::nullopt);
        },
        false);
    save = TessarineDialog::actionButton(QStringLiteral("Save Changes"), [&] {
        if (save->isLoading()) return;
        save->setLoading(true);
        launch(QStringLiteral("TaskDetailsDialog"),
               [](QPointer<TessarineDialog> dialog, QPointer<DialogActionButton> button, ProviderContainer& c,
                  QPointer<TaskDetailsForm> form) -> QCoro::Task<void> {
                   try {
                       // The form is guarded as well, since it goes away with the dialog and save
                       // needs a live reference to it when it starts.
                       if (!form) co_return;
                       // The class name is required here, because inside show the plain name save
                       // means the button.
                       co_await TaskDetailsDialog::save(c, *form);
                       if (dialog && !dialog->isClosed()) dialog->closeWith(1);
                   } catch (const std::exception& e) {
                       if (dialog && !dialog->isClosed())
                           showShellMessage(dialog,
                                            QStringLiteral("Error saving task: ") + QString::fromUtf8(e.what()));
                   }
                   if (button && dialog && !dialog->isClosed()) button->setLoading(false);
               }(dialog, save, container, form));
    });
    dialog = new TessarineDialog(QString::fromStdString(task.title), form,
                                 QList<QWidget*>{cancel, TessarineDialog::actionGap(), save}, 600);
    dialog->setObjectName(QStringLiteral("taskDetailsDialog"));
    co_await showTessarineDialog(context, dialog);
}

}  // namespace tessarine_studio
