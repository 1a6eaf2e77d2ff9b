// Observers in the order they connected; one that connects others while it
// runs (the list grows under it many times over) is safe, and the new ones
// hear the next notify only.

#include "toolkit/Signal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Signal, ObserversConnectedWhileItRunsHearTheNextNotify) {
    tk::Signal<int> signal;
    std::vector<std::string> heard;
    signal.connect([&](int n) {
        heard.push_back("first " + std::to_string(n));
        // Enough new observers to move the list while this one runs.
        for (int i = 0; i < 64; ++i) {
            signal.connect([&heard, i](int m) {
                if (i == 0) {
                    heard.push_back("late " + std::to_string(m));
                }
            });
        }
    });
    signal.connect([&](int n) { heard.push_back("second " + std::to_string(n)); });
    signal.notify(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1"}));
    heard.clear();
    signal.notify(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 2", "second 2", "late 2"}));
}

} // namespace
