/*
 * Shows the tasks of the author's teams, one card per team, each split into all tasks and those
 * assigned to the author. The section makes the cards from the owned teams and the memberships;
 * each card then watches its own team's tasks and fills its two columns with rows that open the
 * task's details on a click. Section and card each compare a key with what they already show and
 * rebuild only on a difference, so new tasks in one team leave the other cards alone.
 */
#include "features/collaboration/team_tasks_section.h"

#include "features/collaboration/collaboration_widgets.h"
#include "features/collaboration/shown_state.h"
#include "features/collaboration/team_model.h"
#include "features/tasks/task_board_model.h"
#include "features/tasks/task_dialogs.h"
#include "features/tasks/task_providers.h"

#include "core/providers/core_providers.h"
#include "core/providers/team_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

// Card width in pixels from which the two columns stand side by side: at 500 they do, at 499 they
// are stacked.
constexpr int kSideBySide = 500;

QLabel* small(const QString& text, QWidget* parent, const QColor& colour, int px = 11, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    // With bold off the third argument is empty, so a 12 px label gets just its colour and size.
    l->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;%3").arg(colour.name()).arg(px).arg(bold ? QStringLiteral("font-weight:700;") : QString()));
    return l;
}

// A titled list of tasks: a heading in the accent colour with a count pill, then the rows.
QWidget* taskColumn(ProviderContainer& c, const QString& objectName, const QString& title, const QString& icon,
                    const std::vector<tc::Task>& tasks, const QString& emptyText, const QColor& accent,
                    QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(objectName);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    auto* glyph = new QLabel(box);
    glyph->setPixmap(materialIcon(icon, 15, accent).pixmap(15, 15));
    heading->addWidget(glyph);
    heading->addWidget(small(title.toUpper(), box, accent, 11, true));
    // Counts the tasks handed in, so the pill over the author's own column shows the filtered
    // number. An empty list shows 0 above the empty text.
    auto* count = new QLabel(QString::number(tasks.size()), box);
    count->setObjectName(QStringLiteral("taskCount"));
    count->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:8px;padding:0 6px;font-size:10px;}")
                             .arg(accent.name(), tintOf(accent, 0.12)));
    heading->addWidget(count);
    heading->addStretch(1);
    column->addLayout(heading);
    if (tasks.empty()) column->addWidget(small(emptyText, box, TessarineColors::softInk, 12));
    for (const tc::Task& task : tasks) column->addWidget(new TeamTaskRow(c, task, box));
    // Keeps heading and rows at the top when the neighbouring column is longer.
    column->addStretch(1);
    return box;
}

}  // namespace

