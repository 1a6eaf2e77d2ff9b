#pragma once

#include "irc/IrcMessage.h"

#include <string>
#include <vector>

namespace irc {

// Who the bot is on the server.
struct Identity {
    std::string nick;
    // SASL PLAIN login; none when the account is empty.
    std::string saslAccount;
    std::string saslPassword;
};

// The registration of one connection: NICK and USER, the SASL login through
// CAP when an account is set, other nicknames when the server refuses the
// one asked for, and the welcome (001) that ends it. Afterwards it follows
// the bot's nickname. It sends nothing itself: it says what to send.
class Registration {
public:
    // Tries of another nickname before giving up.
    static constexpr int kNickTries = 3;

    struct Outcome {
        std::vector<std::string> send;  // lines without line ends, in order
        std::vector<std::string> notes; // for the history pane
        bool registered = false;        // this message completed the registration
        std::string failure;            // not empty: give up this connection, for this reason
    };

    // The first lines of a new connection.
    [[nodiscard]] std::vector<std::string> start(Identity identity);
    [[nodiscard]] Outcome take(const IrcMessage& message);

    [[nodiscard]] bool registered() const { return m_registered; }
    // The nickname the server knows the bot by (the one asked for until the
    // welcome names it).
    [[nodiscard]] const std::string& nick() const { return m_nick; }

private:
    void takeCap(const IrcMessage& message, Outcome& out);
    void endCap(Outcome& out);
    void takeNickRefusal(const IrcMessage& message, Outcome& out);

    Identity m_identity;
    std::string m_nick;
    int m_nickTries = 0;
    bool m_registered = false;
    bool m_capOpen = false; // CAP negotiation started and not yet ended
    std::string m_capList;  // capabilities offered so far
};

} // namespace irc
