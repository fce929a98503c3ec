#pragma once

// The editor of one planning note in a workspace tab: its name with the save indicator, the
// formatting toolbar and the spell-checked text, saved by itself after the autosave delay.

#include "features/world/note_editor_state.h"

#include "core/registry/tab_content.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace tessarine_studio {

class NoteEditor : public QWidget {
    Q_OBJECT
public:
    NoteEditor(ProviderContainer& container, tessarine_client::Note note, QString tabId,
               std::unique_ptr<NoteEditorState> state = {}, QWidget* parent = nullptr);
    ~NoteEditor() override;

    NoteEditorState& state() { return *state_; }
    const QString& tabId() const { return tabId_; }
    // The editing area, which the thumbnail pictures.
    QWidget* editingArea() const { return area_; }
    QWidget* textEditor() const { return editor_; }
    QString statusText() const;

private:
    void showStatus();

    QString tabId_;
    std::unique_ptr<NoteEditorState> state_;
    QLabel* name_ = nullptr;
    QLabel* statusIcon_ = nullptr;
    QLabel* statusText_ = nullptr;
    QWidget* area_ = nullptr;
    QWidget* editor_ = nullptr;
};

// What the workspace asks of a note tab; it stays safe to ask after the editor has gone.
std::shared_ptr<TabEditorHandle> noteTabHandle(NoteEditor* editor);

// The content of a "note" tab: the note found among the current project's notes, or "Note not
// found".
TabContent buildNoteTab(ProviderContainer& container, const TabContentRequest& request);

}  // namespace tessarine_studio
