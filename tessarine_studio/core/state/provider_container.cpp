/*
 * Builds provider values on demand and rebuilds them when something they watched changes. An
 * invalidation only marks an element dirty. An active one is queued for a single flush on the next
 * turn of the event loop, while an idle one waits for its next read. A rebuild retires the old
 * Ref, drops the old dependency edges and collects new ones as the build watches. A published
 * value reaches listeners first, then invalidates dependents. Slots own the elements. The edges,
 * the flush queue and the creation list hold raw pointers, so elements are freed only with the
 * container.
 */
#include "core/state/provider_container.h"

#include "core/state/guarded.h"

#include <QTimer>

#include <algorithm>

namespace tessarine_studio {

// ---- subscriptions ----

void ProviderSubscription::close() {
    // Letting go of the node first makes a second close() do nothing. Clearing alive also stops
    // delivery from a notify() that is still walking its copy of the list.
    auto node = node_.lock();
    node_.reset();
    if (!node || !node->alive) return;
    node->alive = false;
    if (node->element) node->element->removeListener(node.get());
}

bool ProviderSubscription::isActive() const {
    auto node = node_.lock();
    return node && node->alive;
}

namespace state_detail {

RefState::~RefState() = default;

// ---- elements ----

Element::Element(ProviderContainer& container, const char* name, std::vector<ProviderTag> tags)
    : container_(container), name_(name), tags_(std::move(tags)) {}

Element::~Element() {
    // A node can outlive its element in such a copy, so its back pointer is cleared.
    for (auto& node : listeners_) node->element = nullptr;
}

bool Element::hasTag(ProviderTag tag) const { return std::find(tags_.begin(), tags_.end(), tag) != tags_.end(); }

void Element::ensureBuilt() {
    if (disposed_) throw ProviderStateError(name_ + std::string(" was disposed"));
    // If A watches B and B watches A, the second call on A arrives while A is still building and
    // throws here instead of recursing.
    if (building_) throw ProviderStateError(std::string("circular dependency on provider ") + name_);
    if (!built_ || dirty_) rebuild();
}

void Element::invalidate(bool reload) {
    if (!built_ || disposed_) return;  // nothing held yet, nothing to drop
    // Once dirty, reload_ stays true only if each request asked for it: a dependency change (true)
    // and an explicit invalidate (false) give false in either order.
    reload_ = dirty_ ? (reload_ && reload) : reload;
    dirty_ = true;
    container_.scheduleFlush(this);
}

void Element::invalidateForgetting() {
    if (!built_ || disposed_) return;
    forgetPrevious_ = true;
    invalidate(false);
}

void Element::retireRef() {
    if (!ref_) return;
    auto old = std::move(ref_);
    // The Ref goes stale before any callback runs, so a disposer that uses it gets
    // ProviderStateError. Subscriptions close next, and each disposer is guarded so that one
    // failure does not skip the rest.
    old->element = nullptr;
    auto disposers = std::move(old->disposers);
    auto subscriptions = std::move(old->subscriptions);
    subscriptions.clear();
    for (auto& dispose : disposers) runGuarded(QString::fromUtf8(name_), [&] { dispose(); });
}

void Element::rebuild() {
    const bool reload = built_ && reload_;
    retireRef();
    clearDependencies();
    // The flags are cleared before the build, so an invalidation that arrives during a rebuild is
    // kept for the next one.
    dirty_ = false;
    reload_ = false;
    ++generation_;
    ref_ = std::make_shared<RefState>();
    ref_->element = this;
    building_ = true;
    auto ref = ref_;
    try {
        performBuild(ref, reload);
    } catch (...) {
        // Without this, building_ would stay set after a throw and every later read would report a
        // cycle.
        endBuild();
        throw;
    }
    endBuild();
}

void Element::endBuild() {
    if (!building_) return;
    building_ = false;
    built_ = true;
}

// Keeps one edge per pair. Watching p.future() and then p merges true with false, so the dependent
// is invalidated by every value, not just by new builds.
void Element::addDependent(Element* dependent, bool rebuildOnly) {
    for (auto& edge : dependents_) {
        if (edge.dependent == dependent) {
            edge.rebuildOnly = edge.rebuildOnly && rebuildOnly;
            return;
        }
    }
    dependents_.push_back({dependent, rebuildOnly});
    dependent->dependencies_.push_back(this);
}

// Leaves the dependent's own list alone, because clearDependencies() is iterating over it while it
// calls this.
void Element::removeDependent(Element* dependent) {
    std::erase_if(dependents_, [&](const Edge& e) { return e.dependent == dependent; });
    if (autoDispose_) releaseIfUnused();
}

void Element::releaseIfUnused() {
    if (!built_ || disposed_ || releaseQueued_ || isActive()) return;
    releaseQueued_ = true;
    // A widget that renders again drops its watches and takes them anew in the same turn.
    const std::weak_ptr<char> alive = token_;
    QTimer::singleShot(0, [this, alive] {
        if (alive.expired()) return;
        releaseQueued_ = false;
        // The state is checked again because a watch or listener may have come back since the
        // timer was set. The element itself stays and builds anew at its next read; dropping its
        // dependencies may release them in turn.
        if (!built_ || disposed_ || isActive() || building_) return;
        retireRef();
        clearDependencies();
        built_ = false;
        dirty_ = false;
        reload_ = false;
        forgetValue();
    });
}

void Element::clearDependencies() {
    for (auto* dependency : dependencies_) dependency->removeDependent(this);
    dependencies_.clear();
}

std::shared_ptr<ListenerNode> Element::addListener(std::function<void(const void*, const void*)> call) {
    auto node = std::make_shared<ListenerNode>();
    node->element = this;
    node->call = std::move(call);
    listeners_.push_back(node);
    return node;
}

void Element::removeListener(ListenerNode* node) {
    std::erase_if(listeners_, [&](const auto& n) { return n.get() == node; });
    if (autoDispose_) releaseIfUnused();
}

void Element::notify(const void* prev, const void* next, bool newBuild, bool completed) {
    const auto listeners = listeners_;  // callbacks may add or close subscriptions
    for (const auto& node : listeners) {
        if (!node->alive) continue;
        runGuarded(QString::fromUtf8(name_), [&] { node->call(prev, next); });
    }
    notifyDependentsOnly(newBuild);
    if (completed) wakeWaiters();
}

void Element::notifyDependentsOnly(bool newBuild) {
    const auto dependents = dependents_;
    for (const auto& edge : dependents) {
        // A rebuild-only edge, as from watching p.future(), ignores further values of the same
        // build.
        if (edge.rebuildOnly && !newBuild) continue;
        edge.dependent->invalidate(true);
    }
}

void Element::wakeWaiters() {
    // The list is emptied before resuming, so a coroutine that waits again joins the next wake-up,
    // not this one.
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto handle : waiters) handle.resume();
}

void Element::dispose() {
    if (disposed_) return;
    // Set before the disposers run, so one that reads this element gets an error instead of a new
    // build.
    disposed_ = true;
    retireRef();
    for (auto& node : listeners_) {
        node->alive = false;
        node->element = nullptr;
    }
    listeners_.clear();
    dependents_.clear();
    dependencies_.clear();
    token_.reset();  // pending coroutines of this element see that it is gone
    wakeWaiters();
}

}  // namespace state_detail

