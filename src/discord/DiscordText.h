#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace discord {

// Discord's limits, in characters as Discord counts them.
inline constexpr std::size_t kMaxContent = 2000;
inline constexpr std::size_t kMaxTitle = 256;
inline constexpr std::size_t kMaxDescription = 4096;
inline constexpr std::size_t kMaxFieldName = 256;
inline constexpr std::size_t kMaxFieldValue = 1024;
inline constexpr std::size_t kMaxFields = 25;
inline constexpr std::size_t kMaxFooter = 2048;
inline constexpr std::size_t kMaxEmbedTotal = 6000;

// The length of UTF-8 text in UTF-16 code units, as Discord counts a
// message's characters: a character outside the Basic Multilingual Plane
// counts twice. Bytes that are no UTF-8 count one each.
[[nodiscard]] std::size_t discordLength(std::string_view utf8);

// The text as it is when it fits `limit`; otherwise cut at a character's
// boundary so that, with "…" after it, it fits, without blanks or an '@'
// right before the "…" (a mention kept harmless keeps its zero-width space).
[[nodiscard]] std::string shortenedText(std::string_view utf8, std::size_t limit);

// A text of a server or a player for an embed: UTF-8 (Latin-1 read as
// such), control characters blanked, Markdown escaped, and every '@'
// followed by a zero-width space, so "@everyone" or a user mention shows
// as text and pings nobody (the message also allows no mentions).
[[nodiscard]] std::string embedText(std::string_view bytes);

// Every '@' of UTF-8 text followed by a zero-width space, for texts that
// show no Markdown.
[[nodiscard]] std::string withoutMentions(std::string_view utf8);

} // namespace discord
