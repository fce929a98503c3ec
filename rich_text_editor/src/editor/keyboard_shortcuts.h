#pragma once

// The editor's keys: its own shortcuts and the desktop's standard editing keys, as intents.

#include "controller/rich_controller.h"
#include "controller/rich_editor_config.h"
#include "editor/editor_actions.h"

#include <QObject>

#include <optional>
#include <vector>

class QKeyEvent;

namespace rich_text_editor {

// A key with exactly these modifiers held (keypad state ignored); fires on repeat too.
struct SingleActivator {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool accepts(const QKeyEvent& event) const;
};

// The editor's own shortcuts, a new list on each call. The Command key of other desktops is Ctrl.
std::vector<std::pair<SingleActivator, EditorIntent>> defaultSinlgeActivatorIntents();
// The intent of the editor's own shortcut for the event, if any.
std::optional<EditorIntent> shortcutIntentFor(const QKeyEvent& event);
// The intent of a standard editing key (moves, extends, deletes, select all, clipboard, undo,
// redo) as the desktop binds them.
std::optional<EditorIntent> standardKeyIntentFor(const QKeyEvent& event);

// Tab and Space before the shortcuts: a Tab indents list items at their start (or a selection
// across list items) and types a tab elsewhere; Space always passes on.
KeyEventResult handleTabOrSpace(RichController& controller, const QKeyEvent& event, bool readOnly);

// Whether Meta or Ctrl is held anywhere in the application: follows every key event of the
// application and forgets both when the application loses the keyboard.
class RichPressedKeys : public QObject {
    Q_OBJECT
public:
    explicit RichPressedKeys(QObject* parent = nullptr);
    ~RichPressedKeys() override;
    bool metaPressed() const { return metaPressed_; }
    bool controlPressed() const { return controlPressed_; }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(bool meta, bool control);
    bool metaPressed_ = false;
    bool controlPressed_ = false;
};

}  // namespace rich_text_editor
