#pragma once
// Provider consumers (core state): what renders watch and how they are told of changes.

#include "core/state/provider.h"

#include <QObject>

#include <functional>
#include <utility>
#include <vector>

namespace tessarine_studio {

class ProviderConsumer;

// What a render sees: watch() records a provider, and a change of any recorded provider makes
// the consumer render again (once per turn of the event loop, however many changes came in).
class ConsumerRef {
public:
    explicit ConsumerRef(ProviderConsumer& consumer) : consumer_(&consumer) {}

    template <typename P>
    typename P::Value watch(const P& provider) const;
    template <typename P>
    decltype(auto) read(const P& provider) const {
        return container().read(provider);
    }
    // A listen() for this render only; it ends when the consumer renders again.
    template <typename P, typename F>
    void listen(const P& provider, F&& listener, bool fireImmediately = false) const;
    template <typename P>
    void invalidate(const P& target) const {
        container().invalidate(target);
    }
    ProviderContainer& container() const;

private:
    ProviderConsumer* consumer_;
};

// Binds a QObject-side view to providers: render() runs the render function, which watches what
// it shows. Owns all its subscriptions; they end with the consumer.
class ProviderConsumer : public QObject {
public:
    using RenderFn = std::function<void(ConsumerRef&)>;

    ProviderConsumer(ProviderContainer& container, RenderFn render, QObject* parent = nullptr);
    ~ProviderConsumer() override;

    // Renders now, forgetting what the previous render watched.
    void render();
    // Asks for one render on the next turn of the event loop; repeated asks in one turn merge.
    void markNeedsRender();
    int renderCount() const { return renderCount_; }
    ProviderContainer& container() const { return container_; }

    // A listen() for the consumer's whole life (not tied to a render).
    template <typename P, typename F>
    void listen(const P& provider, F&& listener, bool fireImmediately = false) {
        owned_.push_back(container_.listen(provider, std::forward<F>(listener), fireImmediately));
    }

protected:
    // Called after each render, e.g. to repaint.
    virtual void afterRender() {}

private:
    friend class ConsumerRef;
    ProviderContainer& container_;
    RenderFn render_;
    std::vector<ProviderSubscription> renderSubscriptions_;
    std::vector<ProviderSubscription> owned_;
    int renderCount_ = 0;
    bool scheduled_ = false;
};

inline ProviderContainer& ConsumerRef::container() const { return consumer_->container_; }

template <typename P>
typename P::Value ConsumerRef::watch(const P& provider) const {
    using V = typename P::Value;
    auto* consumer = consumer_;
    consumer->renderSubscriptions_.push_back(
        container().listen(provider, [consumer](const V*, const V&) { consumer->markNeedsRender(); }));
    return container().read(provider);
}

template <typename P, typename F>
void ConsumerRef::listen(const P& provider, F&& listener, bool fireImmediately) const {
    consumer_->renderSubscriptions_.push_back(container().listen(provider, std::forward<F>(listener), fireImmediately));
}

}  // namespace tessarine_studio
