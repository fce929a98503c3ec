#pragma once

namespace rich_text_editor {

// The editor view's configuration. The controller only keeps the one attached by the view that
// shows it; the view gives it its settings.
struct RichEditorConfig {
    virtual ~RichEditorConfig() = default;
};

// Settings carried for the editor view; the controller itself does not read them.
struct RichControllerConfig {};

}  // namespace rich_text_editor
