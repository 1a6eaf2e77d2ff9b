#pragma once

#include <string>

namespace irc {

// What the IRC commands !ustart and !ustop may do with the war: the main
// window offers it, the IRC bot holds it without knowing the window.
class WarControl {
public:
    virtual ~WarControl() = default;

    [[nodiscard]] virtual bool warRunning() const = 0;
    // Starts a war; empty names keep those on the war page (or the clan tags
    // of an automatic war). The names as the war takes them, "A against B".
    // by: the nick that asked.
    virtual std::string startWar(const std::string& teamA, const std::string& teamB,
                                 const std::string& by) = 0;
    virtual void stopWar(const std::string& by) = 0;
};

} // namespace irc
