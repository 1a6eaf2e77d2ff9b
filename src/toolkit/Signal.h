#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tk {

// A list of observers: controls tell their views that they changed, the parts
// of a night tell each other what happened. Observers live as long as the
// signal; there is no disconnect. An observer may connect another while it
// runs: the new one hears the next notify, not the one under way.
template <typename... Args> class Signal {
public:
    using Slot = std::function<void(Args...)>;

    void connect(Slot slot) { m_slots.push_back(std::make_shared<const Slot>(std::move(slot))); }

    void notify(Args... args) const {
        const std::size_t count = m_slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Held while it runs: a connect may move the list meanwhile.
            const std::shared_ptr<const Slot> slot = m_slots[i];
            (*slot)(args...);
        }
    }

private:
    std::vector<std::shared_ptr<const Slot>> m_slots;
};

} // namespace tk
