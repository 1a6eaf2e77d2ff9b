/*
 * Exercises the two reply helpers directly. parseMasterReply(key, text, list, count) scans text
 * for each entry marked by the key, case included, and splits it at the first colon into a trimmed
 * host and port. It writes them into list from index count on, stops when the list is full and
 * returns the new count. listText cuts a reply after its first end marker.
 */
#include "serverlist/MasterReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using serverlist::MasterEntry;

// Builds a list of default entries. By default it has the full master-list size, so parsing runs
// out of room only when a smaller size is given.
std::vector<MasterEntry> freshList(int size = serverlist::kMasterListSize) {
    return std::vector<MasterEntry>(static_cast<std::size_t>(size));
}

TEST(ParseMasterReply, ReadsEntriesAsTheListGivesThem) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<std::string, std::string>> entries; // host, port
    };
    // Several cases show that content is not checked: a missing colon, extra colons and letters in
    // the port all pass through as given.
    const Case cases[] = {
        {"one entry", "\\ip\\192.0.2.1:7778\\final\\", {{"192.0.2.1", "7778"}}},
        {"two entries",
         "\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:7778\\final\\",
         {{"192.0.2.10", "7778"}, {"192.0.2.11", "7778"}}},
        {"no colon: empty host, the whole entry as port", "\\ip\\7778\\final\\", {{"", "7778"}}},
        {"split at the first colon", "\\ip\\a:b:c\\final\\", {{"a", "b:c"}}},
        {"the last entry runs to the end", "\\ip\\192.0.2.1:77", {{"192.0.2.1", "77"}}},
        {"ports are not checked", "\\ip\\192.0.2.1:abc\\final\\", {{"192.0.2.1", "abc"}}},
        {"no entries", "\\final\\", {}},
        {"the key is matched with its case", "\\IP\\192.0.2.1:7778\\final\\", {}},
        {"the search resumes one past the key: an empty entry hides the next",
         "\\ip\\\\ip\\192.0.2.1:7778\\final\\",
         {{"", ""}}},
        {"blanks and line ends around an entry and its parts",
         "\\ip\\ 192.0.2.1 :\t7778\r\n\\ip\\192.0.2.2:7778\n\\final\\",
         {{"192.0.2.1", "7778"}, {"192.0.2.2", "7778"}}},
        {"fields are cut to their width",
         "\\ip\\" + std::string(40, '1') + ":123456789\\final\\",
         {{std::string(29, '1'), "123456"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = freshList();
        // Every case starts at count 0, so the returned count equals the number of entries read.
        const int n = serverlist::parseMasterReply("ip", c.text, list, 0);
        ASSERT_EQ(n, static_cast<int>(c.entries.size()));
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(list[i].host.view(), c.entries[i].first);
            EXPECT_EQ(list[i].port.view(), c.entries[i].second);
        }
    }
}

TEST(ParseMasterReply, AppendsFromTheGivenCount) {
    auto list = freshList();
    list[0].host = "kept";
    // A count of 1 keeps slot 0 and puts the new entry into slot 1, so the call returns 2.
    EXPECT_EQ(serverlist::parseMasterReply("ip", "\\ip\\192.0.2.5:1\\final\\", list, 1), 2);
    EXPECT_EQ(list[0].host.view(), "kept");
    EXPECT_EQ(list[1].host.view(), "192.0.2.5");
}

TEST(ParseMasterReply, IgnoresEntriesBeyondTheList) {
    std::string text;
    for (int i = 0; i < serverlist::kMasterListSize + 5; ++i) {
        text += "\\ip\\10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ":7778";
    }
    text += "\\final\\";
    auto list = freshList();
    EXPECT_EQ(serverlist::parseMasterReply("ip", text, list, 0), serverlist::kMasterListSize);
    EXPECT_EQ(list.back().host.view(), "10.0.15.159"); // entry 3999
    // A full list takes nothing more, and a short one stops at its end.
    EXPECT_EQ(serverlist::parseMasterReply("ip", text, list, serverlist::kMasterListSize),
              serverlist::kMasterListSize);
    auto small = freshList(2);
    EXPECT_EQ(serverlist::parseMasterReply("ip", text, small, 1), 2);
    EXPECT_EQ(small[1].host.view(), "10.0.0.0");
}

TEST(ListText, EndsAtTheFirstEndMarker) {
    const std::pair<std::string, std::string> cases[] = {
        {"\\ip\\1.2.3.4:7778\\final\\", "\\ip\\1.2.3.4:7778\\final\\"},
        {"\\ip\\1.2.3.4:7778\\final\\\\ip\\5.6.7.8:7778\\final\\", "\\ip\\1.2.3.4:7778\\final\\"},
        {"\\ip\\1.2.3.4:7778\\final\\\r\n", "\\ip\\1.2.3.4:7778\\final\\"},
        {"\\ip\\1.2.3.4:7778", "\\ip\\1.2.3.4:7778"},
        {"\\final", "\\final"},
        {"", ""},
    };
    // Everything after the first "\final\" is dropped, including a second list and a CRLF. Text
    // without a complete marker, such as "\final" with no closing backslash, stays whole.
    for (const auto& [reply, list] : cases) {
        EXPECT_EQ(serverlist::listText(reply), list) << reply;
    }
}

} // namespace
