/*
 * Lets a test stop an editor's save midway: flush() counts its start, waits at a gate, and only
 * then clears the dirty flag and counts the save.
 */
#pragma once

// A tab editor whose save the test finishes by hand, to see what happens while it runs.

#include "core/registry/tab_content.h"

#include <coroutine>
#include <utility>

namespace workspace_testing {

class Gate {
public:
    auto wait() {
        struct Awaiter {
            Gate* gate;
            bool await_ready() const { return gate->open_; }
            void await_suspend(std::coroutine_handle<> handle) { gate->waiter_ = handle; }
            void await_resume() const {}
        };
        return Awaiter{this};
    }
    void open() {
        open_ = true;
        // The slot is emptied before resuming, and nothing here is touched afterwards, because the
        // resumed flush may release the editor that owns this gate.
        if (auto handle = std::exchange(waiter_, {})) handle.resume();
    }
    bool waiting() const { return bool(waiter_); }

private:
    bool open_ = false;
    std::coroutine_handle<> waiter_;
};

class FakeEditor : public tessarine_studio::TabEditorHandle {
public:
    explicit FakeEditor(bool dirty = false, bool holdFlush = false) : dirty_(dirty) {
        // Unless held, the gate is open from the start and flush() finishes without suspending.
        if (!holdFlush) gate_.open();
    }
    bool hasUnsavedChanges() const override { return dirty_; }
    QCoro::Task<void> flush() override {
        ++flushes;
        co_await gate_.wait();
        dirty_ = false;
        ++saved;
    }
    void setDirty(bool dirty) { dirty_ = dirty; }
    Gate& gate() { return gate_; }

    int flushes = 0;
    int saved = 0;

private:
    bool dirty_;
    Gate gate_;
};

}  // namespace workspace_testing
