#include "war/WarExport.h"

#include "settings/SettingsBlock.h"
#include "toolkit/HeapTuning.h"
#include "war/GraphExport.h"
#include "war/War.h"
#include "war/WarReport.h"

#include <utility>

namespace war {

WarExport::WarExport(tk::Platform& platform, const cfg::SettingsBlock& settings, War& war,
                     std::filesystem::path archiveFolder)
    : m_platform(platform), m_settings(settings), m_war(war), m_archive(std::move(archiveFolder)) {}

void WarExport::wire() {
    m_war.exportDue.connect([this] { exportGraphs(); });
    m_war.mapFinished.connect(
        [this](const WarNight& night, const MapResult& map) { mapFinished(night, map); });
    m_war.stopped.connect([this](const WarNight& night, const WarChange&) { warStopped(night); });
}

void WarExport::exportGraphs() {
    // No folder chosen is no reason to write into the root of the file
    // system.
    if (m_settings.SaveTo.empty()) {
        problem.notify(
            m_platform.settingsPlace() == tk::SettingsPlace::File
                ? "No folder for the graphs is set: name one as SaveTo= under [Web-Server] in "
                  "the settings file."
                : "No folder for the graphs is set: choose one under Preferences, Web-Server.");
        return;
    }
    if (auto failed = war::exportGraphs(m_war.warRecord, graphExportOptionsOf(m_settings))) {
        problem.notify(*failed);
        return;
    }
    if (m_war.warRecord.active) {
        writeWebReport(m_war.nightSoFar());
    }
}

std::optional<std::string> WarExport::reportText(bool markdown) const {
    const WarNight night = m_war.nightSoFar();
    if (night.maps.empty()) {
        return std::nullopt;
    }
    return markdown ? warReportMarkdown(night) : warReportBBCode(night);
}

void WarExport::mapFinished(const WarNight& night, const MapResult& map) {
    // The war's record is still the one of the map that ended: its graphs
    // are drawn from it, as the screen showed them.
    const WarRecord& record = m_war.warRecord;
    saveArchive(night, &record);
    if (m_settings.AutoSaveStats && !m_settings.SaveTo.empty() && map.course != nullptr) {
        // The web folder shows the map that ended, as it ended, until the
        // next level has something to show.
        if (auto failed = war::exportGraphs(record, graphExportOptionsOf(m_settings))) {
            problem.notify(*failed);
        }
        writeWebReport(night);
    }
    // The night's JSON and report are built whole and grow with the night;
    // once written, their pages go back to the system.
    tk::giveBackFreeHeap();
}

void WarExport::warStopped(const WarNight& night) {
    saveArchive(night);
    writeWebReport(night);
    tk::giveBackFreeHeap();
}

void WarExport::saveArchive(const WarNight& night, const WarRecord* latestRecord) {
    if (night.maps.empty()) {
        return;
    }
    if (auto failed = m_archive.save(night, graphExportOptionsOf(m_settings), latestRecord)) {
        problem.notify("The war could not be archived: " + *failed);
    }
}

void WarExport::writeWebReport(const WarNight& night) {
    if (!m_settings.AutoSaveStats || m_settings.SaveTo.empty() || night.maps.empty()) {
        return;
    }
    const std::string page = warReportHtml(night, graphColorsOf(m_settings));
    if (auto failed =
            writeWarReport(graphFilePath(m_settings.SaveTo.view(), kWarReportFile), page)) {
        problem.notify(*failed);
    }
}

} // namespace war
