#pragma once

// The snapshots panel: the scene's snapshots, newest first as the server lists them; take one of
// the scene's current text, restore one into the editor, delete one, or compare one with the
// current text. Everything acts on the panel's scene, whichever scene has the focus.

#include "features/manuscript/review/review_widgets.h"

#include "protocol/definitions/scene_comments_revisions_and_tags.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessarine_studio {

class ConsumerRef;
class ProviderContainer;
class WidgetBinding;

// How the panel asks the author; tests answer for them.
struct RevisionPrompts {
    // The snapshot's name; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QWidget*)> askName;
    std::function<QCoro::Task<bool>(QWidget*, QString title)> confirmRestore;
    std::function<QCoro::Task<bool>(QWidget*, QString title)> confirmDelete;
    RevisionPrompts withDefaults() const;
};

class RevisionsPanel : public QWidget {
    Q_OBJECT
public:
    RevisionsPanel(ProviderContainer& container, EditorStateSource editor,
                   std::optional<tessarine_client::UuidValue> sceneId, ReviewMessage message = {},
                   RevisionPrompts prompts = {}, QWidget* parent = nullptr);

    void setScene(const std::optional<tessarine_client::UuidValue>& sceneId);

    QCoro::Task<void> takeSnapshot();
    QCoro::Task<void> restore(tessarine_client::SceneRevision revision);
    QCoro::Task<void> remove(tessarine_client::SceneRevision revision);
    QCoro::Task<void> openDiff(tessarine_client::SceneRevision revision);

    QLabel* countLabel() const { return count_; }
    QPushButton* takeButton() const { return take_; }
    bool isSaving() const { return saving_; }
    // Restoring replaces the text wholesale: not in an editor that reads only or tracks its edits.
    bool canRestore() const;

private:
    void render(ConsumerRef& ref);
    void setSaving(bool saving);

    ProviderContainer& container_;
    EditorStateSource editor_;
    std::optional<tessarine_client::UuidValue> sceneId_;
    ReviewMessage message_;
    RevisionPrompts prompts_;
    bool saving_ = false;

    QLabel* noScene_ = nullptr;
    QWidget* scenePart_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* take_ = nullptr;
    QWidget* takeBusy_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    WidgetBinding* binding_ = nullptr;
};

}  // namespace tessarine_studio
