#include "war/WarGraphs.h"

#include "settings/SettingsBlock.h"
#include "war/GraphExport.h"
#include "war/War.h"
#include "war/WarGraph.h"
#include "war/WarReport.h"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace war {

namespace {

// The night's JSON and report are built whole at every map's end and grow
// with the night; once written, their pages go back to the system instead
// of staying with the process between the live courses (glibc keeps freed
// pages in the middle of its heap otherwise).
void giveBackFreePages() {
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

} // namespace

WarGraphs::WarGraphs(tk::Platform& platform, const cfg::SettingsBlock& settings, War& war,
                     GraphControls controls, std::filesystem::path archiveFolder)
    : m_platform(platform), m_settings(settings), m_war(war), m_controls(controls),
      m_archive(std::move(archiveFolder)) {}

void WarGraphs::wire() {
    m_controls.imgStats.onPaint = [this](tk::Canvas& canvas, int width, int height) {
        DrawWarGraph(canvas, width, height, m_war.warRecord, graphColorsOf(m_settings));
    };
    m_controls.imgPlayerStats.onPaint = [this](tk::Canvas& canvas, int width, int height) {
        DrawPlayerGraph(canvas, width, height, m_war.warRecord, graphColorsOf(m_settings));
    };
    // A page that is not showing does not paint, so asking both repaints
    // the one on show.
    m_war.onRepaintGraphs = [this] {
        m_controls.imgStats.invalidate();
        m_controls.imgPlayerStats.invalidate();
    };
    m_war.onExportGraphs = [this] { actGraphsSaveExecute(); };
    m_controls.actGraphsSave.onExecute = [this] { actGraphsSaveExecute(); };
    m_controls.actCopyWarReport.onExecute = [this] { actCopyWarReportExecute(false); };
    m_controls.actCopyWarReportMarkdown.onExecute = [this] { actCopyWarReportExecute(true); };
    m_war.onMapFinished = [this](const WarNight& night, const MapResult& map) {
        mapFinished(night, map);
    };
    m_war.onWarStopped = [this](const WarNight& night) { warStopped(night); };
}

void WarGraphs::actGraphsSaveExecute() {
    // No folder chosen is no reason to write into the root of the file
    // system.
    if (m_settings.SaveTo.empty()) {
        m_platform.showMessage(
            m_platform.settingsPlace() == tk::SettingsPlace::File
                ? "No folder for the graphs is set: name one as SaveTo= under [Web-Server] in "
                  "the settings file."
                : "No folder for the graphs is set: choose one under Preferences, Web-Server.");
        return;
    }
    if (auto failed = exportGraphs(m_war.warRecord, graphExportOptionsOf(m_settings))) {
        m_platform.showMessage(*failed);
        return;
    }
    if (m_war.warRecord.active) {
        writeWebReport(m_war.nightSoFar());
    }
}

void WarGraphs::actCopyWarReportExecute(bool markdown) {
    const WarNight night = m_war.nightSoFar();
    if (night.maps.empty()) {
        m_platform.showMessage("There is no war to report yet: record one with War recording.");
        return;
    }
    m_platform.setClipboardText(markdown ? warReportMarkdown(night) : warReportBBCode(night));
}

void WarGraphs::mapFinished(const WarNight& night, const MapResult& map) {
    // The war's record is still the one of the map that ended: its graphs
    // are drawn from it, as the screen showed them.
    const WarRecord& record = m_war.warRecord;
    saveArchive(night, &record);
    if (m_settings.AutoSaveStats && !m_settings.SaveTo.empty() && map.course != nullptr) {
        // The web folder shows the map that ended, as it ended, until the
        // next level has something to show.
        if (auto failed = exportGraphs(record, graphExportOptionsOf(m_settings))) {
            m_platform.showMessage(*failed);
        }
        writeWebReport(night);
    }
    giveBackFreePages();
}

void WarGraphs::warStopped(const WarNight& night) {
    saveArchive(night);
    writeWebReport(night);
    giveBackFreePages();
}

void WarGraphs::saveArchive(const WarNight& night, const WarRecord* latestRecord) {
    if (night.maps.empty()) {
        return;
    }
    if (auto failed = m_archive.save(night, graphExportOptionsOf(m_settings), latestRecord)) {
        m_platform.showMessage("The war could not be archived: " + *failed);
    }
}

void WarGraphs::writeWebReport(const WarNight& night) {
    if (!m_settings.AutoSaveStats || m_settings.SaveTo.empty() || night.maps.empty()) {
        return;
    }
    const std::string page = warReportHtml(night, graphColorsOf(m_settings));
    if (auto failed =
            writeWarReport(graphFilePath(m_settings.SaveTo.view(), kWarReportFile), page)) {
        m_platform.showMessage(*failed);
    }
}

} // namespace war
