#pragma once

// A scene or chapter tab's content with the writing rail beside its editor. It hands the rail
// the scene being written (in a chapter, the scene that has the focus, else the first) and its
// chapter, and passes on the workspace's requests while its tab is the active one.

#include "core/providers/project_providers.h"
#include "core/registry/tab_content.h"
#include "core/state/provider_container.h"
#include "features/writing_rail/rail_panel.h"

#include <QPointer>
#include <QWidget>

namespace tessarine_studio {

class DocumentEditor;
class WorkspaceSection;
class WritingRightToolbar;

class ManuscriptTabWithRail final : public QWidget {
    Q_OBJECT
public:
    ManuscriptTabWithRail(ProviderContainer& container, TabContentRequest request, QWidget* editor,
                          QWidget* parent = nullptr);
    WritingRightToolbar* rail() const { return rail_; }
    DocumentEditor* editor() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followScene();
    void connectSection();
    void onRequests();

    ProviderContainer& container_;
    TabContentRequest request_;
    QPointer<DocumentEditor> editor_;
    WritingRightToolbar* rail_ = nullptr;
    QPointer<WorkspaceSection> section_;
    int search_ = 0;
    int trackChanges_ = 0;
    int comments_ = 0;
    int toggles_ = 0;
    int toolNonce_ = 0;
    ProviderSubscription wordsWatch_;
    ProviderSubscription charactersWatch_;
};

// The chapter's figures with the counts of scenes saved since the project was loaded in place of
// their loaded counts.
RailChapter liveChapterFigures(const tessarine_client::Chapter& chapter, const SceneWordCounts& words,
                               const SceneWordCounts& characters);

// The command's body: the editor with the rail beside it.
QWidget* placeRailBesideEditor(ProviderContainer& container, const TabContentRequest& request, QWidget* editor);

}  // namespace tessarine_studio
