#include "favourites/GameIniList.h"

#include "query/QueryPort.h"
#include "toolkit/Ascii.h"
#include "toolkit/Number.h"

#include <algorithm>

namespace favourites {

namespace {

using query::kDefaultGamePort;
constexpr std::int32_t kDefaultQueryPort = kDefaultGamePort + 1;
constexpr std::string_view kCountKey = "FavoriteCount";

std::string entryKey(std::int32_t index) {
    return "Favorites[" + std::to_string(index) + "]";
}

// A text as an entry's field holds it: without backslashes, which would
// split the entry in the wrong places, and with line breaks as the blanks
// the ini writes for them. The export looks for a favourite's fields in
// this form, so that it finds the entries it wrote itself.
std::string entryField(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (const char c : text) {
        if (c != '\\') {
            s += c == '\r' || c == '\n' ? ' ' : c;
        }
    }
    return s;
}

// The query port of a favourite, in decimal.
std::string queryPortText(const query::ServerEntry& favourite) {
    return tk::intText(std::int64_t{tk::toIntDef(favourite.hostport, kDefaultGamePort)} + 1);
}

bool lists(std::string_view entry, const query::ServerEntry& favourite) {
    const std::string address = entryField(favourite.address);
    return hasGameAddress(address) && entry.find(address) != std::string_view::npos &&
           entry.find(queryPortText(favourite)) != std::string_view::npos;
}

std::int32_t shownCount(const tk::IniFile& ini) {
    return std::max(ini.readInteger(kGameFavouritesSection, kCountKey, 0), 0);
}

} // namespace

GameEntry parseGameEntry(std::string_view text) {
    constexpr auto npos = std::string_view::npos;
    GameEntry entry;
    std::string_view portText = text;
    const std::size_t b1 = text.find('\\');
    entry.name = text.substr(0, b1);
    if (b1 != npos) {
        const std::size_t b2 = text.find('\\', b1 + 1);
        if (b2 != npos) {
            entry.address = text.substr(b1 + 1, b2 - b1 - 1);
            const std::size_t b3 = text.find('\\', b2 + 1);
            portText = text.substr(b2 + 1, b3 == npos ? npos : b3 - b2 - 1);
        }
    }
    entry.hostport = tk::intText(std::int64_t{tk::toIntDef(portText, kDefaultQueryPort)} - 1);
    return entry;
}

bool hasGameAddress(std::string_view address) {
    return !tk::trimmed(entryField(address)).empty();
}

std::string gameEntryText(const query::ServerEntry& favourite) {
    return entryField(favourite.hostname) + "\\" + entryField(favourite.address) + "\\" +
           queryPortText(favourite);
}

std::vector<std::string> readGameEntries(const tk::IniFile& ini, std::string_view missing) {
    const std::int32_t count = std::min(shownCount(ini), kGameFavouriteSlots);
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        entries.push_back(ini.readString(kGameFavouritesSection, entryKey(i), missing));
    }
    return entries;
}

ExportCount addMissingFavourites(tk::IniFile& ini, const FavouriteSlots& slots,
                                 std::int32_t favouriteEnd) {
    const std::size_t end =
        static_cast<std::size_t>(std::clamp(favouriteEnd, 1, query::kFavouriteSlots));
    std::vector<bool> listed(end, false);
    for (const std::string& entry : readGameEntries(ini, "nixdrinnen")) {
        for (std::size_t slot = 1; slot < end; ++slot) {
            if (!listed[slot] && lists(entry, slots[slot])) {
                listed[slot] = true;
                break;
            }
        }
    }
    ExportCount count;
    std::int32_t next = shownCount(ini);
    for (std::size_t slot = 1; slot < end; ++slot) {
        // An entry without an address leads the game nowhere, and none of
        // the game's entries could ever list it: it would be added again at
        // every export.
        if (listed[slot] || !hasGameAddress(slots[slot].address)) {
            continue;
        }
        if (next >= kGameFavouriteSlots) {
            ++count.notWritten;
            continue;
        }
        ini.writeString(kGameFavouritesSection, entryKey(next), gameEntryText(slots[slot]));
        ++next;
        ++count.written;
    }
    ini.writeInteger(kGameFavouritesSection, kCountKey, next);
    return count;
}

bool isFavourite(const query::ServerRecords& records, const query::ServerEntry& candidate) {
    const std::int32_t port = tk::toIntDef(candidate.hostport, kDefaultGamePort);
    const std::int32_t end = std::clamp(records.favouriteEnd, 1, query::kFavouriteSlots);
    return std::any_of(records.favourites.begin() + 1, records.favourites.begin() + end,
                       [&](const query::ServerEntry& favourite) {
                           return favourite.address == candidate.address &&
                                  tk::toIntDef(favourite.hostport, kDefaultGamePort) == port;
                       });
}

} // namespace favourites
