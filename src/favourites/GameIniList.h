#pragma once

#include "favourites/FavouritesStorage.h"
#include "query/Records.h"
#include "toolkit/IniFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace favourites {

// The game's own list of favourite servers in UnrealTournament.ini:
//
//   [UBrowser.UBrowserFavoritesFact]
//   FavoriteCount=2
//   Favorites[0]=Fast Server\203.0.113.155\7778\False
//   Favorites[1]=Other Server\198.51.100.232\2251\False
//   Favorites[2]=
//   ...
//
// An entry is name, address and query port (the game port + 1), separated by
// backslashes; the game adds a fourth field of its own (keep the name shown)
// that it reads as False when it is missing. The game holds Favorites[0] to
// Favorites[99] and shows the first FavoriteCount of them.
inline constexpr std::string_view kGameFavouritesSection = "UBrowser.UBrowserFavoritesFact";
inline constexpr std::int32_t kGameFavouriteSlots = 100;

// A server of the game's list as the program stores it.
struct GameEntry {
    std::string name;
    std::string address;
    std::string hostport; // the game port: the entry's query port - 1
};

// Splits an entry at its first three backslashes: the name before the first
// (the whole entry without one), the address between the first and the
// second (empty without a second), the query port after the second up to a
// third (the whole entry without a second); the rest is ignored. A query
// port that is not a number counts as 7778.
[[nodiscard]] GameEntry parseGameEntry(std::string_view text);

// Whether an address is one that an entry can hold: something besides
// blanks, backslashes and line breaks. Entries and favourites without one
// are exchanged in neither direction.
[[nodiscard]] bool hasGameAddress(std::string_view address);

// The entry the export writes for a favourite: "name\address\queryport",
// the query port being the game port + 1 (7778 for a game port that is not a
// number). Backslashes in the name and address are left out, as they would
// split the entry in the wrong places, and line breaks become blanks.
[[nodiscard]] std::string gameEntryText(const query::ServerEntry& favourite);

// The entries the game shows: Favorites[0] to Favorites[FavoriteCount - 1]
// (at most the game's 100), with `missing` for a key that is not there.
[[nodiscard]] std::vector<std::string> readGameEntries(const tk::IniFile& ini,
                                                       std::string_view missing);

struct ExportCount {
    std::int32_t written = 0;
    std::int32_t notWritten = 0; // would not fit into the game's 100 entries
};

// Appends the favourites (slots 1 to favouriteEnd - 1) with an address
// (hasGameAddress) that no shown entry lists yet as
// Favorites[FavoriteCount], Favorites[FavoriteCount + 1], ... in slot order,
// and sets FavoriteCount to the old count plus the entries written. An entry
// lists a favourite when it contains both the favourite's address and its
// query port anywhere in its text; each entry accounts for one favourite
// only, the first in slot order that it lists and no earlier entry did.
// Entries already there are never changed; a key that exists (the game
// writes empty ones up to Favorites[99]) is replaced in place. A second
// export of the same favourites changes nothing.
ExportCount addMissingFavourites(tk::IniFile& ini, const FavouriteSlots& slots,
                                 std::int32_t favouriteEnd);

// Whether a favourite (slots 1 to favouriteEnd - 1) has exactly the entry's
// address and a game port of the same number (7777 for text that is not a
// number).
[[nodiscard]] bool isFavourite(const query::ServerRecords& records,
                               const query::ServerEntry& candidate);

} // namespace favourites
