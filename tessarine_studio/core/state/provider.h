#pragma once

// Providers: the reactive state every screen and service of the studio is written against.
//
// A provider is a global, named recipe for a value; a ProviderContainer holds the values (one
// container for the app, one per test). A value is built the first time it is read and kept
// until it is invalidated: nothing is dropped because nobody looks. Whatever watched it is
// rebuilt when it changes; an invalidated provider that nobody listens to or watches is rebuilt
// only at its next read, the others on the next turn of the event loop.
//
// Declare providers in a header as extern const objects and define them in the .cpp:
//
//   // computed, synchronous
//   extern const Provider<int> wordTargetProvider;
//   const Provider<int> wordTargetProvider{"wordTargetProvider", [](Ref ref) {
//       return ref.watch(settingsProvider).dailyGoal;
//   }};
//
//   // asynchronous: the value is an AsyncValue<T> (loading / data / error; it keeps the
//   // previous data while it loads again). Build functions are coroutines that take Ref and
//   // the family argument BY VALUE and capture nothing. A later build wins: the result of an
//   // earlier one still in flight is dropped, and its Ref raises ProviderStateError after the
//   // co_await (check ref.mounted() before touching anything the provider owns).
//   const FutureProvider<AuthorProfile> authorProfileProvider{"authorProfileProvider",
//       [](Ref ref) -> QCoro::Task<AuthorProfile> {
//           CacheStore* store = ref.watch(cacheStoreProvider);
//           ...
//           co_return profile;
//       }, {kUserDataTag}};  // tags: ref.invalidateTagged(kUserDataTag) reaches it
//
//   // a family: one value per argument (hashable: std::hash or qHash; std::optional works)
//   const FutureProviderFamily<std::optional<QString>, std::optional<UuidValue>>
//       sceneContentProvider{"sceneContentProvider",
//           [](Ref ref, std::optional<UuidValue> id) -> QCoro::Task<std::optional<QString>> {
//               ...
//           }};
//
//   // a notifier: an object whose methods change its state; every setState() notifies, equal
//   // or not. build() gives the initial state, again after each invalidation. Notifier
//   // families pass their argument to the notifier's constructor (NotifierProviderFamily).
//   class TreeCollapsedNotifier : public Notifier<bool> {
//   public:
//       bool build() override { return false; }
//       void toggle() { setState(!state()); }
//   };
//   const NotifierProvider<TreeCollapsedNotifier> treeCollapsedProvider{"treeCollapsedProvider"};
//
//   // a stream: the build wires up its source and pushes values through the sink until
//   // ref.onDispose tears it down
//   const StreamProvider<int> tickProvider{"tickProvider", [](Ref ref, StreamSink<int> sink) {
//       ...; sink.add(1);
//   }};
//
//   // a service that every container must be given (a test fake, or the real one at start-up)
//   const Provider<CacheStore*> cacheStoreProvider{"cacheStoreProvider",
//       Provider<CacheStore*>::mustOverride("cacheStoreProvider")};
//
// Reading and reacting (Ref inside providers; the container or a ConsumerRef elsewhere):
//   auto v = ref.watch(sceneContentProvider(sceneId));           // AsyncValue, rebuild on change
//   auto p = co_await ref.watch(authorProfileProvider.future());  // the data; rebuild on new builds
//   ref.read(treeCollapsedProvider.notifier()).toggle();
//   ref.listen(connectivityProvider, [](const bool* prev, const bool& next) { ... });
//   ref.invalidate(scenesProvider);             // a whole family
//   ref.invalidate(scenesProvider(chapterId));  // one member
//   ref.onDispose([] { ... });                  // before the next build, and at container end
//   ProviderContainer container({cacheStoreProvider.overrideWithValue(&store),
//                                authorProfileProvider.overrideWith(fakeProfileBuild)});
//
// Widgets bind through WidgetBinding (widget_binding.h), other QObjects through
// ProviderConsumer (consumer.h). Fire-and-forget work goes through launch() (guarded.h).

#include "core/state/async_value.h"
#include "core/state/provider_container.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tessarine_studio {

namespace state_detail {

// ---- element kinds ----

template <typename T>
class ProviderElement : public ValueElement<T> {
public:
    using BuildFn = std::function<T(Ref)>;
    ProviderElement(ProviderContainer& c, const char* name, std::vector<ProviderTag> tags,
                    std::shared_ptr<const BuildFn> build)
        : ValueElement<T>(c, name, std::move(tags)), build_(std::move(build)) {}

protected:
    void performBuild(const std::shared_ptr<RefState>& ref, bool) override {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace((*build_)(Ref(ref)));
        } catch (...) {
            error = std::current_exception();
        }
        this->endBuild();
        if (error) this->publishError(error, true);
        else this->publish(std::move(*value), true);
    }

private:
    std::shared_ptr<const BuildFn> build_;
};

