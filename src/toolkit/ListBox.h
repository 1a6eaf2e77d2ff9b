#pragma once

#include "toolkit/Signal.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tk {

// A list of texts, one of them selected or none (itemIndex -1).
class ListBox {
public:
    [[nodiscard]] const std::vector<std::string>& items() const { return m_items; }
    [[nodiscard]] int count() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] int itemIndex() const { return m_itemIndex; }

    void add(std::string item) {
        m_items.push_back(std::move(item));
        changed.notify();
    }
    // Removes one item; an index outside the list changes nothing. The
    // selection moves with the items after it.
    void remove(int index) {
        if (index < 0 || index >= count()) {
            return;
        }
        m_items.erase(m_items.begin() + index);
        if (m_itemIndex == index) {
            m_itemIndex = -1;
        } else if (m_itemIndex > index) {
            --m_itemIndex;
        }
        changed.notify();
    }
    // Moves the item at `from` to index `to`; the selection goes with the
    // item it was on. An index outside the list changes nothing.
    void move(int from, int to) {
        if (from < 0 || from >= count() || to < 0 || to >= count() || from == to) {
            return;
        }
        const int selected = m_itemIndex;
        std::string item = std::move(m_items[static_cast<std::size_t>(from)]);
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, std::move(item));
        if (selected == from) {
            m_itemIndex = to;
        } else if (selected > from && selected <= to) {
            --m_itemIndex;
        } else if (selected < from && selected >= to) {
            ++m_itemIndex;
        }
        changed.notify();
    }
    void clear() {
        if (m_items.empty() && m_itemIndex == -1) {
            return;
        }
        m_items.clear();
        m_itemIndex = -1;
        changed.notify();
    }
    // An index outside the items selects none.
    void setItemIndex(int index) {
        if (index < 0 || index >= count()) {
            index = -1;
        }
        if (index == m_itemIndex) {
            return;
        }
        m_itemIndex = index;
        changed.notify();
    }

    Signal<> changed;

private:
    std::vector<std::string> m_items;
    int m_itemIndex = -1;
};

} // namespace tk
