#pragma once

// The dialogs that rename a book, a draft, a part, a chapter or a scene, and the one that moves a
// chapter into a part of its draft (or out of every part). `show` completes with true when the
// change was written, false when there was nothing to write, none when the author left.

#include "features/structure/dialogs/structure_form.h"

#include "protocol/uuid_value.h"

class QListWidget;

namespace tessarine_studio {

class ProviderContainer;

namespace structure {

// Book, draft, chapter and scene: one field; an unchanged name writes nothing.
struct RenameBookDialog {
    static NameDialog create(ProviderContainer& scope, tessarine_client::UuidValue bookId, QString currentTitle);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::UuidValue bookId, QString currentTitle);
};
struct RenameDraftDialog {
    static NameDialog create(ProviderContainer& scope, tessarine_client::UuidValue draftId, QString currentName);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::UuidValue draftId, QString currentName);
};
struct RenameChapterDialog {
    static NameDialog create(ProviderContainer& scope, tessarine_client::UuidValue chapterId, QString currentTitle);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::UuidValue chapterId, QString currentTitle);
};
struct RenameSceneDialog {
    static NameDialog create(ProviderContainer& scope, tessarine_client::UuidValue sceneId, QString currentName);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::UuidValue sceneId, QString currentName);
};

// Title and subtitle, both pre-filled: a subtitle the author did not touch is kept.
struct RenamePartDialog {
    TessarineDialog* dialog = nullptr;
    FormField* title = nullptr;
    FormField* subtitle = nullptr;
    DialogActionButton* save = nullptr;
    DialogActionButton* cancel = nullptr;

    static RenamePartDialog create(ProviderContainer& scope, tessarine_client::UuidValue partId, QString currentTitle,
                                   QString currentSubtitle);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::UuidValue partId, QString currentTitle,
                                                 QString currentSubtitle);
};

// The draft's parts come from the current project tree; without any, nothing can be moved.
struct MoveToPartDialog {
    TessarineDialog* dialog = nullptr;
    QListWidget* choices = nullptr;  // none when the draft has no parts
    DialogActionButton* move = nullptr;
    DialogActionButton* cancel = nullptr;

    static MoveToPartDialog create(ProviderContainer& scope, tessarine_client::UuidValue chapterId,
                                   tessarine_client::UuidValue draftId);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::UuidValue chapterId,
                                                 tessarine_client::UuidValue draftId);
};

}  // namespace structure
}  // namespace tessarine_studio
