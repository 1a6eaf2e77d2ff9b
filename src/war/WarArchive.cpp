/*
 * Keeps the files of war nights in one folder. save is the entry point: it makes sure the folder
 * exists, picks a free time-based stem through beginWar when the night is not the war saved last,
 * writes the missing graph files of each map, then the JSON and the HTML report, and keeps the
 * night with its graph names filled in. Graph names are held in m_graphs by the map's place in the
 * night, so later saves of the same growing night reuse them and retry only graphs that failed.
 * Every file is attempted; only the first failure is returned.
 */
#include "war/WarArchive.h"

#include "toolkit/Ascii.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/LocalTime.h"
#include "toolkit/NativePath.h"
#include "war/WarJson.h"
#include "war/WarReport.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

namespace war {

namespace fs = std::filesystem;

namespace {

// Numbered names tried for one stem or one map before giving up.
constexpr int kMaxNumber = 1000;

constexpr fs::perms kPublicFile =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// Number 1 or less gives the base alone: numbered("x", 1) is "x", numbered("x", 3) is "x-3".
std::string numbered(const std::string& base, int number) {
    return number <= 1 ? base : base + "-" + std::to_string(number);
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// "2026-12-12_2014": the local date, hour and minute of the war's start.
std::string stemOf(std::int64_t startedAt) {
    const tk::LocalTime t = tk::localTimeOf(startedAt);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return text;
}

} // namespace

std::string fileNamePart(std::string_view mapName) {
    constexpr std::size_t kMaxLength = 40;
    std::string out;
    // The cut at 40 bytes may split a multibyte character, but every byte of 0x80 or above becomes
    // "_", so the result is always ASCII: "DM-Deck16][" gives "DM-Deck16__".
    for (const char c : mapName.substr(0, kMaxLength)) {
        out += tk::isAsciiLetter(c) || tk::isAsciiDigit(c) || c == '-' ? c : '_';
    }
    return out.empty() ? "map" : out;
}

WarArchive::WarArchive(fs::path folder) : m_folder(std::move(folder)) {
    // An empty path becomes the working folder, so the folder calls and the joined paths get a
    // real directory.
    if (m_folder.empty()) {
        m_folder = ".";
    }
}

fs::path WarArchive::warFile() const {
    return m_stem.empty() ? fs::path() : m_folder / (m_stem + ".json");
}

fs::path WarArchive::reportFile() const {
    return m_stem.empty() ? fs::path() : m_folder / (m_stem + ".html");
}

bool WarArchive::sameWar(const WarNight& night) const {
    // A stored stop time of 0 means the saved night was still running, so any stop time matches;
    // once a stop was saved, a night with another stop time begins new files.
    return !m_stem.empty() && night.startedAt == m_startedAt &&
           night.serverAddress == m_serverAddress &&
           (m_stoppedAt == 0 || m_stoppedAt == night.stoppedAt);
}

std::optional<std::string> WarArchive::ensureFolder() const {
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    // A path that exists but is not a directory becomes an error here, so the message names that
    // cause.
    if (!ec && !fs::is_directory(m_folder, ec)) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (ec) {
        return "Cannot create the war archive folder " + tk::utf8FromPath(m_folder) + ": " +
               ec.message();
    }
    return std::nullopt;
}

std::optional<std::string> WarArchive::beginWar(const WarNight& night) {
    std::set<std::string, std::less<>> names;
    std::error_code ec;
    // Reading stops at the first error, which is reported below instead of choosing a stem from a
    // partial list.
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.insert(tk::utf8FromPath(it->path().filename()));
    }
    if (ec) {
        return "Cannot read the war archive folder " + tk::utf8FromPath(m_folder) + ": " +
               ec.message();
    }
    // A stem is free when no file begins with it and a "." or "_".
    const auto isFree = [&](const std::string& stem) {
        // Every name that begins with the stem sorts at or after it, so earlier names are skipped;
        // the scan still runs to the end.
        const auto from = names.lower_bound(stem);
        return std::none_of(from, names.end(), [&](const std::string& name) {
            // Requiring "." or "_" after the stem keeps numbered stems from blocking the base:
            // with only "x-2.json" present, "x" is free; with "x.json", "x" is taken and "x-2"
            // tried.
            return startsWith(name, stem + ".") || startsWith(name, stem + "_");
        });
    };
    const std::string base = stemOf(night.startedAt);
    for (int number = 1; number <= kMaxNumber; ++number) {
        if (const std::string stem = numbered(base, number); isFree(stem)) {
            m_stem = stem;
            m_startedAt = night.startedAt;
            // The stop time is set by save right after this, and the new war's maps start with no
            // graph names.
            m_stoppedAt = 0;
            m_serverAddress = night.serverAddress;
            m_graphs.clear();
            return std::nullopt;
        }
    }
    return "Cannot save the war in " + tk::utf8FromPath(m_folder) + ": " +
           std::to_string(kMaxNumber) + " wars were started in the same minute";
}

bool WarArchive::nameTaken(const std::string& name) const {
    std::error_code ec;
    // symlink_status makes a link count as taken even when its target is missing.
    if (fs::exists(fs::symlink_status(m_folder / name, ec))) {
        return true;
    }
    // Names already given to other maps of this war also count, though their files may not be
    // written yet, so a map played twice gets its own pair.
    return std::ranges::any_of(m_graphs, [&](const MapGraphs& graphs) {
        return graphs.war == name || graphs.players == name;
    });
}

std::optional<std::string> WarArchive::saveGraphs(MapResult& map, std::size_t index,
                                                  const GraphExportOptions& options,
                                                  const WarRecord* record) {
    // save has resized m_graphs to the number of maps, so index is in range.
    MapGraphs& graphs = m_graphs[index];
    std::string& warName = graphs.war;
    std::string& playerName = graphs.players;
    if (warName.empty()) {
        // For stem "s" and map "DM-Deck16" the first try is "s_DM-Deck16-war.gif"; when either
        // file of that pair is taken, the pair moves on together to "s_DM-Deck16-2".
        const std::string base = m_stem + "_" + fileNamePart(map.map);
        for (int number = 1; number <= kMaxNumber && warName.empty(); ++number) {
            const std::string name = numbered(base, number);
            if (!nameTaken(name + "-war.gif") && !nameTaken(name + "-players.gif")) {
                warName = name + "-war.gif";
                playerName = name + "-players.gif";
            }
        }
        if (warName.empty()) {
            return "Cannot save the graphs of " + map.map + " in " + tk::utf8FromPath(m_folder) +
                   ": no free file name";
        }
    }
    // Drawn from the live record, or from the course for a moment.
    std::unique_ptr<WarRecord> drawn;
    if (record == nullptr) {
        // The record rebuilt from the map's course lives in drawn until this function returns.
        drawn = recordOf(map);
        record = drawn.get();
    }
    if (auto failed =
            exportGraphFiles(*record, options, m_folder / warName, m_folder / playerName)) {
        // Tried again at the next save, under the same names.
        return failed;
    }
    // On failure the chosen names stay in m_graphs with written false, so the retry writes to the
    // same files.
    graphs.written = true;
    // map belongs to save's copy, never the caller's night.
    map.warGraphFile = warName;
    map.playerGraphFile = playerName;
    return std::nullopt;
}

std::optional<std::string> WarArchive::save(const WarNight& night,
                                            const GraphExportOptions& options,
                                            const WarRecord* latestRecord) {
    // Filesystem calls and string building can throw; any exception is turned into a failure
    // message below.
    try {
        if (auto failed = ensureFolder()) {
            return failed;
        }
        if (!sameWar(night)) {
            if (auto failed = beginWar(night)) {
                return failed;
            }
        }
        // Stored so sameWar can tell this night from a later one of the same start and server.
        m_stoppedAt = night.stoppedAt;

        std::optional<std::string> firstFailure;
        // Each file is still tried after a failure; only the first message is kept.
        const auto note = [&](std::optional<std::string> failed) {
            if (failed && !firstFailure) {
                firstFailure = std::move(failed);
            }
        };
        WarNight copy = night;
        // m_graphs only grows, one entry per place in the night, so entries of maps already saved
        // keep their names.
        if (m_graphs.size() < copy.maps.size()) {
            m_graphs.resize(copy.maps.size());
        }
        for (std::size_t i = 0; i < copy.maps.size(); ++i) {
            MapResult& map = copy.maps[i];
            if (!map.warGraphFile.empty()) {
                continue; // named by the caller
            }
            if (m_graphs[i].written) {
                map.warGraphFile = m_graphs[i].war;
                map.playerGraphFile = m_graphs[i].players;
            } else if (map.course) {
                // Only the last map may be drawn from latestRecord, the live record of the map
                // being played.
                note(saveGraphs(map, i, options,
                                i + 1 == copy.maps.size() ? latestRecord : nullptr));
            }
        }

        const fs::path json = warFile();
        if (const std::error_code failed =
                tk::writeFileAtomically(json, warJsonText(copy), kPublicFile)) {
            note("Cannot save the war to " + tk::utf8FromPath(json) + ": " + failed.message());
        }
        // Both the JSON and the report are built from the copy, so they name the graph files
        // written so far.
        note(writeWarReport(reportFile(), warReportHtml(copy, options.colors)));
        // Kept even when some files failed, so saved() shows which graphs have names.
        m_saved = std::move(copy);
        return firstFailure;
    } catch (const std::exception& e) {
        return "Cannot save the war in " + tk::utf8FromPath(m_folder) + ": " + e.what();
    }
}

} // namespace war
