#pragma once
// Provider container (core state): holds provider values, their overrides and listeners.

#include "core/state/element.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessarine_studio {

// A listen() registration. Closing it (or destroying it) stops delivery at once.
class [[nodiscard]] ProviderSubscription {
public:
    ProviderSubscription() = default;
    explicit ProviderSubscription(std::weak_ptr<state_detail::ListenerNode> node) : node_(std::move(node)) {}
    ProviderSubscription(ProviderSubscription&&) noexcept = default;
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept {
        if (this != &other) {
            close();
            node_ = std::move(other.node_);
        }
        return *this;
    }
    ~ProviderSubscription() { close(); }

    void close();
    bool isActive() const;

private:
    std::weak_ptr<state_detail::ListenerNode> node_;
};

// Replaces the build of one provider (or a whole family) in one container. Made by the
// providers' overrideWith / overrideWithValue.
struct Override {
    const void* origin = nullptr;
    std::shared_ptr<const void> build;  // a std::function of the provider's build signature
};

// A failure of the container's own rules (a cycle, a Ref used after its build ended).
class ProviderStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Hash for family arguments: std::hash where it exists, else qHash; none-able arguments and
// pairs combine their parts.
template <typename A>
std::size_t hashProviderArg(const A& a);

template <typename A>
struct ProviderArgHash {
    std::size_t operator()(const A& a) const { return hashProviderArg(a); }
};

template <typename A>
std::size_t hashProviderArg(const A& a) {
    if constexpr (requires {
                      a.has_value();
                      *a;
                      typename A::value_type;
                  }) {
        return a ? hashProviderArg(*a) * 31u + 1u : 0u;
    } else if constexpr (requires {
                             a.first;
                             a.second;
                         }) {
        return hashProviderArg(a.first) * 1000003u ^ hashProviderArg(a.second);
    } else if constexpr (requires { std::hash<A>{}(a); }) {
        return std::hash<A>{}(a);
    } else {
        return static_cast<std::size_t>(qHash(a, 0));
    }
}

// Holds the values of every provider read through it. One container serves the whole app;
// tests create their own, with overrides for the services they fake.
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The value of a provider, built when needed. read(p.future()) gives a task for the data
    // of an asynchronous provider; read(p.notifier()) the notifier object.
    template <typename P>
    decltype(auto) read(const P& provider) {
        auto& element = provider.element(*this);
        element.ensureBuilt();
        return P::get(element);
    }

    // Calls listener(prev, next) on every publication of the provider's value; prev is null
    // for the call that fireImmediately makes with the current value.
    template <typename P, typename F>
    ProviderSubscription listen(const P& provider, F&& listener, bool fireImmediately = false);

    // Invalidates one provider, one family member or a whole family.
    template <typename P>
    void invalidate(const P& target) {
        target.invalidateIn(*this);
    }
    // Invalidates every built provider that carries the tag, in the order they were first read.
    void invalidateTagged(ProviderTag tag);
    // The same, and each rebuilds from nothing: their earlier values are not shown meanwhile.
    void resetTagged(ProviderTag tag);

    // Rebuilds now what invalidations have scheduled for the next turn of the event loop.
    void flush();

    // Internals used by the provider types.
    const Override* overrideFor(const void* origin) const;
    template <typename E, typename Make>
    E& singleElement(const void* origin, Make&& make);
    template <typename E, typename Arg, typename Make>
    E& familyElement(const void* origin, const Arg& arg, Make&& make);
    template <typename Arg>
    void invalidateMember(const void* origin, const Arg& arg);
    void invalidateOrigin(const void* origin);
    void scheduleFlush(state_detail::Element* element);

private:
    struct Slot {
        virtual ~Slot() = default;
        std::vector<state_detail::Element*> order;  // members in the order they were made
    };
    struct SingleSlot : Slot {
        std::unique_ptr<state_detail::Element> element;
    };
    template <typename Arg>
    struct FamilySlot : Slot {
        std::unordered_map<Arg, std::unique_ptr<state_detail::Element>, ProviderArgHash<Arg>> members;
    };

    Slot* findSlot(const void* origin) const;
    void addSlot(const void* origin, std::unique_ptr<Slot> slot);
    void created(state_detail::Element* element);

    std::unordered_map<const void*, std::unique_ptr<Slot>> slots_;
    std::vector<state_detail::Element*> elements_;  // every element, in creation order
    std::unordered_map<const void*, Override> overrides_;
    std::vector<state_detail::Element*> flushQueue_;
    std::unique_ptr<QObject> scheduler_;
    bool flushScheduled_ = false;
    bool disposing_ = false;
};

