#pragma once

#include "toolkit/Action.h"
#include "toolkit/PaintBox.h"
#include "toolkit/Platform.h"
#include "war/WarArchive.h"

#include <filesystem>

namespace cfg {
struct SettingsBlock;
}

namespace war {

class War;

// The controls of the main window that show and save the war's graphs.
struct GraphControls {
    tk::PaintBox& imgStats;       // the war graph
    tk::PaintBox& imgPlayerStats; // the player graph
    tk::Action& actGraphsSave;
    tk::Action& actCopyWarReport;         // the result as BBCode, for forums
    tk::Action& actCopyWarReportMarkdown; // the same in Markdown, for chat
};

// The two graphs of the war record: painted on screen after every update
// and saved as GIF files on request, by the export timer and when a war
// stops. Every map of a war goes into the archive when it ends and when the
// war stops; with "save automatically" the web folder also gets the war
// report, war.html, and keeps the graphs of the map that ended until the
// next one has something to show.
class WarGraphs {
public:
    WarGraphs(tk::Platform& platform, const cfg::SettingsBlock& settings, War& war,
              GraphControls controls, std::filesystem::path archiveFolder);
    WarGraphs(const WarGraphs&) = delete;
    WarGraphs& operator=(const WarGraphs&) = delete;

    void wire();

    // Export graphs: warstats.gif and playerstats.gif into SaveTo; a failure
    // is shown with the file's path and the system's reason.
    void actGraphsSaveExecute();
    // Copy war report: the night's result on the clipboard.
    void actCopyWarReportExecute(bool markdown);

    [[nodiscard]] const WarArchive& archive() const { return m_archive; }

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
    GraphControls m_controls;
    WarArchive m_archive;
};

} // namespace war