// The row keeps its own copy of the task, and the details dialog is opened with that copy. A
// changed task is not updated in place: the card builds new rows.
TeamTaskRow::TeamTaskRow(ProviderContainer& container, tc::Task task, QWidget* parent)
    : QFrame(parent), container_(container), task_(std::move(task)) {
    setObjectName(QStringLiteral("teamTaskRow"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(8);
    auto* dot = new QLabel(this);
    // An 8 px square with the 4 px radius set below draws as a full circle.
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(priorityColor(task_.priority).name()));
    row->addWidget(dot, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* title = new QLabel(QString::fromStdString(task_.title), this);
    title->setObjectName(QStringLiteral("teamTaskTitle"));
    // Titles are shown as typed, even when they contain markup.
    title->setTextFormat(Qt::PlainText);
    QFont f = title->font();
    f.setStrikeOut(task_.status == TaskStatus::completed);
    title->setFont(f);
    text->addWidget(title);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(6);
    const TaskStatusLook status = teamTaskStatus(task_.status);
    auto* chip = small(status.label, this, status.colour, 10, true);
    chip->setObjectName(QStringLiteral("statusChip"));
    meta->addWidget(chip);
    // Assignee and due date are optional. A missing one adds no label, so the line closes up
    // without a gap.
    if (task_.assignedToProfile && task_.assignedToProfile->penName)
        meta->addWidget(small(QString::fromStdString(*task_.assignedToProfile->penName), this, TessarineColors::softInk));
    if (task_.dueDate) {
        auto* due = small(shortLocalDate(*task_.dueDate), this, TessarineColors::softInk);
        due->setObjectName(QStringLiteral("teamTaskDue"));
        meta->addWidget(due);
    }
    meta->addStretch(1);
    text->addLayout(meta);
    row->addLayout(text, 1);
    chevron_ = new QLabel(this);
    chevron_->setPixmap(materialIcon(QStringLiteral("chevron_right"), 16, TessarineColors::softInk).pixmap(16, 16));
    chevron_->setVisible(false);
    row->addWidget(chevron_);
    // Has to come after chevron_ is created, which it uses; it also sets the row's first
    // background.
    setHovered(false);
}

// The one place that changes the hover look, so chevron and background cannot get out of step. A
// hidden chevron takes no room in the layout, so the text gets a little narrower while it shows.
void TeamTaskRow::setHovered(bool on) {
    chevron_->setVisible(on);
    setStyleSheet(on ? QStringLiteral("QFrame#teamTaskRow{background:%1;border-radius:6px;}")
                           .arg(tintOf(TessarineColors::softInk, 0.07))
                     : QStringLiteral("QFrame#teamTaskRow{background:transparent;}"));
}

void TeamTaskRow::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QFrame::enterEvent(event);
}

void TeamTaskRow::leaveEvent(QEvent* event) {
    setHovered(false);
    QFrame::leaveEvent(event);
}

// Qt sends the release to the widget that was pressed even if the pointer has left it. The rect
// test therefore lets the user cancel a click by dragging off the row.
void TeamTaskRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        launch(QStringLiteral("TeamTaskRow"), TaskDetailsDialog::show(window(), container_, task_));
    QFrame::mouseReleaseEvent(event);
}

