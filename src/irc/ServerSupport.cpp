/*
 * Reads the server's 005 tokens to learn how many targets one PRIVMSG may carry and the BOT mode
 * letter. TARGMAX wins. Once its PRIVMSG entry has been seen, m_targmax stops a later MAXTARGETS
 * from changing the value, and a MAXTARGETS seen earlier is overwritten by TARGMAX.
 */
#include "irc/ServerSupport.h"

#include "toolkit/Ascii.h"
#include "toolkit/Number.h"

#include <string_view>

namespace irc {

namespace {

// Targets at most, when the server names no number ("PRIVMSG:").
constexpr int kUnlimitedTargets = 20;

int targetsOf(std::string_view value) {
    if (value.empty()) {
        return kUnlimitedTargets;
    }
    const std::int32_t n = tk::toIntDef(value, 1);
    // The number is clamped to 1..20, so "PRIVMSG:50" gives 20 and "PRIVMSG:0" gives 1.
    return n < 1 ? 1 : (n > kUnlimitedTargets ? kUnlimitedTargets : n);
}

} // namespace

void ServerSupport::take(const IrcMessage& message) {
    if (!message.is("005")) {
        return;
    }
    // The first parameter is our nick, the last the closing text.
    for (std::size_t i = 1; i + 1 < message.params.size(); ++i) {
        const std::string_view token = message.params[i];
        const std::size_t equals = token.find('=');
        const std::string_view key = token.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : token.substr(equals + 1);
        if (key == "TARGMAX") {
            // TARGMAX is a comma list of command:limit entries. A PRIVMSG entry with no colon or
            // an empty limit means no limit, which is capped at 20.
            for (std::string_view rest = value; !rest.empty();) {
                const std::size_t comma = rest.find(',');
                const std::string_view entry = rest.substr(0, comma);
                rest =
                    comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
                const std::size_t colon = entry.find(':');
                if (tk::equalsIgnoreAsciiCase(entry.substr(0, colon), "PRIVMSG")) {
                    privmsgTargets =
                        targetsOf(colon == std::string_view::npos ? std::string_view()
                                                                  : entry.substr(colon + 1));
                    m_targmax = true;
                }
            }
        } else if (key == "MAXTARGETS" && !m_targmax) {
            privmsgTargets = targetsOf(value);
        } else if (key == "BOT") {
            // Only the first character of the BOT value is kept; an empty value leaves botMode
            // empty.
            botMode = std::string(value.substr(0, 1));
        }
    }
}

} // namespace irc
