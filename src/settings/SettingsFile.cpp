#include "settings/SettingsFile.h"

#include "settings/SettingsFields.h"
#include "toolkit/Ascii.h"

#include <fstream>
#include <string>

namespace cfg {

namespace {

// Widths beyond this are not a window's columns but a broken file; they
// would also overflow the sums a view makes of its column widths.
constexpr int kMaxColumnWidth = 10000;

std::string colKey(int col) {
    return "Col" + std::to_string(col);
}

} // namespace

bool SettingsFile::load() {
    m_unreadable = m_ini.load(m_path) == tk::IniLoadResult::Unreadable;
    m_ini.setLineEnding("\r\n"); // lines added to the settings file end in CR LF
    return !m_unreadable;
}

bool SettingsFile::save() const {
    if (m_unreadable) {
        return false;
    }
    if (m_ownerOnly) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!fs::exists(m_path, ec)) {
            // Created empty and private first: the content follows into it.
            std::ofstream(m_path, std::ios::binary).close();
        }
        fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace, ec);
    }
    return m_ini.save(m_path);
}

void readSettings(const tk::IniFile& ini, SettingsBlock& s) {
    const SettingsBlock defaults;
    for (const SettingsField& field : settingsFields()) {
        switch (field.kind) {
        case FieldKind::Flag:
            field.flag(s) = ini.readBool(field.section, field.key, field.flagOf(defaults));
            break;
        case FieldKind::Number:
            field.number(s) = ini.readInteger(field.section, field.key, field.numberOf(defaults));
            break;
        case FieldKind::Text: {
            field.setText(s, ini.readString(field.section, field.key, field.text(defaults)));
            // A value cut to its field may end in a blank, which the file
            // could not give back once it is written again.
            const std::string kept(field.text(s));
            field.setText(s, tk::trimmed(kept));
            break;
        }
        }
    }
}

void writeSettings(tk::IniFile& ini, const SettingsBlock& s) {
    for (const SettingsField& field : settingsFields()) {
        if (!field.written) {
            continue;
        }
        switch (field.kind) {
        case FieldKind::Flag:
            ini.writeBool(field.section, field.key, field.flagOf(s));
            break;
        case FieldKind::Number:
            ini.writeInteger(field.section, field.key, field.numberOf(s));
            break;
        case FieldKind::Text:
            ini.writeString(field.section, field.key, field.text(s));
            break;
        }
    }
}

bool ReadSettings(const std::filesystem::path& path, SettingsBlock& settings) {
    SettingsFile file(path);
    if (!file.load()) {
        return false;
    }
    readSettings(file.document(), settings);
    return true;
}

bool WriteSettings(const std::filesystem::path& path, const SettingsBlock& settings) {
    SettingsFile file(path);
    if (!file.load()) {
        return false;
    }
    writeSettings(file.document(), settings);
    return file.save();
}

void readColumnWidths(const tk::IniFile& ini, std::string_view section, tk::StringGrid& grid) {
    for (int col = 0; col < grid.colCount(); ++col) {
        const int width = ini.readInteger(section, colKey(col), -1);
        if (width >= 0 && width <= kMaxColumnWidth && width != grid.colWidth(col)) {
            // Widths of its own are the user's: the grid starts with those
            // it had before anybody changed one.
            grid.setColWidth(col, width);
            grid.setUserWidths(true);
        }
    }
}

void writeColumnWidths(tk::IniFile& ini, std::string_view section, const tk::StringGrid& grid) {
    for (int col = 0; col < grid.colCount(); ++col) {
        ini.writeInteger(section, colKey(col), grid.colWidth(col));
    }
}

} // namespace cfg