// A provider's handle on the container during one build. It is a small value: coroutines take
// it by value. Once the provider has rebuilt or gone away, every call raises
// ProviderStateError, which is how code after a co_await notices that it is stale.
class Ref {
public:
    explicit Ref(std::shared_ptr<state_detail::RefState> state) : state_(std::move(state)) {}

    // The provider's value; this provider is rebuilt when it changes. watch(p.future()) gives
    // a task for the data and rebuilds this provider only when p starts a new build.
    template <typename P>
    decltype(auto) watch(const P& provider) const {
        state_detail::Element& self = owner();
        auto& element = provider.element(self.container());
        element.ensureBuilt();
        element.addDependent(&self, P::kRebuildOnly);
        return P::get(element);
    }
    template <typename P>
    decltype(auto) read(const P& provider) const {
        return container().read(provider);
    }
    // As ProviderContainer::listen; the subscription ends with this build.
    template <typename P, typename F>
    void listen(const P& provider, F&& listener, bool fireImmediately = false) const {
        auto& self = owner();
        auto subscription = self.container().listen(provider, std::forward<F>(listener), fireImmediately);
        state_->subscriptions.push_back(std::move(subscription));
    }
    template <typename P>
    void invalidate(const P& target) const {
        container().invalidate(target);
    }
    void invalidateTagged(ProviderTag tag) const { container().invalidateTagged(tag); }
    void invalidateSelf() const { owner().invalidate(false); }
    // Runs before the next build of this provider and when the container goes away.
    void onDispose(std::function<void()> callback) const {
        owner();
        state_->disposers.push_back(std::move(callback));
    }
    // False once this build is stale: the provider rebuilt or the container is gone.
    bool mounted() const { return state_ && state_->element != nullptr; }
    ProviderContainer& container() const { return owner().container(); }

private:
    state_detail::Element& owner() const {
        if (!mounted()) throw ProviderStateError("the provider was rebuilt or disposed; this Ref is stale");
        return *state_->element;
    }
    std::shared_ptr<state_detail::RefState> state_;
};

// ---- template definitions ----

template <typename P, typename F>
ProviderSubscription ProviderContainer::listen(const P& provider, F&& listener, bool fireImmediately) {
    using V = typename P::Value;
    auto& element = provider.element(*this);
    element.ensureBuilt();
    auto call = [fn = std::forward<F>(listener)](const void* prev, const void* next) {
        fn(static_cast<const V*>(prev), *static_cast<const V*>(next));
    };
    if (fireImmediately && element.hasValue()) {
        const auto current = element.valuePtr();
        call(nullptr, current.get());
    }
    return ProviderSubscription(element.addListener(std::move(call)));
}

template <typename E, typename Make>
E& ProviderContainer::singleElement(const void* origin, Make&& make) {
    if (auto* slot = findSlot(origin)) return static_cast<E&>(*slot->order.front());
    auto slot = std::make_unique<SingleSlot>();
    std::unique_ptr<E> element = make();
    E& ref = *element;
    slot->order.push_back(element.get());
    slot->element = std::move(element);
    addSlot(origin, std::move(slot));
    created(&ref);
    return ref;
}

template <typename E, typename Arg, typename Make>
E& ProviderContainer::familyElement(const void* origin, const Arg& arg, Make&& make) {
    auto* slot = static_cast<FamilySlot<Arg>*>(findSlot(origin));
    if (!slot) {
        auto fresh = std::make_unique<FamilySlot<Arg>>();
        slot = fresh.get();
        addSlot(origin, std::move(fresh));
    }
    auto found = slot->members.find(arg);
    if (found != slot->members.end()) return static_cast<E&>(*found->second);
    std::unique_ptr<E> element = make();
    E& ref = *element;
    slot->order.push_back(element.get());
    slot->members.emplace(arg, std::move(element));
    created(&ref);
    return ref;
}

template <typename Arg>
void ProviderContainer::invalidateMember(const void* origin, const Arg& arg) {
    auto* slot = static_cast<FamilySlot<Arg>*>(findSlot(origin));
    if (!slot) return;
    auto found = slot->members.find(arg);
    if (found != slot->members.end()) found->second->invalidate(false);
}

}  // namespace tessarine_studio