// Base of the asynchronous kinds: starts at loading (keeping what it had), completes later.
template <typename T>
class AsyncElement : public ValueElement<AsyncValue<T>> {
public:
    using ValueElement<AsyncValue<T>>::ValueElement;

    // The data of the build in flight (or of the last one): waits while loading.
    QCoro::Task<T> future() {
        const auto token = this->token();
        const QString name = this->name();
        for (;;) {
            if (token.expired()) throw ProviderStateError(name.toStdString() + " was disposed");
            const auto current = this->valuePtr();
            if (current && !current->isLoading()) {
                if (current->hasError()) std::rethrow_exception(current->errorPtr());
                // A fresh copy: handing the stored value over by reference would copy-assign
                // it, which records holding an ordered map (extra fields) cannot do.
                co_return T(current->requireValue());
            }
            co_await this->nextCompletion();
        }
    }

    // Completion from the build with the given generation; stale generations are dropped.
    void complete(std::uint64_t generation, AsyncValue<T> next) {
        if (generation != this->generation()) return;
        if (inBuild_) {
            early_ = std::move(next);
            return;
        }
        this->publish(std::move(next), false, true);
    }
    void completeError(std::uint64_t generation, std::exception_ptr error) {
        const AsyncValue<T> previous = this->value_ ? *this->value_ : AsyncValue<T>();
        complete(generation, AsyncValue<T>::error(std::move(error), previous));
    }

protected:
    // Runs start() (which may complete at once) and publishes loading or the early result.
    template <typename Start>
    void runBuild(bool reload, Start&& start) {
        const bool fromNothing = this->takeForgetPrevious();
        early_.reset();
        inBuild_ = true;
        start();
        inBuild_ = false;
        this->endBuild();
        if (early_) {
            auto next = std::move(*early_);
            early_.reset();
            this->publish(std::move(next), true, true);
        } else {
            const AsyncValue<T> previous = this->value_ && !fromNothing ? *this->value_ : AsyncValue<T>();
            this->publish(previous.asLoading(reload), true, false);
        }
    }

private:
    bool inBuild_ = false;
    std::optional<AsyncValue<T>> early_;
};

template <typename T>
class FutureElement : public AsyncElement<T> {
public:
    using BuildFn = std::function<QCoro::Task<T>(Ref)>;
    FutureElement(ProviderContainer& c, const char* name, std::vector<ProviderTag> tags,
                  std::shared_ptr<const BuildFn> build)
        : AsyncElement<T>(c, name, std::move(tags)), build_(std::move(build)) {}

protected:
    void performBuild(const std::shared_ptr<RefState>& ref, bool reload) override {
        this->runBuild(reload, [&] { (void)drive(this, this->token(), this->generation(), build_, Ref(ref)); });
    }

private:
    // Holds the build function (and what an override captured) until the build finishes.
    static QCoro::Task<void> drive(FutureElement* self, std::weak_ptr<void> token, std::uint64_t generation,
                                   std::shared_ptr<const BuildFn> build, Ref ref) {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await (*build)(ref));
        } catch (...) {
            error = std::current_exception();
        }
        if (token.expired()) co_return;
        if (error) self->completeError(generation, error);
        else self->complete(generation, AsyncValue<T>::data(std::move(*value)));
    }

    std::shared_ptr<const BuildFn> build_;
};

}  // namespace state_detail

// Pushes the values of a stream provider. Valid until the provider rebuilds or goes away;
// afterwards it does nothing.
template <typename T>
class StreamSink {
public:
    StreamSink(state_detail::AsyncElement<T>* element, std::weak_ptr<void> token, std::uint64_t generation)
        : element_(element), token_(std::move(token)), generation_(generation) {}
    void add(T value) const {
        if (alive()) element_->complete(generation_, AsyncValue<T>::data(std::move(value)));
    }
    void addError(std::exception_ptr error) const {
        if (alive()) element_->completeError(generation_, std::move(error));
    }
    bool alive() const { return !token_.expired() && element_->generation() == generation_; }

private:
    state_detail::AsyncElement<T>* element_;
    std::weak_ptr<void> token_;
    std::uint64_t generation_;
};

