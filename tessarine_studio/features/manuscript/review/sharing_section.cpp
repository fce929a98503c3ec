/*
 * Builds the sharing block of a book's details and the dialog that invites people to it.
 * SharingSection watches the book's collaborators and rebuilds its rows from each new value,
 * leaving out the owner. The role menu, the remove button and the invitation each start a
 * coroutine that calls CollaboratorActions and changes no row itself, so a new role or a missing
 * person shows only after a rebuild. Since a rebuild deletes rows, work in flight holds copies of
 * the collaborator and the title. The container is held by pointer or reference throughout and has
 * to outlive both the widgets and that work.
 */
#include "features/manuscript/review/sharing_section.h"

#include "features/manuscript/review/book_details_view.h"
#include "features/manuscript/review/invite_dialog.h"
#include "features/manuscript/review/review_actions.h"

#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

namespace tc = tessarine_client;
using tc::BookCollaboratorRole;

namespace {

const QColor kPending = QColor::fromRgba(0xFF9698B4);
const QColor kInk(0x26, 0x29, 0x4D);

// Takes the opacity from the second argument and ignores the colour's own: kInk with 0.12 gives
// "rgba(38,41,77,0.12)".
QString tinted(const QColor& c, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Plain text format matters here because names and addresses come from users: any markup in them
// shows as typed instead of being rendered.
QLabel* text(const QString& value, QWidget* parent, int px, const QColor& colour, bool bold = false) {
    auto* l = new QLabel(value, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return l;
}

// The order is a contract: the invitation dialog turns a position in this array into a role, and
// its labels, descriptions and initial choice follow the same positions. Adding or moving a role
// means changing those and the clamp in create as well. Owner is absent, so neither the menu nor
// an invitation can hand it out.
const BookCollaboratorRole kChoosable[] = {BookCollaboratorRole::coAuthor, BookCollaboratorRole::editor,
                                           BookCollaboratorRole::viewer};

}  // namespace

// An empty string counts as missing at each step, so a profile with an empty pen name falls
// through to the address and, if that is empty too, to the fallback.
QString collaboratorName(const tc::BookCollaborator& c, const QString& fallback) {
    if (c.profile && c.profile->penName && !c.profile->penName->empty())
        return QString::fromStdString(*c.profile->penName);
    if (c.inviteEmail && !c.inviteEmail->empty()) return QString::fromStdString(*c.inviteEmail);
    return fallback;
}

// The acceptance date decides first, and the profile matters only without one: no date and no
// profile means the person has yet to sign up, no date but a profile means they have yet to
// answer.
QString collaboratorStatusLine(const tc::BookCollaborator& c) {
    if (!c.acceptedAt)
        return c.profile ? QStringLiteral("Invited — awaiting response") : QStringLiteral("Invited — awaiting sign-up");
    return bookCollaboratorRoleLabel(c.role) + QStringLiteral(" · Accepted");
}

// With neither pen name nor address, and a book called Ash, this reads: This collaborator will
// lose access to "Ash".
QString collaboratorRemovalMessage(const tc::BookCollaborator& c, const QString& bookTitle) {
    return collaboratorName(c, QStringLiteral("This collaborator")) + QStringLiteral(" will lose access to \"") +
           bookTitle + QStringLiteral("\".");
}

// Returns at once; the question and the removal run in a launched coroutine. The collaborator and
// title are taken by value because the row that asked may be deleted before the answer comes. The
// context must not be null, as its window is read here.
void confirmCollaboratorRemoval(QWidget* context, ProviderContainer& container, tc::BookCollaborator collaborator,
                                QString bookTitle, std::function<void(ProviderContainer&)> after) {
    ProviderContainer* c = &container;
    // An exception from the removal leaves this coroutine before the callback, so the callback
    // sees completed removals only. The captures live in the closure, which the coroutine below
    // keeps alive in its own parameter while the dialog runs.
    std::function<QCoro::Task<void>()> onConfirm = [c, collaborator, bookTitle, after]() -> QCoro::Task<void> {
        (void)co_await CollaboratorActions::remove(*c, collaborator, bookTitle.toStdString());
        if (after) after(*c);
    };
    const QString message = collaboratorRemovalMessage(collaborator, bookTitle);
    // This lambda captures nothing on purpose of lifetime: a coroutine copies its parameters into
    // its frame, but captures would stay in the temporary closure, which is destroyed at the end
    // of this statement while the dialog is still open. The dialog gets the window rather than the
    // context, since a row can vanish in a rebuild.
    launch(QStringLiteral("SharingSection"),
           [](QWidget* window, std::function<QCoro::Task<void>()> confirmed, QString question) -> QCoro::Task<void> {
               (void)co_await ConfirmDeleteDialog::run(window, confirmed, QStringLiteral("Remove collaborator?"),
                                                       question, QStringLiteral("Remove"));
           }(context->window(), onConfirm, message),
           shellMessageOnError(context));
}

// ---- role menu ----

RoleMenu::RoleMenu(ProviderContainer& container, tc::BookCollaborator collaborator, QString bookTitle,
                   QWidget* parent)
    : QToolButton(parent), container_(container), collaborator_(std::move(collaborator)),
      bookTitle_(std::move(bookTitle)) {
    setObjectName(QStringLiteral("roleMenu"));
    const QColor colour = bookCollaboratorRoleColor(collaborator_.role);
    setText(bookCollaboratorRoleLabel(collaborator_.role));
    setToolTip(QStringLiteral("Change role"));
    // A press opens the menu directly, so the button needs no click handler of its own.
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border-radius: 10px; padding: 3px 10px;"
                                 " font-weight: 600; } QToolButton::menu-indicator { subcontrol-position: right center; }")
                      .arg(colour.name(), tinted(colour, 0.12)));
    auto* menu = new QMenu(this);
    for (BookCollaboratorRole role : kChoosable) {
        QAction* action = menu->addAction(materialIcon(bookCollaboratorRoleIcon(role), 16, bookCollaboratorRoleColor(role)),
                                          bookCollaboratorRoleLabel(role));
        connect(action, &QAction::triggered, this, [this, role] { choose(role); });
    }
    setMenu(menu);
}

