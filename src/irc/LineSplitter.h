#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace irc {

// Cuts the byte stream of a connection into lines. TCP hands over pieces of
// any size: a line may arrive in several reads, and one read may hold
// several lines. A line ends with LF or CR LF; the incomplete tail waits for
// the next read.
class LineSplitter {
public:
    // The longest line kept; IRC lines are at most 512 bytes (8 KB with
    // message tags). A longer one is dropped up to its line end.
    static constexpr std::size_t kMaxLine = 8192;

    struct Lines {
        std::vector<std::string> lines; // without their line ends; empty lines left out
        int dropped = 0;                // lines dropped for their length
    };

    [[nodiscard]] Lines feed(std::string_view bytes);
    // Forgets the incomplete tail (a new connection starts afresh).
    void reset();

private:
    std::string m_tail;
    bool m_skipping = false; // inside a line that was too long
};

} // namespace irc
