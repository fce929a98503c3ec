#pragma once

// What the workspace reaches of the writing rail without including it.

#include "core/registry/registries.h"
#include "core/registry/tab_content.h"

#include "protocol/definitions/books_and_book_matter.h"

class QWidget;

namespace tessarine_studio::commands {

// The widget a scene or chapter tab shows: its editor with the writing rail beside it.
inline constexpr Command<QWidget*(ProviderContainer&, const TabContentRequest&, QWidget* editor)>
    besideManuscriptEditor{"writingRail.besideManuscriptEditor"};
// What the workspace section shows in place of the workspace while a book another author shared
// is open: its binder, the scene editor for the collaborator's role and the writing rail.
inline constexpr Command<QWidget*(ProviderContainer&, const tessarine_client::BookCollaborator&)> sharedBookView{
    "writingRail.sharedBookView"};

}  // namespace tessarine_studio::commands
