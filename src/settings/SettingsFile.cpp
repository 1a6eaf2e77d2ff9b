#include "settings/SettingsFile.h"

#include "settings/SettingsFields.h"
#include "toolkit/Ascii.h"
#include "toolkit/NativePath.h"
#include "toolkit/Number.h"

#include <fstream>
#include <limits>
#include <optional>
#include <string>

namespace cfg {

namespace {

// Widths beyond this are not a window's columns but a broken file; they
// would also overflow the sums a view makes of its column widths.
constexpr int kMaxColumnWidth = 10000;

std::string colKey(int col) {
    return "Col" + std::to_string(col);
}

// The number a flag, number or colour field takes from its text in the
// file; nullopt with the reason when it cannot take it.
std::optional<std::int32_t> numberFrom(const SettingsField& field, std::string_view written,
                                       std::string& reason) {
    const std::optional<std::int32_t> number = tk::parseIntHex(written);
    if (!number) {
        if (field.kind == FieldKind::Flag) {
            reason = "is not 0 or 1";
        } else if (tk::equalsIgnoreAsciiCase(field.section, "Colors")) {
            reason = "is not a colour (a number such as 16777215 or 0xFFFFFF)";
        } else {
            reason = "is not a whole number";
        }
        return std::nullopt;
    }
    if (*number < field.least || *number > field.most) {
        constexpr std::int32_t kUnbound = std::numeric_limits<std::int32_t>::max();
        reason = field.most == kUnbound ? "is less than " + std::to_string(field.least)
                                        : "is not from " + std::to_string(field.least) + " to " +
                                              std::to_string(field.most);
        return std::nullopt;
    }
    return number;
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

std::string SettingsProblem::what() const {
    // A broken file may hold anything: a line in a message, not a page.
    constexpr std::size_t kLongestShown = 60;
    const std::string shown =
        written.size() > kLongestShown ? written.substr(0, kLongestShown) + "..." : written;
    return key + " in [" + section + "]: \"" + shown + "\" " + reason;
}

std::string SettingsProblem::text() const {
    return what() + "; the default " + used + " is used";
}

std::vector<SettingsProblem> readSettings(const tk::IniFile& ini, SettingsBlock& s) {
    const SettingsBlock defaults;
    std::vector<SettingsProblem> problems;
    for (const SettingsField& field : settingsFields()) {
        const std::optional<std::string> written = ini.setting(field.section, field.key);
        if (field.kind == FieldKind::Text) {
            const std::string text = written ? *written : std::string(field.text(defaults));
            field.setText(s, text);
            if (field.text(s).size() < text.size()) {
                // Cut to its field, a text may end in a blank the user never
                // meant to keep.
                const std::string kept(field.text(s));
                field.setText(s, tk::trimmed(kept));
            }
            continue;
        }
        std::string reason;
        std::optional<std::int32_t> number;
        if (written) {
            number = numberFrom(field, *written, reason);
            if (!number) {
                problems.push_back({std::string(field.section), field.key, *written,
                                    std::move(reason), field.valueText(defaults)});
            }
        }
        if (field.kind == FieldKind::Flag) {
            field.flag(s) = number ? *number != 0 : field.flagOf(defaults);
        } else {
            field.number(s) = number.value_or(field.numberOf(defaults));
        }
    }
    return problems;
}

std::string settingsProblemsMessage(const std::filesystem::path& path,
                                    const std::vector<SettingsProblem>& problems) {
    std::string message = "Settings in " + tk::utf8FromPath(path) + " that cannot be used:";
    for (const SettingsProblem& problem : problems) {
        message += "\n" + problem.text();
    }
    return message;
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
            ini.writeSetting(field.section, field.key, field.text(s));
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
