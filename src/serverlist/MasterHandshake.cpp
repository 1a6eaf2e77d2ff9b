/*
 * Recognizes the secure greeting at the start of a master's stream and builds its answer:
 * readGreeting checks the fixed prefix, then takes a challenge ending at a backslash or after six
 * characters, and greetingAnswer wraps the validate text of that challenge.
 */
#include "serverlist/MasterHandshake.h"

#include "serverlist/Validate.h"

#include <algorithm>

namespace serverlist {

namespace {

constexpr std::size_t kChallengeLength = 6;

Greeting incomplete() {
    return Greeting{Greeting::Kind::Incomplete, {}, 0};
}

} // namespace

Greeting readGreeting(std::string_view data) {
    // Shorter data that is still a prefix of the greeting may yet become one.
    if (data.size() < kSecureGreeting.size()) {
        return kSecureGreeting.starts_with(data) ? incomplete() : Greeting{};
    }
    if (!data.starts_with(kSecureGreeting)) {
        return Greeting{};
    }
    const std::string_view after = data.substr(kSecureGreeting.size());
    const std::string_view challenge =
        after.substr(0, std::min(after.find('\\'), kChallengeLength));
    if (challenge.size() == after.size() && challenge.size() < kChallengeLength) {
        return incomplete(); // more letters, or the backslash after them, may follow
    }
    return Greeting{Greeting::Kind::Secure, std::string(challenge),
                    kSecureGreeting.size() + challenge.size()};
}

std::string greetingAnswer(std::string_view challenge) {
    return "\\gamename\\ut\\location\\0\\validate\\" + validateAnswer(challenge) + "\\final\\";
}

} // namespace serverlist
