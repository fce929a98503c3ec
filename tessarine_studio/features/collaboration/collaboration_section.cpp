/*
 * Builds the collaboration page: teams and invitations, team tasks, books the author shares and
 * books shared with the author. The constructor lays out fixed headings with empty list layouts
 * between them, and three bindings fill those layouts from providers, each clearing and rebuilding
 * its own list when what it shows has changed. Cards hold copies of their records and start
 * actions as coroutines. Several actions end by invalidating the provider behind a list, which
 * leads back to its binding and new cards, so a card must expect to be replaced after its own
 * action. The container is held by reference or pointer and has to outlive the widgets.
 */
#include "features/collaboration/collaboration_section.h"

#include "features/collaboration/collaboration_widgets.h"
#include "features/collaboration/shown_state.h"
#include "features/collaboration/team_dialogs.h"
#include "features/collaboration/team_model.h"
#include "features/collaboration/team_sheets.h"
#include "features/collaboration/team_tasks_section.h"
#include "features/manuscript/review/book_details_view.h"
#include "features/manuscript/review/review_actions.h"
#include "features/manuscript/review/sharing_section.h"
#include "features/tasks/task_providers.h"

#include "core/navigation/tessarine_section.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/team_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/book_cover_image.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/help/documentation_dialog.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

// The top byte of the value is the alpha, here fully opaque; the rest is red, green and blue.
// Shared by the chip's "Pending" tag and the "Invite Pending" pill, so both marks look the same.
const QColor kPendingColour = QColor::fromRgba(0xFF9698B4);
constexpr int kSubSectionGap = 40;

QWidget* rolePill(tc::BookCollaboratorRole role, QWidget* parent) {
    return collaborationIconPill(bookCollaboratorRoleIcon(role), bookCollaboratorRoleLabel(role),
                                 bookCollaboratorRoleColor(role), parent);
}

// Returns an empty string when the entry came without its book. Callers choose their own wording
// for that case, as leave() does for its question.
QString bookTitle(const tc::BookCollaborator& entry) {
    return entry.book ? QString::fromStdString(entry.book->title) : QString();
}

// Plain text format matters because the text includes names, titles and descriptions typed by
// people: "<b>Draft</b>" appears as written and is not read as markup. colour.name() yields
// #RRGGBB, so any alpha in the colour is lost; a translucent tint has to be set by another style
// sheet.
QLabel* cardText(const QString& text, QWidget* parent, int px, const QColor& colour, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;%3")
                         .arg(colour.name())
                         .arg(px)
                         .arg(bold ? QStringLiteral("font-weight:700;") : QString()));
    return l;
}

// A missing path stays an empty optional all the way into BookCoverImage, so the thumbnail is
// created and takes its 44 by 62 space whether or not the book has a cover. That keeps the text
// columns of the cards aligned.
QWidget* coverThumbnail(const std::optional<std::string>& path, QWidget* parent) {
    std::optional<QString> cover;
    if (path) cover = QString::fromStdString(*path);
    auto* thumbnail = new BookCoverImage(cover, BookCoverSide::front, parent);
    thumbnail->setObjectName(QStringLiteral("coverThumbnail"));
    thumbnail->setFixedSize(44, 62);
    return thumbnail;
}

