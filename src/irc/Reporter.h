#pragma once

#include "war/WarRecord.h"

#include <string>

namespace irc {

// The war reporter of the IRC bot: it keeps its copy of the war record,
// posts the timed reports and answers the commands the bot recognises in
// received lines. It posts through the bot's Say and
// answers through its AnswerTo (NOTICE to the sender) and AnswerIn (in a
// channel).
class Reporter {
public:
    virtual ~Reporter() = default;

    // Copies the record whole (after every war update, and before the window
    // is shown).
    virtual void TakeWarRecord(const war::WarRecord& record) = 0;
    // The report timer ticked (it runs only while connected).
    virtual void reporttimerTimer() = 0;

    // The commands. sender: the nickname of who sent the line, as received;
    // empty when the line came from the server. block: the received line in
    // lower case, without its line end.
    virtual void AnswerNameQuery(const std::string& sender, const std::string& block) = 0;
    virtual void SendHelp(const std::string& sender) = 0;
    virtual void ReportWarTo(const std::string& sender) = 0;
    virtual void Kidnap(const std::string& sender, const std::string& block) = 0;
    virtual void SendPlayerDetails(const std::string& sender) = 0;
};

} // namespace irc
