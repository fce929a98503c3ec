#pragma once

// The track-changes panel: the scene's pending insertions and deletions, each tinted in its
// author's colour, accepted or rejected one at a time or all at once. It follows the editor's
// change counter; in an editor that tracks its own edits (or reads only) the buttons are off.

#include "features/manuscript/review/review_widgets.h"

#include "protocol/uuid_value.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class TrackChangesPanel : public QWidget {
    Q_OBJECT
public:
    TrackChangesPanel(EditorStateSource editor, std::optional<tessarine_client::UuidValue> sceneId,
                      QWidget* parent = nullptr);

    void setScene(const std::optional<tessarine_client::UuidValue>& sceneId);
    // Rebuilds from the editor now (the panel also does so whenever the editor's counter moves).
    void rebuild();

    QLabel* countLabel() const { return count_; }
    QToolButton* acceptAllButton() const { return acceptAll_; }
    QToolButton* rejectAllButton() const { return rejectAll_; }

private:
    void follow(DocumentEditorState* state);
    void scheduleRebuild();
    void setStretchFor(bool list);

    EditorStateSource editor_;
    std::optional<tessarine_client::UuidValue> sceneId_;
    QPointer<DocumentEditorState> source_;
    QMetaObject::Connection revisionConnection_;
    QMetaObject::Connection installedConnection_;
    bool rebuildPending_ = false;

    QLabel* message_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* count_ = nullptr;
    QToolButton* acceptAll_ = nullptr;
    QToolButton* rejectAll_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace tessarine_studio