// The button's text and colour are set in the constructor and not touched here. Until a rebuild
// makes a new row, and after a failure, the menu goes on showing the old role.
void RoleMenu::choose(BookCollaboratorRole role) {
    if (role == collaborator_.role) return;
    // Everything is passed as a parameter so that the coroutine's frame owns it; the menu may be
    // deleted before the update finishes, and reading members through this would then fail.
    launch(QStringLiteral("RoleMenu"), [](ProviderContainer* c, tc::BookCollaborator who, BookCollaboratorRole to,
                                          QString title) -> QCoro::Task<void> {
        (void)co_await CollaboratorActions::updateRole(*c, who, to, title.toStdString());
    }(&container_, collaborator_, role, bookTitle_),
           shellMessageOnError(this));
}

// ---- rows ----

CollaboratorRow::CollaboratorRow(ProviderContainer& container, tc::BookCollaborator collaborator, QString bookTitle,
                                 QWidget* parent)
    : QWidget(parent), collaborator_(std::move(collaborator)) {
    setObjectName(QStringLiteral("collaboratorRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    // From here on the member is used, because the parameter of nearly the same name was moved
    // from in the initializer list.
    const QColor colour = bookCollaboratorRoleColor(collaborator_.role);
    auto* badge = new QLabel(this);
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(materialIcon(bookCollaboratorRoleIcon(collaborator_.role), 18, colour).pixmap(18, 18));
    // A radius of 16 is half the fixed 32 pixel side, which makes the badge a circle.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;").arg(tinted(colour, 0.14)));
    row->addWidget(badge);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = text(collaboratorName(collaborator_, QStringLiteral("Unknown author")), this, 14, kInk, true);
    name->setObjectName(QStringLiteral("collaboratorName"));
    auto* status = text(collaboratorStatusLine(collaborator_), this, 12,
                        collaborator_.acceptedAt ? QColor(0x6B, 0x6E, 0x8F) : kPending);
    status->setObjectName(QStringLiteral("collaboratorStatus"));
    names->addWidget(name);
    names->addWidget(status);
    row->addLayout(names, 1);
    roleMenu_ = new RoleMenu(container, collaborator_, bookTitle, this);
    row->addWidget(roleMenu_);
    remove_ = new QToolButton(this);
    remove_->setObjectName(QStringLiteral("removeCollaborator"));
    remove_->setIcon(materialIcon(QStringLiteral("close"), 16, kInk));
    remove_->setToolTip(QStringLiteral("Remove"));
    remove_->setAutoRaise(true);
    remove_->setCursor(Qt::PointingHandCursor);
    row->addWidget(remove_);
    ProviderContainer* c = &container;
    // The container is captured as a pointer because the row doesn't store it. No follow-up
    // callback is passed, so after a removal the row waits for the section's rebuild.
    connect(remove_, &QToolButton::clicked, this,
            [this, c, bookTitle] { confirmCollaboratorRemoval(this, *c, collaborator_, bookTitle); });
}

// ---- the section ----

SharingSection::SharingSection(ProviderContainer& container, tc::Book book, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bookSharing"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* title = text(QStringLiteral("SHARING"), this, 12, QColor(38, 41, 77, 150), true);
    header->addWidget(title);
    header->addStretch(1);
    auto* invite = new QPushButton(materialIcon(QStringLiteral("person_add"), 16, TessarineColors::interfaceBlue),
                                   QStringLiteral("Invite"), this);
    invite->setObjectName(QStringLiteral("inviteCollaborator"));
    invite->setFlat(true);
    invite->setCursor(Qt::PointingHandCursor);
    invite_ = invite;
    header->addWidget(invite);
    column->addLayout(header);
    list_ = new QVBoxLayout;
    list_->setSpacing(4);
    column->addLayout(list_);

    ProviderContainer* c = &container;
    // The handler keeps its own copy of the book, so the dialog shows the title the section was
    // built with.
    connect(invite, &QPushButton::clicked, this, [this, c, book] {
        launch(QStringLiteral("SharingSection"), InviteCollaboratorDialog::show(window(), *c, book));
    });
    const QString bookTitle = QString::fromStdString(book.title);
    const auto bookId = book.id;
    // Created after list_ is set, since the callback empties and fills that layout. It starts from
    // an empty list on each run and then adds exactly one of these: an error line, a progress bar,
    // the rows, or the empty card.
    new WidgetBinding(this, container, [this, c, bookId, bookTitle](ConsumerRef& ref) {
        // Deleting a layout item doesn't delete its widget, so the two are released separately.
        // The widget goes through deleteLater so that a row whose own handler is still on the
        // stack isn't destroyed under it.
        while (QLayoutItem* item = list_->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        const auto value = ref.watch(collaboratorsProvider(OptionalId(bookId)));
        // An error is shown only if there is no value to fall back on; after a failed reload with
        // an earlier list in hand, the rows stay.
        if (value.hasError() && !value.hasValue()) {
            list_->addWidget(text(QStringLiteral("Could not load collaborators."), this, 13, kInk));
            return;
        }
        const auto* people = value.valueOrNull();
        if (!people) {
            auto* spinner = new QProgressBar(this);
            // A range of 0 to 0 makes Qt show a busy indicator instead of a percentage.
            spinner->setRange(0, 0);
            spinner->setFixedSize(80, 4);
            list_->addWidget(spinner);
            return;
        }
        // Counts rows rather than people: an owner and one editor give 1 and end here, while a
        // list with just the owner gives 0 and goes on to the empty card.
        int shown = 0;
        for (const tc::BookCollaborator& p : *people) {
            if (p.role == BookCollaboratorRole::owner) continue;
            list_->addWidget(new CollaboratorRow(*c, p, bookTitle, this));
            ++shown;
        }
        if (shown > 0) return;
        auto* empty = new QWidget(this);
        empty->setObjectName(QStringLiteral("sharingEmpty"));
        empty->setAttribute(Qt::WA_StyledBackground, true);
        // Selecting by object name keeps the white background and round corners off the labels
        // inside.
        empty->setStyleSheet(QStringLiteral("QWidget#sharingEmpty { background: white; border-radius: 12px; }"));
        auto* lines = new QVBoxLayout(empty);
        lines->setContentsMargins(16, 16, 16, 16);
        auto* icon = new QLabel(empty);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(materialIcon(QStringLiteral("group"), 28, kPending).pixmap(28, 28));
        lines->addWidget(icon);
        for (const QString& line : {QStringLiteral("This book isn't shared with anyone yet."),
                                    QStringLiteral("Use Invite to add a co-author, editor, or reader.")}) {
            auto* l = text(line, empty, 13, kInk);
            l->setAlignment(Qt::AlignCenter);
            lines->addWidget(l);
        }
        list_->addWidget(empty);
    });
}

// Reads the layout, not the child widgets, so rows already taken out but still awaiting deletion
// are left out. The cast skips the error line, the progress bar and the empty card, for which the
// result is empty.
QList<CollaboratorRow*> SharingSection::rows() const {
    QList<CollaboratorRow*> out;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* row = dynamic_cast<CollaboratorRow*>(list_->itemAt(i)->widget())) out.push_back(row);
    return out;
}

// ---- invitation ----

TessarineDialog* InviteCollaboratorDialog::create(ProviderContainer& container, tc::Book book) {
    InviteDialogSetup setup;
    setup.title = QStringLiteral("Share \"") + QString::fromStdString(book.title) + QStringLiteral("\"");
    setup.note = QStringLiteral(
        "Not on Tessarine yet? Invite them by email and they'll get access automatically when they sign up.");
    for (BookCollaboratorRole role : kChoosable) setup.roles << bookCollaboratorRoleLabel(role);
    setup.initialRole = 1;  // Editor
    // Matched to the roles by position, so these sentences must stay in the order of kChoosable.
    setup.roleDescriptions = {QStringLiteral("Co-authors can read and write the manuscript alongside you."),
                              QStringLiteral("Editors can suggest tracked changes and leave comments."),
                              QStringLiteral("Viewers can read the manuscript but not make changes.")};
    ProviderContainer* c = &container;
    // The role arrives as a position and is clamped before it indexes the array: 1 picks editor,
    // and 5 becomes 2, viewer. The captures live in the closure and not in the coroutine's frame,
    // so whoever holds this function must keep it until the task has ended.
    setup.write = [c, bookId = book.id, title = book.title](QString identifier, int role) -> QCoro::Task<void> {
        (void)co_await CollaboratorActions::invite(*c, bookId, identifier.toStdString(),
                                                   kChoosable[std::clamp(role, 0, 2)], title);
    };
    return buildInviteDialog(std::move(setup)).parts.dialog;
}

// The dialog's result is dropped because the invitation goes out through the write function set in
// create, not from here.
QCoro::Task<void> InviteCollaboratorDialog::show(QWidget* context, ProviderContainer& container, tc::Book book) {
    (void)co_await showTessarineDialog(context, create(container, std::move(book)), true);
}

}  // namespace tessarine_studio
