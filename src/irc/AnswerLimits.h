#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace irc {

// Who gets an answer when, so that a few users cannot keep the bot busy:
// each sender at most one answer per 10 s, and the player details at most
// once a minute per sender. Senders are told apart by nickname without
// regard to letter case.
//
// Time is the platform's 32-bit millisecond tick count, handed in.
class AnswerLimits {
public:
    static constexpr std::uint32_t kPerSenderMs = 10000;
    static constexpr std::uint32_t kPlayerDetailsMs = 60000;
    // Senders remembered at most; the one answered longest ago goes first.
    static constexpr std::size_t kMaxSenders = 256;

    enum class Verdict {
        Answer,              // answer it; counted from now
        TooSoon,             // answered less than 10 s ago
        PlayerDetailsTooSoon // the player details less than a minute ago
    };
    struct Decision {
        Verdict verdict = Verdict::Answer;
        // The first refusal of this kind since the sender's last answer:
        // worth one history line, the ones after it are not.
        bool firstRefusal = false;
    };

    [[nodiscard]] Decision take(std::string_view sender, bool playerDetails, std::uint32_t now);

private:
    struct Sender {
        std::string nick; // lower case
        std::uint32_t answered = 0;
        std::uint32_t details = 0;
        bool hasDetails = false;
        bool toldSoon = false;
        bool toldDetails = false;
    };

    void forgetOld(std::uint32_t now);

    std::vector<Sender> m_senders;
};

} // namespace irc
