// The export into the game's UnrealTournament.ini: whatever the file holds,
// no byte outside the game's favourites section changes (save a line end
// that a last line without one gets when lines follow it), and a second
// export of the same favourites changes nothing.
//
// The input is the game's file; after a line "--favourites--" come the
// favourites, one "name|address|game port" a line. Without that line a
// fixed list of awkward favourites is exported.

#include "FuzzCheck.h"
#include "favourites/FavouritesStorage.h"
#include "favourites/GameIniList.h"
#include "query/Records.h"
#include "toolkit/IniFile.h"

#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kSeparator = "\n--favourites--\n";

struct Favourite {
    std::string_view name, address, port;
};

constexpr Favourite kAwkward[] = {
    {"My server", "192.0.2.10", "7777"},
    {"Twin", "192.0.2.10", "7777"},
    {"No address", "", "7777"},
    {"Blanks", "  ", "7777"},
    {"Two\nlines", "192.0.2.30\r\n", "x"},
    {"Back\\slash", "192.0.2.40\\", "7000"},
    {"Short", "192.0.2.1", "7777"},
    {"", "host.example", "65535"},
};

int addFavourite(favourites::FavouriteSlots& slots, int end, const Favourite& f) {
    if (end >= query::kFavouriteSlots) {
        return end;
    }
    query::ServerEntry& e = slots[static_cast<std::size_t>(end)];
    e.hostname = f.name;
    e.address = f.address;
    e.hostport = f.port;
    return end + 1;
}

// The favourites named after the separator, one a line.
int readFavourites(std::string_view text, favourites::FavouriteSlots& slots) {
    int end = 1;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        const std::size_t a = line.find('|');
        const std::size_t b = a == std::string_view::npos ? a : line.find('|', a + 1);
        Favourite f{line.substr(0, a), {}, {}};
        if (a != std::string_view::npos) {
            f.address = line.substr(a + 1, b == std::string_view::npos ? b : b - a - 1);
        }
        if (b != std::string_view::npos) {
            f.port = line.substr(b + 1);
        }
        end = addFavourite(slots, end, f);
    }
    return end;
}

// The document without the game's favourites section.
std::string outsideTheList(const tk::IniFile& ini) {
    tk::IniFile copy = ini;
    copy.eraseSection(favourites::kGameFavouritesSection);
    return copy.bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzcheck::bytes(data, size);
    const std::size_t split = input.find(kSeparator);
    auto slots = std::make_unique<favourites::FavouriteSlots>();
    int end = 1;
    if (split == std::string_view::npos) {
        for (const Favourite& f : kAwkward) {
            end = addFavourite(*slots, end, f);
        }
    } else {
        end = readFavourites(input.substr(split + kSeparator.size()), *slots);
    }
    const std::string_view original = input.substr(0, split);

    tk::IniFile ini = tk::IniFile::fromBytes(original);
    const std::string before = outsideTheList(ini);
    (void)favourites::addMissingFavourites(ini, *slots, end);
    const std::string once = ini.bytes();
    const std::string after = outsideTheList(ini);
    // A new section goes to the end: a last line without a line end gets one.
    const bool endAdded =
        !before.empty() && before.back() != '\n' && after.size() > before.size() &&
        after.starts_with(before) &&
        (after.substr(before.size()) == "\n" || after.substr(before.size()) == "\r\n");
    fuzzcheck::check(after == before || endAdded, "no byte outside the favourites section changes");

    (void)favourites::addMissingFavourites(ini, *slots, end);
    fuzzcheck::check(ini.bytes() == once, "a second export of the same list changes nothing");
    return 0;
}
