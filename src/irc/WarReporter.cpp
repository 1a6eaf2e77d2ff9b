#include "irc/WarReporter.h"

#include "irc/Bot.h"
#include "irc/HomePage.h"
#include "irc/IrcMessage.h"
#include "irc/IrcText.h"
#include "irc/WarReportText.h"

#include "query/Vocabulary.h"
#include "war/ReportText.h"

#include "toolkit/Ascii.h"

#include <string_view>

namespace irc {

namespace {

constexpr const char* kNoWar = "Sorry, but there is no war going on at the moment!";
constexpr const char* kNotAChannel = "This is not a valid channel";
constexpr const char* kGreeting = "Hi! I'm reporting a war to this channel.";
constexpr const char* kHelpHint = "Type '!UHelp' to get a list of available commands.";

} // namespace

WarReporter::WarReporter(Bot& bot) : m_bot(bot), m_war(std::make_unique<war::WarRecord>()) {}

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

    std::vector<std::string> lines = warReportLines(w, redGain, blueGain, ReportStyle::Coloured);

    m_baseline = Baseline{true, w.serial, w.samplesTaken(), redTotal, blueTotal};
    m_bot.CountReport();
    return lines;
}

void WarReporter::reporttimerTimer() {
    if (!m_bot.connected() || !m_war->active) {
        return;
    }
    // At a pace slower than the interval, reports would pile up in the send
    // queue and reach the channels ever later. While the previous one still
    // waits this tick is skipped; the baseline stays, so the next report's
    // gains cover the time of the skipped one.
    if (m_bot.reportWaiting()) {
        m_bot.reportHeldBack();
        return;
    }
    for (const std::string& line : BuildWarReport()) {
        m_bot.Say(line);
    }
    m_bot.markReport();
}

void WarReporter::AnswerNameQuery(const std::string& sender, const std::string& block) {
    const std::vector<std::string> answer = {
        sender + ", me is Skarvell - " + homePageText(),
        "I'm reporting a war to this channel. For getting a list of available commands just "
        "type \"!Uhelp\"."};
    // Asked in a channel: answered there. Asked in a private message: an
    // answer to the one who asked.
    const IrcMessage message = parseMessage(block);
    const std::string_view channel = message.param(0);
    if (isValidChannel(channel)) {
        m_bot.AnswerIn(channel, answer);
    } else {
        m_bot.AnswerTo(sender, answer);
    }
    m_bot.addLog("Skarvell?");
}

void WarReporter::SendHelp(const std::string& sender) {
    std::vector<std::string> lines = {"Here is a list of all commands I understand:", " ",
                                      "!uhelp : Shows the list you are currently reading",
                                      "!uwar  : Shows all information about the current war."};
    if (m_bot.seasonLines) {
        lines.emplace_back("!useason [clan] : Shows the clan's record of the season.");
    }
    if (m_bot.settings().allowKidnap) {
        lines.emplace_back("!unap #channel : Get a clone of me into the channel #channel.");
    }
    lines.emplace_back("More commands will follow soon.");
    lines.emplace_back(" ");
    lines.push_back("You want me? Get me @ " + homePageText() + "!");
    m_bot.AnswerTo(sender, lines);
}

void WarReporter::ReportWarTo(const std::string& sender) {
    if (!m_bot.connected()) {
        return;
    }
    if (!m_war->active) {
        m_bot.AnswerTo(sender, {kNoWar});
        return;
    }
    m_bot.AnswerTo(sender, BuildWarReport());
}

void WarReporter::Kidnap(const std::string& sender, const std::string& block) {
    if (!m_bot.settings().allowKidnap) {
        m_bot.AnswerTo(sender, {"I'm sorry, but kidnapping is disabled."});
        return;
    }
    // The channel: all that follows the command (in lower case, as the
    // block is); the bot takes it only when it is one valid channel.
    const std::string target =
        commandOf(parseMessage(block).last(), m_bot.connection.nick()).argument;
    switch (m_bot.KidnapTo(target)) {
    case Bot::Kidnapping::NotAChannel:
        m_bot.AnswerTo(sender, {kNotAChannel});
        return;
    case Bot::Kidnapping::AlreadyThere:
        m_bot.AnswerTo(sender, {"I'm in " + target + " already."});
        return;
    case Bot::Kidnapping::TooMany:
        m_bot.AnswerTo(sender, {"Sorry, I'm in " + std::to_string(Bot::kMaxKidnaps) +
                                " extra channels already: no more kidnapping."});
        return;
    case Bot::Kidnapping::Joined:
        break;
    }
    m_bot.AnswerTo(sender, {"You kidnapped me to:", target});
    m_bot.AnswerIn(target, {kGreeting, sender + " kidnapped me to this channel.", kHelpHint});
}

void WarReporter::SendPlayerDetails(const std::string& sender) {
    std::vector<std::string> lines = {"Detailed Player Information:"};
    for (const war::PlayerHistory& player : m_war->histories) {
        if (!player.name.empty()) {
            lines.push_back(war::displayText(player.name) + " : " +
                            std::to_string(player.samples.latest().frags) + " frags");
        }
    }
    m_bot.AnswerTo(sender, lines);
}

} // namespace irc
