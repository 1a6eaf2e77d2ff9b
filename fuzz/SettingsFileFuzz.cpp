// The settings file: whatever it holds, the settings, favourites and column
// widths read from it, written back into it (once, or twice as two closes
// of the program would) and read again are the ones first read.

#include "FuzzCheck.h"
#include "favourites/FavouritesStorage.h"
#include "query/Records.h"
#include "settings/SettingsBlock.h"
#include "settings/SettingsFields.h"
#include "settings/SettingsFile.h"
#include "toolkit/IniFile.h"
#include "toolkit/StringGrid.h"

#include <memory>
#include <string>

namespace {

// Everything the program reads from the file, as text.
std::string readAll(const tk::IniFile& ini) {
    std::string out;
    cfg::SettingsBlock settings;
    cfg::readSettings(ini, settings);
    for (const cfg::SettingsField& field : cfg::settingsFields()) {
        out += field.key + "=" + field.valueText(settings) + "\n";
    }
    auto slots = std::make_unique<favourites::FavouriteSlots>();
    const std::int32_t end = favourites::readFavourites(ini, *slots);
    out += "favourites " + std::to_string(end) + "\n";
    for (std::int32_t i = 1; i < end && i < query::kFavouriteSlots; ++i) {
        const query::ServerEntry& f = (*slots)[static_cast<std::size_t>(i)];
        out += f.hostname.str() + "|" + f.address.str() + "|" + f.hostport.str() + "\n";
    }
    tk::StringGrid grid(6, 1, 1, 1);
    cfg::readColumnWidths(ini, "TableAll", grid);
    for (int c = 0; c < grid.colCount(); ++c) {
        out += std::to_string(grid.colWidth(c)) + " ";
    }
    return out;
}

// Writes back everything read, as closing the program does.
void writeAll(tk::IniFile& ini) {
    cfg::SettingsBlock settings;
    cfg::readSettings(ini, settings);
    auto slots = std::make_unique<favourites::FavouriteSlots>();
    const std::int32_t end = favourites::readFavourites(ini, *slots);
    tk::StringGrid grid(6, 1, 1, 1);
    cfg::readColumnWidths(ini, "TableAll", grid);

    cfg::writeSettings(ini, settings);
    favourites::writeFavourites(ini, *slots, end);
    cfg::writeColumnWidths(ini, "TableAll", grid);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tk::IniFile ini = tk::IniFile::fromBytes(fuzzcheck::bytes(data, size));
    const std::string first = readAll(ini);
    writeAll(ini);
    const std::string written = ini.bytes();
    const tk::IniFile reread = tk::IniFile::fromBytes(written);
    fuzzcheck::check(readAll(reread) == first, "a written file reads as the file it came from");
    writeAll(ini);
    fuzzcheck::check(readAll(ini) == first, "a file written twice reads as the file it came from");
    return 0;
}
