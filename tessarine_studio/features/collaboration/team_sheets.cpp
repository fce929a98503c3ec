/*
 * Builds the bottom sheets for one team and the pieces they are made of: member tiles, the
 * shared-projects list and its share row. Both sheets hold a copy of the team; the view sheet lays
 * it out once, while the manage sheet renders again when the watched owned teams bring a different
 * copy. The projects list has a binding of its own, so it redraws apart from the sheet around it.
 * Clicks end in TeamActions coroutines handed to launch, and changed data comes back through the
 * watched providers instead of being written into the widgets. Code that touches a widget after a
 * co_await checks a QPointer first, since the widget may be gone by then.
 */
#include "features/collaboration/team_sheets.h"

#include "features/collaboration/collaboration_widgets.h"
#include "features/collaboration/shown_state.h"
#include "features/collaboration/team_dialogs.h"
#include "features/collaboration/team_model.h"

#include "core/providers/project_providers.h"
#include "core/providers/team_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/avatar_circle.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

// fromRgba reads the number as AARRGGBB: the leading FF is full opacity and 8A4A4A is the red
// itself.
const QColor kDeleteRed = QColor::fromRgba(0xFF8A4A4A);

// The opening size comes first, then its bounds, so initial has to lie between min and max: the
// view sheet passes 0.65, 0.35 and 0.9. Style fields not set here keep their defaults.
BottomSheetStyle sheetStyle(double initial, double min, double max) {
    BottomSheetStyle style;
    style.initialFraction = initial;
    style.minFraction = min;
    style.maxFraction = max;
    style.cornerRadius = 20;
    return style;
}

// The sheet's scrolling page; its layout is returned.
QVBoxLayout* sheetPage(BottomSheet* sheet) {
    auto* scroll = new QScrollArea(sheet->panel());
    // The page follows the width of the viewport, so long texts wrap instead of making the sheet
    // scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* page = new QWidget(scroll);
    // The style sheet below selects by this name. A bare background rule would also pass down to
    // the labels and buttons on the page.
    page->setObjectName(QStringLiteral("teamSheetPage"));
    page->setStyleSheet(QStringLiteral("QWidget#teamSheetPage { background: white; }"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(10);
    scroll->setWidget(page);
    // Stretch 1 gives the scroll area the spare height of the sheet's body.
    sheet->body()->addWidget(scroll, 1);
    return column;
}

QLabel* plain(const QString& text, QWidget* parent, int px, const QColor& colour, bool bold = false) {
    auto* l = new QLabel(text, parent);
    // Team names, descriptions and error texts end up here. Qt's default format guesses, and would
    // draw a name that looks like HTML as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    // name() writes #rrggbb, so an alpha value in the colour would be lost here; translucent
    // colours are built with tintOf instead.
    l->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
    return l;
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:%1;").arg(tintOf(TessarineColors::softInk, 0.15)));
    return line;
}

// "MEMBERS" with its icon.
QWidget* sheetSectionLabel(const QString& text, const QString& icon, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 2);
    row->setSpacing(6);
    auto* glyph = new QLabel(box);
    glyph->setPixmap(materialIcon(icon, 16, TessarineColors::softInk).pixmap(16, 16));
    row->addWidget(glyph);
    row->addWidget(collaborationLabel(text.toUpper(), box));
    row->addStretch(1);
    return box;
}

QToolButton* iconButton(const QString& icon, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(materialIcon(icon, 18, TessarineColors::softInk));
    b->setToolTip(tip);
    // An auto-raised button draws its frame only while the pointer is over it, so at rest just the
    // icon shows.
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Title row: the name, optional extra controls and the close control.
QToolButton* titleRow(BottomSheet* sheet, QVBoxLayout* column, const QString& name, QToolButton* extra = nullptr) {
    auto* row = new QHBoxLayout;
    auto* title = plain(name, sheet, 22, TessarineColors::ink, true);
    title->setObjectName(QStringLiteral("teamSheetTitle"));
    row->addWidget(title, 1);
    // Top alignment keeps the buttons beside the first line when a long name wraps.
    if (extra) row->addWidget(extra, 0, Qt::AlignTop);
    auto* close = iconButton(QStringLiteral("close"), QStringLiteral("Close"), sheet);
    close->setObjectName(QStringLiteral("closeSheet"));
    QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->dismiss(); });
    row->addWidget(close, 0, Qt::AlignTop);
    // The row has no parent widget until this call, which also moves the title and buttons from
    // the sheet onto the scrolling page.
    column->addLayout(row);
    return close;
}

