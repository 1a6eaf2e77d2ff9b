/*
 * Gives the home page address set at build time, or the product and version when it is empty, and
 * the farewell text built from it.
 */
#include "irc/HomePage.h"

#ifndef SKARVELL_HOME_PAGE
#define SKARVELL_HOME_PAGE ""
#endif

namespace irc {

std::string_view homePageAddress() {
    return SKARVELL_HOME_PAGE;
}

std::string homePageText() {
    const std::string_view address = homePageAddress();
    return address.empty() ? std::string(kProductVersion) : std::string(address);
}

std::string farewellText() {
    return "I'm off. That's all. Get me @ " + homePageText();
}

} // namespace irc
