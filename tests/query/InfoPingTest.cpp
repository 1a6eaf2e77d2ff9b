/*
 * Tests build the info ping datagram, cut an answer datagram down to its text, and read an info
 * answer's fields into a server entry. The ping is a stamped text padded with zero bytes to a
 * fixed size. The answer text ends at the first zero byte or at 2047 bytes, whichever comes first.
 */
#include "query/InfoPing.h"

#include "query/ReplyIndex.h"
#include "query/ReplyText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InfoPing, IsTheStampedTextZeroPaddedTo400Bytes) {
    const std::string ping = query::infoPing(123456, "192.0.2.10");
    // The stamp and the target follow "ping_", joined by "|". The rest, up to kInfoPingSize, is
    // zero bytes.
    const std::string text = "\\info\\\\echo\\ping_123456|192.0.2.10";
    EXPECT_EQ(ping, text + std::string(query::kInfoPingSize - text.size(), '\0'));
    // A target too long for the datagram is cut; a zero byte still ends it.
    const std::string longPing = query::infoPing(1, std::string(500, 'x'));
    // A 500-byte target still gives a datagram of exactly kInfoPingSize bytes, and its last byte
    // is zero.
    ASSERT_EQ(longPing.size(), query::kInfoPingSize);
    EXPECT_EQ(longPing.back(), '\0');
}

TEST(InfoPing, AnAnswerIsReadUpTo2047BytesAndItsFirstZeroByte) {
    struct Case {
        const char* what;
        std::string datagram;
        std::size_t size;
    };
    const std::string big(3000, 'a');
    // In the second case the 23 bytes hold a zero at index 11, so 11 bytes are kept. For the
    // 3000-byte datagrams the 2047-byte cut comes first, so a zero at index 3000 changes nothing.
    const Case cases[] = {
        {"plain", "\\hostname\\A", 11},
        {"a zero byte ends it", std::string("\\hostname\\A\0\\hostname\\B", 23), 11},
        {"an oversized datagram", big, 2047},
        {"a zero byte past the cut", big + std::string(1, '\0'), 2047},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(query::infoAnswerText(c.datagram).size(), c.size);
    }
}

TEST(InfoPing, CountsThatAreNoNumbersReadAsZero) {
    query::ServerEntry entry;
    // The count starts at 5, so the expected 0 shows that "x" was read as zero, not skipped.
    entry.numplayers = 5;
    query::readInfoAnswer(query::ReplyIndex("\\gametype\\CTFGame\\maptitle\\Face\\mapname\\CTF-"
                                            "Face\\numplayers\\x\\maxplayers\\16"),
                          entry);
    EXPECT_EQ(entry.gametype, "CTFGame");
    EXPECT_EQ(entry.maptitle, "Face");
    EXPECT_EQ(entry.mapname, "CTF-Face");
    EXPECT_EQ(entry.numplayers, 0);
    EXPECT_EQ(entry.maxplayers, 16);
}

} // namespace
