#pragma once

// Sharing a book: the SHARING section of the book's details with one row per collaborator (role
// menu, removal), the invitation dialog that its "Invite" and the header's "Share" open, and the
// texts and the removal question the collaboration section's cards share with it. Failures of a
// role change, a removal or an acceptance show in a floating message; the view keeps its state.

#include "protocol/definitions/books_and_book_matter.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;

// The profile's pen name, else the invitation's address, else the fallback.
QString collaboratorName(const tessarine_client::BookCollaborator& c, const QString& fallback);
// "Invited — awaiting sign-up", "Invited — awaiting response", or "<Role> · Accepted".
QString collaboratorStatusLine(const tessarine_client::BookCollaborator& c);
// "<name> will lose access to "<title>"."
QString collaboratorRemovalMessage(const tessarine_client::BookCollaborator& c, const QString& bookTitle);

// Asks "Remove collaborator?" and, when confirmed, removes the collaborator; `after` runs once the
// removal has succeeded. A failure shows over the context's window.
void confirmCollaboratorRemoval(QWidget* context, ProviderContainer& container,
                                tessarine_client::BookCollaborator collaborator, QString bookTitle,
                                std::function<void(ProviderContainer&)> after = {});

// A pill in the role's colour; its menu offers Co-Author, Editor and Viewer. Choosing the role it
// shows sends nothing.
class RoleMenu : public QToolButton {
public:
    RoleMenu(ProviderContainer& container, tessarine_client::BookCollaborator collaborator, QString bookTitle,
             QWidget* parent = nullptr);
    // What choosing `role` in the menu does (tests choose without opening the menu).
    void choose(tessarine_client::BookCollaboratorRole role);

private:
    ProviderContainer& container_;
    tessarine_client::BookCollaborator collaborator_;
    QString bookTitle_;
};

class CollaboratorRow : public QWidget {
public:
    CollaboratorRow(ProviderContainer& container, tessarine_client::BookCollaborator collaborator, QString bookTitle,
                    QWidget* parent = nullptr);
    const tessarine_client::BookCollaborator& collaborator() const { return collaborator_; }
    RoleMenu* roleMenu() const { return roleMenu_; }
    QToolButton* removeButton() const { return remove_; }

private:
    tessarine_client::BookCollaborator collaborator_;
    RoleMenu* roleMenu_;
    QToolButton* remove_;
};

class SharingSection : public QWidget {
public:
    SharingSection(ProviderContainer& container, tessarine_client::Book book, QWidget* parent = nullptr);
    QList<CollaboratorRow*> rows() const;
    QAbstractButton* inviteButton() const { return invite_; }

private:
    QVBoxLayout* list_;
    QAbstractButton* invite_;
};

class InviteCollaboratorDialog {
public:
    static constexpr int kWidth = 450;
    // "Share "<title>"": the identifier, the role (Editor at first) and what the role may do.
    static TessarineDialog* create(ProviderContainer& container, tessarine_client::Book book);
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container, tessarine_client::Book book);
};

}  // namespace tessarine_studio
