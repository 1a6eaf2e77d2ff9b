#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tk {
class IniFile;
}

namespace season {

// The settings section that names a player's other names.
inline constexpr std::string_view kAliasesSection = "Aliases";

// Who a name belongs to. In the settings, one line per player:
//
//   [Aliases]
//   Ragnar=[SK]Ragnar,Ragnar*,R4gn4r
//
// Each pattern is matched against the whole name without regard to ASCII
// letter case, '*' standing for any run of characters and '?' for one. The
// first line (in file order) with a matching pattern wins; a name no line
// matches is its own player.
class Aliases {
public:
    struct Player {
        std::string name;
        std::vector<std::string> patterns;
    };

    // The section's lines; blanks around the name and each pattern are
    // dropped, and empty patterns and lines without one are left out.
    [[nodiscard]] static Aliases fromSettings(const tk::IniFile& ini);
    void add(std::string name, std::vector<std::string> patterns);

    [[nodiscard]] std::string playerOf(std::string_view name) const;
    [[nodiscard]] const std::vector<Player>& players() const { return m_players; }
    [[nodiscard]] bool empty() const { return m_players.empty(); }

private:
    std::vector<Player> m_players;
};

} // namespace season
