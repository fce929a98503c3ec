#pragma once

// The handle through which the rail and its panels reach a manuscript editor. The editor may be
// rebuilt or gone; currentState() is then the new one or none. Two handles are equal when they
// reach the same editor.

#include "features/manuscript/document_editor.h"

#include <QPointer>

namespace tessarine_studio {

class DocumentEditorRef {
public:
    DocumentEditorRef() = default;
    explicit DocumentEditorRef(DocumentEditor* editor) : editor_(editor) {}

    DocumentEditor* editor() const { return editor_.data(); }
    // The editor's state, or none while no editor is mounted.
    DocumentEditorState* currentState() const { return editor_ ? &editor_->state() : nullptr; }

    friend bool operator==(const DocumentEditorRef& a, const DocumentEditorRef& b) {
        return a.editor_.data() == b.editor_.data();
    }

private:
    QPointer<DocumentEditor> editor_;
};

}  // namespace tessarine_studio
