#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace irc {

// The longest line a server takes, without its CR LF; a longer one makes it
// drop the client.
inline constexpr std::size_t kMaxLineBytes = 510;
// Room left in each message for the prefix (":nick!user@host ") that the
// server puts in front of it when it passes it on, so that the others get
// the whole text.
inline constexpr std::size_t kRelayReserve = 100;
// The least room a message's text keeps in its line, however long its
// target: a target longer than that leaves no room for any text.
inline constexpr std::size_t kMinTextBytes = 60;

// The text with every CR, LF and NUL turned into a blank: a text from a game
// server or another user can never end the line it is sent in and start a
// command of its own.
[[nodiscard]] std::string cleanText(std::string_view text);

// One channel name: "#" or "&" first, 2 to 50 bytes, no blank, comma, BEL
// or other control character.
[[nodiscard]] bool isValidChannel(std::string_view name);

// A nickname or channel to send a message to: not empty, no blank, comma,
// colon first, or control character, and a valid channel when it starts
// like one.
[[nodiscard]] bool isValidTarget(std::string_view target);

// The colour code a text starts with (the byte 3 and up to two digits,
// optionally a comma and up to two more); empty when it starts without one.
[[nodiscard]] std::string_view leadingColour(std::string_view text);

// The colour code that brings back the colour in effect at the end of the
// text, when it began in the colour `before` (a code, or empty for none):
// the byte 3 and the colour number in two digits (with a comma and the
// background in two digits when one is set); empty when the colouring ended
// (a lone byte 3, or the reset byte 0x0F).
[[nodiscard]] std::string colourAfter(std::string_view text, std::string_view before = {});

// Cuts a text into pieces of at most maxBytes bytes: after the last ", "
// that lets a piece fit, else at the last whole UTF-8 character that fits,
// never inside a colour code. Every piece after the first starts with the
// colour in effect where the piece before it ended, in two digits, so it
// shows as the whole text would. A text that fits gives itself alone.
[[nodiscard]] std::vector<std::string> splitText(std::string_view text, std::size_t maxBytes);

// The lines that carry a message to its targets: "COMMAND t1,t2" followed by
// the separator (" : " or " :") and the text. Each line names at most
// maxTargets targets and, with its text, fits kMaxLineBytes; the text is
// split (splitText) so that each piece also fits the line the server relays
// to one target with the sender's prefix in front. Targets are grouped in
// their order, and each group gets every piece in order. Empty when a
// target is so long that no text would fit beside it.
[[nodiscard]] std::vector<std::string> messageLines(std::string_view command,
                                                    const std::vector<std::string>& targets,
                                                    std::string_view separator,
                                                    std::string_view text, int maxTargets);

// A command in a message: its first word in lower case and the rest.
struct Command {
    std::string word;     // "!uwar", "skarvell?"; empty when the text has none
    std::string argument; // the text after the word and its blanks, as written
};

// The command of a message's text: the first word after leading blanks and
// an optional address to the bot ("Nick:" or "Nick,", in any letter case).
// A word elsewhere in the text is no command: a sentence that mentions
// "!uhelp" (as every greeting does) never starts one.
[[nodiscard]] Command commandOf(std::string_view text, std::string_view nick);

// The text cut to at most maxBytes bytes, never inside a UTF-8 character.
[[nodiscard]] std::string cutAtCharacter(std::string_view text, std::size_t maxBytes);

} // namespace irc
