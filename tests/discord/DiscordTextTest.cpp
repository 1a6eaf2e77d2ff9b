#include "discord/DiscordText.h"
#include "discord/WebhookAddress.h"

#include "toolkit/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DiscordText, CountsAsDiscordAndCutsOnACharacter) {
    EXPECT_EQ(discord::discordLength("Bj\xC3\xB6rn"), 5u);
    EXPECT_EQ(discord::discordLength("\xF0\x9F\x98\x80"), 2u); // outside the BMP: two units
    EXPECT_EQ(discord::shortenedText("Ragnar", 6), "Ragnar");
    EXPECT_EQ(discord::shortenedText("Ragnar", 5), "Ragn\u2026");
    // "Björn" cut after the ö keeps the whole ö.
    EXPECT_EQ(discord::shortenedText("Bj\xC3\xB6rn", 4), "Bj\xC3\xB6\u2026");
    // An emoji that would not fit whole is left out, not split.
    EXPECT_EQ(discord::shortenedText("ab\xF0\x9F\x98\x80z", 4), "ab\u2026");
    // A cut at a blank leaves no blank before the mark.
    EXPECT_EQ(discord::shortenedText("Red Team Two", 5), "Red\u2026");
    // A cut between an '@' and its zero-width space takes the '@' too.
    EXPECT_EQ(discord::shortenedText(discord::withoutMentions("ab @everyone"), 5), "ab\u2026");
    for (std::size_t limit = 1; limit < 12; ++limit) {
        const std::string cut =
            discord::shortenedText("\xC3\xA9\xF0\x9F\x98\x80\xC3\xA9tude", limit);
        EXPECT_LE(discord::discordLength(cut), limit);
        EXPECT_TRUE(tk::isValidUtf8(cut)) << limit;
    }
}

TEST(DiscordText, NamesPingNobodyAndFormatNothing) {
    EXPECT_EQ(discord::embedText("@everyone"), "@\u200Beveryone");
    EXPECT_EQ(discord::embedText("**bold**_x_"), "\\*\\*bold\\*\\*\\_x\\_");
    // Latin-1 from an old server reads as such; a line break is a blank.
    EXPECT_EQ(discord::embedText("Ren\xE9\nX"), "Ren\xC3\xA9 X");
}

TEST(WebhookAddress, TakesDiscordsAndTheLabsAddressesOnly) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"https://discord.com/api/webhooks/123456789012345678/abc-DEF_ghi", true},
        {"  https://discordapp.com/api/webhooks/1/tok  ", true},
        {"https://canary.discord.com/api/v10/webhooks/1/tok/", true},
        {"http://127.0.0.1:28950/api/webhooks/1/tok", true},
        {"http://127.0.0.1:65535/lab/hooks-1/webhooks/1/tok", true},
        {"http://127.0.0.1:65536/api/webhooks/1/tok", false}, // no such port
        {"http://127.0.0.1:0/api/webhooks/1/tok", false},
        {"http://127.0.0.1:0000028950/api/webhooks/1/tok", false},
        {"http://127.0.0.1:/api/webhooks/1/tok", false},
        {"http://127.0.0.1:28950/api?x/webhooks/1/tok", false}, // the path would end at '?'
        {"http://127.0.0.1:28950/api#x/webhooks/1/tok", false},
        {"http://127.0.0.1:28950/a%2F/webhooks/1/tok", false},
        {"http://127.0.0.1:28950/a b/webhooks/1/tok", false},
        {"http://discord.com/api/webhooks/1/tok", false},    // no TLS
        {"http://192.168.1.5:80/api/webhooks/1/tok", false}, // plain text off this machine
        {"https://evil.example/api/webhooks/1/tok", false},  // not Discord
        {"https://discord.com.evil.example/api/webhooks/1/tok", false},
        {"https://discord.com/api/webhooks/abc/tok", false}, // no number
        {"https://discord.com/api/webhooks/1/", false},      // no token
        {"https://discord.com/api/webhooks/1/tok?wait=true", false},
        {"https://discord.com/api/webhooks/1/tok/extra", false},
        {"https://discord.com/webhooks/1/tok", false}, // no /api
        {"discord.com/api/webhooks/1/tok", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto address = discord::parseWebhookAddress(c.text, &why);
        EXPECT_EQ(address.has_value(), c.valid) << c.text;
        EXPECT_EQ(why.empty(), c.valid) << c.text << ": " << why;
    }
    const auto address =
        discord::parseWebhookAddress("https://discord.com/api/webhooks/4242/s3cr3t-token");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->id, "4242");
    EXPECT_EQ(address->token, "s3cr3t-token");
    EXPECT_EQ(address->masked(), "\u2026/webhooks/4242/****");
    // Also a broken address shows no more than its number.
    EXPECT_EQ(discord::maskedWebhookText("https://discord.com/api/webhooks/77/s3cr3t?x"),
              "\u2026/webhooks/77/****");
    EXPECT_EQ(discord::maskedWebhookText("s3cr3t"), "****");
}

} // namespace
