#pragma once

// The dialogs that create a project, a book, a draft, a part, a chapter or a scene. Each
// `create` builds the dialog for tests and `show` opens it modally: true once the record exists,
// none when the author left. The write goes through ProjectActions.

#include "features/structure/dialogs/structure_form.h"

#include "protocol/definitions/project_record.h"
#include "protocol/uuid_value.h"

namespace tessarine_studio {

class ProviderContainer;

namespace structure {

struct NewProjectDialog {
    static NameDialog create(ProviderContainer& scope);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope);
};

struct NewBookDialog {
    static NameDialog create(ProviderContainer& scope, tessarine_client::Project project);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::Project project);
};

// Offers the book's drafts to copy from once they have loaded (none: the draft starts empty).
struct NewDraftDialog {
    static NameDialog create(ProviderContainer& scope, tessarine_client::UuidValue bookId);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::UuidValue bookId);
};

struct NewPartDialog {
    static NameDialog create(ProviderContainer& scope, tessarine_client::UuidValue draftId);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::UuidValue draftId);
};

// The chapter belongs to no part.
struct NewChapterDialog {
    static NameDialog create(ProviderContainer& scope, tessarine_client::UuidValue draftId);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::UuidValue draftId);
};

struct NewSceneDialog {
    static NameDialog create(ProviderContainer& scope, tessarine_client::UuidValue chapterId);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::UuidValue chapterId);
};

}  // namespace structure
}  // namespace tessarine_studio