namespace state_detail {

template <typename T>
class StreamElement : public AsyncElement<T> {
public:
    using BuildFn = std::function<void(Ref, StreamSink<T>)>;
    StreamElement(ProviderContainer& c, const char* name, std::vector<ProviderTag> tags,
                  std::shared_ptr<const BuildFn> build)
        : AsyncElement<T>(c, name, std::move(tags)), build_(std::move(build)) {}

protected:
    void performBuild(const std::shared_ptr<RefState>& ref, bool reload) override {
        this->runBuild(reload, [&] {
            StreamSink<T> sink(this, this->token(), this->generation());
            try {
                (*build_)(Ref(ref), sink);
            } catch (...) {
                sink.addError(std::current_exception());
            }
        });
    }

private:
    std::shared_ptr<const BuildFn> build_;
};

// What a notifier sees of its element.
template <typename S>
class StateHolder {
public:
    virtual ~StateHolder() = default;
    virtual const S& currentState() = 0;
    virtual void assign(S state) = 0;
};

}  // namespace state_detail

namespace state_detail {
template <typename N>
class NotifierElement;
}  // namespace state_detail

// Base of notifiers: build() gives the initial state (again after every invalidation);
// methods change it with setState, and every assignment notifies, equal or not.
template <typename S>
class Notifier {
public:
    using State = S;
    virtual ~Notifier() = default;
    virtual S build() = 0;

    const S& state() const { return holder_->currentState(); }
    void setState(S next) { holder_->assign(std::move(next)); }
    // The handle of the current build (for watch, listen, invalidate, onDispose).
    const Ref& ref() const { return *ref_; }

private:
    template <typename N>
    friend class state_detail::NotifierElement;
    state_detail::StateHolder<S>* holder_ = nullptr;
    std::optional<Ref> ref_;
};

namespace state_detail {

template <typename N>
class NotifierElement : public ValueElement<typename N::State>, public StateHolder<typename N::State> {
public:
    using S = typename N::State;
    using BuildFn = std::function<std::unique_ptr<N>()>;
    NotifierElement(ProviderContainer& c, const char* name, std::vector<ProviderTag> tags,
                    std::shared_ptr<const BuildFn> build)
        : ValueElement<S>(c, name, std::move(tags)), factory_(std::move(build)) {}

