#include "irc/WarReportText.h"

#include "query/Vocabulary.h"
#include "war/ReportText.h"

#include <string_view>

namespace irc {

namespace {

constexpr char kColour = 3; // the IRC colour code; alone it ends the colouring
constexpr char kRed = '4';
constexpr char kBlue = '2';

std::string teamName(std::string_view name, const char* fallback) {
    return name.empty() ? std::string(fallback) : war::displayText(name);
}

// "+" for a gain, a blank otherwise; a loss prints its own minus after it.
std::string signedGain(std::int64_t gain) {
    return (gain > 0 ? "+" : " ") + std::to_string(gain);
}

std::int64_t gainSinceStart(const war::SampleSeries& series) {
    return series.empty() ? 0 : series.latest().total() - series.points[0].total();
}

} // namespace

std::vector<std::string> warReportLines(const war::WarRecord& w, std::int64_t redGain,
                                        std::int64_t blueGain, ReportStyle style) {
    const bool coloured = style == ReportStyle::Coloured;
    // The colour code that starts a text in a colour, always with two
    // digits: a text that starts with a digit would otherwise read as part
    // of the colour number ("\x034" + "1st" is colour 41).
    const auto start = [coloured](char colour) {
        return coloured ? std::string{kColour, '0', colour} : std::string();
    };
    const std::string end = coloured ? std::string(1, kColour) : std::string();
    const std::int64_t redTotal = w.redSeries.latest().total();
    const std::int64_t blueTotal = w.blueSeries.latest().total();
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

    std::vector<std::string> lines;
    lines.push_back(start(kRed) + first + " (" + std::to_string(redTotal) + " Frags [" +
                    signedGain(redGain) + "])" + end + " vs. " + start(kBlue) + second + " (" +
                    std::to_string(blueTotal) + " Frags [" + signedGain(blueGain) + "])" + end);
    lines.push_back("Current map is '" + war::displayText(w.map) + "'; about " + time);
    lines.push_back(start(kRed) + first + " players are " + firstList);
    lines.push_back(start(kBlue) + second + " players are " + secondList);
    return lines;
}

std::string plainWarReport(const war::WarRecord& record) {
    std::string out;
    for (const std::string& line :
         warReportLines(record, gainSinceStart(record.redSeries), gainSinceStart(record.blueSeries),
                        ReportStyle::Plain)) {
        out += line + '\n';
    }
    return out;
}

} // namespace irc