// A collaborator of a book the author shares: role icon, name, state tag and the close mark.
QWidget* collaboratorChip(ProviderContainer& container, const tc::BookCollaborator& c, const QString& title,
                          QWidget* parent) {
    auto* chip = new QWidget(parent);
    chip->setObjectName(QStringLiteral("collaboratorChip"));
    // Asks for the style sheet background to be painted on this plain widget. The selector names
    // the chip's object name, so the rounded background does not spread to the labels and the
    // button inside it.
    chip->setAttribute(Qt::WA_StyledBackground, true);
    chip->setStyleSheet(QStringLiteral("QWidget#collaboratorChip{background:%1;border-radius:12px;}")
                            .arg(tintOf(TessarineColors::softInk, 0.07)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 4, 3);
    row->setSpacing(5);
    const QColor colour = bookCollaboratorRoleColor(c.role);
    auto* glyph = new QLabel(chip);
    glyph->setPixmap(materialIcon(bookCollaboratorRoleIcon(c.role), 14, colour).pixmap(14, 14));
    row->addWidget(glyph);
    row->addWidget(cardText(collaboratorName(c, QStringLiteral("Unknown")), chip, 12, TessarineColors::ink));
    // An invitation counts as pending until acceptedAt is set. The tag then reads "Pending" in the
    // neutral colour in place of the role's name, while the icon keeps the role's shape and
    // colour, so the offered role can still be recognised.
    const bool pending = !c.acceptedAt;
    auto* tag = cardText(pending ? QStringLiteral("Pending") : bookCollaboratorRoleLabel(c.role), chip, 10,
                         pending ? kPendingColour : colour, true);
    tag->setObjectName(QStringLiteral("chipTag"));
    row->addWidget(tag);
    auto* close = new QToolButton(chip);
    close->setObjectName(QStringLiteral("chipRemove"));
    close->setIcon(materialIcon(QStringLiteral("close"), 12, TessarineColors::softInk));
    close->setToolTip(QStringLiteral("Remove"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    ProviderContainer* box = &container;
    // The record and title are copied into the handler, because the references passed to this
    // function may be gone by the time of a click. The container is captured as a pointer and must
    // still exist then. With the chip as context object, the connection ends when the chip is
    // destroyed. The callback handed over invalidates the shared books, which makes the list drop
    // or redraw the chips.
    QObject::connect(close, &QToolButton::clicked, chip, [close, box, c, title] {
        confirmCollaboratorRemoval(close, *box, c, title,
                                   [](ProviderContainer& scope) { scope.invalidate(mySharedBooksProvider); });
    });
    row->addWidget(close);
    return chip;
}

}  // namespace

// One book that another author has shared or offered to share. acceptedAt decides the form of the
// card: an open invitation gets the pending pill and Accept, an accepted one gets Open and Leave.
// The choice is made once here; a change of state shows up through a new card built from fresh
// data, not by updating this one.
SharedWithMeCard::SharedWithMeCard(ProviderContainer& container, tc::BookCollaborator entry, QWidget* parent)
    : QFrame(parent), container_(container), entry_(std::move(entry)) {
    setObjectName(QStringLiteral("sharedWithMeCard"));
    setStyleSheet(QStringLiteral("#sharedWithMeCard{background:white;border:1px solid %1;border-radius:10px;}")
                      .arg(tintOf(TessarineColors::softInk, 0.12)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);

    // Both the book and its cover path are optional, so each is tested before it is read; without
    // them the thumbnail is given no cover.
    std::optional<QString> cover;
    if (entry_.book && entry_.book->frontCoverPath) cover = QString::fromStdString(*entry_.book->frontCoverPath);
    auto* thumbnail = new BookCoverImage(cover, BookCoverSide::front, this);
    thumbnail->setObjectName(QStringLiteral("coverThumbnail"));
    thumbnail->setFixedSize(44, 62);
    row->addWidget(thumbnail);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    const QString title = entry_.book ? QString::fromStdString(entry_.book->title) : QStringLiteral("Unknown Book");
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("sharedBookTitle"));
    titleLabel->setStyleSheet(
        QStringLiteral("font-weight:700;font-size:15px;color:%1;").arg(TessarineColors::ink.name()));
    text->addWidget(titleLabel);
    // Every link from book to project to author to pen name may be absent. The owner line is added
    // only when the whole chain is there, and otherwise takes no space in the card.
    if (entry_.book && entry_.book->project && entry_.book->project->author && entry_.book->project->author->penName) {
        auto* by =
            new QLabel(QStringLiteral("by ") + QString::fromStdString(*entry_.book->project->author->penName), this);
        by->setObjectName(QStringLiteral("sharedBookOwner"));
        by->setStyleSheet(QStringLiteral("color:%1;").arg(tintOf(TessarineColors::softInk, 0.8)));
        text->addWidget(by);
    }
    auto* pills = new QHBoxLayout;
    pills->setSpacing(6);
    pills->addWidget(rolePill(entry_.role, this));
    const bool pending = !entry_.acceptedAt.has_value();
    if (pending) {
        auto* waiting = collaborationIconPill({}, QStringLiteral("Invite Pending"), kPendingColour, this);
        waiting->setObjectName(QStringLiteral("pendingPill"));
        pills->addWidget(waiting);
    }
    pills->addStretch(1);
    text->addLayout(pills);
    row->addLayout(text, 1);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(6);
    // Only the buttons that fit the state are created, so code using accept_, open_ or leave_ has
    // to know which form the card has. An invitation cannot be left before it is accepted, and
    // Accept disappears afterwards.
    if (pending) {
        accept_ = filledButton(QStringLiteral("Accept"), this);
        connect(accept_, &QPushButton::clicked, this, &SharedWithMeCard::acceptInvite);
        actions->addWidget(accept_);
    } else {
        open_ = filledButton(QStringLiteral("Open"), this, QStringLiteral("edit"));
        connect(open_, &QPushButton::clicked, this, &SharedWithMeCard::openBook);
        leave_ = outlinedButton(QStringLiteral("Leave"), this);
        connect(leave_, &QPushButton::clicked, this, &SharedWithMeCard::leave);
        actions->addWidget(open_);
        actions->addWidget(leave_);
    }
    // The stretch pushes the buttons to the top of their column when the text beside them is
    // taller.
    actions->addStretch(1);
    row->addLayout(actions);
}

// Works on a copy of the entry and a pointer to the container, never on the card after the
// request: invalidating the list leads its binding to clear the cards, this one among them. If the
// request throws, the invalidation is skipped and the list stays as it was, while the error goes
// to the shell message handler given to launch().
void SharedWithMeCard::acceptInvite() {
    ProviderContainer* container = &container_;
    const auto entry = entry_;
    // Passed as parameters because the lambda is a temporary: its captures would be gone when the
    // coroutine resumes, but its parameters live in the coroutine's frame.
    launch(QStringLiteral("SharedWithMeCard"), [](ProviderContainer* c, tc::BookCollaborator e) -> QCoro::Task<void> {
        (void)co_await CollaboratorActions::acceptInvite(*c, e);
        c->invalidate(sharedWithMeProvider);
    }(container, entry),
           shellMessageOnError(this));
}

// The collaboration is stored before the section is requested, so whatever reacts to the request
// already finds the entry that the workspace is to open. Reversed, it could briefly work with the
// previous one.
void SharedWithMeCard::openBook() {
    container_.read(activeSharedCollaborationProvider.notifier()).set(entry_);
    container_.read(requestedSectionProvider.notifier()).request(TessarineSection::workspace);
}

// Asks for confirmation first and hands the removal to the dialog as a function. The removal uses
// copies of the entry and title, since the card may be gone when it finishes, and then invalidates
// the list so that the book disappears from it.
void SharedWithMeCard::leave() {
    ProviderContainer* container = &container_;
    const auto entry = entry_;
    const QString title = bookTitle(entry_);
    // This lambda is a coroutine with captures, so the function object must stay alive while the
    // removal runs. The outer coroutine below takes it by value and keeps it in its frame until
    // the dialog call has finished.
    std::function<QCoro::Task<void>()> onConfirm = [container, entry, title]() -> QCoro::Task<void> {
        (void)co_await CollaboratorActions::remove(*container, entry, title.toStdString());
        container->invalidate(sharedWithMeProvider);
    };
    // A book that did not come with the entry is named all the same.
    const QString message =
        QStringLiteral("Remove yourself from \"%1\"?").arg(title.isEmpty() ? QStringLiteral("this book") : title);
    launch(QStringLiteral("SharedWithMeCard"),
           [](QWidget* context, std::function<QCoro::Task<void>()> confirmed, QString text) -> QCoro::Task<void> {
               // The title and button text are locals of the coroutine, so they last across the
               // await even if the dialog refers to them and does not copy them.
               const QString dialogTitle = QStringLiteral("Leave Book");
               const QString button = QStringLiteral("Leave");
               (void)co_await ConfirmDeleteDialog::run(context, confirmed, dialogTitle, text, button);
           }(this, onConfirm, message),
           shellMessageOnError(this));
}

// One of the author's own books with the people who have access to it. The container is not
// stored, only passed on to the chips, whose remove buttons need it. Project and collaborators are
// optional, and a book without them shows just cover and title.
SharedByMeCard::SharedByMeCard(ProviderContainer& container, tc::Book book, QWidget* parent)
    : QFrame(parent), book_(std::move(book)) {
    setObjectName(QStringLiteral("sharedByMeCard"));
    setStyleSheet(QStringLiteral("#sharedByMeCard{background:white;border:1px solid %1;border-radius:10px;}")
                      .arg(tintOf(TessarineColors::softInk, 0.12)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);
    row->addWidget(coverThumbnail(book_.frontCoverPath, this), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    const QString title = QString::fromStdString(book_.title);
    auto* titleLabel = cardText(title, this, 15, TessarineColors::ink, true);
    titleLabel->setObjectName(QStringLiteral("sharedBookTitle"));
    text->addWidget(titleLabel);
    if (book_.project)
        text->addWidget(cardText(QString::fromStdString(book_.project->name), this, 12, TessarineColors::softInk));
    // The chips wrap three to a row.
    QHBoxLayout* chips = nullptr;
    int inRow = 0;
    if (book_.collaborators)
        for (const tc::BookCollaborator& c : *book_.collaborators) {
            // A new row starts for the first chip and whenever the current row holds three: seven
            // collaborators give rows of 3, 3 and 1. Rows are created only when a chip needs one,
            // so a book without collaborators adds no empty layout to the card.
            if (!chips || inRow == 3) {
                chips = new QHBoxLayout;
                chips->setSpacing(8);
                text->addLayout(chips);
                inRow = 0;
            }
            chips->addWidget(collaboratorChip(container, c, title, this));
            ++inRow;
        }
    // chips now points at the last row, or is null if there were no collaborators. The stretch
    // keeps a short last row at the left instead of spreading its chips over the width.
    if (chips) chips->addStretch(1);
    row->addLayout(text, 1);
}

// The buttons are grandchildren of the card, inside the chips, and findChildren() searches the
// whole subtree by default. The name filter has to match the object name set in
// collaboratorChip().
QList<QToolButton*> SharedByMeCard::chipRemoveButtons() const {
    return findChildren<QToolButton*>(QStringLiteral("chipRemove"));
}

// A card for a team the author owns or has joined; owned decides the badge, the button text and
// which sheet opens. The team is copied, so the sheet receives the record as it was when the card
// was built.
TeamCard::TeamCard(ProviderContainer& container, tc::Team team, bool owned, std::optional<tc::TeamMemberRole> role,
                   QWidget* parent)
    : QFrame(parent), team_(std::move(team)), owned_(owned) {
    setObjectName(QStringLiteral("teamCard"));
    setStyleSheet(QStringLiteral("#teamCard{background:white;border:1px solid %1;border-radius:10px;}")
                      .arg(tintOf(TessarineColors::softInk, 0.12)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* tile = new QLabel(this);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(materialIcon(QStringLiteral("group"), 22, TessarineColors::interfaceBlue).pixmap(22, 22));
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(tintOf(TessarineColors::interfaceBlue, 0.1)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto* name = cardText(QString::fromStdString(team_.name), this, 15, TessarineColors::ink, true);
    name->setObjectName(QStringLiteral("teamName"));
    // An ignored width hint and a minimum of 0 let the layout shrink the label below its text.
    // Otherwise a long team name would set the card's minimum width and push the badge and button
    // out of view. The description gets the same size policy for the same reason.
    name->setMinimumWidth(0);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameRow->addWidget(name, 1);
    // Ownership wins over a role. The role is read only when owned_ is false, and the outer test
    // then guarantees it has a value; an owned team passes no role at all, and a joined one
    // without a role shows no badge.
    if (owned_ || role) {
        const TeamBadge badge = owned_ ? ownerBadge() : roleBadge(*role);
        nameRow->addWidget(collaborationBadge(badge.text, badge.colour, this));
    }
    text->addLayout(nameRow);
    if (team_.description && !team_.description->empty()) {
        auto* about = cardText(QString::fromStdString(*team_.description), this, 12, TessarineColors::softInk);
        about->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text->addWidget(about);
    }
    auto* members = new QHBoxLayout;
    members->setSpacing(4);
    auto* person = new QLabel(this);
    person->setPixmap(materialIcon(QStringLiteral("person"), 14, TessarineColors::softInk).pixmap(14, 14));
    members->addWidget(person);
    auto* line = cardText(teamMemberLine(team_), this, 12, TessarineColors::softInk);
    line->setObjectName(QStringLiteral("teamMemberLine"));
    members->addWidget(line);
    members->addStretch(1);
    text->addLayout(members);
    row->addLayout(text, 1);
    open_ = outlinedButton(owned_ ? QStringLiteral("Manage") : QStringLiteral("View"), this);
    row->addWidget(open_, 0, Qt::AlignVCenter);
    ProviderContainer* c = &container;
    // window() is asked at the click, not at construction, because the card may not yet have been
    // placed in its final window when it is built.
    connect(open_, &QPushButton::clicked, this, [this, c] {
        if (owned_) new TeamManageSheet(window(), *c, team_);
        else new TeamViewSheet(window(), *c, team_);
    });
}

// A team invitation waiting for an answer, set apart from the team cards by a blue border. Unlike
// the book card, it invalidates no provider here; it only starts the chosen action and sends
// errors to the shell message handler.
TeamInviteCard::TeamInviteCard(ProviderContainer& container, tc::TeamMember invitation, QWidget* parent)
    : QFrame(parent), invitation_(std::move(invitation)) {
    setObjectName(QStringLiteral("teamInviteCard"));
    setStyleSheet(QStringLiteral("#teamInviteCard{background:white;border:1px solid %1;border-radius:10px;}")
                      .arg(tintOf(TessarineColors::interfaceBlue, 0.45)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* mail = new QLabel(this);
    mail->setPixmap(materialIcon(QStringLiteral("mail"), 22, TessarineColors::interfaceBlue).pixmap(22, 22));
    row->addWidget(mail);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    const QString teamName =
        invitation_.team ? QString::fromStdString(invitation_.team->name) : QStringLiteral("Unknown Team");
    auto* name = cardText(teamName, this, 15, TessarineColors::ink, true);
    name->setObjectName(QStringLiteral("inviteTeamName"));
    text->addWidget(name);
    text->addWidget(cardText(invitationLine(invitation_), this, 12, TessarineColors::softInk));
    row->addLayout(text, 1);
    decline_ = new QPushButton(QStringLiteral("Decline"), this);
    decline_->setFlat(true);
    decline_->setCursor(Qt::PointingHandCursor);
    accept_ = filledButton(QStringLiteral("Accept"), this);
    row->addWidget(decline_);
    row->addWidget(accept_);
    ProviderContainer* c = &container;
    // The "Unknown Team" label is for display only. When the team did not come with the
    // invitation, the actions get an empty name, so the placeholder is not passed on as if it were
    // a real team name.
    const QString eventName = invitation_.team ? teamName : QString();
    // The action is created at the click from the card's own invitation_, and the connection has
    // the card as its context, so it cannot fire after the card is destroyed. Declining below
    // works the same way with the other action.
    connect(accept_, &QPushButton::clicked, this, [this, c, eventName] {
        launch(QStringLiteral("TeamInviteCard"), TeamActions::acceptInvite(*c, invitation_.id, eventName),
               shellMessageOnError(this));
    });
    connect(decline_, &QPushButton::clicked, this, [this, c, eventName] {
        launch(QStringLiteral("TeamInviteCard"), TeamActions::declineInvite(*c, invitation_.id, eventName),
               shellMessageOnError(this));
    });
}

// The order of the calls is the order on screen: a header that stays in place, then one scrolling
// column. The list layouts must exist before the bindings at the end are created, since those
// write into them.
CollaborationSection::CollaborationSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("collaborationSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("collaborationHeader"));
    header->setStyleSheet(
        QStringLiteral("#collaborationHeader{border-bottom:1px solid %1;}").arg(tintOf(TessarineColors::softInk, 0.10)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 16, 24, 16);
    headerRow->setSpacing(10);
    auto* icon = new QLabel(header);
    icon->setPixmap(materialIcon(QStringLiteral("group"), 24, TessarineColors::ink).pixmap(24, 24));
    auto* title = new QLabel(QStringLiteral("Collaboration"), header);
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color:%1;").arg(TessarineColors::ink.name()));
    headerRow->addWidget(icon);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(new HelpIconButton(QStringLiteral("collaboration"), container_, header));
    outer->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    // Teams.
    createTeam_ = outlinedButton(QStringLiteral("Create Team"), nullptr, QStringLiteral("add"));
    createTeam_->setObjectName(QStringLiteral("createTeam"));
    connect(createTeam_, &QPushButton::clicked, this,
            [this] { launch(QStringLiteral("CollaborationSection"), CreateTeamDialog::show(window(), container_)); });
    column->addWidget(collaborationHeading(QStringLiteral("Teams"), QStringLiteral("group"), page, createTeam_));
    auto* about = new QLabel(QStringLiteral("Collaborate with a group of authors across projects."), page);
    about->setStyleSheet(QStringLiteral("color:%1;").arg(tintOf(TessarineColors::softInk, 0.7)));
    column->addWidget(about);
    // Starts empty and is filled by the first binding. It holds pending invitations, owned teams
    // and joined teams together, along with their labels and gaps, so readers of this layout must
    // pick items by type and not by position.
    teamsList_ = new QVBoxLayout;
    teamsList_->setSpacing(8);
    column->addLayout(teamsList_);
    column->addSpacing(kSubSectionGap);

    teamTasks_ = new TeamTasksSection(container_, page);
    column->addWidget(teamTasks_);
    column->addSpacing(kSubSectionGap);

    column->addWidget(collaborationSectionHeader(QStringLiteral("Books I'm Sharing"),
                                                 QStringLiteral("Books you own that other people have access to."),
                                                 QStringLiteral("share"), page));
    mySharingList_ = new QVBoxLayout;
    mySharingList_->setSpacing(8);
    column->addLayout(mySharingList_);
    column->addSpacing(kSubSectionGap);

    column->addWidget(collaborationSectionHeader(QStringLiteral("Shared with Me"),
                                                 QStringLiteral("Books other authors have invited you to collaborate on."),
                                                 QStringLiteral("inbox"), page));
    sharedList_ = new QVBoxLayout;
    sharedList_->setSpacing(8);
    column->addLayout(sharedList_);
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    // Both providers are watched before anything can return, so neither dependency is missed on a
    // run that ends early. The comparison covers both states together, since they share one list;
    // when nothing visible has changed, the existing cards are kept and not rebuilt under the
    // user's pointer.
    new WidgetBinding(page, container_, [this, page](ConsumerRef& ref) {
        const auto owned = ref.watch(teamsIOwnProvider);
        const auto memberships = ref.watch(myTeamMembershipsProvider);
        if (!showsOtherThan(teamsShown_, tc::Json::array({shownState(owned), shownState(memberships)}))) return;
        clearBox(teamsList_);
        // Null until memberships have a value. The parts below test it separately from the owned
        // teams, so one list can appear while the other is still loading or has failed.
        const auto* joined = memberships.valueOrNull();
        int invitations = 0;
        int memberOf = 0;
        if (joined) {
            // Invitations are counted before anything is added, so the heading and the gap appear
            // only if at least one card will stand between them: two open invitations and one
            // accepted give the heading and two cards.
            for (const auto& m : *joined) (m.acceptedAt ? memberOf : invitations) += 1;
            if (invitations > 0) {
                teamsList_->addWidget(collaborationLabel(QStringLiteral("PENDING INVITES"), page));
                for (const auto& m : *joined)
                    if (!m.acceptedAt) teamsList_->addWidget(new TeamInviteCard(container_, m, page));
                teamsList_->addSpacing(8);
            }
        }
        // Loading and error notes are shown only while there is no earlier value. During a
        // refresh, or after a failed one, the teams already known stay on screen. An empty list of
        // owned teams adds no heading.
        if (owned.isLoading() && !owned.hasValue()) {
            teamsList_->addWidget(collaborationLoadingState(page));
        } else if (owned.hasError() && !owned.hasValue()) {
            teamsList_->addWidget(collaborationErrorState(owned.errorMessage(), page));
        } else if (const auto* mine = owned.valueOrNull(); mine && !mine->empty()) {
            teamsList_->addWidget(collaborationLabel(QStringLiteral("MY TEAMS"), page));
            for (const auto& team : *mine) teamsList_->addWidget(new TeamCard(container_, team, true, std::nullopt, page));
            teamsList_->addSpacing(8);
        }
        // A membership that came without its team has nothing to show.
        bool joinedHeading = false;
        if (joined)
            for (const auto& m : *joined) {
                if (!m.acceptedAt || !m.team) continue;
                // The heading is added with the first card that passes the test above, so a list
                // in which all entries are skipped leaves no heading without cards.
                if (!joinedHeading) {
                    teamsList_->addWidget(collaborationLabel(QStringLiteral("TEAMS I'VE JOINED"), page));
                    joinedHeading = true;
                }
                teamsList_->addWidget(new TeamCard(container_, *m.team, false, m.role, page));
            }
        const auto* mine = owned.valueOrNull();
        // The empty note needs certainty: both lists loaded, both empty and neither in error.
        // While memberships are still loading, joined is null and nothing is claimed; a single
        // pending invitation also makes joined non-empty and suppresses the note.
        if (mine && joined && mine->empty() && joined->empty() && !owned.hasError() && !memberships.hasError())
            teamsList_->addWidget(collaborationEmptyState(
                QStringLiteral("group"),
                QStringLiteral("You haven't created or joined any teams yet.\nCreate a team to collaborate with other "
                               "authors."),
                page));
    });

    // Fills the list of shared books. Loading and error each end the run, but only without an
    // earlier value, so a refresh keeps the cards in view.
    new WidgetBinding(page, container_, [this, page](ConsumerRef& ref) {
        const auto books = ref.watch(mySharedBooksProvider);
        if (!showsOtherThan(mySharingShown_, shownState(books))) return;
        clearBox(mySharingList_);
        if (books.isLoading() && !books.hasValue()) {
            mySharingList_->addWidget(collaborationLoadingState(page));
            return;
        }
        if (books.hasError() && !books.hasValue()) {
            mySharingList_->addWidget(collaborationErrorState(books.errorMessage(), page));
            return;
        }
        // The dereference relies on the two returns above: a state that is neither loading nor
        // failed without a value has one. Anyone adding another kind of state must keep that true.
        const auto& list = *books.valueOrNull();
        if (list.empty()) {
            mySharingList_->addWidget(collaborationEmptyState(
                QStringLiteral("person_add"),
                QStringLiteral("You haven't shared any books yet.\nInvite collaborators from a book's details page."),
                page));
            return;
        }
        for (const auto& book : list) mySharingList_->addWidget(new SharedByMeCard(container_, book, page));
    });

    // Follows the same steps as the binding above for books shared with the author. It is a
    // separate binding with its own remembered state, so accepting or leaving a book rebuilds this
    // list alone and leaves the others untouched.
    new WidgetBinding(page, container_, [this, page](ConsumerRef& ref) {
        const auto shared = ref.watch(sharedWithMeProvider);
        if (!showsOtherThan(sharedShown_, shownState(shared))) return;
        clearBox(sharedList_);
        if (shared.isLoading() && !shared.hasValue()) {
            sharedList_->addWidget(collaborationLoadingState(page));
            return;
        }
        if (shared.hasError() && !shared.hasValue()) {
            sharedList_->addWidget(collaborationErrorState(shared.errorMessage(), page));
            return;
        }
        const auto& entries = *shared.valueOrNull();
        if (entries.empty()) {
            sharedList_->addWidget(collaborationEmptyState(QStringLiteral("mail"),
                                                           QStringLiteral("No books have been shared with you yet."),
                                                           page));
            return;
        }
        for (const auto& entry : entries) sharedList_->addWidget(new SharedWithMeCard(container_, entry, page));
    });
}

// Qt passes a key up from the focused child only if that child did not accept it, so a field that
// uses F5 itself keeps it. Combinations such as Ctrl+F5 fail the modifier test and go to the base
// class.
void CollaborationSection::keyPressEvent(QKeyEvent* event) {
    // F5 anywhere in the section, as a pull would on a touch screen.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        refresh();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only marks the data as out of date; the lists change later, when the bindings run with the new
// states. A provider added to the page has to be added here too, or F5 will leave its part as it
// was.
void CollaborationSection::refresh() {
    container_.invalidate(teamsIOwnProvider);
    container_.invalidate(myTeamMembershipsProvider);
    container_.invalidate(mySharedBooksProvider);
    container_.invalidate(sharedWithMeProvider);
    container_.invalidate(teamTasksProvider);
}

template <typename T>
QList<T*> CollaborationSection::cardsIn(QVBoxLayout* layout) const {
    // Spacers and nested layouts have no widget, and dynamic_cast turns that null into null again,
    // so they are skipped along with headings and notes. The cast also separates team cards from
    // invitation cards in their common layout. The result follows the order on screen.
    QList<T*> out;
    for (int i = 0; i < layout->count(); ++i)
        if (auto* card = dynamic_cast<T*>(layout->itemAt(i)->widget())) out.push_back(card);
    return out;
}

// The template is defined in this source file, so these four functions are what instantiates it.
// The pointers stay owned by the page and become invalid when a binding next clears its list, so
// callers should fetch them anew and not keep them.
QList<SharedWithMeCard*> CollaborationSection::sharedWithMeCards() const { return cardsIn<SharedWithMeCard>(sharedList_); }
QList<SharedByMeCard*> CollaborationSection::sharedByMeCards() const { return cardsIn<SharedByMeCard>(mySharingList_); }
QList<TeamCard*> CollaborationSection::teamCards() const { return cardsIn<TeamCard>(teamsList_); }
QList<TeamInviteCard*> CollaborationSection::inviteCards() const { return cardsIn<TeamInviteCard>(teamsList_); }

}  // namespace tessarine_studio
