#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Listeners that a component tells of something it did (a daily reward
// claimed, a calendar ready). Listeners are called in the order they were
// added. A listener may add or remove listeners while it is called: the
// call goes to the list as it was when raise() began, less those removed
// meanwhile.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for remove(); never 0.
    int add(Listener listener) {
        listeners_.push_back({++lastId_, std::move(listener)});
        return lastId_;
    }
    // An id that is not (or no longer) listening is ignored.
    void remove(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void clear() { listeners_.clear(); }
    std::size_t size() const { return listeners_.size(); }

    void raise(Args... args) const {
        const std::vector<Entry> snapshot = listeners_;
        for (const Entry& e : snapshot)
            if (listening(e.id)) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    bool listening(int id) const {
        return std::any_of(listeners_.begin(), listeners_.end(),
                           [id](const Entry& e) { return e.id == id; });
    }
    std::vector<Entry> listeners_;
    int lastId_ = 0;
};

}  // namespace engine
