#pragma once

#include "war/GraphExport.h"
#include "war/WarNight.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace war {

// The folder of the archive, beside the settings file.
inline constexpr std::string_view kWarArchiveFolder = "wars";

// A map name as a safe part of a file name: letters, digits and "-" stay,
// anything else becomes "_"; at most 40 bytes; "map" for an empty name.
[[nodiscard]] std::string fileNamePart(std::string_view mapName);

// The archive of war nights: one folder, and in it for every war
//   <stem>.json                  the night (see WarJson.h, docs/war-archive.md)
//   <stem>.html                  its war report
//   <stem>_<map>-war.gif         the war graph of each map
//   <stem>_<map>-players.gif     its player graph
// where the stem is the local date and time of the war's start,
// "2026-12-12_2014", with "-2", "-3" ... when files of that stem exist
// already, and a map played twice in one war gets "-2" too. Files of another
// war, of this program's run or an earlier one, are never written over.
//
// The same war is saved again and again as it grows (at each map's end and
// at the stop); its files are rewritten in place, each whole or not at all
// and readable by everyone (0644). A night whose start or server differs, or
// a new night after a stopped one, begins a new set of files.
class WarArchive {
public:
    explicit WarArchive(std::filesystem::path folder);

    // Saves the night as it stands: the graphs of each map not archived yet
    // (of maps that have their course), then the war file and the report.
    // `latestRecord`, when given, is the live record of the night's latest
    // map, which its graphs are drawn from; the other maps are drawn from
    // their courses.
    // The folder is created when missing. Every file is tried; returns
    // nothing when all were saved, otherwise the message of the first
    // failure with the path and the reason. The night itself is never
    // touched, and graphs that failed are tried again by the next save.
    // `options` gives the size and colours of the graphs (its folder is not
    // used) and the report's team colours.
    [[nodiscard]] std::optional<std::string> save(const WarNight& night,
                                                  const GraphExportOptions& options,
                                                  const WarRecord* latestRecord = nullptr);

    [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }
    // The files of the war saved last; empty paths before the first save.
    [[nodiscard]] std::filesystem::path warFile() const;
    [[nodiscard]] std::filesystem::path reportFile() const;
    // The night saved last with the names of its archived graph files
    // filled in (warGraphFile, playerGraphFile; empty where not written).
    [[nodiscard]] const WarNight& saved() const { return m_saved; }

private:
    [[nodiscard]] bool sameWar(const WarNight& night) const;
    [[nodiscard]] std::optional<std::string> ensureFolder() const;
    [[nodiscard]] std::optional<std::string> beginWar(const WarNight& night);
    [[nodiscard]] std::optional<std::string> saveGraphs(MapResult& map, std::size_t index,
                                                        const GraphExportOptions& options,
                                                        const WarRecord* record);
    [[nodiscard]] bool nameTaken(const std::string& name) const;

    std::filesystem::path m_folder;
    std::string m_stem; // empty until the first save of a war
    std::int64_t m_startedAt = 0;
    std::int64_t m_stoppedAt = 0;
    std::string m_serverAddress;
    // The graph files of each map of the war, by its place in the night:
    // named at the first attempt, kept for the next when it failed.
    struct MapGraphs {
        std::string war;
        std::string players;
        bool written = false;
    };
    std::vector<MapGraphs> m_graphs;
    WarNight m_saved;
};

} // namespace war
