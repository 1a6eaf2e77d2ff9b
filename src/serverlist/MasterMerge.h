#pragma once

#include "serverlist/MasterReply.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace serverlist {

// The lists of several masters merged into one: each server once, in the
// order the lists arrive. A server is the same when its address (case
// ignored) and its query port (as a number) are.
class MasterMerge {
public:
    // Forgets every server seen: the next list starts a new merge.
    void clear() { m_seen.clear(); }

    // Appends the entries of one master's list that the merge has not seen
    // to list from index count on, and returns the new count. Nothing is
    // written at or beyond list.size(): noRoom counts the new entries left
    // out for that.
    [[nodiscard]] int add(const std::vector<MasterEntry>& entries, int entryCount,
                          std::vector<MasterEntry>& list, int count, int& noRoom);

private:
    std::unordered_set<std::string> m_seen;
};

// The reply text of a merged list, as one master would have sent it:
// "\ip\host:port" for every entry, then "\final\".
[[nodiscard]] std::string mergedReply(const std::vector<MasterEntry>& list, int count);

// What became of one master asked for its list.
struct MasterOutcome {
    enum class State { Asking, Answered, Failed };
    std::string name; // host:port
    State state = State::Asking;
    int entries = 0;   // Answered: the entries of its list
    int added = 0;     // Answered: those the merge had not seen before
    int noRoom = 0;    // Answered: new ones the full list had no room for
    std::string error; // Failed: the message that says why
};

// " from 3 of 4 masters": how many of the masters asked sent their list.
[[nodiscard]] std::string mastersCountText(const std::vector<MasterOutcome>& outcomes);

// One line per master, in the order they were asked:
// "master.example.net:28900: 1500 servers, 320 new", "...: asking",
// "...: <the error>".
[[nodiscard]] std::string mastersHint(const std::vector<MasterOutcome>& outcomes);

} // namespace serverlist
