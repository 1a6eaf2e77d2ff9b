#pragma once

#include "favourites/GameIniExchange.h"
#include "settings/SettingsBlock.h"

#include "support/FakePlatform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gameini {

namespace fs = std::filesystem;

inline constexpr const char* kBackupFailed = "Failed making a backup of unrealtournament.ini!";

// A game file as the game and its players leave it: a comment, keys that
// repeat on purpose, blank lines, the empty entries the game writes after its
// list, a comment right after the list, and no line end after the last line.
inline constexpr std::string_view kGameIni =
    "; Unreal Tournament\n"
    "[Engine.GameEngine]\n"
    "ServerActors=IpDrv.UdpBeacon\n"
    "ServerPackages=SoldierSkins\n"
    "ServerActors=IpServer.UdpServerQuery\n"
    "ServerPackages=CommandoSkins\n"
    "\n"
    "[UBrowser.UBrowserFavoritesFact]\n"
    "FavoriteCount=2\n"
    "Favorites[0]=Fast Server\\203.0.113.155\\7778\\False\n"
    "Favorites[1]=Other Server\\198.51.100.232\\2251\\False\n"
    "Favorites[2]=\n"
    "Favorites[3]=\n"
    "; where the packages are\n"
    "[Core.System]\n"
    "Paths=../System/*.u\n"
    "Paths=../Maps/*.unr\n"
    "Suppress=DevLoad";

inline std::string withCrLf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// The text with the first `from` replaced; the test fails when it is missing.
inline std::string replacedOnce(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

struct Favourite {
    const char* name;
    const char* address;
    const char* port;
};

// A game folder laid out as on Linux, the records, the favourites table and
// the exchange wired to its two actions.
class GameIniExchangeTest : public ::testing::Test {
protected:
    GameIniExchangeTest() {
        m_dir.addFolder("System"); // as a Linux install has it
        settings.UTDir = m_dir.path();
        exchange.applySettings(settings);
        exchange.wire(actExportINI, actImportINI);
        exchange.onStartRefresh = [this] { ++refreshes; };
    }

    void addFavourites(const std::vector<Favourite>& list) {
        for (const Favourite& f : list) {
            auto& slot = records->favourites[static_cast<std::size_t>(records->favouriteEnd++)];
            slot.hostname = f.name;
            slot.address = f.address;
            slot.hostport = f.port;
        }
    }
    [[nodiscard]] const query::ServerEntry& favourite(int slot) const {
        return records->favourites[static_cast<std::size_t>(slot)];
    }
    [[nodiscard]] std::vector<std::string> rowOf(int slot) const {
        std::vector<std::string> cells;
        for (int col = 0; col < favouritestable.colCount(); ++col) {
            cells.push_back(favouritestable.cell(col, favouritestable.displayRow(slot)));
        }
        return cells;
    }

    fake::TempFolder m_dir;
    fs::path iniPath = m_dir.file("System/UnrealTournament.ini");
    fs::path backupPath = m_dir.file("System/unrealtournament.bak");
    // The game file's name in the program's texts: found as System/ off
    // Windows, where the program looks for it without regard to case; on
    // Windows the file system does that and the name is the one asked for.
#ifdef _WIN32
    std::string iniName = m_dir.path() + "\\system\\unrealtournament.ini";
#else
    std::string iniName = iniPath.string();
#endif
    fake::FakePlatform platform;
    // The records are large; keep them off the stack.
    std::unique_ptr<query::ServerRecords> records = std::make_unique<query::ServerRecords>();
    tk::StringGrid favouritestable{6, 100, 1, 1};
    bool favouritesChanged = false;
    cfg::SettingsBlock settings;
    tk::Action actExportINI{"File", "Export to unrealtournament.ini", ""};
    tk::Action actImportINI{"File", "Import from unrealtournament.ini", ""};
    favourites::GameIniExchange exchange{platform, *records, favouritestable, favouritesChanged};
    int refreshes = 0;
};

} // namespace gameini
