#pragma once

#include <string>

namespace reporter {

// What --import-wars ends with.
struct ImportRun {
    int exitCode = 0;    // 0 imported (broken files are named, not fatal), 1 it could not be
    std::string report;  // for standard output: the figures, then each broken file and why
    std::string problem; // for standard error, one line; empty when there is none
};

// Imports the war archive beside the settings file (wars/) into the season's
// database beside it (wars.db), as the service does at its start: each file
// not imported as it is now, all in one transaction. The settings file
// must exist, so that a mistyped --config makes no database elsewhere.
[[nodiscard]] ImportRun importWars(const std::string& config);

} // namespace reporter
