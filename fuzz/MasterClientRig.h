#pragma once

// The master client on the fake backend with the controls the main window
// would give it, for the fuzz targets of the master's reply and master.dat.

#include "query/Records.h"
#include "serverlist/MasterClient.h"
#include "support/FakePlatform.h"
#include "toolkit/Action.h"
#include "toolkit/Controls.h"
#include "toolkit/StringGrid.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fuzzrig {

// The records the client counts into: large, so one set serves the run.
inline query::ServerRecords& sharedRecords() {
    static const auto records = std::make_unique<query::ServerRecords>();
    records->serverRows = 0;
    records->totalBytes = 0;
    return *records;
}

struct MasterClientRig {
    fake::FakePlatform platform;
    query::ServerRecords& records = sharedRecords();
    tk::StringGrid table{6, 2, 1, 1};
    tk::Label count;
    tk::StatusBar statusBar{{{}, {}, {}, {}}};
    tk::Action actQueryMaster{"Server", "Query masterserver", ""};
    tk::Action actOpenServers{"File", "Open serverlist", ""};
    tk::Action actSaveServers{"File", "Save serverlist", ""};
    tk::TcpClientSocket socket{platform};
    serverlist::MasterClient master;

    explicit MasterClientRig(const std::filesystem::path& masterFile)
        : master(platform, socket, records,
                 serverlist::ServerListControls{table, count, statusBar, actQueryMaster,
                                                actOpenServers, actSaveServers},
                 masterFile) {
        master.wire();
    }

    // The list as "host:port" entries.
    [[nodiscard]] std::vector<std::string> entries() const {
        std::vector<std::string> list;
        for (int i = 0; i < master.masterCount; ++i) {
            const serverlist::MasterEntry& e = master.masterList[static_cast<std::size_t>(i)];
            list.push_back(e.host.str() + ":" + e.port.str());
        }
        return list;
    }
};

} // namespace fuzzrig