// ---- container ----

ProviderContainer::ProviderContainer(std::vector<Override> overrides) : scheduler_(std::make_unique<QObject>()) {
    // When two overrides name the same origin, the later one wins.
    for (auto& o : overrides) overrides_[o.origin] = std::move(o);
}

ProviderContainer::~ProviderContainer() {
    // From here on scheduleFlush() does nothing and created() throws, so disposers cannot queue
    // work or register elements.
    disposing_ = true;
    scheduler_.reset();  // cancels a pending flush
    // Newest first, so that providers go before what they were built from.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) (*it)->dispose();
    // Freed only after every element is disposed, since they still point at one another until
    // then.
    slots_.clear();
}

const Override* ProviderContainer::overrideFor(const void* origin) const {
    auto found = overrides_.find(origin);
    return found == overrides_.end() ? nullptr : &found->second;
}

ProviderContainer::Slot* ProviderContainer::findSlot(const void* origin) const {
    auto found = slots_.find(origin);
    return found == slots_.end() ? nullptr : found->second.get();
}

void ProviderContainer::addSlot(const void* origin, std::unique_ptr<Slot> slot) {
    slots_.emplace(origin, std::move(slot));
}

void ProviderContainer::created(state_detail::Element* element) {
    if (disposing_) throw ProviderStateError("the provider container is being disposed");
    elements_.push_back(element);
}

void ProviderContainer::invalidateOrigin(const void* origin) {
    if (auto* slot = findSlot(origin)) {
        const auto members = slot->order;
        for (auto* element : members) element->invalidate(false);
    }
}

void ProviderContainer::invalidateTagged(ProviderTag tag) {
    const auto elements = elements_;
    for (auto* element : elements)
        if (element->hasTag(tag)) element->invalidate(false);
}

void ProviderContainer::resetTagged(ProviderTag tag) {
    const auto elements = elements_;
    for (auto* element : elements)
        if (element->hasTag(tag)) element->invalidateForgetting();
}

void ProviderContainer::scheduleFlush(state_detail::Element* element) {
    if (disposing_) return;
    if (!element->isActive()) return;  // rebuilt lazily at its next read
    if (!element->queuedForFlush) {
        element->queuedForFlush = true;
        flushQueue_.push_back(element);
    }
    if (flushScheduled_) return;
    flushScheduled_ = true;
    QTimer::singleShot(0, scheduler_.get(), [this] { flush(); });
}

void ProviderContainer::flush() {
    flushScheduled_ = false;
    // Rebuilding may queue dependents; they are handled in the same pass.
    for (std::size_t i = 0; i < flushQueue_.size(); ++i) {
        auto* element = flushQueue_[i];
        // Cleared before the rebuild, so the element can be queued again within this pass. A read
        // may have rebuilt it already, in which case it is skipped.
        element->queuedForFlush = false;
        if (!element->isDirty() || !element->isActive()) continue;
        runGuarded(element->name(), [&] { element->ensureBuilt(); });
    }
    flushQueue_.clear();
}

}  // namespace tessarine_studio
