#pragma once

// A book another author shared with the signed-in one: a binder of its drafts, chapters and
// scenes, the scene editor (read-only for a viewer, tracking every edit for an editor) and the
// writing rail with the comments tool. "Back to my books" saves what the editor holds, then
// returns to the author's own workspace.

#include "features/writing_rail/rail_panel.h"

#include "core/state/provider_container.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class ConsumerRef;
class DocumentEditor;
class WidgetBinding;
class WritingRightToolbar;

// How the scene editor behaves for a role: a viewer reads, an editor's edits are tracked.
struct SharedRoleFlags {
    bool readOnly = false;
    bool trackChanges = false;
    friend bool operator==(const SharedRoleFlags&, const SharedRoleFlags&) = default;
};
SharedRoleFlags sharedRoleFlags(tessarine_client::BookCollaboratorRole role);

// The drafts the binder lists: the active ones in list order, else the first of the list.
std::vector<const tessarine_client::Draft*> visibleSharedDrafts(const std::vector<tessarine_client::Draft>& drafts);

class SharedBookView final : public QWidget {
    Q_OBJECT
public:
    SharedBookView(ProviderContainer& container, tessarine_client::BookCollaborator collaboration,
                   QWidget* parent = nullptr);
    ~SharedBookView() override;

    const tessarine_client::BookCollaborator& collaboration() const { return collaboration_; }
    SharedRoleFlags flags() const { return flags_; }
    const std::optional<tessarine_client::UuidValue>& selectedScene() const { return selectedScene_; }
    const std::optional<tessarine_client::UuidValue>& expandedDraft() const { return expandedDraft_; }
    DocumentEditor* editor() const;
    WritingRightToolbar* rail() const { return rail_; }
    QToolButton* closeButton() const { return close_; }
    // The text in place of the editor, empty while a scene shows.
    QString promptText() const;

    void selectScene(const tessarine_client::Scene& scene, const tessarine_client::Chapter& chapter);
    void expandDraft(const tessarine_client::UuidValue& draftId);
    // "Back to my books": the editor's saves end (or go to the offline queue), then the normal
    // workspace comes back. Completes when the view has asked for it.
    QCoro::Task<void> leave();
    bool isLeaving() const { return leaving_; }

private:
    void renderBinder(ConsumerRef& ref);
    void placeRail();
    RailChapter chapterFigures(const tessarine_client::Chapter& chapter) const;

    ProviderContainer& container_;
    tessarine_client::BookCollaborator collaboration_;
    SharedRoleFlags flags_;
    std::optional<tessarine_client::UuidValue> selectedScene_;
    std::optional<tessarine_client::Chapter> selectedChapter_;
    std::optional<tessarine_client::UuidValue> expandedDraft_;
    QWidget* binderBody_ = nullptr;
    QVBoxLayout* binderRows_ = nullptr;
    QToolButton* close_ = nullptr;
    QStackedWidget* editorArea_ = nullptr;
    QLabel* prompt_ = nullptr;
    QWidget* editorHost_ = nullptr;
    QPointer<DocumentEditor> editor_;
    QWidget* railSlot_ = nullptr;
    WritingRightToolbar* rail_ = nullptr;
    WidgetBinding* binding_ = nullptr;
    bool leaving_ = false;
};

}  // namespace tessarine_studio
