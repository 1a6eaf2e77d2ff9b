/*
 * Table tests for reading master-server addresses. splitMasterserverURI cuts one "host:port" text
 * into host and port, and splitMasterList with joinMasterList read a list of them and write it
 * back joined. The tables fix the rules: port 28900 when missing or unusable, spaces trimmed,
 * duplicates dropped, at most 16 masters kept.
 */
#include "serverlist/MasterAddress.h"

#include <gtest/gtest.h>

namespace {

// The port keeps at most its first five digits (2890099 gives 28900, 1234567 gives 12345).
// Letters, nothing, or 99999 give 28900. Spaces around host and port are trimmed. "a:b:7" gives
// host "a" with the default port, since "b:7" is no number.
TEST(MasterAddress, IsSplitAtTheFirstColon) {
    struct Case {
        const char* uri;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"master.example.net:28900", "master.example.net", 28900},
        {"m.example.net:27900", "m.example.net", 27900},
        {"m.example.net:2890099", "m.example.net", 28900},
        {"m.example.net:1234567", "m.example.net", 12345},
        {"m.example.net:abc", "m.example.net", 28900},
        {"m.example.net:", "m.example.net", 28900},
        {"master.example.net", "master.example.net", 28900},
        {" master.example.net ", "master.example.net", 28900},
        {"master.example.net : 27900", "master.example.net", 27900},
        {"m.example.net:99999", "m.example.net", 28900},
        {"a:b:7", "a", 28900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        const auto a = serverlist::splitMasterserverURI(c.uri);
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
    }
}

} // namespace

namespace {

// Entries are split at commas, semicolons and line breaks, and empty entries are dropped.
// "A.EXAMPLE" with the default port repeats "a.example:28900" and is dropped, while port 28901 is
// kept. An entry without a host is dropped, and "x" as a port becomes 28900. Of 17 entries the
// first 16 are kept.
TEST(MasterAddress, AListNamesEachMasterOnce) {
    struct Case {
        const char* text;
        const char* masters; // as joined again
    };
    const Case cases[] = {
        {"", ""},
        {" , ;", ""},
        {"a.example:28900,b.example:27900", "a.example:28900,b.example:27900"},
        {" a.example ; b.example : 27900 \r\nc.example",
         "a.example:28900,b.example:27900,c.example:28900"},
        {"a.example:28900,A.EXAMPLE,a.example:28901", "a.example:28900,a.example:28901"},
        {":28900,a.example:x", "a.example:28900"},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", "1:28900,2:28900,3:28900,4:28900,5:28900,"
                                                      "6:28900,7:28900,8:28900,9:28900,10:28900,"
                                                      "11:28900,12:28900,13:28900,14:28900,"
                                                      "15:28900,16:28900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(serverlist::joinMasterList(serverlist::splitMasterList(c.text)), c.masters);
    }
}

} // namespace
