/*
 * Reads the favourites list from a settings document into the record slots and writes it back, as
 * FavHost[i], FavIP[i] and FavPort[i] for i from 1 to FavCount - 1 in kFavouritesSection. FavCount
 * holds the end rather than a count, so three favourites are stored with FavCount=4. The path
 * overloads load the file first: reading takes an unreadable file as an empty one, while writing
 * refuses it.
 */
#include "favourites/FavouritesStorage.h"

#include "toolkit/Ascii.h"

#include <algorithm>
#include <string>

namespace favourites {

namespace {

// Slot 0 is unused, so an empty list ends at 1.
constexpr std::int32_t kEmptyEnd = 1;
constexpr std::int32_t kMaxEnd = query::kFavouriteSlots;
constexpr std::int32_t kNoResponsePing = 9999;

std::string indexedKey(std::string_view name, std::int32_t i) {
    // For example, FavHost and 2 give "FavHost[2]".
    return std::string(name) + "[" + std::to_string(i) + "]";
}

std::size_t slotIndex(std::int32_t i) {
    return static_cast<std::size_t>(i);
}

// Stores a value read from the file. A value cut to its field may end in a
// blank, which the file could not give back once it is written again.
template <std::size_t N> void store(tk::FixedText<N>& field, std::string_view value) {
    field = value;
    const std::string kept = field.str();
    field = tk::trimmed(kept);
}

} // namespace

std::int32_t readFavourites(const tk::IniFile& ini, FavouriteSlots& slots) {
    // A missing FavCount reads as an empty list, and the next lines keep the end between 1 and the
    // number of slots.
    std::int32_t end = ini.readInteger(kFavouritesSection, "FavCount", kEmptyEnd);
    if (end < kEmptyEnd) {
        end = kEmptyEnd;
    }
    end = std::min(end, kMaxEnd);
    for (std::int32_t i = 1; i < end; ++i) {
        query::ServerEntry& slot = slots[slotIndex(i)];
        // A missing key reads as "0", not as an empty text.
        store(slot.hostname, ini.readString(kFavouritesSection, indexedKey("FavHost", i), "0"));
        store(slot.address, ini.readString(kFavouritesSection, indexedKey("FavIP", i), "0"));
        store(slot.hostport, ini.readString(kFavouritesSection, indexedKey("FavPort", i), "0"));
        // Loaded favourites start as not answered, with ping 9999 and the game type "No response"
        // until a refresh fills them in.
        slot.responded = false;
        slot.ping = kNoResponsePing;
        slot.gametype = "No response";
    }
    return end;
}

void writeFavourites(tk::IniFile& ini, const FavouriteSlots& slots, std::int32_t favouriteEnd) {
    const std::int32_t end = std::clamp(favouriteEnd, kEmptyEnd, kMaxEnd);
    // The section is emptied first, so keys of slots beyond a shorter list do not stay behind: a
    // list cut from five favourites to three loses FavHost[4] and FavHost[5].
    ini.eraseSection(kFavouritesSection);
    for (std::int32_t i = 1; i < end; ++i) {
        const query::ServerEntry& slot = slots[slotIndex(i)];
        ini.writeString(kFavouritesSection, indexedKey("FavHost", i), slot.hostname);
        ini.writeString(kFavouritesSection, indexedKey("FavIP", i), slot.address);
        ini.writeString(kFavouritesSection, indexedKey("FavPort", i), slot.hostport);
    }
    ini.writeInteger(kFavouritesSection, "FavCount", end);
}

std::int32_t readFavourites(const std::filesystem::path& path, query::ServerRecords& records) {
    tk::IniFile ini;
    static_cast<void>(ini.load(path)); // an unreadable file reads as an empty one
    return readFavourites(ini, records.favourites);
}

bool writeFavourites(const std::filesystem::path& path, const query::ServerRecords& records) {
    tk::IniFile ini;
    // A missing file may be written; only one that exists and cannot be read is left as it is.
    if (ini.load(path) == tk::IniLoadResult::Unreadable) {
        return false;
    }
    ini.setLineEnding("\r\n"); // the settings file's lines end in CR LF
    writeFavourites(ini, records.favourites, records.favouriteEnd);
    return ini.save(path);
}

} // namespace favourites
