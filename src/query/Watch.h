#pragma once

#include "query/Records.h"
#include "query/ServerDisplay.h"
#include "query/ServerTables.h"
#include "query/StatusQuery.h"
#include "query/WatchControls.h"
#include "toolkit/Platform.h"

namespace cfg {
struct SettingsBlock;
}

namespace query {

// Watching one server on the main window: the display of its details and
// players, the choice of the watched slot, and the controls that follow the
// status query (which its owner keeps and wires).
class Watch {
public:
    Watch(tk::Platform& platform, const cfg::SettingsBlock& settings, ServerRecords& records,
          StatusQuery& statusQuery, WatchControls controls);
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Binds the action and the grids to the watch, and the controls to the
    // status query's signals.
    void wire();
    // Puts the settings the window uses into effect: the countdown's range
    // and the roster's columns.
    void applySettings();

    WatchControls controls;
    ServerDisplay display;
    ServerTables tables;
    StatusQuery& statusQuery;

private:
    const cfg::SettingsBlock& m_settings;
    ServerRecords& m_records;
};

} // namespace query
