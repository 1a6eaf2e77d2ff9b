/*
 * Drives the registration of one connection. start() resets the state and returns the opening
 * lines, then every parsed server message goes to take(), which returns the lines to send, notes,
 * and a registered flag or a failure. When an account is set, CAP LS comes first, then CAP REQ,
 * AUTHENTICATE PLAIN and the encoded login. CAP END closes negotiation after success, refusal or
 * failure. m_capOpen gates every CAP step, so CAP replies that arrive after negotiation ends are
 * ignored.
 */
#include "irc/Registration.h"

#include "irc/Sasl.h"

#include "toolkit/Ascii.h"

namespace irc {

namespace {

constexpr const char* kUserLine = "USER SKARVELL NOT YOU BUTME";

// Whether a CAP LS list offers SASL with the PLAIN mechanism ("sasl", or
// "sasl=PLAIN,EXTERNAL" from servers that name their mechanisms).
bool offersPlain(std::string_view list) {
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view cap = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        const std::size_t equals = cap.find('=');
        if (!tk::equalsIgnoreAsciiCase(cap.substr(0, equals), "sasl")) {
            continue;
        }
        if (equals == std::string_view::npos) {
            return true;
        }
        const std::string mechanisms = tk::asciiLower(cap.substr(equals + 1));
        // Commas on both sides make plain match only as a whole entry. "PLAIN,EXTERNAL" becomes
        // ",plain,external," and matches, but "plainx" does not.
        return ("," + mechanisms + ",").find(",plain,") != std::string::npos;
    }
    return false;
}

} // namespace

std::vector<std::string> Registration::start(Identity identity) {
    m_identity = std::move(identity);
    m_nick = m_identity.nick;
    m_nickTries = 0;
    m_registered = false;
    m_capList.clear();
    // CAP is opened only when an account is set; without one the server sees only NICK and USER.
    m_capOpen = !m_identity.saslAccount.empty();
    std::vector<std::string> lines;
    if (m_capOpen) {
        lines.emplace_back("CAP LS 302");
    }
    lines.push_back("NICK " + m_nick);
    lines.emplace_back(kUserLine);
    return lines;
}

void Registration::endCap(Outcome& out) {
    if (m_capOpen) {
        m_capOpen = false;
        out.send.emplace_back("CAP END");
    }
}

void Registration::takeCap(const IrcMessage& message, Outcome& out) {
    const std::string_view sub = message.param(1);
    if (sub == "LS") {
        // "CAP * LS * :..." is followed by more; the last one has no "*".
        const bool more = message.params.size() > 3 && message.param(2) == "*";
        // Continuation lines are gathered into one blank-separated string, so offersPlain checks
        // the whole offer at once.
        m_capList += " ";
        m_capList += message.last();
        if (more) {
            return;
        }
        if (offersPlain(m_capList)) {
            out.send.emplace_back("CAP REQ :sasl");
        } else {
            out.notes.emplace_back("The server offers no SASL PLAIN login: going on without");
            endCap(out);
        }
    } else if (sub == "ACK") {
        out.send.emplace_back("AUTHENTICATE PLAIN");
    } else if (sub == "NAK") {
        out.notes.emplace_back("The server refused SASL: going on without login");
        endCap(out);
    }
}

void Registration::takeNickRefusal(const IrcMessage& message, Outcome& out) {
    const std::string refused(message.param(1));
    const std::string reason(message.last());
    // After the welcome a refusal concerns only a nick change, so it is noted without another try
    // or a failure.
    if (m_registered) {
        out.notes.push_back("Nick change refused: " + refused + ": " + reason);
        return;
    }
    out.notes.push_back("Nickname " + refused + " refused: " + reason);
    if (m_nickTries >= kNickTries) {
        out.failure = "nickname " + m_identity.nick + " and " + std::to_string(kNickTries) +
                      " others refused";
        return;
    }
    ++m_nickTries;
    // Each alternative is built from the original nick, not from the last try. For "bot" the tries
    // are "bot_", "bot1" and "bot2", and a fourth refusal sets the failure.
    m_nick =
        m_identity.nick + (m_nickTries == 1 ? std::string("_") : std::to_string(m_nickTries - 1));
    out.notes.push_back("Trying the nickname " + m_nick);
    out.send.push_back("NICK " + m_nick);
}

Registration::Outcome Registration::take(const IrcMessage& message) {
    Outcome out;
    const std::string& c = message.command;
    if (c == "CAP" && m_capOpen) {
        takeCap(message, out);
    } else if (c == "AUTHENTICATE" && m_capOpen && message.param(0) == "+") {
        const auto lines = plainAuthenticateLines(m_identity.saslAccount, m_identity.saslPassword);
        out.send.insert(out.send.end(), lines.begin(), lines.end());
    } else if (c == "903" && m_capOpen) {
        out.notes.emplace_back("SASL login as " + m_identity.saslAccount + " succeeded");
        endCap(out);
    } else if ((c == "902" || c == "904" || c == "905" || c == "906" || c == "907") && m_capOpen) {
        out.notes.push_back("SASL login failed: " + std::string(message.last()) +
                            " - going on without login");
        endCap(out);
    } else if (c == "421" && message.param(1) == "CAP" && m_capOpen) {
        // The flag is cleared without sending CAP END, because the server rejected CAP as a
        // command.
        m_capOpen = false;
        out.notes.emplace_back("The server knows no CAP: going on without login");
    } else if (c == "433" || c == "432" || c == "437" ||
               (m_registered && (c == "438" || c == "484"))) {
        takeNickRefusal(message, out);
    } else if (c == "001") {
        // The welcome closes CAP even if negotiation never finished. Its first parameter is the
        // nick the server actually gave, which may differ from the one asked for.
        m_capOpen = false;
        m_registered = true;
        if (!message.param(0).empty()) {
            m_nick = std::string(message.param(0));
        }
        out.registered = true;
    } else if (c == "NICK" && tk::equalsIgnoreAsciiCase(nickOf(message.prefix), m_nick)) {
        m_nick = std::string(message.param(0));
    }
    return out;
}

} // namespace irc
