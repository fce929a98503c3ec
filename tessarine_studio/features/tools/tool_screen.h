#pragma once

// The base of a tool's screen in the Tools section. Going back hides the screen and deletes it
// once the event that asked for it is over; an answer that comes in between finds it closed and
// is dropped, with no message and no event.

#include <QPointer>
#include <QWidget>

namespace tessarine_studio::tools {

class ToolScreen : public QWidget {
public:
    using QWidget::QWidget;
    bool isOpen() const { return open_; }
    void markClosed() { open_ = false; }

private:
    bool open_ = true;
};

// After an await: whether the screen may still take what came back.
inline bool stillOpen(const QPointer<ToolScreen>& screen) { return screen && screen->isOpen(); }

}  // namespace tessarine_studio::tools
