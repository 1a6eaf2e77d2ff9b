#pragma once

#include "season/Sqlite.h"

#include <cstdint>
#include <optional>
#include <string>

namespace season {

// The store's schema: its version is the database's user_version, and every
// version up to kSchemaVersion has a step that takes the one before it
// there. Each step runs in a transaction of its own with the version it
// reaches, so a database is always at one version, whole.
//
//   1  wars, maps, players (with the courses)
//   2  the imported archive files; wars by their start
//   3  the wars waiting for the league database
inline constexpr int kSchemaVersion = 3;
// "Skrv": marks the file as this program's, so a database of another
// program is never taken for an empty one.
inline constexpr std::int32_t kApplicationId = 0x536B7276;

// Takes an open database from its version to `target` (at most
// kSchemaVersion), one step after the other; the message of the first step
// that failed, which stays at the version before it.
[[nodiscard]] std::optional<std::string> migrate(sql::Database& db, int target = kSchemaVersion);

} // namespace season
