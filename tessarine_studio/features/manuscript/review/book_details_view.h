#pragma once

// What a book's tab shows: its cover, title and buttons, subtitle, detail chips, the counts of
// drafts, chapters and scenes, the description and its SHARING section.

#include "protocol/definitions/books_and_book_matter.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace tessarine_studio {

class ProviderContainer;
struct TabContent;
struct TabContentRequest;

QColor bookCollaboratorRoleColor(tessarine_client::BookCollaboratorRole role);
QString bookCollaboratorRoleLabel(tessarine_client::BookCollaboratorRole role);
// The role's Material icon name.
QString bookCollaboratorRoleIcon(tessarine_client::BookCollaboratorRole role);

// The header's buttons run these; a button whose flow is not given stays disabled.
struct BookDetailsActions {
    std::function<void(QWidget* context, const tessarine_client::Book&)> designCover;
    std::function<void(QWidget* context, const tessarine_client::Book&)> previewCover;
    std::function<void(QWidget* context, const tessarine_client::Book&)> share;
    std::function<void(QWidget* context, const tessarine_client::Book&)> edit;
};

class BookDetailsView : public QWidget {
    Q_OBJECT
public:
    BookDetailsView(ProviderContainer* container, tessarine_client::Book book, BookDetailsActions actions = {},
                    QWidget* parent = nullptr);
};

// The "book" tab: the book of the loaded project with the tab's id, redrawn when it changes.
TabContent buildBookDetailsTab(ProviderContainer& container, const TabContentRequest& request);

}  // namespace tessarine_studio
