#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace war {

// The clan tag a name carries at its start or its end: an opening mark, at
// least one character, and its closing mark ("[SK]Ragnar", "=DoA=Viper",
// "Nox|XYZ|", "-ABC-Flint"); empty for none. A name that is nothing but a
// tag carries none: the tag would be the whole player.
[[nodiscard]] std::string leadingTag(std::string_view name);
[[nodiscard]] std::string trailingTag(std::string_view name);

// The clan tag of a team: the tag that most of its players carry, at least
// two of them; between tags carried equally often the longest, then the one
// met first. Empty when no two players share a tag.
[[nodiscard]] std::string commonClanTag(const std::vector<std::string>& names);

} // namespace war
