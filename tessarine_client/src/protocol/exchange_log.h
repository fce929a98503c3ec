#pragma once

// How each exchange with the server ended, for the watchers of reachability.

#include <cstdint>
#include <functional>
#include <utility>

namespace tessarine_client {

// How one exchange with the server ended: answered (any HTTP status counts, as does a stream
// connection that opened) or not at all (refused, reset, timed out, a stream connection that
// dropped). `sequence` numbers exchanges in the order they began, so that a watcher can tell a
// late failure of an old call from news.
struct ExchangeOutcome {
    bool answered = false;
    std::uint64_t sequence = 0;
};

// Numbers the client's exchanges as they begin and tells the observer how each one ended.
class ExchangeLog {
public:
    using Observer = std::function<void(const ExchangeOutcome&)>;
    std::uint64_t begin() { return ++last_; }
    void end(std::uint64_t sequence, bool answered) const {
        if (observer_) observer_(ExchangeOutcome{answered, sequence});
    }
    void setObserver(Observer observer) { observer_ = std::move(observer); }

private:
    std::uint64_t last_ = 0;
    Observer observer_;
};

}  // namespace tessarine_client
