/*
 * Exercises the settings layer end to end. It covers reading and writing a settings block through
 * an INI file on disk, and the per-field rules that turn unusable values into named problems with
 * defaults. It also covers the grid column-width helpers, the in-memory SettingsFile document that
 * reaches disk only on save, the field table, and the local UDP port triple. The fixture gives
 * each test a file path in its own TempFolder, and readText writes text there and reads it back
 * into a default block. describe renders a block through writeSettings plus every player colour,
 * so comparing two descriptions compares every field at once.
 */
#include "settings/SettingsFile.h"

#include "settings/SettingsFields.h"
#include "toolkit/Ascii.h"
#include "toolkit/AtomicFile.h"

#include "support/ReadmeIni.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#if !defined(_WIN32) // modes, FIFOs and inodes of POSIX
#include <sys/stat.h>
// Defined only off Windows, where sys/stat.h supplies mkfifo; the FIFO checks in the failure tests
// compile only when it is set.
#define SKARVELL_TEST_POSIX 1
#endif

namespace {

namespace fs = std::filesystem;
using cfg::SettingsBlock;
using fake::readFile;
using fake::writeFile;

// What a first close writes when there was no settings file.
constexpr std::string_view kDefaultFile = "[Settings]\r\n"
                                          "FirstRun=1\r\n"
                                          "QueryInterval=2\r\n"
                                          "QueryTimeout=2000\r\n"
                                          "MaxTimeout=5\r\n"
                                          "qryFavsOnStartup=0\r\n"
                                          "qryMasterOnStartup=0\r\n"
                                          "LoadListOnStartup=0\r\n"
                                          "PingInterval=20\r\n"
                                          "usePlayerColor=1\r\n"
                                          "DoHTTP=1\r\n"
                                          "UTINIBackup=1\r\n"
                                          "AutoPingFavs=1\r\n"
                                          "AutoInterval=5\r\n"
                                          "MasterserverURI=master.333networks.com:28900\r\n"
                                          "Masterservers=master.333networks.com:28900,"
                                          "master.errorist.eu:28900,"
                                          "master.newbiesplayground.net:28900,"
                                          "master.gonespy.com:28900\r\n"
                                          "UTDir=\r\n"
                                          "Spree=0\r\n"
                                          "Health=1\r\n"
                                          "Weapon=0\r\n"
                                          "Inventory=0\r\n"
                                          "Ports=54321\r\n"
                                          "HostAutoUpdate=1\r\n"
                                          "[Web-Server]\r\n"
                                          "AutoSaveStats=0\r\n"
                                          "SaveStatsInterval=60\r\n"
                                          "SaveTo=\r\n"
                                          "StatsWidth=400\r\n"
                                          "StatsHeight=300\r\n"
                                          "[Colors]\r\n"
                                          "Background=16777215\r\n"
                                          "TeamA=128\r\n"
                                          "TeamB=8388608\r\n"
                                          "Grid=12632256\r\n"
                                          "Font=12632256\r\n"
                                          "[IRC]\r\n"
                                          "server=\r\n"
                                          "channel=\r\n"
                                          "nickname=\r\n"
                                          "port=6667\r\n"
                                          "UseTLS=0\r\n"
                                          "AcceptedCertificate=\r\n"
                                          "SaslAccount=\r\n"
                                          "SaslPassword=\r\n"
                                          "SaslWithoutTls=0\r\n"
                                          "[Reporter]\r\n"
                                          "Watch=\r\n"
                                          "AutoWar=0\r\n"
                                          "AutoWarMinPlayers=2\r\n"
                                          "AutoWarTeamA=\r\n"
                                          "AutoWarTeamB=\r\n"
                                          "Operators=\r\n"
                                          "ReportInterval=60\r\n"
                                          "AllowKidnap=0\r\n"
                                          "DiscordWebhook=\r\n"
                                          "DiscordInterval=0\r\n"
                                          "[Archive]\r\n"
                                          "Database=\r\n"
                                          "DatabasePassword=\r\n"
                                          "[Filters]\r\n"
                                          "ServerFilterText=\r\n"
                                          "ServerFilterGameType=\r\n"
                                          "ServerFilterHideEmpty=0\r\n"
                                          "ServerFilterHideFull=0\r\n"
                                          "ServerFilterMaxPing=0\r\n"
                                          "ServerFilter469=0\r\n"
                                          "FavFilterText=\r\n"
                                          "FavFilterGameType=\r\n"
                                          "FavFilterHideEmpty=0\r\n"
                                          "FavFilterHideFull=0\r\n"
                                          "FavFilterMaxPing=0\r\n"
                                          "FavFilter469=0\r\n";

// Every field away from its default, so a field that is not read or not
// written shows.
SettingsBlock unusualSettings() {
    // Starts from a default-constructed block and changes fields one by one, so each assignment
    // below is a value the defaults cannot produce.
    SettingsBlock s;
    s.FirstRun = false;
    s.QueryInterval = 3;
    s.QueryTimeout = 1500;
    s.MaxTimeout = 9;
    s.qryFavsOnStartup = true;
    s.qryMasterOnStartup = true;
    s.LoadListOnStartup = true;
    s.PingInterval = 35;
    s.usePlayerColor = false;
    s.UTDir = "C:\\UnrealTournament";
    s.DoHTTP = false;
    s.UTINIBackup = false;
    s.MasterserverURI = "master.openspy.net:28900";
    s.Masterservers = "master.openspy.net:28900,master.oldunreal.com:28900";
    s.AutoPingFavs = false;
    s.AutoInterval = 11;
    s.Background = 1;
    s.Grid = 2;
    s.Font = 3;
    // A negative colour is a legal value here, matching the read case that accepts TeamB=-1.
    s.TeamA = -4;
    s.TeamB = 5;
    s.AutoSaveStats = true;
    s.SaveStatsInterval = 120;
    s.StatsWidth = 640;
    s.StatsHeight = 480;
    s.SaveTo = "/var/www/stats";
    s.server = "irc.example.net";
    s.Port = 6697;
    s.channel = "#clan";
    s.nickname = "reporter";
    s.UseTLS = true;
    s.AcceptedCertificate = "AB:CD:EF";
    s.SaslAccount = "clanbot";
    // Mixes a semicolon, an equals sign and inner blanks, all characters the reader's comment and
    // key rules act on, so the round trip covers them.
    s.SaslPassword = "s3cret; with = and blanks";
    s.SaslWithoutTls = true;
    s.HostAutoUpdate = false;
    s.Spree = true;
    s.Health = false;
    s.Weapon = true;
    s.Inventory = true;
    s.Ports = 40000;
    s.Watch = "ut.example.net:7777";
    s.AutoWar = true;
    s.AutoWarMinPlayers = 4;
    s.AutoWarTeamA = "[SK]";
    s.AutoWarTeamB = "=DoA=";
    s.Operators = "Ragnar!*@sk.example.net, *!freya@*";
    s.ReportInterval = 90;
    s.AllowKidnap = true;
    s.DiscordWebhook = "https://discord.com/api/webhooks/1/token";
    s.DiscordInterval = 5;
    s.ServerFilterText = "lab -duel";
    s.ServerFilterGameType = "Capture The Flag";
    s.ServerFilterHideEmpty = true;
    s.ServerFilterMaxPing = 150;
    s.FavFilterHideFull = true;
    s.FavFilter469 = true;
    return s;
}

// The block as the file would hold it, player colours included.
std::string describe(const SettingsBlock& s) {
    // A fresh in-memory INI, so the text holds only what writeSettings emits, in the order it
    // emits it.
    tk::IniFile ini;
    cfg::writeSettings(ini, s);
    std::string text = ini.bytes();
    // Player colours are appended by hand because writeSettings leaves them out: the default file
    // has no Player keys, and the field table marks Player31 as not written. A read can still
    // change them, so they must take part in comparisons.
    for (std::size_t i = 0; i < s.Player.size(); ++i) {
        text += "Player" + std::to_string(i) + "=" + std::to_string(s.Player[i]) + "\r\n";
    }
    return text;
}

class SettingsFile : public ::testing::Test {
protected:
    // Overwrites m_path with the given text and reads it into a default block. A failed read is
    // recorded without stopping the test, so callers still get a block to inspect.
    [[nodiscard]] SettingsBlock readText(std::string_view text) {
        writeFile(m_path, text);
        SettingsBlock s;
        EXPECT_TRUE(cfg::ReadSettings(m_path, s));
        return s;
    }

