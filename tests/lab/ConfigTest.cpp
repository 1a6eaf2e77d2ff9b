/*
 * Exercises the lab's configuration parsers: parseServerOptions reads a comma-separated key=value
 * spec, and parseIni turns INI text into a LabConfig of server sections plus optional master and
 * Many sections. parseCommandLine combines --config files with --server, --master,
 * --more-master/-M and --many flags, and completed() range-checks a ServerOptions and fills in
 * defaults. Every rejection surfaces as a ConfigError, whose message for INI input begins with
 * "line N:". The tests fix which spellings are accepted, how values are trimmed, and which source
 * wins when a file and a flag both describe the master.
 */
#include "Config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace utlab {
namespace {

TEST(Config, ServerSpecSetsEveryKindOfValue) {
    // The spec has spaces after some commas, a name with an inner space, and a semicolon-separated
    // names list; capitalised "Shuffle" and lower-case "plain" and "latin1" each map to their
    // enumerators, and "yes" counts as true.
    const ServerOptions options = parseServerOptions(
        "name=Foo Bar, port=7777,players=16,version=469,gametype=CTFGame,loss=0.2,seed=5,"
        "oldorder=yes,echo=plain,encoding=latin1,names=Ann;Bo b ; Cy;final,hostport=8888,"
        "order=Shuffle");
    EXPECT_EQ(options.name, "Foo Bar");
    EXPECT_EQ(options.gamePort, 7777);
    EXPECT_EQ(options.players, 16);
    EXPECT_EQ(options.version, 469);
    EXPECT_EQ(options.gameType, "CTFGame");
    EXPECT_DOUBLE_EQ(options.loss, 0.2);
    EXPECT_EQ(options.seed, 5u);
    EXPECT_TRUE(options.oldOrder);
    EXPECT_EQ(options.echo, EchoStyle::Plain);
    EXPECT_EQ(options.charset, NameCharset::Latin1);
    // Spaces around each semicolon-separated name are trimmed while inner ones stay, so " Bo b "
    // becomes "Bo b"; "final" is kept as an ordinary name.
    EXPECT_EQ(options.playerNames, (std::vector<std::string>{"Ann", "Bo b", "Cy", "final"}));
    // hostport is a key of its own, set apart from port (gamePort); LabTest shows it as the port a
    // server reports rather than the one it binds.
    EXPECT_EQ(options.hostPort, 8888);
    EXPECT_EQ(options.order, DatagramOrder::Shuffle);
}

TEST(Config, IniHasOneSectionPerServer) {
    // CRLF and LF line ends are mixed, '#' and ';' both start comment lines, and keys and values
    // are trimmed around '='.
    const std::vector<ServerOptions> servers = parseIni("# lab\r\n"
                                                        "[Alpha]\r\n"
                                                        "players = 3\r\n"
                                                        "; comment\n"
                                                        "[Beta]\n"
                                                        "name = Beta Prime\n"
                                                        "Live = true\n")
                                                   .servers;
    ASSERT_EQ(servers.size(), 2u);
    // A section without a name key takes its header as the server name, while Beta's explicit name
    // key replaces its header.
    EXPECT_EQ(servers[0].name, "Alpha");
    EXPECT_EQ(servers[0].players, 3);
    EXPECT_EQ(servers[1].name, "Beta Prime");
    // The capitalised key "Live" still sets live, so keys are matched without regard to case.
    EXPECT_TRUE(servers[1].live);
}

TEST(Config, BadInputIsRejectedWithAReason) {
    struct Case {
        std::string ini;
        std::string reason;
    };
    // Each case pairs bad input with the start of the expected message; lines count from 1 and
    // point at the offending line, and 70000 and 65536 lie beyond the 16-bit port range.
    for (const Case& c : {Case{"players = 3", "line 1: key before the first [server] section"},
                          Case{"[A]\ncolour = red", "line 2: unknown key \"colour\""},
                          Case{"[A]\nplayers = many", "line 2: bad value \"many\" for players"},
                          Case{"[A]\nloss = 1.5", "line 2: bad value \"1.5\" for loss"},
                          Case{"[A]\nport = 70000", "line 2: bad value \"70000\" for port"},
                          Case{"[A]\nsilent = maybe", "line 2: bad value \"maybe\" for silent"},
                          Case{"[A]\norder = random", "line 2: bad value \"random\" for order"},
                          Case{"[A]\nhostport = 65536", "line 2: bad value \"65536\" for hostport"},
                          Case{"[A]\njust words", "line 2: expected key = value"},
                          Case{"[A", "line 1: a section header"}}) {
        try {
            (void)parseIni(c.ini);
            // Reached only when parseIni returned instead of throwing.
            ADD_FAILURE() << "accepted: " << c.ini;
        } catch (const ConfigError& error) {
            // Only the prefix is compared, so the message may carry more detail after it.
            EXPECT_TRUE(std::string(error.what()).starts_with(c.reason)) << error.what();
        }
    }
}

TEST(Config, CompletionChecksRangesAndFillsDefaults) {
    ServerOptions options;
    options.gameType = "CTFGame";
    options.players = 20;
    // With only game type and players set, completed() picks the map name and title from the game
    // type, takes maxPlayers from players (20 here) and returns a non-zero seed.
    const ServerOptions done = completed(options);
    EXPECT_EQ(done.mapName, "CTF-Face");
    EXPECT_EQ(done.mapTitle, "Facing Worlds");
    EXPECT_EQ(done.maxPlayers, 20);
    EXPECT_NE(done.seed, 0u);

    // Each spec parses; only completed() rejects it, so the range checks sit there and not in
    // parseServerOptions: players must not exceed maxplayers (5 > 4), and pace fails at both 0 and
    // 101.
    for (const char* options :
         {"players=65", "bots=33", "spectators=33", "version=450", "gametype=Football",
          "port=65535", "maxplayers=4,players=5", "latency=-1", "pace=0", "pace=101"}) {
        EXPECT_THROW((void)completed(parseServerOptions(options)), ConfigError) << options;
    }
}

TEST(Config, CommandLineTakesFileAndServers) {
    const std::vector<std::string_view> arguments = {"--server", "name=One", "--server=name=Two"};
    // --server takes its value either as the next argument or after '=', in the order the flags
    // appear.
    const CommandLine commandLine = parseCommandLine(arguments);
    ASSERT_EQ(commandLine.servers.size(), 2u);
    EXPECT_EQ(commandLine.servers[1].name, "Two");
    // A --config path that cannot be read throws rather than being skipped.
    const std::vector<std::string_view> missing = {"--config", "/nonexistent/lab.ini"};
    EXPECT_THROW((void)parseCommandLine(missing), ConfigError);
    const std::vector<std::string_view> unknown = {"--verbose"};
    EXPECT_THROW((void)parseCommandLine(unknown), ConfigError);
}

TEST(Config, MasterAndManySectionsAndFlags) {
    // "[master]" in lower case opens the same section as "[Master]", and "30 - 90" with spaces
    // around the dash still yields a low and a high bound.
    const LabConfig config = parseIni("[Alpha]\n"
                                      "[master]\n"
                                      "port = 28900\n"
                                      "greeting = secure-final\n"
                                      "chunks = 7\n"
                                      "behaviour = Slow\n"
                                      "entries = 5000\n"
                                      "[Many]\n"
                                      "count = 4000\n"
                                      "latency = 30 - 90\n");
    // Master and Many sections are not servers; only [Alpha] is counted.
    ASSERT_EQ(config.servers.size(), 1u);
    ASSERT_TRUE(config.master.has_value());
    EXPECT_EQ(config.master->port, 28900);
    EXPECT_EQ(config.master->greeting, Greeting::SecureFinal);
    EXPECT_EQ(config.master->chunks, 7);
    EXPECT_EQ(config.master->behaviour, MasterBehaviour::Slow);
    EXPECT_EQ(config.master->entries, 5000);
    EXPECT_EQ(config.many.count, 4000);
    EXPECT_EQ(config.many.latencyLowMs, 30);
    EXPECT_EQ(config.many.latencyHighMs, 90);
    // Without a master section the optional stays empty.
    EXPECT_FALSE(parseIni("[Alpha]\n").master.has_value());

    // The process id in the file name keeps concurrent test runs from sharing a file.
    const std::string ini =
        ::testing::TempDir() + "utlab_config_test_" + std::to_string(::getpid()) + ".ini";
    std::ofstream(ini) << "[Master]\nport = 28900\nchunks = 3\n";
    // --master comes before --config here, yet its greeting still overrides the file's, so flags
    // apply over the file regardless of argument order.
    const std::vector<std::string_view> arguments = {"--master", "greeting=none", "--config",
                                                     ini,        "--many",        "12"};
    const CommandLine commandLine = parseCommandLine(arguments);
    // The file is removed before any assertion can abort the test and leave it behind.
    std::remove(ini.c_str());
    ASSERT_TRUE(commandLine.master.has_value());
    EXPECT_EQ(commandLine.master->port, 28900); // from the file
    EXPECT_EQ(commandLine.master->chunks, 3);
    EXPECT_EQ(commandLine.master->greeting, Greeting::None); // the flag wins
    EXPECT_EQ(commandLine.many.count, 12);
    // --many given only a count keeps the default latency range of 25 to 250 ms.
    EXPECT_EQ(commandLine.many.latencyLowMs, 25);
    EXPECT_EQ(commandLine.many.latencyHighMs, 250);
}

TEST(Config, FurtherMasterSectionsAndFlagsAddMasters) {
    // The first master section fills config.master, and every later one, even one after a server
    // section, is appended to moreMasters in order.
    const LabConfig config = parseIni("[Master]\n"
                                      "port = 28900\n"
                                      "[Master]\n"
                                      "port = 28901\n"
                                      "skip = 20\n"
                                      "entries = 30\n"
                                      "[Alpha]\n"
                                      "[Master]\n"
                                      "behaviour = silent\n");
    ASSERT_TRUE(config.master.has_value());
    EXPECT_EQ(config.master->port, 28900);
    // The first master sets no skip, which defaults to 0.
    EXPECT_EQ(config.master->skip, 0);
    ASSERT_EQ(config.moreMasters.size(), 2u);
    EXPECT_EQ(config.moreMasters[0].port, 28901);
    EXPECT_EQ(config.moreMasters[0].skip, 20);
    EXPECT_EQ(config.moreMasters[0].entries, 30);
    EXPECT_EQ(config.moreMasters[1].behaviour, MasterBehaviour::Silent);
    EXPECT_EQ(config.servers.size(), 1u);

    // --more-master and -M both append to moreMasters in order, while --master sets the primary
    // master whatever its position.
    const std::vector<std::string_view> arguments = {"--more-master", "behaviour=refuse", "-M",
                                                     "skip=3",        "--master",         "port=7"};
    const CommandLine commandLine = parseCommandLine(arguments);
    ASSERT_TRUE(commandLine.master.has_value());
    EXPECT_EQ(commandLine.master->port, 7);
    ASSERT_EQ(commandLine.moreMasters.size(), 2u);
    EXPECT_EQ(commandLine.moreMasters[0].behaviour, MasterBehaviour::Refuse);
    EXPECT_EQ(commandLine.moreMasters[1].skip, 3);
    // parseMasterOptions rejects a negative skip on its own, without completion.
    EXPECT_THROW((void)parseMasterOptions("skip=-1"), ConfigError);
}

TEST(Config, BadMasterAndManyValuesAreRejected) {
    // players is not a master key, a count above 10000 is refused, and a latency range whose low
    // exceeds its high is refused.
    for (const std::string_view ini :
         {"[Master]\ngreeting = hello", "[Master]\nbehaviour = rude", "[Master]\nchunks = 0",
          "[Master]\nport = 65536", "[Master]\nentries = -2", "[Master]\nplayers = 3",
          "[Many]\ncount = 10001", "[Many]\nlatency = 250-25", "[Many]\nlatency = fast"}) {
        EXPECT_THROW((void)parseIni(ini), ConfigError) << ini;
    }
    // A bare word with no '=' is rejected by both spec parsers, although ManyServersTest shows
    // that a bare number is accepted as the count.
    EXPECT_THROW((void)parseMasterOptions("port"), ConfigError);
    EXPECT_THROW((void)parseManyOptions("lots"), ConfigError);
}

} // namespace
} // namespace utlab
