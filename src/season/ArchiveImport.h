#pragma once

#include "season/WarStore.h"

#include <filesystem>
#include <string>
#include <vector>

namespace season {

// What an import of the archive did.
struct ImportReport {
    int imported = 0;                // files read into the store
    int unchanged = 0;               // files imported before and not changed since
    std::vector<std::string> broken; // one line per file that could not be read: its path and why
    std::string error;               // the store refused the wars: nothing was imported
};

// Reads every war file (*.json) of the archive folder that the store has
// not imported as it is now (by name, size and modification time) and
// writes their wars into the store in one transaction, each file noted as
// imported. A file that cannot be read is named and skipped (and tried again
// by the next import). A missing folder is an empty archive. The files are
// read and parsed on two threads, which end before it returns; the store is
// used by the calling thread alone.
[[nodiscard]] ImportReport importArchive(WarStore& store, const std::filesystem::path& folder);

} // namespace season
