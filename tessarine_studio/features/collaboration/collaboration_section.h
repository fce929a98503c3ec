#pragma once

// The collaboration section. Of its sub-sections only "Shared with Me" is here: the books other
// authors have invited this author to, each with Accept while pending and Open / Leave once
// accepted. Open hands the collaboration to the workspace, which shows the shared book.

#include "protocol/definitions/books_and_book_matter.h"

#include <QFrame>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;
class WidgetBinding;

class SharedWithMeCard final : public QFrame {
    Q_OBJECT
public:
    SharedWithMeCard(ProviderContainer& container, tessarine_client::BookCollaborator entry, QWidget* parent = nullptr);

    const tessarine_client::BookCollaborator& entry() const { return entry_; }
    // Accept while pending; Open and Leave once accepted (the others are null).
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* leaveButton() const { return leave_; }

private:
    void acceptInvite();
    void openBook();
    void leave();

    ProviderContainer& container_;
    tessarine_client::BookCollaborator entry_;
    QPushButton* accept_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* leave_ = nullptr;
};

class CollaborationSection final : public QWidget {
    Q_OBJECT
public:
    CollaborationSection(ProviderContainer& container, QWidget* parent = nullptr);

    QList<SharedWithMeCard*> sharedWithMeCards() const;

private:
    ProviderContainer& container_;
    QVBoxLayout* sharedList_ = nullptr;
    WidgetBinding* binding_ = nullptr;
};

}  // namespace tessarine_studio
