#pragma once

#include "toolkit/Platform.h"
#include "toolkit/Signal.h"
#include "war/WarArchive.h"

#include <filesystem>
#include <optional>
#include <string>

namespace cfg {
struct SettingsBlock;
}

namespace war {

class War;

// The files of the war: the graphs saved as GIF files on request, by the
// export timer and when a war stops; every map of a war goes into the
// archive when it ends and when the war stops; with "save automatically" the
// web folder also gets the war report, war.html, and keeps the graphs of the
// map that ended until the next one has something to show.
class WarExport {
public:
    WarExport(tk::Platform& platform, const cfg::SettingsBlock& settings, War& war,
              std::filesystem::path archiveFolder);
    WarExport(const WarExport&) = delete;
    WarExport& operator=(const WarExport&) = delete;

    // Follows the war's ends of maps, its stops and its due exports.
    void wire();

    // Export graphs: warstats.gif and playerstats.gif into SaveTo; a failure
    // goes out as a problem with the file's path and the system's reason.
    void exportGraphs();
    // The night's result as BBCode (for forums) or Markdown (for chat);
    // nothing while there is no war to report.
    [[nodiscard]] std::optional<std::string> reportText(bool markdown) const;

    [[nodiscard]] const WarArchive& archive() const { return m_archive; }

    // A file that could not be written, or a folder that is not set: one
    // line for the user.
    tk::Signal<const std::string&> problem;

private:
    void mapFinished(const WarNight& night, const MapResult& map);
    void warStopped(const WarNight& night);
    // war.html in the web folder, when the graphs are saved automatically.
    void writeWebReport(const WarNight& night);
    // latestRecord: the live record of the night's latest map, when it is.
    void saveArchive(const WarNight& night, const WarRecord* latestRecord = nullptr);

    tk::Platform& m_platform;
    const cfg::SettingsBlock& m_settings;
    War& m_war;
    WarArchive m_archive;
};

} // namespace war