    N& notifier() {
        this->ensureBuilt();
        return *notifier_;
    }
    const S& currentState() override { return this->readValue(); }
    void assign(S state) override {
        if (inBuild_) throw ProviderStateError("setState inside build(); return the state instead");
        this->ensureBuilt();
        this->publish(std::move(state), false);
    }

protected:
    void performBuild(const std::shared_ptr<RefState>& ref, bool) override {
        if (!notifier_) {
            notifier_ = (*factory_)();
            static_cast<Notifier<S>&>(*notifier_).holder_ = this;
        }
        static_cast<Notifier<S>&>(*notifier_).ref_.emplace(ref);
        std::optional<S> state;
        std::exception_ptr error;
        inBuild_ = true;
        try {
            state.emplace(notifier_->build());
        } catch (...) {
            error = std::current_exception();
        }
        inBuild_ = false;
        this->endBuild();
        if (error) this->publishError(error, true);
        else this->publish(std::move(*state), true);
    }
    void forgetValue() override {
        ValueElement<S>::forgetValue();
        notifier_.reset();
    }

private:
    std::shared_ptr<const BuildFn> factory_;
    std::unique_ptr<N> notifier_;
    bool inBuild_ = false;
};

// ---- provider kinds ----

template <typename T>
struct SyncKind {
    using Value = T;
    using Element = ProviderElement<T>;
    using BuildFn = typename Element::BuildFn;
    template <typename Arg>
    using FamilyBuildFn = std::function<T(Ref, Arg)>;
    template <typename Arg>
    static BuildFn bind(std::shared_ptr<const FamilyBuildFn<Arg>> fn, Arg arg) {
        return [fn, arg](Ref ref) { return (*fn)(std::move(ref), arg); };
    }
};
template <typename T>
struct FutureKind {
    using Value = AsyncValue<T>;
    using Element = FutureElement<T>;
    using BuildFn = typename Element::BuildFn;
    template <typename Arg>
    using FamilyBuildFn = std::function<QCoro::Task<T>(Ref, Arg)>;
    template <typename Arg>
    static BuildFn bind(std::shared_ptr<const FamilyBuildFn<Arg>> fn, Arg arg) {
        return [fn, arg](Ref ref) { return (*fn)(std::move(ref), arg); };
    }
};
template <typename T>
struct StreamKind {
    using Value = AsyncValue<T>;
    using Element = StreamElement<T>;
    using BuildFn = typename Element::BuildFn;
    template <typename Arg>
    using FamilyBuildFn = std::function<void(Ref, Arg, StreamSink<T>)>;
    template <typename Arg>
    static BuildFn bind(std::shared_ptr<const FamilyBuildFn<Arg>> fn, Arg arg) {
        return [fn, arg](Ref ref, StreamSink<T> sink) { (*fn)(std::move(ref), arg, sink); };
    }
};
template <typename N>
struct NotifierKind {
    using Value = typename N::State;
    using Element = NotifierElement<N>;
    using BuildFn = typename Element::BuildFn;
    template <typename Arg>
    using FamilyBuildFn = std::function<std::unique_ptr<N>(Arg)>;
    template <typename Arg>
    static BuildFn bind(std::shared_ptr<const FamilyBuildFn<Arg>> fn, Arg arg) {
        return [fn, arg] { return (*fn)(arg); };
    }
};

// A selector that reads something other than the provider's value: its future or notifier.
template <typename E, typename Locate, typename Get, bool RebuildOnly>
struct Selector {
    using ElementType = E;
    static constexpr bool kRebuildOnly = RebuildOnly;
    Locate locate;
    E& element(ProviderContainer& c) const { return locate(c); }
    static decltype(auto) get(E& e) { return Get{}(e); }
};

struct GetFuture {
    template <typename E>
    auto operator()(E& e) const {
        return e.future();
    }
};
struct GetNotifier {
    template <typename E>
    auto& operator()(E& e) const {
        return e.notifier();
    }
};

// Members common to single providers and family members.
template <typename Self, typename Kind>
struct ProviderReaders {
    // The data of an asynchronous provider, as a task (watch: rebuild on its new builds only).
    auto future() const {
        const Self& self = static_cast<const Self&>(*this);
        auto locate = [self](ProviderContainer& c) -> typename Kind::Element& { return self.element(c); };
        return Selector<typename Kind::Element, decltype(locate), GetFuture, true>{locate};
    }
    // The notifier object of a notifier provider.
    auto notifier() const {
        const Self& self = static_cast<const Self&>(*this);
        auto locate = [self](ProviderContainer& c) -> typename Kind::Element& { return self.element(c); };
        return Selector<typename Kind::Element, decltype(locate), GetNotifier, true>{locate};
    }
};

}  // namespace state_detail

// One provider with one value per container.
template <typename Kind>
class ProviderOf {
public:
    using Value = typename Kind::Value;
    using ElementType = typename Kind::Element;
    using BuildFn = typename Kind::BuildFn;
    static constexpr bool kRebuildOnly = false;

    ProviderOf(const char* name, BuildFn build, std::vector<ProviderTag> tags = {})
        : name_(name), tags_(std::move(tags)), build_(std::make_shared<const BuildFn>(std::move(build))) {}
    ProviderOf(const ProviderOf&) = delete;  // its address is its identity
    ProviderOf& operator=(const ProviderOf&) = delete;

    const char* name() const { return name_; }

    ElementType& element(ProviderContainer& c) const {
        return c.singleElement<ElementType>(this, [&] {
            auto build = build_;
            if (const Override* o = c.overrideFor(this)) build = std::static_pointer_cast<const BuildFn>(o->build);
            return std::make_unique<ElementType>(c, name_, tags_, std::move(build));
        });
    }
    static Value get(ElementType& e) { return e.readValue(); }
    void invalidateIn(ProviderContainer& c) const { c.invalidateOrigin(this); }

    Override overrideWith(BuildFn build) const {
        return Override{this, std::make_shared<const BuildFn>(std::move(build))};
    }

    // Selectors, through a pointer: a provider itself is never copied.
    auto future() const {
        auto locate = [this](ProviderContainer& c) -> ElementType& { return element(c); };
        return state_detail::Selector<ElementType, decltype(locate), state_detail::GetFuture, true>{locate};
    }
    auto notifier() const {
        auto locate = [this](ProviderContainer& c) -> ElementType& { return element(c); };
        return state_detail::Selector<ElementType, decltype(locate), state_detail::GetNotifier, true>{locate};
    }

protected:
    const char* name_;
    std::vector<ProviderTag> tags_;
    std::shared_ptr<const BuildFn> build_;
};

// A family: one value per argument (Arg must be hashable and comparable).
template <typename Kind, typename Arg>
class FamilyOf {
public:
    using FamilyBuildFn = typename Kind::template FamilyBuildFn<Arg>;
    using ElementType = typename Kind::Element;

