#pragma once

#include "favourites/Favourites.h"
#include "query/Records.h"
#include "query/ServerTables.h"
#include "settings/SettingsBlock.h"
#include "settings/SettingsFile.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"
#include "toolkit/Action.h"
#include "toolkit/Controls.h"
#include "toolkit/StringGrid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testing_favourites {

// The favourites on the fake backend: the records, settings, settings file
// and controls the main window owns, and the subsystem wired by its own
// wire(). Choosing a favourite to watch is recorded.
struct FavouritesRig {
    static constexpr std::uint16_t kLocalPort = 54321;

    fake::FakePlatform platform;
    fake::TempFolder folder;
    cfg::SettingsBlock settings;
    std::unique_ptr<query::ServerRecords> recordsPtr = std::make_unique<query::ServerRecords>();
    query::ServerRecords& records = *recordsPtr;
    cfg::SettingsFile settingsFile{folder.file("skarvell.ini")};

    tk::StringGrid favouritestable{6, 100, 1, 1};
    tk::StringGrid servertable{6, 4000, 1, 1};
    tk::StatusBar statusBar{{{}, {}, {}, {}}};
    tk::Action actAddFavorite{"Edit", "Add favorite", ""};
    tk::Action actEditFavorite{"Edit", "Edit favorite", ""};
    tk::Action actRemoveFavorite{"Edit", "Remove favorite", ""};
    tk::Action actFromClip{"Edit", "Add from clipboard", ""};
    tk::Action actToClip{"Edit", "Copy to clipboard", ""};
    tk::Action actAddToFavorites{"Edit", "Add to favorites", ""};
    tk::Action actOpenFavorites{"File", "Open favorites", ""};
    tk::Action actSaveFavorites{"File", "Save favorites", ""};
    tk::Action actQueryFavourites{"Server", "Refresh all", ""};
    tk::Action actImportINI{"File", "Import from unrealtournament.ini", ""};
    tk::Action actExportINI{"File", "Export to unrealtournament.ini", ""};

    favourites::Favourites favs{
        platform, settings, records, settingsFile,
        favourites::FavouriteControls{favouritestable, servertable, statusBar, actAddFavorite,
                                      actEditFavorite, actRemoveFavorite, actFromClip, actToClip,
                                      actAddToFavorites, actOpenFavorites, actSaveFavorites,
                                      actQueryFavourites, actImportINI, actExportINI}};
    favourites::FavouritesRefresh& refresh = favs.refresh;
    tk::Timer& timer = favs.favouriteTimer;
    // The slots handed to the main window to be watched.
    std::vector<int> watched;

    FavouritesRig() {
        (void)settingsFile.load();
        favs.wire();
        favs.onWatch = [this](int slot) {
            watched.push_back(slot);
            records.watchSource = query::WatchSource::Favourites;
            records.watchSlot = slot;
        };
        favs.applySettings(kLocalPort);
    }

    // Starts over from a settings file with this content, as the program's
    // start does: the file is read once, the list loaded from it.
    void startWith(std::string_view ini) {
        fake::writeFile(iniPath(), ini);
        ASSERT_TRUE(settingsFile.load());
        records.favouriteEnd = favs.LoadFavourites(settingsFile.document());
    }
    [[nodiscard]] std::filesystem::path iniPath() const { return folder.file("skarvell.ini"); }
    [[nodiscard]] std::string iniText() const { return fake::readFile(iniPath()); }

    // Adds a favourite at the end of the list and draws its row.
    int addFavourite(std::string_view name, std::string_view address, std::string_view port) {
        const int slot = records.favouriteEnd++;
        auto& f = records.favourites[static_cast<std::size_t>(slot)];
        f.hostname = name;
        f.address = address;
        f.hostport = port;
        query::ShowFavouriteRow(records, favouritestable, slot);
        return slot;
    }
    query::ServerEntry& favourite(int slot) {
        return records.favourites[static_cast<std::size_t>(slot)];
    }
    // The names of the favourites in slot order.
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int slot = 1; slot < records.favouriteEnd; ++slot) {
            out.push_back(records.favourites[static_cast<std::size_t>(slot)].hostname.str());
        }
        return out;
    }
    // The server names in the table's rows, top to bottom, up to the first
    // empty row.
    [[nodiscard]] std::vector<std::string> shownNames() const {
        std::vector<std::string> out;
        for (int row = 1; row < favouritestable.rowCount() && !favouritestable.cell(1, row).empty();
             ++row) {
            out.push_back(favouritestable.cell(1, row));
        }
        return out;
    }
    [[nodiscard]] std::vector<std::string> row(int r) const {
        std::vector<std::string> cells;
        for (int c = 0; c < favouritestable.colCount(); ++c) {
            cells.push_back(favouritestable.cell(c, r));
        }
        return cells;
    }

    // The editor answers with `result`; `fill` runs while it is open.
    void answerEditor(tk::ModalResult result,
                      std::function<void(favourites::TfrmFavourite&)> fill = {}) {
        platform.modalAnswers.push_back(result);
        platform.onModal = [this, fill = std::move(fill)](tk::Form& form) {
            if (&form == &favs.frmFavourite.form && fill) {
                fill(favs.frmFavourite);
            }
        };
    }

    [[nodiscard]] std::vector<fake::SentDatagram> sentQueries() const {
        return platform.sentFrom(kLocalPort);
    }
};

} // namespace testing_favourites
