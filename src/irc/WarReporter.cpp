#include "irc/WarReporter.h"

#include "irc/HomePage.h"
#include "irc/IrcText.h"
#include "irc/IrcWindow.h"

#include "query/Vocabulary.h"
#include "war/ReportText.h"

#include "toolkit/Ascii.h"

#include <string_view>

namespace irc {

namespace {

constexpr char kColour = 3; // the IRC colour code; alone it ends the colouring
constexpr char kRed = '4';
constexpr char kBlue = '2';
constexpr const char* kNoWar = "Sorry, but there is no war going on at the moment!";
constexpr const char* kNotAChannel = "This is not a valid channel";

// The colour code that starts a text in a colour. A text that starts with a
// digit would read as part of the colour number ("\x034" + "1st" is colour
// 41), so it gets the two-digit form.
std::string colourStart(char colour, std::string_view text) {
    std::string out(1, kColour);
    if (!text.empty() && tk::isAsciiDigit(text.front())) {
        out += '0';
    }
    out += colour;
    return out;
}

std::string teamName(std::string_view name, const char* fallback) {
    return name.empty() ? std::string(fallback) : war::displayText(name);
}

// "+" for a gain, a blank otherwise; a loss prints its own minus after it.
std::string signedGain(std::int64_t gain) {
    return (gain > 0 ? "+" : " ") + std::to_string(gain);
}

} // namespace

WarReporter::WarReporter(Tircform& window)
    : m_window(window), m_war(std::make_unique<war::WarRecord>()) {}

void WarReporter::TakeWarRecord(const war::WarRecord& record) {
    *m_war = record;
}

std::int64_t WarReporter::gain(const war::SampleSeries& series, std::int64_t baselineTotal) const {
    const std::int64_t total = series.latest().total();
    if (!m_baseline.set) {
        // The first report of the run: from the war's first sample.
        return series.empty() ? 0 : total - series.points[0].total();
    }
    // A new record, or one whose samples began again, gives no gain.
    if (m_war->serial != m_baseline.serial || m_war->samplesTaken() < m_baseline.samplesTaken) {
        return 0;
    }
    return total - baselineTotal;
}

std::vector<std::string> WarReporter::BuildWarReport() {
    const war::WarRecord& w = *m_war;
    const std::int64_t redTotal = w.redSeries.latest().total();
    const std::int64_t blueTotal = w.blueSeries.latest().total();
    const std::int64_t redGain = gain(w.redSeries, m_baseline.redTotal);
    const std::int64_t blueGain = gain(w.blueSeries, m_baseline.blueTotal);

    const std::string time =
        query::ClockText(w.levelSeconds, w.timelimit) +
        (w.timelimit > 0 ? " minutes to play until map ends" : " minutes played since map started");
    const std::string first = teamName(w.teamAName, "Red");
    const std::string second = teamName(w.teamBName, "Blue");

    std::string firstList;
    std::string secondList;
    for (const war::PlayerHistory& player : w.histories) {
        if (player.name.empty() || (player.team != 0 && player.team != 1)) {
            continue;
        }
        (player.team == 0 ? firstList : secondList) +=
            war::displayText(player.name) + " (Frags: " + std::to_string(player.frags) +
            "; Ping: " + std::to_string(player.ping) + "), ";
    }

    const std::string end(1, kColour);
    std::vector<std::string> lines;
    lines.push_back(colourStart(kRed, first) + first + " (" + std::to_string(redTotal) +
                    " Frags [" + signedGain(redGain) + "])" + end + " vs. " +
                    colourStart(kBlue, second) + second + " (" + std::to_string(blueTotal) +
                    " Frags [" + signedGain(blueGain) + "])" + end);
    lines.push_back("Current map is '" + war::displayText(w.map) + "'; about " + time);
    lines.push_back(colourStart(kRed, first) + first + " players are " + firstList);
    lines.push_back(colourStart(kBlue, second) + second + " players are " + secondList);

    m_baseline = Baseline{true, w.serial, w.samplesTaken(), redTotal, blueTotal};
    m_window.CountReport();
    return lines;
}

void WarReporter::reporttimerTimer() {
    if (!m_window.connected() || !m_war->active) {
        return;
    }
    // At a pace slower than the interval, reports would pile up in the send
    // queue and reach the channels ever later. While the previous one still
    // waits this tick is skipped; the baseline stays, so the next report's
    // gains cover the time of the skipped one.
    if (m_window.reportWaiting()) {
        m_window.reportHeldBack();
        return;
    }
    for (const std::string& line : BuildWarReport()) {
        m_window.Say(line);
    }
    m_window.markReport();
}

void WarReporter::AnswerNameQuery(const std::string& sender, const std::string& block) {
    // The channel named in the line; a private message (no channel) is
    // answered to its sender.
    std::string target = sender;
    const std::size_t hash = block.find('#');
    if (hash != std::string::npos) {
        const std::size_t end = block.find_first_of(" ,\r\n", hash);
        const std::string channel = block.substr(hash, end == std::string::npos ? end : end - hash);
        if (isValidChannel(channel)) {
            target = channel;
        }
    }
    m_window.Say(target, sender + ", me is Skarvell - " + homePageText());
    m_window.Say(target, "I'm reporting a war to this channel. For getting a list of available "
                         "commands just type \"!Uhelp\".");
    m_window.AddHistory("Skarvell?");
}

void WarReporter::SendHelp(const std::string& sender) {
    m_window.SayTo(sender, "Here is a list of all commands I understand:");
    m_window.SayTo(sender, " ");
    m_window.SayTo(sender, "!uhelp : Shows the list you are currently reading");
    m_window.SayTo(sender, "!uwar  : Shows all information about the current war.");
    if (m_window.allowNaps.checked()) {
        m_window.SayTo(sender, "!unap #channel : Get a clone of me into the channel #channel.");
    }
    m_window.SayTo(sender, "More commands will follow soon.");
    m_window.SayTo(sender, " ");
    m_window.SayTo(sender, "You want me? Get me @ " + homePageText() + "!");
}

void WarReporter::ReportWarTo(const std::string& sender) {
    if (!m_window.connected()) {
        return;
    }
    if (!m_war->active) {
        m_window.SayTo(sender, kNoWar);
        return;
    }
    for (const std::string& line : BuildWarReport()) {
        m_window.SayTo(sender, line);
    }
}

void WarReporter::Kidnap(const std::string& sender, const std::string& block) {
    if (!m_window.allowNaps.checked()) {
        m_window.SayTo(sender, "I'm sorry, but kidnapping is disabled.");
        return;
    }
    // The rest of the line from the "#" of the first "nap #"; the window
    // takes it only when it is one valid channel.
    const std::size_t nap = block.find("nap #");
    std::string target;
    if (nap != std::string::npos) {
        target = block.substr(nap + 4, block.find('\n', nap) - (nap + 4));
        while (!target.empty() && (target.back() == '\r' || target.back() == ' ')) {
            target.pop_back();
        }
    }
    if (!m_window.JoinExtraChannel(target)) {
        m_window.SayTo(sender, kNotAChannel);
        return;
    }
    m_window.SayTo(sender, "You kidnapped me to:");
    m_window.SayTo(sender, target);
    m_window.SayTo(target, "Hi! I'm reporting a war to this channel.");
    m_window.SayTo(target, sender + " kidnapped me to this channel.");
    m_window.SayTo(target, "Type '!UHelp' to get a list of available commands.");
}

void WarReporter::SendPlayerDetails(const std::string& sender) {
    m_window.SayTo(sender, "Detailed Player Information:");
    for (const war::PlayerHistory& player : m_war->histories) {
        if (!player.name.empty()) {
            m_window.SayTo(sender, war::displayText(player.name) + " : " +
                                       std::to_string(player.samples.latest().frags) + " frags");
        }
    }
}

} // namespace irc
