/*
 * Connects the status query's signals to the window controls, and the grid and action events to
 * the display and tables, keeping no query state of its own. The constructor hands display and
 * tables the member controls, which is declared first and so is already copied; until wire runs,
 * no signal reaches any control.
 */
#include "query/Watch.h"

#include "query/ReceivedBytes.h"
#include "settings/SettingsBlock.h"
#include "toolkit/Number.h"

namespace query {

Watch::Watch(tk::Platform& platform, const cfg::SettingsBlock& settings, ServerRecords& records,
             StatusQuery& statusQuery_, WatchControls controls_)
    : controls(controls_), display(platform, settings, records, controls),
      tables(records, controls, display), statusQuery(statusQuery_), m_settings(settings),
      m_records(records) {}

void Watch::wire() {
    StatusQuery& q = statusQuery;
    controls.actQueryServer.onExecute = [&q] { q.toggle(); };
    // The menu items "Query selected" show this action's checked state.
    q.watchingChanged.connect([this](bool on) { controls.actQueryServer.setChecked(on); });
    q.ticked.connect([this](int ticks) { controls.progtimer.setPosition(ticks); });
    // The connection image hides when a query goes out and shows again on a timeout.
    q.sent.connect([this] { controls.imgConn.setVisible(false); });
    q.timedOut.connect([this] { controls.imgConn.setVisible(true); });
    q.received.connect([this](std::size_t) {
        showReceived(m_records, controls.statusBar);
        // replyBytes is reset to 0 at each query, so this shows the bytes of the current reply so
        // far.
        controls.txtLoss.setText(tk::intText(statusQuery.replyBytes()));
    });
    q.replied.connect([this] {
        display.ShowRoster();
        display.ShowServerDetails();
        display.StoreWatchedEntry();
    });
    q.gaveUp.connect([this](WatchSource source, int slot) {
        if (source == WatchSource::Favourites) {
            // giveUp marks the entry as not responding before it notifies, so the row is redrawn
            // as "No response".
            tables.ShowFavouriteRow(slot);
        } else {
            // No cell changes; the table is asked to draw itself again.
            controls.servertable.layoutChanged.notify();
        }
    });
    controls.rooster.onDrawCell = [this](tk::Canvas& canvas, int col, int row, const tk::Rect& rect,
                                         tk::CellState state) {
        display.RoosterDrawCell(canvas, col, row, rect, state);
    };
    controls.rooster.onDblClickCell = [this](int col, int row) {
        display.RoosterDblClickCell(col, row);
    };
    controls.favouritestable.onSelectCell = [this](int, int row) {
        tables.favouritestableSelectCell(row);
    };
}

void Watch::applySettings() {
    // ticked counts from 0 up to QueryInterval, so the bar's range matches its values.
    controls.progtimer.setMax(m_settings.QueryInterval);
    display.BuildRosterColumns();
}

} // namespace query
