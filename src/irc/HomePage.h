#pragma once

#include <string>
#include <string_view>

namespace irc {

// The product and its version, named where a text would give the home page
// while the build sets none.
inline constexpr const char* kProductVersion = "Skarvell 0.4b";

// The product's home page, as set when the program is built (the CMake
// cache variable SKARVELL_HOME_PAGE); empty when none is set.
[[nodiscard]] std::string_view homePageAddress();

// What the texts name as the place to get the program: the home page, or
// the product and its version while there is none. Never an address that
// does not exist.
[[nodiscard]] std::string homePageText();

// The end of the QUIT and PART lines.
[[nodiscard]] std::string farewellText();

} // namespace irc
