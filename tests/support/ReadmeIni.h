#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace fake {

// The settings file the README prints for the reporter service: the first
// ini block of its section "The reporter service", as a user would copy it.
// Empty when the README or the block is not found.
[[nodiscard]] inline std::string readmeReporterIni() {
#ifdef SKARVELL_README
    std::ifstream in(SKARVELL_README, std::ios::binary);
    const std::string readme((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const std::size_t section = readme.find("\n## The reporter service");
    if (section == std::string::npos) {
        return {};
    }
    const std::string open = "```ini\n";
    const std::size_t start = readme.find(open, section);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = readme.find("\n```", start + open.size());
    if (end == std::string::npos) {
        return {};
    }
    return readme.substr(start + open.size(), end + 1 - start - open.size());
#else
    return {};
#endif
}

} // namespace fake
