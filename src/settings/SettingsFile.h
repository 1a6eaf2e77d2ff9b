#pragma once

#include "settings/SettingsBlock.h"
#include "toolkit/IniFile.h"
#include "toolkit/StringGrid.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cfg {

// The settings file in the working directory.
inline constexpr const char* kSettingsFile = "./skarvell.ini";

// The settings file held in memory from start to close: it is read once,
// every part of the program reads and edits its sections in the document,
// and it is written back whole in one atomic replace. The settings, the
// grids' column widths and the favourites therefore go out together or not
// at all.
class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path) : m_path(std::move(path)) {}

    // Reads the file. A missing file gives an empty document. False when
    // something is there that cannot be read: the document is then empty,
    // and save() refuses, since writing would throw the unread lines away.
    [[nodiscard]] bool load();

    [[nodiscard]] tk::IniFile& document() { return m_ini; }
    [[nodiscard]] const tk::IniFile& document() const { return m_ini; }
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

    // Writes the whole document (the file is either the old one or the new
    // one). False when the file could not be read at load, or cannot be
    // written; the file on disk is then as it was.
    [[nodiscard]] bool save() const;

    // Keeps the file readable and writable by its owner only (it holds a
    // password): from the next save on, and the new content is never
    // readable by others on the way.
    void setOwnerOnly(bool on) { m_ownerOnly = on; }

private:
    std::filesystem::path m_path;
    tk::IniFile m_ini;
    bool m_unreadable = false;
    bool m_ownerOnly = false;
};

// A value in the settings file that the program cannot use: a number, flag
// or colour that does not read as one, or a number outside what the program
// works with. The key's default is used instead.
struct SettingsProblem {
    std::string section;
    std::string key;     // as the program spells it
    std::string written; // the value in the file, without its comment and quotes
    std::string reason;  // "is not a number", "is not from 10 to 500"
    std::string used;    // the default used instead, as the file writes it

    // AutoWar in [Reporter]: "yes" is not 0 or 1 (a long value cut short)
    [[nodiscard]] std::string what() const;
    // ... with "; the default 0 is used"
    [[nodiscard]] std::string text() const;
};

// Fills every field of the block from the document. A missing section or
// key gives the field's default, silently; a value that cannot be used
// gives the default too, and a problem naming it. Comments after values
// and quoted texts are read as IniFile::setting() reads them.
std::vector<SettingsProblem> readSettings(const tk::IniFile& ini, SettingsBlock& settings);

// The one message the desktop shows at start for the problems of the file
// at `path`: a line for each.
[[nodiscard]] std::string settingsProblemsMessage(const std::filesystem::path& path,
                                                  const std::vector<SettingsProblem>& problems);

// Writes every written field into the document, keeping its other lines.
// A text that would not read back as it is (blanks at either end, a blank
// before ';' or '#') is written in double quotes.
void writeSettings(tk::IniFile& ini, const SettingsBlock& settings);

// The same on a file of its own: false when the file exists but cannot be
// read (the block is then left as it was), or cannot be written.
[[nodiscard]] bool ReadSettings(const std::filesystem::path& path, SettingsBlock& settings);
[[nodiscard]] bool WriteSettings(const std::filesystem::path& path, const SettingsBlock& settings);

// Column widths of a grid, one key per column: "Col0", "Col1", ... holding
// the width in pixels. A missing key, or a width no screen can show, keeps
// the grid's own width for that column. A width that differs from the grid's
// own marks the widths as the user's.
void readColumnWidths(const tk::IniFile& ini, std::string_view section, tk::StringGrid& grid);
// Writes a key for every current column.
void writeColumnWidths(tk::IniFile& ini, std::string_view section, const tk::StringGrid& grid);

} // namespace cfg
