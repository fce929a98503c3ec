#pragma once

// What an editor remembers of its own writes, so that a live update announcing one of them
// (however late the server's notice comes) does not rebuild its tab: the copy it opened with and
// the last few it sent. A change from elsewhere that the editor takes on clears them.

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tessarine_studio {

template <typename Copy = std::string>
class OwnCopies {
public:
    // A few saves in a row can be on their way when the first one's notice comes.
    static constexpr std::size_t kKept = 4;

    // The editor opened with `copy`: the only one it knows.
    void reset(Copy copy) {
        copies_.clear();
        copies_.push_back(std::move(copy));
    }
    void clear() { copies_.clear(); }
    // The editor sends `copy`; newest last.
    void note(Copy copy) {
        if (!copies_.empty() && copies_.back() == copy) return;
        std::erase(copies_, copy);
        copies_.push_back(std::move(copy));
        if (copies_.size() > kKept) copies_.erase(copies_.begin());
    }
    bool holds(const Copy& copy) const { return std::find(copies_.begin(), copies_.end(), copy) != copies_.end(); }

private:
    std::vector<Copy> copies_;
};

}  // namespace tessarine_studio