    // Each test gets its own folder, so files written by one test never reach another.
    fake::TempFolder m_dir;
    // Declared after m_dir so that m_dir is already constructed when this initialiser calls its
    // file method; reversing the two members would use an unconstructed folder.
    fs::path m_path = m_dir.file("skarvell.ini");
};

TEST_F(SettingsFile, NoFileGivesDefaultsAndFirstCloseWritesEveryKeyInOrder) {
    // Every field changed and all player colours set to 7, so a read that left any member alone
    // would show in the comparison below.
    SettingsBlock s = unusualSettings();
    s.Player.fill(7);
    // With no file at m_path the read still succeeds and resets the whole block to its defaults,
    // every player colour becoming 0xC0C0C0.
    ASSERT_TRUE(cfg::ReadSettings(m_path, s));
    EXPECT_EQ(describe(s), describe(SettingsBlock{}));
    EXPECT_TRUE(
        std::all_of(s.Player.begin(), s.Player.end(), [](tk::Color c) { return c == 0xC0C0C0; }));

    // Writing to the absent file creates it with exactly kDefaultFile: every section and key in
    // that fixed order, CR LF endings and no Player keys.
    ASSERT_TRUE(cfg::WriteSettings(m_path, s));
    EXPECT_EQ(readFile(m_path), kDefaultFile);
}

TEST_F(SettingsFile, EveryFieldRoundTrips) {
    // Written to a fresh path, then read into a default block; equal descriptions show that every
    // written field comes back into the same member.
    ASSERT_TRUE(cfg::WriteSettings(m_path, unusualSettings()));
    SettingsBlock s;
    ASSERT_TRUE(cfg::ReadSettings(m_path, s));
    EXPECT_EQ(describe(s), describe(unusualSettings()));
}

TEST_F(SettingsFile, RewriteChangesValuesInPlace) {
    ASSERT_TRUE(cfg::WriteSettings(m_path, SettingsBlock{}));
    SettingsBlock s;
    s.FirstRun = false;
    s.TeamA = 255;
    // The second write goes over an existing file and must change values where their keys already
    // stand, adding and reordering nothing.
    ASSERT_TRUE(cfg::WriteSettings(m_path, s));
    std::string expected(kDefaultFile);
    // 10 and 9 are the lengths of the old entries FirstRun=1 and TeamA=128, so only those two
    // values change and every other byte of the first write is expected unchanged.
    expected.replace(expected.find("FirstRun=1"), 10, "FirstRun=0");
    expected.replace(expected.find("TeamA=128"), 9, "TeamA=255");
    EXPECT_EQ(readFile(m_path), expected);
}

// One parameterised read case: name becomes the generated test's suffix, file is the whole INI
// text, and holds judges the block that text produced.
struct ValueCase {
    const char* name;
    const char* file;
    std::function<bool(const SettingsBlock&)> holds;
};

// Joins the file fixture with gtest's parameter interface, so each ValueCase runs as its own test
// with readText available.
class SettingsValue : public SettingsFile, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SettingsValue, Reads) {
    // readText expects the read itself to succeed even when a value is rejected; only the
    // resulting field values are judged here, so the NotANumber case passes by falling back to
    // 2000 and 54321.
    const SettingsBlock s = readText(GetParam().file);
    EXPECT_TRUE(GetParam().holds(s)) << GetParam().file;
}

