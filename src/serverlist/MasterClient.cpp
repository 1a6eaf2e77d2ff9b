/*
 * Fetches the server list from master servers by one of two paths. With no masters set, one query
 * on the mastercon socket parses its whole reply at once. With masters set through setMasters,
 * each master has its own connection, and each answer is merged into masterList through m_merge
 * and recorded in m_outcomes. The first answer completes the list through listComplete; after
 * that, later answers grow it (onListGrew) and outcome changes are reported through onOutcome.
 * emptyList clears rows, reply and outcomes before each query or opened file, and the list can
 * also be opened from or saved to m_masterFile.
 */
#include "serverlist/MasterClient.h"

#include "query/ReceivedBytes.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <utility>

namespace serverlist {

namespace {

// The key that parseMasterReply is given for every reply parsed here.
constexpr std::string_view kListKey = "ip";

constexpr const char* kNothingToSave =
    "There is no server list to save yet: query the master server or open a server list first.";
constexpr const char* kReceiving = "Servers: Receiving...";
constexpr const char* kCancelled = "Servers: 0 \xE2\x80\x94 query cancelled"; // an em dash
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// A master still asking when the query was ended.
constexpr std::string_view kMasterCancelled = "not asked further: the query was ended";

} // namespace

// The socket is aimed at this master's host and port, and the query runs over that socket.
MasterClient::Master::Master(tk::Platform& platform, const MasterAddress& address)
    : socket(platform), query(platform, socket) {
    socket.setHost(address.host);
    socket.setPort(address.port);
}

MasterClient::MasterClient(tk::Platform& platform, tk::TcpClientSocket& mastercon,
                           query::ServerRecords& records, ServerListControls controls,
                           std::filesystem::path masterFile)
    : masterList(static_cast<std::size_t>(kMasterListSize)), m_query(platform, mastercon),
      m_platform(platform), m_records(records), m_controls(controls),
      m_masterFile(std::move(masterFile)) {}

void MasterClient::wire() {
    m_query.wire();
    m_query.onBytes = [this](std::size_t bytes) {
        query::countReceived(m_records, m_controls.statusBar, bytes);
    };
    m_query.onReceiving = [this] { m_controls.lblNumServers.setCaption(kReceiving); };
    m_query.onComplete = [this](std::string reply) {
        lastMasterReply = std::move(reply);
        masterCount = ParseMasterReply(kListKey, *lastMasterReply);
        listComplete();
    };
    m_query.onFailed = [this](const std::string& text) { showFailure(text); };
    m_controls.actQueryMaster.onExecute = [this] { actQueryMasterExecute(); };
    m_controls.actOpenServers.onExecute = [this] { actOpenServersExecute(); };
    m_controls.actSaveServers.onExecute = [this] { actSaveServersExecute(); };
}

void MasterClient::setMasters(const std::vector<MasterAddress>& masters) {
    const auto same = [](const MasterAddress& a, const MasterAddress& b) {
        return a.host == b.host && a.port == b.port;
    };
    // The same masters in the same order change nothing, so a repeated setting keeps a running
    // query and its connections; a new order counts as a change.
    if (std::equal(masters.begin(), masters.end(), m_masters.begin(), m_masters.end(), same)) {
        return;
    }
    // A query of the old masters ends as "Stop querying" ends it.
    cancelQuery();
    m_masters = masters;
    // The connections are rebuilt in list order: index i ties each one to m_masters[i] and later
    // to m_outcomes[i].
    m_connections.clear();
    for (std::size_t i = 0; i < m_masters.size(); ++i) {
        auto master = std::make_unique<Master>(m_platform, m_masters[i]);
        master->query.wire();
        master->query.onBytes = [this](std::size_t bytes) {
            query::countReceived(m_records, m_controls.statusBar, bytes);
        };
        master->query.onComplete = [this, i](std::string reply) { masterAnswered(i, reply); };
        master->query.onFailed = [this, i](const std::string& text) { masterFailed(i, text); };
        m_connections.push_back(std::move(master));
    }
}

bool MasterClient::querying() const {
    return m_query.querying() || std::any_of(m_connections.begin(), m_connections.end(),
                                             [](const auto& m) { return m->query.querying(); });
}

std::string MasterClient::mastersText() const {
    return m_outcomes.empty() ? std::string() : mastersCountText(m_outcomes);
}

void MasterClient::emptyList() {
    masterCount = 0;
    m_records.serverRows = 0;
    tk::StringGrid& table = m_controls.servertable;
    // A new list starts in the order its answers come: a sort of the old one
    // would scatter them among the empty rows.
    table.clearSort();
    // The fixed header rows are kept, and every row below them is cleared.
    for (int row = table.fixedRows(); row < table.rowCount(); ++row) {
        table.clearRow(row);
    }
    m_query.reply.clear();
    // This releases the memory held by a large earlier reply, not just its contents.
    m_query.reply.shrink_to_fit();
    m_merge.clear();
    m_outcomes.clear();
    m_listStarted = false;
    m_controls.lblNumServers.setHint({});
    if (onListEmptied) {
        onListEmptied();
    }
}

void MasterClient::actQueryMasterExecute() {
    // The Query button toggles. emptyList runs first and resets m_listStarted, so cancelQuery then
    // takes its not-yet-started path: it shows kCancelled and keeps no partial list.
    const bool underWay = querying() || m_query.socket().active();
    emptyList();
    if (underWay) {
        cancelQuery();
        return;
    }
    if (!m_connections.empty()) {
        startMasters();
        return;
    }
    tk::TcpClientSocket& mastercon = m_query.socket();
    // A host that is not set or a port of 0 cannot be connected, so only the message is shown.
    if (mastercon.host().empty() || mastercon.port() == 0) {
        m_platform.showMessage(std::string(kCannotConnect));
        return;
    }
    m_controls.lblNumServers.setCaption("Connecting to " + mastercon.host() + ":" +
                                        tk::intText(mastercon.port()) + std::string(kEllipsis));
    m_query.start();
}

void MasterClient::startMasters() {
    for (const MasterAddress& address : m_masters) {
        // There is one Asking outcome per master, in the same order as m_connections.
        m_outcomes.push_back(
            MasterOutcome{masterName(address), MasterOutcome::State::Asking, 0, 0, 0, {}});
    }
    m_controls.lblNumServers.setCaption("Asking " +
                                        tk::intText(static_cast<int>(m_masters.size())) +
                                        " masters" + std::string(kEllipsis));
    m_controls.lblNumServers.setHint(mastersHint(m_outcomes));
    // Each reports on its own; one that fails at once does so here.
    for (std::size_t i = 0; i < m_connections.size() && i < m_outcomes.size(); ++i) {
        m_connections[i]->query.start();
    }
}

void MasterClient::masterAnswered(std::size_t index, const std::string& reply) {
    // emptyList clears m_outcomes, so an answer from a query whose list has since been emptied
    // finds no index and is dropped.
    if (index >= m_outcomes.size()) {
        return; // asked for a list since emptied
    }
    // Each answer is parsed into a fresh vector from index 0 and then merged, rather than written
    // straight into masterList.
    std::vector<MasterEntry> entries(static_cast<std::size_t>(kMasterListSize));
    const int entryCount = parseMasterReply(kListKey, reply, entries, 0);
    const int before = masterCount;
    int noRoom = 0;
    // m_merge.add returns the new total and sets noRoom. For example, 100 servers before and 130
    // returned gives added = 30.
    masterCount = m_merge.add(entries, entryCount, masterList, masterCount, noRoom);
    MasterOutcome& outcome = m_outcomes[index];
    outcome.noRoom = noRoom;
    outcome.state = MasterOutcome::State::Answered;
    outcome.entries = entryCount;
    outcome.added = masterCount - before;
    // The reply text is rebuilt from the merged list, so Save writes the servers of every master
    // that has answered.
    lastMasterReply = mergedReply(masterList, masterCount);
    m_controls.lblNumServers.setHint(mastersHint(m_outcomes));
    // The first answer starts the list through listComplete, which fires onListComplete.
    // onListGrew fires only for later answers that added servers.
    if (!m_listStarted) {
        m_listStarted = true;
        listComplete();
        return;
    }
    if (masterCount > before && onListGrew) {
        onListGrew();
    }
    outcomeChanged();
}

void MasterClient::masterFailed(std::size_t index, const std::string& text) {
    if (index >= m_outcomes.size()) {
        return;
    }
    MasterOutcome& outcome = m_outcomes[index];
    outcome.state = MasterOutcome::State::Failed;
    outcome.error = text;
    m_controls.lblNumServers.setHint(mastersHint(m_outcomes));
    // Only Failed outcomes count, so once any master has answered, a later failure can never make
    // this true.
    const bool allFailed = std::all_of(m_outcomes.begin(), m_outcomes.end(), [](const auto& o) {
        return o.state == MasterOutcome::State::Failed;
    });
    if (allFailed) {
        // No list at all: that the user must see, with every master's reason.
        const std::string failure = withReason(kConnectionFailed, "no master sent its list") +
                                    "\n" + mastersHint(m_outcomes);
        m_controls.lblNumServers.setCaption("Servers: 0" + mastersText());
        m_platform.showMessage(failure);
        return;
    }
    outcomeChanged();
}

void MasterClient::outcomeChanged() {
    // Before the first answer has started the list, outcome changes are not reported.
    if (m_listStarted && onOutcome) {
        onOutcome();
    }
}

void MasterClient::showFailure(const std::string& text) {
    m_controls.lblNumServers.setCaption(text);
    m_platform.showMessage(text);
}

void MasterClient::endQueries() {
    m_query.cancel();
    for (const auto& master : m_connections) {
        master->query.cancel();
    }
}

void MasterClient::cancelQuery() {
    // When nothing is running, the caption and outcomes are left as they are.
    const bool underWay = querying() || m_query.socket().active();
    if (!underWay) {
        return;
    }
    endQueries();
    // No answer has arrived yet, so the caption simply reads "Servers: 0" with the cancelled note.
    if (!m_listStarted) {
        m_controls.lblNumServers.setCaption(kCancelled);
        return;
    }
    // The lists that came stay, and so does their sweep.
    for (MasterOutcome& outcome : m_outcomes) {
        if (outcome.state == MasterOutcome::State::Asking) {
            outcome.state = MasterOutcome::State::Failed;
            outcome.error = std::string(kMasterCancelled);
        }
    }
    m_controls.lblNumServers.setHint(mastersHint(m_outcomes));
    outcomeChanged();
}

void MasterClient::actOpenServersExecute() {
    MasterFileText file = readMasterFile(m_masterFile);
    // A file that cannot be read leaves the current list and any query untouched.
    if (!file.text) {
        m_platform.showMessage(file.error);
        return;
    }
    // An opened list replaces a query under way.
    endQueries();
    // endQueries is used instead of cancelQuery, so no cancelled caption is shown and no outcome
    // is marked before the list is replaced.
    emptyList();
    lastMasterReply = std::move(*file.text);
    // The list is parsed from listText of the file's text, while lastMasterReply keeps that text
    // whole for a later save.
    masterCount = ParseMasterReply(kListKey, listText(*lastMasterReply));
    listComplete();
}

void MasterClient::actSaveServersExecute() {
    if (!lastMasterReply) {
        m_platform.showMessage(kNothingToSave);
        return;
    }
    if (const auto error = writeMasterFile(m_masterFile, *lastMasterReply)) {
        m_platform.showMessage(*error);
    }
}

// Parses the text into masterList, with masterCount passed in, and returns the count that the
// callers store in masterCount.
int MasterClient::ParseMasterReply(std::string_view key, std::string_view text) {
    return parseMasterReply(key, text, masterList, masterCount);
}

void MasterClient::listComplete() {
    m_listStarted = true;
    // The caption is "Servers: N" followed by mastersText, which is empty when no per-master
    // outcomes exist.
    m_controls.lblNumServers.setCaption("Servers: " + tk::intText(masterCount) + mastersText());
    if (onListComplete) {
        onListComplete();
    }
}

} // namespace serverlist
