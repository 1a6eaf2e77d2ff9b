#pragma once

#include "irc/IrcMessage.h"

#include <string>

namespace irc {

// What the server tells of itself in its 005 (ISUPPORT) replies that the bot
// uses.
struct ServerSupport {
    // Targets a PRIVMSG may name at once (TARGMAX=PRIVMSG:n or MAXTARGETS=n);
    // one when the server does not say.
    int privmsgTargets = 1;
    // The user mode that marks a bot (BOT=B); empty when there is none.
    std::string botMode;

    // Takes in one 005 line; other lines change nothing.
    void take(const IrcMessage& message);

private:
    bool m_targmax = false; // TARGMAX was given: it wins over MAXTARGETS
};

} // namespace irc
