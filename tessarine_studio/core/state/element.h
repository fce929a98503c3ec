#pragma once

// Internals of the provider container: one Element per provider instance that has been read.
// Code outside state/ uses provider.h, never this file directly.

#include <QString>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine_studio {

class ProviderContainer;
class ProviderSubscription;

// A label that providers carry so that callers can invalidate a whole group at once (all
// user data at sign-in, everything on the refresh button) without listing every provider.
struct ProviderTag {
    std::string_view name;
    friend bool operator==(const ProviderTag& a, const ProviderTag& b) { return a.name == b.name; }
};

namespace state_detail {

class Element;

// One listen() subscription on an element. The element owns it; subscriptions refer to it
// weakly so that closing one after the container is gone is harmless.
struct ListenerNode {
    Element* element = nullptr;
    bool alive = true;
    std::function<void(const void* prev, const void* next)> call;
};

// What one build of an element may use: when the element rebuilds or goes away, the state is
// marked dead and every Ref that still points at it refuses to work.
struct RefState {
    Element* element = nullptr;
    std::vector<std::function<void()>> disposers;
    std::vector<ProviderSubscription> subscriptions;
    ~RefState();
};

class Element {
public:
    Element(ProviderContainer& container, const char* name, std::vector<ProviderTag> tags);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    ProviderContainer& container() const { return container_; }
    QString name() const { return QString::fromUtf8(name_); }
    const std::vector<ProviderTag>& tags() const { return tags_; }
    bool hasTag(ProviderTag tag) const;

    // Builds the element when it was never built or has been invalidated since.
    void ensureBuilt();
    // Drops the value: rebuilt at once (on the next turn) while anything listens to or watches
    // the element, otherwise at its next read. A reload is caused by a watched provider.
    void invalidate(bool reload);
    // As invalidate, and the next build starts from nothing: no screen shows the earlier value
    // meanwhile (another author's data, after a sign-in).
    void invalidateForgetting();
    bool isDirty() const { return dirty_; }
    bool isActive() const { return !listeners_.empty() || !dependents_.empty(); }
    std::uint64_t generation() const { return generation_; }

    // Dependency graph. A rebuild-only edge reacts to new builds only, not to every value.
    void addDependent(Element* dependent, bool rebuildOnly);
    std::shared_ptr<ListenerNode> addListener(std::function<void(const void*, const void*)> call);
    void removeListener(ListenerNode* node);

    // Liveness token for coroutines that outlive a call into the element.
    std::weak_ptr<void> token() const { return token_; }

    // Container teardown: runs disposers, wakes waiters, forgets every edge.
    void dispose();
    // Dropped once nothing has listened to or watched it for a turn of the event loop: its build
    // is retired (disposers run) and its value forgotten, so that the next read builds it anew.
    void setAutoDispose() { autoDispose_ = true; }

    // Coroutines waiting for this element's next completed value.
    struct Waiter {
        Element* element;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { element->waiters_.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Waiter nextCompletion() { return Waiter{this}; }

    bool queuedForFlush = false;

protected:
    // Runs one build. Implementations call endBuild() before they publish anything.
    virtual void performBuild(const std::shared_ptr<RefState>& ref, bool reload) = 0;
    void endBuild();
    // After a new value: listeners get (prev, next), dependents are invalidated, and for a
    // completed value the coroutines waiting on it resume.
    void notify(const void* prev, const void* next, bool newBuild, bool completed);
    void notifyDependentsOnly(bool newBuild);
    void wakeWaiters();
    // What an auto-disposed element forgets besides its build: its value (and notifier).
    virtual void forgetValue() {}
    // Whether this build is to start from nothing (invalidateForgetting); asked once per build.
    bool takeForgetPrevious() { return std::exchange(forgetPrevious_, false); }

private:
    void releaseIfUnused();
    void rebuild();
    void retireRef();
    void clearDependencies();
    void removeDependent(Element* dependent);

    ProviderContainer& container_;
    const char* name_;
    std::vector<ProviderTag> tags_;
    std::shared_ptr<RefState> ref_;
    std::shared_ptr<char> token_ = std::make_shared<char>(0);

    struct Edge {
        Element* dependent;
        bool rebuildOnly;
    };
    std::vector<Edge> dependents_;
    std::vector<Element*> dependencies_;
    std::vector<std::shared_ptr<ListenerNode>> listeners_;
    std::vector<std::coroutine_handle<>> waiters_;

    std::uint64_t generation_ = 0;
    bool built_ = false;
    bool dirty_ = false;
    bool building_ = false;
    bool reload_ = false;
    bool disposed_ = false;
    bool autoDispose_ = false;
    bool forgetPrevious_ = false;
    bool releaseQueued_ = false;
};

// An element whose value is a V (a plain value, an AsyncValue or a notifier's state).
template <typename V>
class ValueElement : public Element {
public:
    using Element::Element;

    // The current value; raises the build's failure.
    const V& readValue() {
        ensureBuilt();
        if (error_) std::rethrow_exception(error_);
        return *value_;
    }
    bool hasValue() const { return value_ != nullptr; }
    std::shared_ptr<const V> valuePtr() const { return value_; }

protected:
    void publish(V next, bool newBuild, bool completed = true) {
        auto prev = std::move(value_);
        value_ = std::make_shared<const V>(std::move(next));
        error_ = nullptr;
        auto current = value_;  // listeners may replace value_ while we notify
        notify(prev.get(), current.get(), newBuild, completed);
    }
    void publishError(std::exception_ptr error, bool newBuild) {
        error_ = std::move(error);
        notifyDependentsOnly(newBuild);
    }
    void forgetValue() override {
        value_.reset();
        error_ = nullptr;
    }

    std::shared_ptr<const V> value_;
    std::exception_ptr error_;
};

}  // namespace state_detail
}  // namespace tessarine_studio
