/*
 * Decides per sender whether to answer, remembering each nickname's last answer and last
 * player-details answer; take first forgets idle senders, then refuses or records the answer. Tick
 * differences use unsigned subtraction, so they stay right across the 32-bit wraparound.
 */
#include "irc/AnswerLimits.h"

#include "toolkit/Ascii.h"

#include <algorithm>

namespace irc {

void AnswerLimits::forgetOld(std::uint32_t now) {
    std::erase_if(m_senders, [now](const Sender& s) {
        // A sender is dropped only when both its last answer and any details answer are a minute
        // old; answered at 5000 and now 65000 gives 60000, so it is forgotten.
        return now - s.answered >= kPlayerDetailsMs &&
               (!s.hasDetails || now - s.details >= kPlayerDetailsMs);
    });
}

AnswerLimits::Decision AnswerLimits::take(std::string_view sender, bool playerDetails,
                                          std::uint32_t now) {
    forgetOld(now);
    const std::string nick = tk::asciiLower(sender);
    auto known = std::find_if(m_senders.begin(), m_senders.end(),
                              [&nick](const Sender& s) { return s.nick == nick; });
    if (known != m_senders.end()) {
        if (now - known->answered < kPerSenderMs) {
            const bool first = !known->toldSoon;
            known->toldSoon = true;
            return {Verdict::TooSoon, first};
        }
        if (playerDetails && known->hasDetails && now - known->details < kPlayerDetailsMs) {
            const bool first = !known->toldDetails;
            known->toldDetails = true;
            return {Verdict::PlayerDetailsTooSoon, first};
        }
    } else {
        if (m_senders.size() >= kMaxSenders) {
            // Evicts the sender with the greatest elapsed time, the one answered longest ago, to
            // keep at most 256.
            m_senders.erase(std::min_element(m_senders.begin(), m_senders.end(),
                                             [now](const Sender& a, const Sender& b) {
                                                 return now - a.answered > now - b.answered;
                                             }));
        }
        m_senders.push_back(Sender{nick});
        known = std::prev(m_senders.end());
    }
    known->answered = now;
    known->toldSoon = false;
    if (playerDetails) {
        known->details = now;
        known->hasDetails = true;
        known->toldDetails = false;
    }
    return {Verdict::Answer, false};
}

} // namespace irc
