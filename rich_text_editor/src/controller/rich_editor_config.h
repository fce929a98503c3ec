#pragma once

// What a host sets on an editor view: padding, key hooks, span builders and the controller's
// options.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;

namespace rich_text_editor {

class Attribute;
class DefaultStyles;
class Node;
class RichText;
struct TextStyle;
struct TextSpan;

// Inner space around the editor's lines and blocks, in logical pixels.
struct EdgeInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    static EdgeInsets all(double value) { return {value, value, value, value}; }
    bool operator==(const EdgeInsets&) const = default;
};

enum class KeyEventResult { Handled, Ignored };

// What a run builder is asked for: one run of a text leaf.
struct TextSpanRequest {
    const RichText* node = nullptr;
    int offset = 0;  // of `text` within the node
    QString text;
    const TextStyle* style = nullptr;
    bool hasRecognizer = false;
};

// A tap handler a host hangs on a run (its own attributes).
using TapRecognizer = std::function<void()>;

// The editor view's configuration: the settings something reads. Immutable once built; a copy
// with some settings replaced is made with copyWith.
struct RichEditorConfig {
    using KeyHook = std::function<std::optional<KeyEventResult>(const QKeyEvent&, const Node*)>;
    // The pieces must join to the run's text (a spell checker splits runs into words).
    using TextSpanBuilder = std::function<std::vector<TextSpan>(const TextSpanRequest&)>;
    using CustomStyleBuilder = std::function<TextStyle(const Attribute&)>;
    using CustomRecognizerBuilder = std::function<std::optional<TapRecognizer>(const Attribute&, const RichText&)>;

    virtual ~RichEditorConfig() = default;

    std::optional<QString> placeholder;
    EdgeInsets padding;
    bool autoFocus = false;
    std::shared_ptr<const DefaultStyles> customStyles;
    std::optional<bool> showCursor;  // none counts as yes
    bool scrollable = true;
    TextSpanBuilder textSpanBuilder;  // none: one span per run
    CustomStyleBuilder customStyleBuilder;
    CustomRecognizerBuilder customRecognizerBuilder;
    KeyHook onKeyPressed;

    // A copy whose settings `change` sets; the rest stay as they are.
    RichEditorConfig copyWith(const std::function<void(RichEditorConfig&)>& change) const {
        RichEditorConfig copy = *this;
        if (change) change(copy);
        return copy;
    }
};

// Settings carried for the editor view; the controller itself does not read them.
struct RichControllerConfig {};

}  // namespace rich_text_editor
