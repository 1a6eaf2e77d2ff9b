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

// Cuts a text into pieces of at most maxBytes bytes: after the last ", "
// that lets a piece fit, else at the last whole UTF-8 character that fits.
// Every piece after the first starts with the colour code of the text, so
// it shows in the same colour. A text that fits gives itself alone.
[[nodiscard]] std::vector<std::string> splitText(std::string_view text, std::size_t maxBytes);

// The text cut to at most maxBytes bytes, never inside a UTF-8 character.
[[nodiscard]] std::string cutAtCharacter(std::string_view text, std::size_t maxBytes);

} // namespace irc