// A missing owner and an owner without a pen name both read "Unknown"; an empty pen name is
// returned as it is.
QString ownerName(const tc::Team& team) {
    return team.owner && team.owner->penName ? QString::fromStdString(*team.owner->penName) : QStringLiteral("Unknown");
}

// Here an empty pen name counts as missing too, because the result is put between quotes in the
// removal question.
QString memberQuestionName(const tc::TeamMember& m) {
    return m.profile && m.profile->penName && !m.profile->penName->empty() ? QString::fromStdString(*m.profile->penName)
                                                                          : QStringLiteral("this member");
}

}  // namespace

// ---- member tile ----

MemberTile::MemberTile(tc::TeamMember member, QColor accent, std::function<void()> remove,
                       std::function<void(tc::TeamMemberRole)> changeRole, QWidget* parent)
    : QWidget(parent), member_(std::move(member)) {
    setObjectName(QStringLiteral("memberTile"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#memberTile { background: %1; border-radius: 8px; }")
                      .arg(tintOf(TessarineColors::softInk, 0.06)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    // Everything from here on reads member_, because the member parameter has already been moved
    // from.
    const QString name = memberDisplayName(member_);
    const auto& profile = member_.profile;
    // An empty display name is passed as nullopt, so the avatar is told there is no name instead
    // of getting an empty one. A missing picture address is treated the same way.
    auto* avatar = new AvatarCircle(name.isEmpty() ? std::nullopt : std::optional(name),
                                    profile && profile->avatarUrl ? std::optional(QString::fromStdString(*profile->avatarUrl))
                                                                  : std::nullopt,
                                    30, this);
    avatar->setObjectName(QStringLiteral("memberAvatar"));
    // The circle and the initials take the tile's accent.
    QPalette tinted = avatar->palette();
    // The accent travels in the palette's Link role. It is set on a copy of the avatar's own
    // palette, so the other roles stay as they were.
    tinted.setColor(QPalette::Link, accent);
    avatar->setPalette(tinted);
    row->addWidget(avatar);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    auto* nameLabel = plain(name, this, 14, TessarineColors::ink, true);
    nameLabel->setObjectName(QStringLiteral("memberName"));
    // Turns off the wrapping that plain() sets, so the name stays on one line.
    nameLabel->setWordWrap(false);
    auto* status = plain(memberStatusLine(member_), this, 12, TessarineColors::softInk);
    status->setObjectName(QStringLiteral("memberStatus"));
    text->addWidget(nameLabel);
    text->addWidget(status);
    row->addLayout(text, 1);
    // An empty std::function tests false. Without the callback the role is a fixed badge and role_
    // stays null, so callers of roleDropdown() must expect null.
    if (changeRole) {
        role_ = new RoleDropdown(member_.role, std::move(changeRole), this);
        row->addWidget(role_);
    } else {
        const TeamBadge badge = roleBadge(member_.role);
        row->addWidget(collaborationBadge(badge.text, badge.colour, this));
    }
    // Tested apart from changeRole: a tile can offer the role choice and still have no remove
    // button, in which case remove_ stays null.
    if (remove) {
        remove_ = iconButton(QStringLiteral("close"), QStringLiteral("Remove"), this);
        remove_->setObjectName(QStringLiteral("removeMember"));
        connect(remove_, &QToolButton::clicked, this, [remove] { remove(); });
        row->addWidget(remove_);
    }
}

// ---- shared projects ----

AddProjectRow::AddProjectRow(ProviderContainer& container, std::vector<tc::Project> projects, tc::UuidValue teamId,
                             QString teamName, std::optional<tc::UuidValue> selected, QWidget* parent)
    : QWidget(parent), container_(container), projects_(std::move(projects)), teamId_(teamId),
      teamName_(std::move(teamName)) {
    setObjectName(QStringLiteral("addProjectRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(8);
    choice_ = new QComboBox(this);
    choice_->setObjectName(QStringLiteral("projectChoice"));
    int current = 0;
    // Items are added in the order of projects_, so a combo index is also an index into the
    // vector. selected() and share() both rely on that, so neither side may be sorted or filtered
    // alone.
    for (std::size_t i = 0; i < projects_.size(); ++i) {
        choice_->addItem(QString::fromStdString(projects_[i].name));
        // The row is made again on a reload, so the earlier choice is found by id and not by
        // position. With candidates A, B, C and C selected, current becomes 2; if C is no longer
        // among them, it stays 0 and A is chosen.
        if (selected && projects_[i].id == *selected) current = int(i);
    }
    choice_->setCurrentIndex(current);
    row->addWidget(choice_, 1);
    share_ = filledButton(QStringLiteral("Share"), this);
    share_->setObjectName(QStringLiteral("shareProject"));
    connect(share_, &QPushButton::clicked, this, &AddProjectRow::share);
    row->addWidget(share_);
}

std::optional<tc::UuidValue> AddProjectRow::selected() const {
    const int i = choice_->currentIndex();
    // The combo box reports index -1 when nothing is chosen, which would otherwise wrap to a huge
    // vector index.
    if (i < 0 || i >= int(projects_.size())) return std::nullopt;
    return projects_[std::size_t(i)].id;
}

// Runs one share at a time: busy_ turns away further calls, and the button is disabled and shows
// an ellipsis, until the coroutine has finished.
void AddProjectRow::share() {
    const int i = choice_->currentIndex();
    if (busy_ || i < 0 || i >= int(projects_.size())) return;
    busy_ = true;
    share_->setEnabled(false);
    share_->setText(QStringLiteral("…"));
    // Copied, because this row and its projects_ may be destroyed while the write is still
    // awaited.
    const tc::Project project = projects_[std::size_t(i)];
    QPointer<AddProjectRow> self(this);
    // The list is made again as soon as the share reloads it: the message goes over the window.
    QPointer<QWidget> window(this->window());
    // The lambda captures nothing and gets all it needs as parameters. Parameters are kept in the
    // coroutine frame, while captures would die with the lambda object when share() returns,
    // before the coroutine resumes.
    auto run = [](QPointer<AddProjectRow> self, QPointer<QWidget> window, ProviderContainer* c, tc::UuidValue teamId,
                  tc::Project project, QString teamName) -> QCoro::Task<void> {
        // Stays empty on success. The handler only stores the text, so both outcomes go on to the
        // same message and the same clean-up.
        QString failure;
        try {
            co_await TeamActions::addProjectToTeam(*c, teamId, project.id, QString::fromStdString(project.name),
                                                   teamName);
        } catch (...) {
            failure = errorText(std::current_exception());
        }
        if (window) showShellMessage(window, failure.isEmpty() ? QStringLiteral("Project shared with team") : failure);
        // A successful share can replace this row during the wait, and then there is no button to
        // restore. The message above depends on the window alone and so still appears.
        if (!self) co_return;
        self->busy_ = false;
        self->share_->setEnabled(true);
        self->share_->setText(QStringLiteral("Share"));
    };
    launch(QStringLiteral("AddProjectRow"), run(self, window, &container_, teamId_, project, teamName_));
}

// The binding draws the whole list: it clears the column and fills it with an error, a loading
// state or one tile per link. editable adds the remove buttons and the share row. The team's id
// and name are fixed at construction, so a renamed team needs a new list, which
// TeamManageSheet::render makes.
TeamProjectsList::TeamProjectsList(ProviderContainer& container, tc::Team team, bool editable, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("teamProjectsList"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    // Only the address is kept by the binding and the click handlers, so the container has to
    // outlive them.
    ProviderContainer* c = &container;
    const QString teamName = QString::fromStdString(team.name);
    new WidgetBinding(this, container, [this, c, teamId = team.id, teamName, editable](ConsumerRef& ref) {
        // All three providers are watched before any return, so a list that shows an error or is
        // still loading also reacts when the project names arrive.
        const auto links = ref.watch(teamProjectsProvider(teamId));
        const auto owned = ref.watch(myOwnedProjectsProvider);
        const auto shared = ref.watch(teamSharedProjectsProvider);
        // Stops here when the three states are what the rows already show; rebuilding would close
        // an open drop-down and replace buttons under the pointer.
        if (!showsOtherThan(shown_, tc::Json::array({shownState(links), shownState(owned), shownState(shared)}))) return;
        // Has to come before clearBox, since the choice lives in the row that is about to go. When
        // there is no row, as after a loading state, selected_ keeps the earlier choice for the
        // next one.
        if (AddProjectRow* row = addRow()) selected_ = row->selected();
        clearBox(column_);
        // An error counts only when there is no value. If a reload fails but older links are still
        // held, those stay on screen.
        if (links.hasError() && !links.hasValue()) {
            auto* error = plain(QStringLiteral("Error: ") + links.errorMessage(), this, 12, QColor(0xE5, 0x73, 0x73));
            error->setObjectName(QStringLiteral("errorState"));
            column_->addWidget(error);
            return;
        }
        const auto* list = links.valueOrNull();
        // Neither an error nor a value: the first load is still running.
        if (!list) {
            column_->addWidget(collaborationLoadingState(this));
            return;
        }
        // Either list may still be missing. The links are drawn all the same, and the names follow
        // in a later run, because both states are part of the key compared above.
        const auto names = projectNameLookup(owned.valueOrNull(), shared.valueOrNull());
        // Does not return, so an owner with nothing shared yet still gets the share row below.
        if (list->empty()) column_->addWidget(plain(QStringLiteral("No projects shared yet."), this, 13, TessarineColors::softInk));
        for (const tc::TeamProject& link : *list) {
            auto* tile = new QWidget(this);
            tile->setObjectName(QStringLiteral("teamProjectTile"));
            tile->setAttribute(Qt::WA_StyledBackground, true);
            tile->setStyleSheet(QStringLiteral("QWidget#teamProjectTile { background: %1; border-radius: 8px; }")
                                    .arg(tintOf(TessarineColors::softInk, 0.06)));
            auto* row = new QHBoxLayout(tile);
            row->setContentsMargins(10, 6, 6, 6);
            auto* folder = new QLabel(tile);
            folder->setPixmap(materialIcon(QStringLiteral("folder"), 16, TessarineColors::softInk).pixmap(16, 16));
            row->addWidget(folder);
            const QString name = teamProjectName(names, link.projectId);
            auto* label = plain(name, tile, 13, TessarineColors::ink);
            label->setObjectName(QStringLiteral("teamProjectName"));
            row->addWidget(label, 1);
            if (editable) {
                auto* remove = iconButton(QStringLiteral("close"), QStringLiteral("Remove from team"), tile);
                remove->setObjectName(QStringLiteral("removeTeamProject"));
                // The handler captures copies, because link refers into the value held by this run
                // of the binding and a click comes long after.
                const tc::UuidValue linkId = link.id;
                connect(remove, &QToolButton::clicked, tile, [c, linkId, teamId, name, teamName, remove] {
                    // The removal goes to the dialog as a callback. Leaving or deleting a team
                    // works differently: there the dialog only answers yes or no and the sheet
                    // acts on it.
                    std::function<QCoro::Task<void>()> onConfirm = [c, linkId, teamId, name,
                                                                    teamName]() -> QCoro::Task<void> {
                        co_await TeamActions::removeProjectFromTeam(*c, linkId, teamId, name, teamName);
                    };
                    // The window and the callback are passed as parameters, so the coroutine frame
                    // holds its own copies until the dialog call has ended.
                    launch(QStringLiteral("TeamProjectsList"),
                           [](QWidget* window, std::function<QCoro::Task<void>()> confirmed) -> QCoro::Task<void> {
                               (void)co_await ConfirmDeleteDialog::run(
                                   window, confirmed, QStringLiteral("Remove project from team?"),
                                   QStringLiteral("Team members will no longer have access to this project."),
                                   QStringLiteral("Remove"));
                           }(remove->window(), onConfirm),
                           shellMessageOnError(remove));
                });
                row->addWidget(remove);
            }
            column_->addWidget(tile);
        }
        // A read-only list ends here. So does an editable one whose owned projects have not
        // loaded, as there is nothing to choose from yet.
        if (!editable || !owned.valueOrNull() || (owned.hasError() && !owned.hasValue())) return;
        auto candidates = projectsToShare(*owned.valueOrNull(), *list);
        // With no candidates the row is left out altogether, and addRow() returns null.
        if (candidates.empty()) return;
        column_->addSpacing(4);
        column_->addWidget(new AddProjectRow(*c, std::move(candidates), teamId, teamName, selected_, this));
    });
}

// Looks through the layout, so it finds only the row now in place. Spacers have no widget; the
// cast of their null pointer gives null and they are passed over.
AddProjectRow* TeamProjectsList::addRow() const {
    for (int i = 0; i < column_->count(); ++i)
        if (auto* row = dynamic_cast<AddProjectRow*>(column_->itemAt(i)->widget())) return row;
    return nullptr;
}

QList<QToolButton*> TeamProjectsList::removeButtons() const {
    QList<QToolButton*> out;
    // The search by name covers the whole tree below. A button's parent is its tile, so the test
    // on the grandparent keeps the buttons whose tile sits directly in this list.
    for (auto* b : findChildren<QToolButton*>(QStringLiteral("removeTeamProject")))
        if (!b->parentWidget() || b->parentWidget()->parentWidget() == this) out.push_back(b);
    return out;
}

// ---- view sheet ----

TeamViewSheet::TeamViewSheet(QWidget* window, ProviderContainer& container, tc::Team team)
    : BottomSheet(window, sheetStyle(0.65, 0.35, 0.9)), container_(container), team_(std::move(team)) {
    // Name, owner, description and members are drawn once from the copied team; only the embedded
    // projects list follows its providers afterwards.
    setObjectName(QStringLiteral("teamViewSheet"));
    QVBoxLayout* column = sheetPage(this);
    titleRow(this, column, QString::fromStdString(team_.name));
    column->addWidget(plain(QStringLiteral("Owned by ") + ownerName(team_), this, 13, TessarineColors::softInk));
    if (team_.description && !team_.description->empty())
        column->addWidget(plain(QString::fromStdString(*team_.description), this, 14, TessarineColors::ink));
    column->addWidget(divider(this));
    column->addWidget(sheetSectionLabel(QStringLiteral("Members"), QStringLiteral("person"), this));
    // Both callbacks are empty, so each tile shows a fixed role badge and no remove button. An
    // unset member list simply adds no tiles.
    if (team_.members)
        for (const auto& m : *team_.members) column->addWidget(new MemberTile(m, currentTheme().colorScheme.primary, {}, {}, this));
    column->addWidget(sheetSectionLabel(QStringLiteral("Shared Projects"), QStringLiteral("folder"), this));
    column->addWidget(new TeamProjectsList(container_, team_, false, this));
    column->addWidget(divider(this));
    leave_ = outlinedButton(QStringLiteral("Leave Team"), this, QStringLiteral("exit_to_app"));
    leave_->setObjectName(QStringLiteral("leaveTeam"));
    connect(leave_, &QPushButton::clicked, this, &TeamViewSheet::confirmLeave);
    column->addWidget(leave_, 0, Qt::AlignLeft);
    // Takes up the spare height, so a short team stays at the top of the sheet.
    column->addStretch(1);
}

// MemberTile declares no Q_OBJECT, so findChildren cannot look for it by type; every widget is
// fetched and the cast picks out the tiles. The search is recursive because the tiles sit on the
// scrolling page, not directly under the sheet.
QList<MemberTile*> TeamViewSheet::tiles() const {
    QList<MemberTile*> out;
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* tile = dynamic_cast<MemberTile*>(w)) out.push_back(tile);
    return out;
}

// Asks, leaves the team, then closes the sheet. If the write throws, dismiss() is skipped, so the
// sheet stays open and the error goes to the handler given to launch.
void TeamViewSheet::confirmLeave() {
    QPointer<TeamViewSheet> self(this);
    auto run = [](QPointer<TeamViewSheet> self, ProviderContainer* c, tc::Team team) -> QCoro::Task<void> {
        const QString name = QString::fromStdString(team.name);
        // self needs no check yet: a QCoro task starts running at once, so nothing has been
        // awaited when window() is read.
        const bool yes = co_await ConfirmDeleteDialog::show(
            self->window(), QStringLiteral("Leave Team"),
            QStringLiteral("Leave \"") + name + QStringLiteral("\"? You will lose access to shared projects."),
            QStringLiteral("Leave"));
        // The dialog may have been open for a long time. A yes is dropped when the sheet has been
        // destroyed or dismissed meanwhile.
        if (!yes || !self || self->isDismissed()) co_return;
        co_await TeamActions::leaveTeam(*c, team.id, name);
        // Checked again, because the write was a second wait during which the sheet could go.
        if (self) self->dismiss();
    };
    launch(QStringLiteral("TeamViewSheet"), run(self, &container_, team_), shellMessageOnError(this));
}

// ---- manage sheet ----

TeamManageSheet::TeamManageSheet(QWidget* window, ProviderContainer& container, tc::Team team)
    : BottomSheet(window, sheetStyle(0.75, 0.4, 0.95)), container_(container), team_(std::move(team)) {
    setObjectName(QStringLiteral("teamManageSheet"));
    // Set before the binding is made, because its lambda draws into content_ through render().
    content_ = sheetPage(this);
    new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        // A fresher copy of the team replaces the one the sheet holds; without one it keeps it.
        const auto owned = ref.watch(teamsIOwnProvider);
        if (const auto* teams = owned.valueOrNull())
            for (const auto& t : *teams)
                if (t.id == team_.id) team_ = t;
        // The same team again keeps the tiles and buttons the author may be pointing at.
        if (showsOtherThan(shown_, team_.toJson())) render();
    });
}

// Builds the whole page anew from team_. The buttons and the projects list are replaced each time
// and their members reassigned, so a pointer taken from a getter must not be kept across a render.
void TeamManageSheet::render() {
    clearBox(content_);
    const QString name = QString::fromStdString(team_.name);
    edit_ = iconButton(QStringLiteral("edit"), QStringLiteral("Edit team"), this);
    edit_->setObjectName(QStringLiteral("editTeam"));
    // team_ is read at the click, so the dialog opens with the newest copy the sheet holds.
    connect(edit_, &QToolButton::clicked, this, [this] {
        launch(QStringLiteral("TeamManageSheet"), EditTeamDialog::show(window(), container_, team_));
    });
    titleRow(this, content_, name, edit_);
    if (team_.description && !team_.description->empty())
        content_->addWidget(plain(QString::fromStdString(*team_.description), this, 14, TessarineColors::ink));
    content_->addWidget(divider(this));
    content_->addWidget(sheetSectionLabel(QStringLiteral("Members"), QStringLiteral("person"), this));
    // Covers both an unset and an empty member list.
    const bool none = !team_.members || team_.members->empty();
    if (none)
        content_->addWidget(
            plain(QStringLiteral("No members yet. Invite someone below."), this, 13, TessarineColors::softInk));
    if (team_.members)
        for (const tc::TeamMember& m : *team_.members) {
            // Stays empty for a member that memberRemovable turns down, which makes MemberTile
            // leave out the button. The callbacks copy m, because a refresh assigns team_ and
            // replaces the vector that m refers into.
            std::function<void()> remove;
            if (memberRemovable(m, team_)) remove = [this, m] { removeMember(m); };
            content_->addWidget(new MemberTile(
                m, currentTheme().colorScheme.primary, remove, [this, m](tc::TeamMemberRole role) { changeRole(m, role); },
                this));
        }
    content_->addWidget(sheetSectionLabel(QStringLiteral("Invite Member"), QStringLiteral("person_add"), this));
    invite_ = outlinedButton(QStringLiteral("Invite Member"), this, QStringLiteral("person_add"));
    invite_->setObjectName(QStringLiteral("inviteMember"));
    connect(invite_, &QPushButton::clicked, this, [this] {
        launch(QStringLiteral("TeamManageSheet"),
               InviteMemberDialog::show(window(), container_, team_.id, QString::fromStdString(team_.name)));
    });
    content_->addWidget(invite_, 0, Qt::AlignLeft);
    content_->addWidget(sheetSectionLabel(QStringLiteral("Shared Projects"), QStringLiteral("folder"), this));
    // Made new on each render, so it gets the current team name; its remembered drop-down choice
    // starts empty again.
    projects_ = new TeamProjectsList(container_, team_, true, this);
    content_->addWidget(projects_);
    content_->addWidget(divider(this));
    delete_ = outlinedButton(QStringLiteral("Delete Team"), this, QStringLiteral("delete"), kDeleteRed);
    delete_->setObjectName(QStringLiteral("deleteTeam"));
    connect(delete_, &QPushButton::clicked, this, &TeamManageSheet::confirmDelete);
    content_->addWidget(delete_, 0, Qt::AlignLeft);
    content_->addStretch(1);
}

// Reads the layout of the current render. Labels, buttons, the title row and the stretch fail the
// cast or have no widget, and are passed over.
QList<MemberTile*> TeamManageSheet::tiles() const {
    QList<MemberTile*> out;
    for (int i = 0; i < content_->count(); ++i)
        if (auto* tile = dynamic_cast<MemberTile*>(content_->itemAt(i)->widget())) out.push_back(tile);
    return out;
}

// Writes at once, without a question. Nothing is changed in the sheet here: the new role arrives
// with a changed team from teamsIOwnProvider, which triggers a render.
void TeamManageSheet::changeRole(const tc::TeamMember& member, tc::TeamMemberRole role) {
    launch(QStringLiteral("TeamManageSheet"),
           TeamActions::updateMemberRole(container_, member.id, role, memberDisplayName(member),
                                         QString::fromStdString(team_.name)),
           shellMessageOnError(this));
}

void TeamManageSheet::removeMember(const tc::TeamMember& member) {
    const QString teamName = QString::fromStdString(team_.name);
    const QString who = memberQuestionName(member);
    // The callback holds the container and copied values but not the sheet, so it does not depend
    // on the sheet still being there when the dialog runs it.
    ProviderContainer* c = &container_;
    std::function<QCoro::Task<void>()> onConfirm = [c, id = member.id, name = memberDisplayName(member),
                                                    teamName]() -> QCoro::Task<void> {
        co_await TeamActions::removeMember(*c, id, name, teamName);
    };
    // For a member without a pen name in a team called Atlas this reads: Remove "this member" from
    // Atlas?
    const QString message = QStringLiteral("Remove \"") + who + QStringLiteral("\" from ") + teamName + QStringLiteral("?");
    launch(QStringLiteral("TeamManageSheet"),
           [](QWidget* window, std::function<QCoro::Task<void>()> confirmed, QString text) -> QCoro::Task<void> {
               (void)co_await ConfirmDeleteDialog::run(window, confirmed, QStringLiteral("Remove member"), text,
                                                       QStringLiteral("Remove"));
           }(window(), onConfirm, message),
           shellMessageOnError(this));
}

// Works in the same steps as TeamViewSheet::confirmLeave. The team goes in by value, so the id
// deleted is the one the question named, even if the binding replaces team_ while the dialog is
// open.
void TeamManageSheet::confirmDelete() {
    QPointer<TeamManageSheet> self(this);
    auto run = [](QPointer<TeamManageSheet> self, ProviderContainer* c, tc::Team team) -> QCoro::Task<void> {
        const QString name = QString::fromStdString(team.name);
        const bool yes = co_await ConfirmDeleteDialog::show(
            self->window(), QStringLiteral("Delete Team"),
            QStringLiteral("Permanently delete \"") + name +
                QStringLiteral("\"? All members will lose access to shared projects."),
            QStringLiteral("Delete"));
        // The answer counts only while the sheet is still open.
        if (!yes || !self || self->isDismissed()) co_return;
        co_await TeamActions::deleteTeam(*c, team.id, name);
        if (self) self->dismiss();
    };
    launch(QStringLiteral("TeamManageSheet"), run(self, &container_, team_), shellMessageOnError(this));
}

}  // namespace tessarine_studio