// The last argument names each generated test after its case, so a failure reports as
// Cases/SettingsValue.Reads/HexInteger and the like; names must stay valid identifiers and
// distinct.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsValue,
    ::testing::Values(
        ValueCase{"HexInteger", "[Settings]\r\nQueryTimeout=0x10\r\n",
                  [](const SettingsBlock& s) { return s.QueryTimeout == 16; }},
        ValueCase{
            "NotANumber", "[Settings]\r\nQueryTimeout=fast\r\nPorts=\r\n",
            [](const SettingsBlock& s) { return s.QueryTimeout == 2000 && s.Ports == 54321; }},
        ValueCase{"NegativeColour", "[Colors]\r\nTeamB=-1\r\n",
                  [](const SettingsBlock& s) { return s.TeamB == -1; }},
        ValueCase{"BoolFromAnyNonZero", "[Settings]\r\nSpree=2\r\nHealth=0\r\nWeapon=0x1\r\n",
                  [](const SettingsBlock& s) { return s.Spree && !s.Health && s.Weapon; }},
        ValueCase{"BoolNotANumber", "[Settings]\r\nSpree=yes\r\nHealth=no\r\n",
                  [](const SettingsBlock& s) { return !s.Spree && s.Health; }},
        ValueCase{"BlanksAroundText", "[Settings]\r\nUTDir =  C:\\Games\\UT \t\r\n",
                  [](const SettingsBlock& s) { return s.UTDir == "C:\\Games\\UT"; }},
        ValueCase{"LowerCasePort", "[irc]\nport=7000\n",
                  [](const SettingsBlock& s) { return s.Port == 7000; }},
        ValueCase{"NamesIgnoreCase", "[SETTINGS]\nfirstrun=0\n[colors]\nBACKGROUND=5\n",
                  [](const SettingsBlock& s) { return !s.FirstRun && s.Background == 5; }},
        ValueCase{"PlayerColour", "[Colors]\r\nPlayer20=255\r\n",
                  [](const SettingsBlock& s) {
                      // The neighbours 19 and 21 keep the default, so the key Player20 sets
                      // exactly index 20 and nothing around it.
                      return s.Player[20] == 255 && s.Player[19] == 0xC0C0C0 &&
                             s.Player[21] == 0xC0C0C0;
                  }},
        ValueCase{"CommentsAfterValues",
                  "[Reporter]\r\nAutoWar=1   ; start a war\r\nWatch=h:7777\t# the game port\r\n"
                  "AutoWarTeamA=              ; empty: clan tags\r\nReportInterval=30 ;\r\n"
                  "[IRC]\r\nchannel = #clan\r\nSaslPassword=with;odd\r\nnickname=\"Bot ;1\"\r\n",
                  [](const SettingsBlock& s) {
                      // Pins the comment handling. A ; or # after a blank ends the value (h:7777,
                      // 30), and a ; after only blanks leaves AutoWarTeamA empty. #clan at the
                      // value's start and the ; inside with;odd stay, and double quotes keep ;1
                      // inside the nickname while the quotes themselves go.
                      return s.AutoWar && s.Watch == "h:7777" && s.AutoWarTeamA.empty() &&
                             s.ReportInterval == 30 && s.channel == "#clan" &&
                             s.SaslPassword == "with;odd" && s.nickname == "Bot ;1";
                  }},
        ValueCase{"QuotedTextKeepsItsBlanks", "[IRC]\r\nSaslPassword=\" pass \"  ; mine\r\n",
                  [](const SettingsBlock& s) { return s.SaslPassword == " pass "; }},
        ValueCase{
            "KeyInWrongSection", "[Settings]\r\nPort=7000\r\nBackground=5\r\n",
            [](const SettingsBlock& s) { return s.Port == 6667 && s.Background == 0xFFFFFF; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, AValueThatCannotBeUsedIsNamedAndItsDefaultUsed) {
    // written is the value as the problem quotes it, after trimming and comment removal; reason is
    // a fragment the problem's reason must contain; used is the default as the field prints it.
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* written;
        const char* reason;
        const char* used;
    };
    // Section and key come back in the field table's spelling, not the file's: [settings] spree
    // gives Settings and Spree, and Port in [IRC] gives port. 12632256 is 0xC0C0C0 in decimal, the
    // default player colour. 99999999999 exceeds an int and 12abc has trailing letters, and both
    // count as not a whole number.
    const Case cases[] = {
        {"[Reporter]\r\nAutoWar=yes\r\n", "Reporter", "AutoWar", "yes", "is not 0 or 1", "0"},
        {"[settings]\r\nspree=on ; please\r\n", "Settings", "Spree", "on", "is not 0 or 1", "0"},
        {"[Settings]\r\nQueryTimeout=fast\r\n", "Settings", "QueryTimeout", "fast",
         "is not a whole number", "2000"},
        {"[Settings]\r\nQueryTimeout=0\r\n", "Settings", "QueryTimeout", "0", "is less than 1",
         "2000"},
        {"[Settings]\r\nQueryInterval=-1\r\n", "Settings", "QueryInterval", "-1", "is less than 0",
         "2"},
        {"[Settings]\r\nPorts=65534\r\n", "Settings", "Ports", "65534", "is not from 1 to 65533",
         "54321"},
        {"[Colors]\r\nTeamA=red\r\n", "Colors", "TeamA", "red", "is not a colour", "128"},
        {"[Colors]\r\nPlayer20=0xblue\r\n", "Colors", "Player20", "0xblue", "is not a colour",
         "12632256"},
        {"[IRC]\r\nPort=70000\r\n", "IRC", "port", "70000", "is not from 1 to 65535", "6667"},
        {"[Reporter]\r\nAutoWarMinPlayers=\r\n", "Reporter", "AutoWarMinPlayers", "",
         "is not a whole number", "2"},
        {"[Reporter]\r\nAutoWarMinPlayers=33\r\n", "Reporter", "AutoWarMinPlayers", "33",
         "is not from 1 to 32", "2"},
        {"[Reporter]\r\nReportInterval=5   ; too often\r\n", "Reporter", "ReportInterval", "5",
         "is not from 10 to 500", "60"},
        {"[Reporter]\r\nDiscordInterval=1441\r\n", "Reporter", "DiscordInterval", "1441",
         "is not from 0 to 1440", "0"},
        {"[Reporter]\r\nAllowKidnap=\"1\"x\r\n", "Reporter", "AllowKidnap", "\"1\"x",
         "is not 0 or 1", "0"},
        {"[Filters]\r\nServerFilterMaxPing=12abc\r\n", "Filters", "ServerFilterMaxPing", "12abc",
         "is not a whole number", "0"},
        {"[Web-Server]\r\nStatsWidth=99999999999\r\n", "Web-Server", "StatsWidth", "99999999999",
         "is not a whole number", "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SettingsBlock s;
        // readSettings on an in-memory IniFile returns its problems instead of a pass or fail, and
        // exactly one is expected for each single bad line.
        const std::vector<cfg::SettingsProblem> problems =
            cfg::readSettings(tk::IniFile::fromBytes(c.file), s);
        ASSERT_EQ(problems.size(), 1U);
        const cfg::SettingsProblem& problem = problems[0];
        EXPECT_EQ(problem.section, c.section);
        EXPECT_EQ(problem.key, c.key);
        EXPECT_EQ(problem.written, c.written);
        // The reason is only required to contain the fragment, so its wording may carry more
        // around it.
        EXPECT_NE(problem.reason.find(c.reason), std::string::npos) << problem.reason;
        EXPECT_EQ(problem.used, c.used);
        // The field-table entry for the same section and key must print the value the block now
        // holds, which ties the problem's used text to what was actually stored.
        const cfg::SettingsField* field = cfg::findSettingsField(c.section, c.key);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->valueText(s), c.used);
        EXPECT_NE(problem.text().find(c.key), std::string::npos);
    }

    SettingsBlock s;
    const auto problems = cfg::readSettings(
        tk::IniFile::fromBytes("[Reporter]\r\nAutoWar=yes  ; on?\r\n[Settings]\r\nPorts=0\r\n"), s);
    // Problems come back in field-table order, not file order: Ports in [Settings] is first
    // although [Reporter] comes first in the text.
    ASSERT_EQ(problems.size(), 2U);
    // text() is what() followed by the default that replaced the value.
    EXPECT_EQ(problems[0].text(), "Ports in [Settings]: \"0\" is not from 1 to 65533; the default "
                                  "54321 is used");
    EXPECT_EQ(problems[1].what(), "AutoWar in [Reporter]: \"yes\" is not 0 or 1");
    // A quoted value of 5000 characters is cut to its first 60 plus an ellipsis in what(), so one
    // huge line cannot flood the message.
    cfg::SettingsProblem longOne = problems[1];
    longOne.written = std::string(5000, 'y');
    EXPECT_EQ(longOne.what(),
              "AutoWar in [Reporter]: \"" + std::string(60, 'y') + "...\" is not 0 or 1");
    // The desktop's one message: a line for each.
    EXPECT_EQ(cfg::settingsProblemsMessage("./skarvell.ini", problems),
              "Settings in ./skarvell.ini that cannot be used:\n" + problems[0].text() + "\n" +
                  problems[1].text());
}

TEST_F(SettingsFile, UsableValuesAndMissingKeysNameNothing) {
    SettingsBlock s;
    // An empty file reports nothing: keys that are absent keep their defaults silently.
    EXPECT_TRUE(cfg::readSettings(tk::IniFile::fromBytes(""), s).empty());
    // Each value sits on an edge of its accepted range (QueryInterval 0, Ports 65533, port 1,
    // AutoWarMinPlayers 32, ReportInterval 500, DiscordInterval 1440). Others use an accepted
    // notation: 0x and $ hexadecimal, a quoted 0, or a trailing comment.
    const std::string usable =
        "[Settings]\r\nQueryInterval=0\r\nQueryTimeout=0x10\r\nPorts=65533\r\nSpree=2\r\n"
        "MaxTimeout=0 ; never give up early\r\n[Colors]\r\nTeamB=-1\r\nPlayer31=$FF\r\n"
        "[IRC]\r\nport=1\r\n[Reporter]\r\nAutoWar=1   ; start a war\r\nAutoWarMinPlayers=32\r\n"
        "ReportInterval=500\r\nDiscordInterval=1440\r\nAllowKidnap=\"0\"\r\n";
    EXPECT_TRUE(cfg::readSettings(tk::IniFile::fromBytes(usable), s).empty());
    // $FF is read as hexadecimal 255 into the last player index.
    EXPECT_EQ(s.Player[31], 255);
    EXPECT_TRUE(s.AutoWar);
}

TEST_F(SettingsFile, TheReportersExampleInTheReadmeLoadsAsPrinted) {
    // An empty result means no ini block was found, and the check below stops the test rather than
    // letting it pass on nothing.
    const std::string example = fake::readmeReporterIni();
    ASSERT_FALSE(example.empty()) << "no ini block in the README's reporter section";
    SettingsBlock s;
    const auto problems = cfg::readSettings(tk::IniFile::fromBytes(example), s);
    // Each problem becomes its own failure carrying its full text, so every unusable line of the
    // example shows in one run.
    for (const cfg::SettingsProblem& problem : problems) {
        ADD_FAILURE() << problem.text();
    }
    // Every comment of the example is a comment.
    for (const cfg::SettingsField& field : cfg::settingsFields()) {
        // A text field still holding " ;" would mean an inline comment in the example was kept as
        // part of the value.
        if (field.kind == cfg::FieldKind::Text) {
            EXPECT_EQ(field.text(s).find(" ;"), std::string_view::npos) << field.key;
        }
    }
    EXPECT_EQ(s.QueryInterval, 1);
    EXPECT_EQ(s.channel, "#myclan");
    EXPECT_EQ(s.Watch, "ut.example.net:7777");
    EXPECT_TRUE(s.AutoWar);
    EXPECT_TRUE(s.AutoWarTeamA.empty());
}

TEST_F(SettingsFile, AwkwardTextsComeBackAsTheyWere) {
    SettingsBlock s;
    // Leading and trailing blanks, a blank before ; or #, surrounding quotes and a leading tab
    // would each be stripped or cut by the read rules if written bare.
    s.SaslPassword = " s3cret ;not a comment ";
    s.AcceptedCertificate = "\"AB:CD\"";
    s.channel = "#clan";
    s.Operators = "a!b@c #x";
    s.UTDir = "C:\\UT ;old";
    s.AutoWarTeamA = "\t[SK]";
    ASSERT_TRUE(cfg::WriteSettings(m_path, s));
    const SettingsBlock back = readText(readFile(m_path));
    EXPECT_EQ(describe(back), describe(s));
    EXPECT_EQ(back.SaslPassword, " s3cret ;not a comment ");
    // Only what needs them is quoted.
    const std::string written = readFile(m_path);
    // A value that needs no protection is written bare, even one starting with #, so quoting is
    // kept to what a read would otherwise lose.
    EXPECT_NE(written.find("\r\nchannel=#clan\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\nSaslPassword=\" s3cret ;not a comment \"\r\n"), std::string::npos)
        << written;
}

TEST_F(SettingsFile, CutsOverlongTextsToTheirFields) {
    // 400 exceeds every capacity here; each result has exactly the field's capacity from the field
    // table (254, 99, 100, 29), so capacity counts characters kept.
    const std::string longText(400, 'x');
    std::string file = "[Settings]\r\nUTDir=" + longText + "\r\nMasterserverURI=" + longText +
                       "\r\n[Web-Server]\r\nSaveTo=" + longText +
                       "\r\n[IRC]\r\nserver=" + longText + "\r\nchannel=" + longText +
                       "\r\nnickname=" + longText + "\r\n";
    const SettingsBlock s = readText(file);
    EXPECT_EQ(s.UTDir, std::string(254, 'x'));
    EXPECT_EQ(s.MasterserverURI, std::string(99, 'x'));
    EXPECT_EQ(s.SaveTo, std::string(254, 'x'));
    EXPECT_EQ(s.server, std::string(100, 'x'));
    EXPECT_EQ(s.channel, std::string(29, 'x'));
    EXPECT_EQ(s.nickname, std::string(29, 'x'));
}

TEST_F(SettingsFile, ATextCutToItsFieldReadsTheSameAfterItIsWritten) {
    // Cut at the field's width or at a zero byte, a text may end in blanks
    // that the file cannot give back: they are dropped when it is read.
    const std::string cutAtWidth = "[IRC]\r\nnickname=" + std::string(28, 'n') + " tail\r\n";
    // The zero bytes end the text, leaving /ut followed by a tab and a blank, and those trailing
    // blanks are then dropped.
    const std::string cutAtZero = "[Settings]\r\nUTDir=/ut\t " + std::string(2, '\0') + "x\r\n";
    for (const std::string& file : {cutAtWidth, cutAtZero}) {
        SCOPED_TRACE(file);
        const SettingsBlock first = readText(file);
        ASSERT_TRUE(cfg::WriteSettings(m_path, first));
        // Writing the cut block and reading it again must yield the same block, so a read after
        // the cut is stable under another round trip.
        EXPECT_EQ(describe(readText(readFile(m_path))), describe(first));
    }
    EXPECT_EQ(readText(cutAtWidth).nickname, std::string(28, 'n'));
    EXPECT_EQ(readText(cutAtZero).UTDir, "/ut");
}

TEST_F(SettingsFile, WritesOnePortEntryWhateverItsSpelling) {
    for (const char* stored : {"port=7000", "Port=7000", "PORT = 7000"}) {
        const SettingsBlock s = readText(std::string("[IRC]\r\n") + stored + "\r\n");
        ASSERT_EQ(s.Port, 7000) << stored;
        ASSERT_TRUE(cfg::WriteSettings(m_path, s));
        // Reparses the written bytes so the check sees the file as stored, not the block.
        const tk::IniFile ini = tk::IniFile::fromBytes(readFile(m_path));
        const auto keys = ini.sectionKeys("IRC");
        // Exactly one of the three spellings remains, so the writer reuses the existing key
        // whatever its case instead of adding a second one.
        EXPECT_EQ(std::count_if(keys.begin(), keys.end(),
                                [](const std::string& k) {
                                    return k == "port" || k == "Port" || k == "PORT";
                                }),
                  1)
            << stored;
        // Whichever spelling was kept, a lookup by port finds 7000.
        EXPECT_EQ(ini.readInteger("IRC", "port", 0), 7000) << stored;
    }
}

TEST_F(SettingsFile, WriteLeavesOtherSectionsByteForByte) {
    // LF endings, repeated keys, comments and odd spacing, around a partial
    // [Settings] that the write has to complete.
    const std::string before = "; my settings\n"
                               "[Favorites]\n"
                               "FavHost[1]= Spaced  name \n"
                               "FavIP[1]=192.0.2.10\n"
                               "FavPort[1]=7777\n"
                               "FavCount=2\n"
                               "\n"
                               "[TableFav]\n"
                               "Col0=20\n"
                               "Col1 = 69\n"
                               "[Settings]\n"
                               "QueryInterval=4\n";
    // [Colors] holds only Player20, so the write must add the other colour keys inside that
    // section. The text also ends without a final newline.
    const std::string after = "\n"
                              "[Colors]\n"
                              "Player20=255\n"
                              "[Mine]\n"
                              "ServerPackages=A\n"
                              "ServerPackages=B\n"
                              ";ServerPackages=C\n"
                              "  odd line without equals\n"
                              "[TablePlayers]\n"
                              "Col0=26";
    writeFile(m_path, before + after);
    SettingsBlock s;
    ASSERT_TRUE(cfg::ReadSettings(m_path, s));
    ASSERT_EQ(s.Player[20], 255);
    ASSERT_TRUE(cfg::WriteSettings(m_path, s));

    const std::string out = readFile(m_path);
    // Everything up to and including the partial [Settings] stays unchanged, LF endings and the
    // leading comment included.
    ASSERT_EQ(out.substr(0, before.size()), before) << out;
    // The rest of [Settings] follows its last key, in order; the lines the
    // program adds end in CR LF, whatever the hand-edited lines use.
    const std::string settingsTail = "FirstRun=1\r\nQueryTimeout=2000\r\nMaxTimeout=5\r\n";
    EXPECT_EQ(out.substr(before.size(), settingsTail.size()), settingsTail);
    const std::size_t mine = out.find("[Mine]");
    ASSERT_NE(mine, std::string::npos);
    // The length is from [Mine] to the end of the original text, so the comparison covers that
    // tail exactly as written, the unterminated Col0=26 included.
    EXPECT_EQ(out.substr(mine, after.size() - after.find("[Mine]")),
              after.substr(after.find("[Mine]")));
    // Player20 keeps its LF, and Background is inserted right after it with CR LF.
    EXPECT_NE(out.find("[Colors]\nPlayer20=255\nBackground=16777215\r\n"), std::string::npos)
        << out;
    // Only player colours already in the file are written back; defaults for the other indices are
    // never added.
    EXPECT_EQ(out.find("Player0="), std::string::npos);
    // New sections go to the end, after a last line that had no ending.
    EXPECT_NE(out.find("[TablePlayers]\nCol0=26\r\n[Web-Server]\r\nAutoSaveStats=0\r\n"),
              std::string::npos)
        << out;
    // [Settings] and [Colors] already existed, so the appended sections begin with [Web-Server]
    // and follow the default file's order from there.
    EXPECT_NE(out.find("[IRC]\r\nserver=\r\nchannel=\r\nnickname=\r\nport=6667\r\n"
                       "UseTLS=0\r\nAcceptedCertificate=\r\nSaslAccount=\r\n"
                       "SaslPassword=\r\nSaslWithoutTls=0\r\n[Reporter]\r\nWatch=\r\nAutoWar=0\r\n"
                       "AutoWarMinPlayers=2\r\nAutoWarTeamA=\r\nAutoWarTeamB=\r\n"
                       "Operators=\r\nReportInterval=60\r\nAllowKidnap=0\r\nDiscordWebhook=\r\n"
                       "DiscordInterval=0\r\n[Archive]\r\nDatabase=\r\n"
                       "DatabasePassword=\r\n[Filters]\r\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(out.ends_with("FavFilter469=0\r\n")) << out;
}

TEST_F(SettingsFile, UnreadableFileIsAFailureAndIsNotOverwritten) {
    const fs::path folder = m_dir.file("folder.ini");
    // A directory at the settings path exists but cannot be read as a file.
    fs::create_directory(folder);
    SettingsBlock s = unusualSettings();
    // Unlike a missing file, a read that fails leaves the block untouched instead of resetting it
    // to defaults.
    EXPECT_FALSE(cfg::ReadSettings(folder, s));
    EXPECT_EQ(describe(s), describe(unusualSettings())) << "the block stays as it was";
    // The write fails too rather than put a file in the directory's place.
    EXPECT_FALSE(cfg::WriteSettings(folder, s));
    EXPECT_TRUE(fs::is_directory(folder));
#ifdef SKARVELL_TEST_POSIX
    // Something that is there but cannot be read as a file must not be
    // replaced by a file holding the settings alone.
    ASSERT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
    EXPECT_FALSE(cfg::ReadSettings(m_path, s));
    EXPECT_FALSE(cfg::WriteSettings(m_path, s));
    // After both failures the FIFO is still there, not replaced by a regular file.
    EXPECT_EQ(fs::status(m_path).type(), fs::file_type::fifo);
#endif
}

TEST_F(SettingsFile, WriteFailureIsReported) {
    // The folder gone was never created, so the file cannot be written and the call must return
    // false.
    EXPECT_FALSE(cfg::WriteSettings(m_dir.file("gone") / "skarvell.ini", SettingsBlock{}));
}

class ColumnWidths : public SettingsFile {
protected:
    // The favourites grid's widths from start.
    [[nodiscard]] static tk::StringGrid favouritesGrid() {
        // Six columns get the start widths below, one per index 0 to 5.
        tk::StringGrid grid(6, 100, 1, 1);
        const int widths[] = {20, 69, 74, 64, 86, 65};
        for (int c = 0; c < 6; ++c) {
            grid.setColWidth(c, widths[c]);
        }
        return grid;
    }
    [[nodiscard]] static std::vector<int> widths(const tk::StringGrid& grid) {
        // Collects every column width in index order, so two grids compare as whole vectors.
        std::vector<int> w;
        for (int c = 0; c < grid.colCount(); ++c) {
            w.push_back(grid.colWidth(c));
        }
        return w;
    }
};

TEST_F(ColumnWidths, MissingOrUnusableKeysKeepTheGridsWidth) {
    // The section matches case-insensitively ([tablefav] for TableFav). Col2 is not a number, Col3
    // and Col4 are negative, Col5 is the int maximum and Col6 lies past the last column, and all
    // are ignored along with [TableAll]. Only Col0=30 takes effect.
    const auto ini =
        tk::IniFile::fromBytes("[tablefav]\r\nCol0=30\r\nCol2=wide\r\nCol3=-1\r\nCol4=-7\r\n"
                               "Col5=2147483647\r\nCol6=50\r\n[TableAll]\r\nCol1=99\r\n");
    tk::StringGrid grid = favouritesGrid();
    cfg::readColumnWidths(ini, "TableFav", grid);
    EXPECT_EQ(widths(grid), (std::vector<int>{30, 69, 74, 64, 86, 65}));
    EXPECT_TRUE(grid.userWidths()); // one of them differs from the grid's own
}

// The file holds the widths the grid starts with until the user changes one:
// they are no widths of the user's, and a view may still fit them.
TEST_F(ColumnWidths, TheGridsOwnWidthsReadBackAreNotTheUsers) {
    auto ini = tk::IniFile::fromBytes("");
    cfg::writeColumnWidths(ini, "TableFav", favouritesGrid());
    tk::StringGrid grid = favouritesGrid();
    // Every width read equals the one the grid already had, so userWidths stays false.
    cfg::readColumnWidths(ini, "TableFav", grid);
    EXPECT_FALSE(grid.userWidths());
}

TEST_F(ColumnWidths, WritesEveryColumnAndReadsItBack) {
    auto ini = tk::IniFile::fromBytes("[TableFav]\r\nCol1=5\r\n[Settings]\r\nFirstRun=0\r\n");
    tk::StringGrid grid = favouritesGrid();
    grid.setColWidth(1, 120);
    cfg::writeColumnWidths(ini, "TableFav", grid);
    // The existing Col1 is updated in place and the other columns are appended after it in index
    // order, before the next section; [Settings] is untouched.
    EXPECT_EQ(ini.bytes(), "[TableFav]\r\nCol1=120\r\nCol0=20\r\nCol2=74\r\nCol3=64\r\n"
                           "Col4=86\r\nCol5=65\r\n[Settings]\r\nFirstRun=0\r\n");

    // A fresh grid with no widths set takes back each written width.
    tk::StringGrid fresh(6, 100, 1, 1);
    cfg::readColumnWidths(ini, "TableFav", fresh);
    EXPECT_EQ(widths(fresh), widths(grid));
}

// The settings file as the program keeps it from start to close.
class SettingsDocument : public SettingsFile {};

TEST_F(SettingsDocument, EditsGoOutTogetherInOneSave) {
    writeFile(m_path, "[Favorites]\r\nFavCount=1\r\n[Settings]\r\nQueryInterval=7\r\n");
    // The document is held in memory: load reads the file, edits go through document(), and only
    // save writes.
    cfg::SettingsFile file(m_path);
    ASSERT_TRUE(file.load());
    SettingsBlock s;
    // The returned problems are ignored here; the file holds only usable values.
    cfg::readSettings(file.document(), s);
    EXPECT_EQ(s.QueryInterval, 7);

    s.QueryInterval = 4;
    cfg::writeSettings(file.document(), s);
    // Column widths go into the same document as the settings, so both reach disk in the one save
    // below.
    cfg::writeColumnWidths(file.document(), "TableFav", tk::StringGrid(2, 2, 0, 1));
    // Nothing reaches the disk before save.
    EXPECT_EQ(readFile(m_path), "[Favorites]\r\nFavCount=1\r\n[Settings]\r\nQueryInterval=7\r\n");
    ASSERT_TRUE(file.save());
    const std::string written = readFile(m_path);
    // The untouched [Favorites] keeps its place at the very start, while the new [TableFav]
    // section is added to the document.
    EXPECT_EQ(written.find("[Favorites]\r\nFavCount=1\r\n[Settings]\r\n"), 0U);
    EXPECT_NE(written.find("QueryInterval=4\r\n"), std::string::npos);
    EXPECT_NE(written.find("[TableFav]\r\nCol0="), std::string::npos);
}

TEST_F(SettingsDocument, AFileThatCouldNotBeReadIsNeverReplaced) {
    const fs::path folder = m_dir.file("folder.ini");
    fs::create_directory(folder);
    cfg::SettingsFile unreadable(folder);
    // Loading a directory fails.
    EXPECT_FALSE(unreadable.load());
    cfg::writeSettings(unreadable.document(), SettingsBlock{});
    // Save refuses after a failed load even with edits pending, so the directory is left as it
    // was.
    EXPECT_FALSE(unreadable.save());
    EXPECT_TRUE(fs::is_directory(folder));
#ifdef SKARVELL_TEST_POSIX
    ASSERT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
    cfg::SettingsFile fifo(m_path);
    EXPECT_FALSE(fifo.load());
    // The same holds for a FIFO: load fails, save refuses, and the FIFO stays.
    EXPECT_FALSE(fifo.save());
    EXPECT_EQ(fs::status(m_path).type(), fs::file_type::fifo);
#endif
}

// A file without its owner's write bit: chmod 444 on POSIX systems, the
// read-only attribute on Windows.
TEST_F(SettingsDocument, AReadOnlyFileIsReportedAndKeptWhole) {
    const std::string before = "[Settings]\r\nQueryInterval=7\r\n[Favorites]\r\nFavCount=1\r\n";
    writeFile(m_path, before);
    // Clears every write bit through std::filesystem, leaving read bits only.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    cfg::SettingsFile file(m_path);
    ASSERT_TRUE(file.load());
    cfg::writeSettings(file.document(), SettingsBlock{});
    // The save must fail and report it rather than leave the file half written.
    EXPECT_FALSE(file.save());
    EXPECT_EQ(readFile(m_path), before);
    // No temporary file from tempPathFor is left beside the settings after the failed save.
    EXPECT_FALSE(fs::exists(tk::tempPathFor(m_path)));
    // Masking with perms::all keeps only the permission bits for comparison.
    const fs::perms kept = fs::status(m_path).permissions() & fs::perms::all;
#ifdef _WIN32
    EXPECT_EQ(kept & fs::perms::owner_write, fs::perms::none) << "still read-only";
#else
    EXPECT_EQ(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#endif
    fs::permissions(m_path, fs::perms::owner_write, fs::perm_options::add); // to clean up
}

TEST(SettingsFields, EachKeyOnceWithItsKindAndCapacity) {
    struct Case {
        std::string_view section;
        std::string_view key;
        cfg::FieldKind kind;
        std::size_t capacity;
        bool written;
    };
    // Lookup ignores the case of both section and key (settings, reporter with discordinterval).
    // Capacity is 0 for the non-text kinds, and Player31 is found but marked as not written.
    const Case cases[] = {
        {"Settings", "QueryInterval", cfg::FieldKind::Number, 0, true},
        {"settings", "usePlayerColor", cfg::FieldKind::Flag, 0, true},
        {"Settings", "UTDir", cfg::FieldKind::Text, 254, true},
        {"Settings", "MasterserverURI", cfg::FieldKind::Text, 99, true},
        {"Settings", "Masterservers", cfg::FieldKind::Text, 399, true},
        {"Web-Server", "SaveTo", cfg::FieldKind::Text, 254, true},
        {"IRC", "server", cfg::FieldKind::Text, 100, true},
        {"IRC", "channel", cfg::FieldKind::Text, 29, true},
        {"IRC", "Port", cfg::FieldKind::Number, 0, true},
        {"IRC", "UseTLS", cfg::FieldKind::Flag, 0, true},
        {"IRC", "AcceptedCertificate", cfg::FieldKind::Text, 95, true},
        {"IRC", "SaslAccount", cfg::FieldKind::Text, 64, true},
        {"IRC", "SaslPassword", cfg::FieldKind::Text, 100, true},
        {"Reporter", "Watch", cfg::FieldKind::Text, 100, true},
        {"Reporter", "AutoWar", cfg::FieldKind::Flag, 0, true},
        {"Reporter", "AutoWarMinPlayers", cfg::FieldKind::Number, 0, true},
        {"Reporter", "AutoWarTeamA", cfg::FieldKind::Text, 19, true},
        {"Reporter", "Operators", cfg::FieldKind::Text, 255, true},
        {"Reporter", "ReportInterval", cfg::FieldKind::Number, 0, true},
        {"Filters", "ServerFilterText", cfg::FieldKind::Text, 100, true},
        {"Filters", "FavFilterMaxPing", cfg::FieldKind::Number, 0, true},
        {"Reporter", "DiscordWebhook", cfg::FieldKind::Text, 255, true},
        {"reporter", "discordinterval", cfg::FieldKind::Number, 0, true},
        {"Colors", "Player31", cfg::FieldKind::Number, 0, false},
    };
    for (const Case& c : cases) {
        const cfg::SettingsField* field = cfg::findSettingsField(c.section, c.key);
        ASSERT_NE(field, nullptr) << c.key;
        EXPECT_EQ(field->kind, c.kind) << c.key;
        EXPECT_EQ(field->capacity, c.capacity) << c.key;
        EXPECT_EQ(field->written, c.written) << c.key;
    }
    EXPECT_EQ(cfg::findSettingsField("Settings", "Player0"), nullptr);

    // Section and key are lower-cased and joined before insertion, so two entries differing only
    // in case count as a duplicate.
    std::set<std::string> seen;
    for (const cfg::SettingsField& field : cfg::settingsFields()) {
        EXPECT_TRUE(
            seen.insert(tk::asciiLower(std::string(field.section) + "/" + field.key)).second)
            << field.key << " is described twice";
    }
}

TEST(LocalPorts, ThreePortsThatCannotAllFitFallBackToTheDefault) {
    using Ports = std::array<std::uint16_t, 3>;
    // The three ports are the given base and the two after it.
    EXPECT_EQ(cfg::localUdpPorts(54321), (Ports{54321, 54322, 54323}));
    EXPECT_EQ(cfg::localUdpPorts(1000), (Ports{1000, 1001, 1002}));
    // 65533 is the largest base whose third port, 65535, still fits in 16 bits; from 65534 up, and
    // for 0 or negatives, the default base 54321 is used instead.
    EXPECT_EQ(cfg::localUdpPorts(65533), (Ports{65533, 65534, 65535}));
    EXPECT_EQ(cfg::localUdpPorts(65534), (Ports{54321, 54322, 54323}));
    EXPECT_EQ(cfg::localUdpPorts(0), (Ports{54321, 54322, 54323}));
    EXPECT_EQ(cfg::localUdpPorts(-1), (Ports{54321, 54322, 54323}));
}

} // namespace