    class Member : public state_detail::ProviderReaders<Member, Kind> {
    public:
        using Value = typename Kind::Value;
        using ElementType = typename Kind::Element;
        static constexpr bool kRebuildOnly = false;

        Member(const FamilyOf* family, Arg arg) : family_(family), arg_(std::move(arg)) {}
        const Arg& argument() const { return arg_; }

        ElementType& element(ProviderContainer& c) const {
            return c.familyElement<ElementType, Arg>(family_, arg_, [&] {
                auto fn = family_->build_;
                if (const Override* o = c.overrideFor(family_))
                    fn = std::static_pointer_cast<const FamilyBuildFn>(o->build);
                auto bound = std::make_shared<const typename Kind::BuildFn>(Kind::template bind<Arg>(fn, arg_));
                auto made = std::make_unique<ElementType>(c, family_->name_, family_->tags_, bound);
                if (family_->autoDispose_) made->setAutoDispose();
                return made;
            });
        }
        static Value get(ElementType& e) { return e.readValue(); }
        void invalidateIn(ProviderContainer& c) const { c.invalidateMember(family_, arg_); }

    private:
        const FamilyOf* family_;
        Arg arg_;
    };

    FamilyOf(const char* name, FamilyBuildFn build, std::vector<ProviderTag> tags = {})
        : name_(name), tags_(std::move(tags)), build_(std::make_shared<const FamilyBuildFn>(std::move(build))) {}
    FamilyOf(const FamilyOf&) = delete;
    FamilyOf& operator=(const FamilyOf&) = delete;

    Member operator()(Arg arg) const { return Member(this, std::move(arg)); }
    const char* name() const { return name_; }
    void invalidateIn(ProviderContainer& c) const { c.invalidateOrigin(this); }
    Override overrideWith(FamilyBuildFn build) const {
        return Override{this, std::make_shared<const FamilyBuildFn>(std::move(build))};
    }

protected:
    // Members are dropped once nothing watches or listens to them (see Element::setAutoDispose).
    bool autoDispose_ = false;

private:
    const char* name_;
    std::vector<ProviderTag> tags_;
    std::shared_ptr<const FamilyBuildFn> build_;
};

// ---- the provider types ----

template <typename T>
class Provider : public ProviderOf<state_detail::SyncKind<T>> {
public:
    using ProviderOf<state_detail::SyncKind<T>>::ProviderOf;

    Override overrideWithValue(T value) const {
        return this->overrideWith([value](Ref) { return value; });
    }
    // A provider that has no value of its own: every container must override it.
    static typename ProviderOf<state_detail::SyncKind<T>>::BuildFn mustOverride(const char* name) {
        return [name](Ref) -> T { throw ProviderStateError(std::string(name) + " must be overridden"); };
    }
};

template <typename T>
class FutureProvider : public ProviderOf<state_detail::FutureKind<T>> {
public:
    using ProviderOf<state_detail::FutureKind<T>>::ProviderOf;

    Override overrideWithValue(T value) const {
        return this->overrideWith([value](Ref) -> QCoro::Task<T> { co_return value; });  // completes at once
    }
};

template <typename T>
using StreamProvider = ProviderOf<state_detail::StreamKind<T>>;

template <typename N>
class NotifierProvider : public ProviderOf<state_detail::NotifierKind<N>> {
public:
    using Base = ProviderOf<state_detail::NotifierKind<N>>;
    explicit NotifierProvider(const char* name, std::vector<ProviderTag> tags = {})
        : Base(
              name, [] { return std::make_unique<N>(); }, std::move(tags)) {}
};

template <typename T, typename Arg>
using ProviderFamily = FamilyOf<state_detail::SyncKind<T>, Arg>;
template <typename T, typename Arg>
using FutureProviderFamily = FamilyOf<state_detail::FutureKind<T>, Arg>;
template <typename T, typename Arg>
using StreamProviderFamily = FamilyOf<state_detail::StreamKind<T>, Arg>;

template <typename N, typename Arg>
class NotifierProviderFamily : public FamilyOf<state_detail::NotifierKind<N>, Arg> {
public:
    using Base = FamilyOf<state_detail::NotifierKind<N>, Arg>;
    explicit NotifierProviderFamily(const char* name, std::vector<ProviderTag> tags = {}, bool autoDispose = false)
        : Base(
              name, [](Arg arg) { return std::make_unique<N>(std::move(arg)); }, std::move(tags)) {
        this->autoDispose_ = autoDispose;
    }
};

}  // namespace tessarine_studio
