#pragma once

#include "toolkit/Action.h"
#include "toolkit/PaintBox.h"
#include "toolkit/Platform.h"

namespace cfg {
struct SettingsBlock;
}

namespace war {

class War;
class WarExport;

// The controls of the main window that show and save the war's graphs.
struct GraphControls {
    tk::PaintBox& imgStats;       // the war graph
    tk::PaintBox& imgPlayerStats; // the player graph
    tk::Action& actGraphsSave;
    tk::Action& actCopyWarReport;         // the result as BBCode, for forums
    tk::Action& actCopyWarReportMarkdown; // the same in Markdown, for chat
};

// The two graphs of the war record on screen, painted from the war's record
// and repainted after every update, and the actions that save them and copy
// the war report.
class GraphView {
public:
    GraphView(tk::Platform& platform, const cfg::SettingsBlock& settings, War& war,
              WarExport& warExport, GraphControls controls);
    GraphView(const GraphView&) = delete;
    GraphView& operator=(const GraphView&) = delete;

    void wire();

    // Copy war report: the night's result on the clipboard.
    void actCopyWarReportExecute(bool markdown);

private:
    tk::Platform& m_platform;
    const cfg::SettingsBlock& m_settings;
    War& m_war;
    WarExport& m_export;
    GraphControls m_controls;
};

} // namespace war