TeamTasksCard::TeamTasksCard(ProviderContainer& container, tc::UuidValue teamId, QString teamName, QWidget* parent)
    : QFrame(parent), teamId_(teamId) {
    setObjectName(QStringLiteral("teamTasksCard"));
    setStyleSheet(QStringLiteral("QFrame#teamTasksCard{background:white;border:1px solid %1;border-radius:10px;}")
                      .arg(tintOf(TessarineColors::softInk, 0.12)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 12, 14, 12);
    outer->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* glyph = new QLabel(this);
    glyph->setPixmap(materialIcon(QStringLiteral("group"), 16, TessarineColors::ink).pixmap(16, 16));
    header->addWidget(glyph);
    auto* name = small(teamName, this, TessarineColors::ink, 14, true);
    name->setObjectName(QStringLiteral("teamTasksCardTitle"));
    header->addWidget(name, 1);
    outer->addLayout(header);
    auto* body = new QWidget(this);
    // A QBoxLayout and not a QHBoxLayout, because resizeEvent switches its direction.
    columns_ = new QBoxLayout(QBoxLayout::LeftToRight, body);
    columns_->setContentsMargins(0, 0, 0, 0);
    columns_->setSpacing(16);
    outer->addWidget(body);
    // Cleared before the binding is made, so rows() returns an empty list as long as there are no
    // columns.
    all_ = nullptr;
    mine_ = nullptr;
    ProviderContainer* c = &container;
    new WidgetBinding(body, container, [this, c, body](ConsumerRef& ref) {
        const auto tasks = ref.watch(teamTasksProvider(teamId_));
        const auto profile = ref.watch(authorProfileProvider);
        const auto* author = profile.valueOrNull();
        // Of the profile only the author's id goes into the key, so a change to another part of it
        // does not rebuild the card.
        if (!showsOtherThan(shown_, tc::Json::array({shownState(tasks), author ? author->id.toString() : std::string()})))
            return;
        // takeAt hands over the layout item, which does not own its widget, so both have to be
        // released. deleteLater waits for the event loop, so a row whose own event handler led to
        // this rebuild is not destroyed while that handler runs.
        while (QLayoutItem* item = columns_->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        // The old columns are about to be deleted, and the error and loading branches return
        // without setting new ones.
        all_ = mine_ = nullptr;
        // With an older value still at hand, a failed reload keeps the tasks on screen instead of
        // showing the error.
        if (tasks.hasError() && !tasks.hasValue()) {
            auto* error = small(QStringLiteral("Error loading tasks: ") + tasks.errorMessage(), body, QColor(0xE5, 0x73, 0x73), 12);
            error->setObjectName(QStringLiteral("errorState"));
            columns_->addWidget(error);
            return;
        }
        const auto* list = tasks.valueOrNull();
        if (!list) {
            columns_->addWidget(collaborationLoadingState(body));
            return;
        }
        // Stays empty until the profile has loaded. Its arrival changes the key above, so the
        // second column is then built again with the real id.
        std::optional<tc::UuidValue> me;
        if (author) me = author->id;
        all_ = taskColumn(*c, QStringLiteral("allTeamTasks"), QStringLiteral("All Team Tasks"), QStringLiteral("list"),
                          *list, QStringLiteral("No tasks for this team yet."), TessarineColors::softInk, body);
        mine_ = taskColumn(*c, QStringLiteral("myTeamTasks"), QStringLiteral("Assigned to Me"), QStringLiteral("person"),
                           tasksAssignedTo(*list, me), QStringLiteral("No tasks assigned to you."), kTaskIndigo, body);
        columns_->addWidget(all_, 1);
        columns_->addWidget(mine_, 1);
    });
}

void TeamTasksCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Runs on each resize, so the layout follows the card's own width and not that of the window.
    columns_->setDirection(width() >= kSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Any argument other than "mine" means the column of all tasks. A task assigned to the author can
// have a row in both.
QList<TeamTaskRow*> TeamTasksCard::rows(const QString& column) const {
    QWidget* box = column == QStringLiteral("mine") ? mine_ : all_;
    QList<TeamTaskRow*> out;
    // By their C++ type: the rows declare no meta-object of their own.
    if (box)
        for (QFrame* f : box->findChildren<QFrame*>())
            if (auto* row = dynamic_cast<TeamTaskRow*>(f)) out.push_back(row);
    return out;
}

TeamTasksSection::TeamTasksSection(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("teamTasksSection"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    ProviderContainer* c = &container;
    new WidgetBinding(this, container, [this, c](ConsumerRef& ref) {
        const auto owned = ref.watch(teamsIOwnProvider);
        const auto memberships = ref.watch(myTeamMembershipsProvider);
        // Stand in for a list that has not loaded, so owned teams can appear before the
        // memberships arrive, and the other way round.
        static const std::vector<tc::Team> noTeams;
        static const std::vector<tc::TeamMember> noMemberships;
        const auto teams = teamOptions(owned.valueOrNull() ? *owned.valueOrNull() : noTeams,
                                       memberships.valueOrNull() ? *memberships.valueOrNull() : noMemberships);
        tc::Json key = tc::Json::array();
        // Id and name are all that a card is given, so only they are compared: a rename or a
        // different order rebuilds the cards, a new member does not.
        for (const TeamOption& team : teams) key.push_back({team.id.toString(), team.name.toStdString()});
        if (!showsOtherThan(shown_, key)) return;
        clearBox(column_);
        // Without teams the whole section is hidden, heading included. The binding shows it again
        // once a run finds a team.
        setVisible(!teams.empty());
        if (teams.empty()) return;
        column_->addWidget(collaborationHeading(QStringLiteral("Team Tasks"), QStringLiteral("task_alt"), this));
        auto* line = new QLabel(QStringLiteral("Tasks assigned to your teams and to you personally."), this);
        line->setStyleSheet(QStringLiteral("color:%1;").arg(tintOf(TessarineColors::softInk, 0.7)));
        column_->addWidget(line);
        for (const TeamOption& team : teams) column_->addWidget(new TeamTasksCard(*c, team.id, team.name, this));
    });
}

// Heading and intro line are in the same layout; the cast leaves them out, so the cards come back
// in the order shown.
QList<TeamTasksCard*> TeamTasksSection::cards() const {
    QList<TeamTasksCard*> out;
    for (int i = 0; i < column_->count(); ++i)
        if (auto* card = dynamic_cast<TeamTasksCard*>(column_->itemAt(i)->widget())) out.push_back(card);
    return out;
}

}  // namespace tessarine_studio
