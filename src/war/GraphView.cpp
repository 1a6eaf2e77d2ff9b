/*
 * Connects the two graph images and three actions to the war record and the export. wire has to be
 * called once after construction. Its handlers capture this, so the view must stay alive while the
 * controls or the war's updated signal can still call them.
 */
#include "war/GraphView.h"

#include "war/GraphExport.h"
#include "war/War.h"
#include "war/WarExport.h"
#include "war/WarGraph.h"

namespace war {

GraphView::GraphView(tk::Platform& platform, const cfg::SettingsBlock& settings, War& war,
                     WarExport& warExport, GraphControls controls)
    : m_platform(platform), m_settings(settings), m_war(war), m_export(warExport),
      m_controls(controls) {}

void GraphView::wire() {
    // Colours are read from the settings at every paint, so a colour change shows at the next
    // repaint without rewiring.
    m_controls.imgStats.onPaint = [this](tk::Canvas& canvas, int width, int height) {
        DrawWarGraph(canvas, width, height, m_war.warRecord, graphColorsOf(m_settings));
    };
    m_controls.imgPlayerStats.onPaint = [this](tk::Canvas& canvas, int width, int height) {
        DrawPlayerGraph(canvas, width, height, m_war.warRecord, graphColorsOf(m_settings));
    };
    // A page that is not showing does not paint, so asking both repaints
    // the one on show.
    m_war.updated.connect([this](const WarFigures&) {
        m_controls.imgStats.invalidate();
        m_controls.imgPlayerStats.invalidate();
    });
    m_controls.actGraphsSave.onExecute = [this] { m_export.exportGraphs(); };
    m_controls.actCopyWarReport.onExecute = [this] { actCopyWarReportExecute(false); };
    m_controls.actCopyWarReportMarkdown.onExecute = [this] { actCopyWarReportExecute(true); };
}

// When there is no report text, a message is shown and the clipboard keeps what it held before.
void GraphView::actCopyWarReportExecute(bool markdown) {
    const std::optional<std::string> text = m_export.reportText(markdown);
    if (!text) {
        m_platform.showMessage("There is no war to report yet: record one with War recording.");
        return;
    }
    m_platform.setClipboardText(*text);
}

} // namespace war
