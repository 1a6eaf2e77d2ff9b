// The preferences dialog: how its controls are filled from the settings and
// read back, its checks, its colour buttons, and the main window's command
// that shows it, stores, writes and applies the settings.

#include "app/PreferenceValues.h"
#include "app/PreferencesDialog.h"
#include "app/QueryMain.h"
#include "settings/SettingsFields.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A block with a value different from the default in every field the dialog
// edits.
cfg::SettingsBlock unusualSettings() {
    // Each value is chosen so that it can be recognised after a fill-and-write round trip. Any
    // field left at its default would pass even if the dialog ignored it.
    cfg::SettingsBlock s;
    s.FirstRun = false;
    s.QueryInterval = 45;
    s.QueryTimeout = 3500;
    // The retry list starts at 1, so a stored 2 sits at item index 1. The retries test below uses
    // the same mapping: item 0 stores 1.
    s.MaxTimeout = 2;
    s.qryFavsOnStartup = true;
    s.qryMasterOnStartup = false;
    // With the master query off and the list load on, the server-list radio group shows item 1.
    // Item 0 is the master, item 1 loads the list and item 2 does neither.
    s.LoadListOnStartup = true;
    s.PingInterval = 35;
    s.usePlayerColor = false;
    s.UTDir = "/games/ut";
    s.DoHTTP = false;
    s.UTINIBackup = false;
    s.MasterserverURI = "master.example.net:27900";
    s.Masterservers = "one.example.net:28900,two.example.net:27900";
    s.AutoPingFavs = false;
    s.AutoInterval = 17;
    s.Background = 0x101010;
    s.Grid = 0x202020;
    s.Font = 0x303030;
    s.TeamA = 0x404040;
    s.TeamB = 0x505050;
    s.AutoSaveStats = true;
    s.SaveStatsInterval = 90;
    s.StatsWidth = 640;
    s.StatsHeight = 480;
    s.SaveTo = "/srv/www/stats";
    s.server = "irc.example.org";
    s.Port = 6669;
    s.channel = "#clan";
    s.nickname = "reporter";
    s.UseTLS = true;
    s.SaslAccount = "clan";
    s.SaslPassword = "pw with blanks";
    s.HostAutoUpdate = false;
    s.Spree = true;
    s.Health = false;
    s.Weapon = true;
    s.Inventory = true;
    // The dialog uses three consecutive local ports from this first one, so its last-port label
    // reads 40002.
    s.Ports = 40000;
    return s;
}

// Every written setting of two blocks, compared through the settings table,
// so that a field added to the table is compared too.
void expectSameSettings(const cfg::SettingsBlock& actual, const cfg::SettingsBlock& expected) {
    // The loop walks the settings table rather than naming fields, so every written field the
    // table lists is compared.
    for (const cfg::SettingsField& field : cfg::settingsFields()) {
        if (!field.written) {
            continue; // the player colours: checked on their own
        }
        // Both sides are compared as their written text. A failure then names the INI section and
        // key instead of a struct member.
        EXPECT_EQ(field.valueText(actual), field.valueText(expected))
            << "[" << field.section << "] " << field.key;
    }
}

// A preferences dialog alone on its own fake platform, with no main window. The platform is
// declared first so that it is built before the dialog that takes it.
struct Dialog {
    fake::FakePlatform platform;
    app::TfrmPref pref{platform};
};

// Fills the controls from the unusual block, checks a sample of them, then writes them into a
// default block. The result must match the source.
TEST(Preferences, FilledFromSettingsTheControlsShowThemAndGiveThemBack) {
    Dialog d;
    auto& p = d.pref;
    const cfg::SettingsBlock settings = unusualSettings();
    p.FillFromSettings(settings);

    // A few controls by hand, so that two settings swapped both ways show.
    EXPECT_EQ(p.pref_QueryInterval.text(), "45");
    // MaxTimeout 2 maps to index 1, and Ports 40000 gives a last port of 40000 + 2. The radio
    // group shows item 1 because only LoadListOnStartup is set.
    EXPECT_EQ(p.pref_MaxTimeout.itemIndex(), 1);
    EXPECT_EQ(p.txtPortsEnd.text(), "40002");
    EXPECT_EQ(p.pref_qryMasterOnStartup.itemIndex(), 1);
    EXPECT_FALSE(p.pref_bQryHealth.checked());
    EXPECT_TRUE(p.pref_bQryWeapon.checked());
    EXPECT_TRUE(p.pref_bQrySpree.checked());
    EXPECT_EQ(p.pref_IRCChannel.text(), "#clan");
    EXPECT_EQ(p.pref_IRCNick.text(), "reporter");
    EXPECT_EQ(p.pref_SaveStatsInterval.text(), "90");
    EXPECT_EQ(p.pref_SaveStatsInterval.itemIndex(), 12);
    EXPECT_EQ(p.Grid, 0x202020);
    EXPECT_EQ(p.Font, 0x303030);

    // Only written fields are compared, so player slot 20 is set to a marked value. The later
    // check shows that WriteToSettings leaves it alone.
    cfg::SettingsBlock target; // defaults everywhere
    target.Player[20] = 255;
    p.WriteToSettings(target);
    expectSameSettings(target, settings);
    EXPECT_EQ(target.Player[20], 255);
}

// The TLS box's handler only acts on a change of the check. Filling with TLS on keeps the stored
// 6667, but checking it again swaps 6667 for 6697, and unchecking swaps it back.
TEST(Preferences, TheIrcPageSuggestsTheTlsPortAndKeepsTheAcceptedCertificate) {
    Dialog d;
    auto& p = d.pref;
    cfg::SettingsBlock settings;
    settings.UseTLS = true;
    settings.Port = 6667; // as the user stored it: filling changes nothing
    p.FillFromSettings(settings);
    EXPECT_EQ(p.pref_IRCPort.text(), "6667");
    p.pref_IRCUseTLS.setChecked(false);
    p.pref_IRCUseTLS.setChecked(true);
    EXPECT_EQ(p.pref_IRCPort.text(), "6697");
    p.pref_IRCUseTLS.setChecked(false);
    EXPECT_EQ(p.pref_IRCPort.text(), "6667");
    // A port the user typed, other than the two usual ones, is not replaced when TLS is turned on.
    p.pref_IRCPort.setText("7000");
    p.pref_IRCUseTLS.setChecked(true);
    EXPECT_EQ(p.pref_IRCPort.text(), "7000");
    cfg::SettingsBlock target;
    // The dialog has no control for the accepted certificate, so a value already in the target
    // must come through WriteToSettings unchanged.
    target.AcceptedCertificate = "AB:CD";
    p.WriteToSettings(target);
    EXPECT_EQ(target.AcceptedCertificate.str(), "AB:CD");
    EXPECT_TRUE(target.UseTLS);
    EXPECT_EQ(target.Port, 7000);
}

// Every player slot gets a distinct value (slot * 1000 + 7), so any slot that was moved or reset
// shows in the comparison. Confirming also clears FirstRun, which starts out true.
TEST(Preferences, ConfirmingTurnsFirstRunOffAndKeepsThePlayerColours) {
    Dialog d;
    cfg::SettingsBlock target;
    for (std::size_t slot = 0; slot < target.Player.size(); ++slot) {
        target.Player[slot] = static_cast<tk::Color>(slot * 1000 + 7);
    }
    const auto before = target.Player;
    ASSERT_TRUE(target.FirstRun);
    d.pref.FillFromSettings(target);
    d.pref.WriteToSettings(target);
    EXPECT_FALSE(target.FirstRun);
    EXPECT_EQ(target.Player, before);
}

// For each numeric box, text that is not a whole int32 stores the box's fallback. A number below
// the box's least stores that least; any other number is stored as typed.
TEST(Preferences, TextThatIsNoNumberStoresTheFallbackAndOtherNumbersAsTyped) {
    struct Case {
        tk::Edit app::TfrmPref::*edit;
        std::int32_t cfg::SettingsBlock::*setting;
        std::int32_t fallback;
        std::int32_t least; // a smaller number stores this
    };
    using P = app::TfrmPref;
    using S = cfg::SettingsBlock;
    // Using the int32 minimum as the least makes std::max(typed, least) equal typed. Those boxes
    // have no lower bound.
    constexpr std::int32_t kAny = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {&P::pref_QueryTimeout, &S::QueryTimeout, 2000, 1000},
        {&P::pref_PingInterval, &S::PingInterval, 20, 0},
        {&P::pref_AutoPingFavsInterval, &S::AutoInterval, 5, kAny},
        {&P::pref_StatsWidth, &S::StatsWidth, 400, kAny},
        {&P::pref_StatsHeight, &S::StatsHeight, 300, kAny},
        {&P::pref_IRCPort, &S::Port, 6667, kAny},
    };
    for (const Case& c : cases) {
        Dialog d;
        d.pref.FillFromSettings(unusualSettings());
        cfg::SettingsBlock target;
        // "12x" fails because the whole text must be a number. "99999999999" fails because it
        // overflows int32. Both store the fallback, like an empty or alphabetic box.
        for (const char* text : {"abc", "", "12x", "99999999999"}) {
            SCOPED_TRACE(text);
            (d.pref.*c.edit).setText(text);
            d.pref.WriteToSettings(target);
            EXPECT_EQ(target.*c.setting, c.fallback);
        }
        // Tracing QueryTimeout, whose least is 1000: 0, -5 and 7 all store 1000, and 1500 stores
        // 1500. For the port, -5 is stored as -5.
        for (const std::int32_t typed : {0, -5, 7, 1500}) {
            (d.pref.*c.edit).setText(std::to_string(typed));
            d.pref.WriteToSettings(target);
            EXPECT_EQ(target.*c.setting, std::max(typed, c.least));
        }
    }

    // The two combo boxes follow the same rule with their own fallbacks: 2 for the query interval
    // and 60 for the stats-save interval.
    Dialog d;
    d.pref.FillFromSettings(unusualSettings());
    d.pref.pref_QueryInterval.setText("x");
    d.pref.pref_SaveStatsInterval.setText("soon");
    cfg::SettingsBlock target;
    d.pref.WriteToSettings(target);
    EXPECT_EQ(target.QueryInterval, 2);
    EXPECT_EQ(target.SaveStatsInterval, 60);
}

// A stored retry count that is not one of the list's items selects nothing and shows empty text.
// Writing back then stores 3.
TEST(Preferences, RetriesOutsideTheListShowNoItemAndStoreThree) {
    for (const std::int32_t stored : {7, 0, -1}) {
        SCOPED_TRACE(stored);
        Dialog d;
        cfg::SettingsBlock settings;
        settings.MaxTimeout = stored;
        d.pref.FillFromSettings(settings);
        EXPECT_EQ(d.pref.pref_MaxTimeout.itemIndex(), -1);
        EXPECT_EQ(d.pref.pref_MaxTimeout.text(), "");
        d.pref.WriteToSettings(settings);
        EXPECT_EQ(settings.MaxTimeout, 3);
    }
    // 5 is in the list, so it is shown. Picking item 0 afterwards stores 1.
    Dialog d;
    cfg::SettingsBlock settings;
    settings.MaxTimeout = 5;
    d.pref.FillFromSettings(settings);
    EXPECT_EQ(d.pref.pref_MaxTimeout.text(), "5");
    d.pref.pref_MaxTimeout.setItemIndex(0);
    d.pref.WriteToSettings(settings);
    EXPECT_EQ(settings.MaxTimeout, 1);
}

// Leaving either the query-interval box or the retries box checks the query interval. Values from
// 1 to 600 stay. Anything else, including empty or non-numeric text, becomes "2".
TEST(Preferences, LeavingEitherBoxPutsAnUnusableQueryIntervalBackToTwo) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    // " 7" passes unchanged, leading blank included. The check accepts it as 7 but does not
    // rewrite what was typed.
    const Case cases[] = {{"0", "2"},     {"601", "2"}, {"abc", "2"}, {"", "2"},   {"-1", "2"},
                          {"600", "600"}, {"1", "1"},   {"45", "45"}, {" 7", " 7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        for (tk::ComboBox app::TfrmPref::*left :
             {&app::TfrmPref::pref_QueryInterval, &app::TfrmPref::pref_MaxTimeout}) {
            Dialog d;
            d.pref.pref_QueryInterval.setText(c.typed);
            (d.pref.*left).exit();
            EXPECT_EQ(d.pref.pref_QueryInterval.text(), c.kept);
        }
    }
}

// A timeout of 0 would never fire, and a silent server would never be given
// up; a ping interval below 0 is none. Leaving the box shows what is used.
TEST(Preferences, LeavingTimeoutOrPingIntervalShowsTheValueThatWillBeUsed) {
    struct Case {
        tk::Edit app::TfrmPref::*edit;
        const char* typed;
        const char* shown;
    };
    using P = app::TfrmPref;
    const Case cases[] = {
        {&P::pref_QueryTimeout, "0", "1000"},    {&P::pref_QueryTimeout, "999", "1000"},
        {&P::pref_QueryTimeout, "-20", "1000"},  {&P::pref_QueryTimeout, "1000", "1000"},
        {&P::pref_QueryTimeout, "2500", "2500"}, {&P::pref_QueryTimeout, "soon", "2000"},
        {&P::pref_PingInterval, "-1", "0"},      {&P::pref_PingInterval, "0", "0"},
        {&P::pref_PingInterval, "35", "35"},     {&P::pref_PingInterval, "", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialog d;
        (d.pref.*c.edit).setText(c.typed);
        (d.pref.*c.edit).exit();
        EXPECT_EQ((d.pref.*c.edit).text(), c.shown);
    }
}

// The last port is the first plus 2. A first port is usable only from 1 to 65533, so that all
// three ports stay within 65535. Any other text shows 54323 and stores the default 54321.
TEST(Preferences, TheLastLocalPortShowsThePortThatWillBeUsed) {
    struct Case {
        const char* typed;
        const char* last;
        std::int32_t stored;
    };
    const Case cases[] = {
        {"1000", "1002", 1000},    {"1", "3", 1},
        {"65533", "65535", 65533}, {"abc", "54323", 54321},
        {"", "54323", 54321},      {"0", "54323", 54321},
        {"-3", "54323", 54321},    {"65534", "54323", 54321},
        {"70000", "54323", 54321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialog d;
        d.pref.pref_PortsBegin.setText(c.typed);
        // The label updates as the text changes, with no exit or write needed.
        EXPECT_EQ(d.pref.txtPortsEnd.text(), c.last);
        cfg::SettingsBlock target;
        d.pref.WriteToSettings(target);
        EXPECT_EQ(target.Ports, c.stored);
    }
}

// The radio group stores the two flags together. Item 0 sets only the master query, item 1 only
// the list load, and item 2 or no selection clears both.
TEST(Preferences, TheRadioGroupStoresTheServerListAction) {
    struct Case {
        int item;
        bool master, load;
    };
    const Case cases[] = {
        {0, true, false}, {1, false, true}, {2, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Dialog d;
        cfg::SettingsBlock target;
        target.qryMasterOnStartup = true;
        target.LoadListOnStartup = true;
        d.pref.FillFromSettings(target);
        // When both flags are stored as true, filling selects item 0. The master query takes
        // precedence over the list load.
        EXPECT_EQ(d.pref.pref_qryMasterOnStartup.itemIndex(), 0); // master wins
        d.pref.pref_qryMasterOnStartup.setItemIndex(c.item);
        d.pref.WriteToSettings(target);
        EXPECT_EQ(target.qryMasterOnStartup, c.master);
        EXPECT_EQ(target.LoadListOnStartup, c.load);
    }
}

// Each text box's maximum length is the capacity of its settings field. Text typed past it is cut
// to exactly that many characters, and that text is what gets stored.
TEST(Preferences, TextBoxesTakeNoMoreThanTheirSettingKeeps) {
    struct Case {
        tk::Edit app::TfrmPref::*edit;
        const char* section;
        const char* key;
    };
    using P = app::TfrmPref;
    const Case cases[] = {
        {&P::pref_MasterserverURI, "Settings", "MasterserverURI"},
        {&P::pref_UTPath, "Settings", "UTDir"},
        {&P::pref_StatsSaveDir, "Web-Server", "SaveTo"},
        {&P::pref_IRCServer, "IRC", "server"},
        {&P::pref_IRCChannel, "IRC", "channel"},
        {&P::pref_IRCNick, "IRC", "nickname"},
        {&P::pref_IRCSaslAccount, "IRC", "SaslAccount"},
        {&P::pref_IRCSaslPassword, "IRC", "SaslPassword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The field is looked up by section and key, so a renamed key fails here before the
        // capacity is used.
        const cfg::SettingsField* field = cfg::findSettingsField(c.section, c.key);
        ASSERT_NE(field, nullptr);
        Dialog d;
        tk::Edit& edit = d.pref.*c.edit;
        EXPECT_EQ(edit.maxLength(), field->capacity);
        const std::string exact(field->capacity, 'a');
        edit.setText(exact + "bcd");
        EXPECT_EQ(edit.text(), exact);
        cfg::SettingsBlock target;
        d.pref.WriteToSettings(target);
        EXPECT_EQ(field->valueText(target), exact);
    }
    Dialog d;
    // Three characters are enough for the largest valid query interval, 600.
    EXPECT_EQ(d.pref.pref_QueryInterval.maxLength(), 3u);
}

// After filling, the colour page's samples show the five stored colours. Both font labels share
// the one font colour.
TEST(Preferences, ColourButtonsOpenOnTheLastChoiceAndCancelChangesNothing) {
    Dialog d;
    auto& p = d.pref;
    cfg::SettingsBlock settings = unusualSettings();
    p.FillFromSettings(settings);
    // The colour page is shown before the samples are checked.
    p.TabSheet6.show();
    EXPECT_EQ(p.gfx_background.brushColor(), 0x101010);
    EXPECT_EQ(p.gfx_line.penColor(), 0x202020);
    EXPECT_EQ(p.gfx_label1.fontColor(), 0x303030);
    EXPECT_EQ(p.gfx_label2.fontColor(), 0x303030);
    EXPECT_EQ(p.gfx_red.penColor(), 0x404040);
    EXPECT_EQ(p.gfx_blue.penColor(), 0x505050);

    struct Step {
        tk::Button app::TfrmPref::*button;
        std::optional<tk::Color> answer;
    };
    using P = app::TfrmPref;
    // A nullopt answer stands for a cancelled colour dialog. Here red is cancelled once and then
    // chosen.
    const Step steps[] = {
        {&P::cmd_colBackground, 0x0000AA}, {&P::cmd_colred, std::nullopt},
        {&P::cmd_colred, 0x0000BB},        {&P::cmd_colblue, 0x0000CC},
        {&P::cmd_colGrid, 0x0000DD},       {&P::cmd_colFont, 0x0000EE},
    };
    // Each click takes the next queued answer. The platform records the colour each dialog opened
    // on.
    for (const Step& step : steps) {
        d.platform.colorAnswers.push_back(step.answer);
        (p.*step.button).click();
    }
    // Each opening starts on the colour last chosen, not on the member's.
    const std::vector<tk::Color> starts = {0, 0x0000AA, 0x0000AA, 0x0000BB, 0x0000CC, 0x0000DD};
    // The first dialog opens on 0, not on the background's 0x101010. Each later one opens on the
    // last colour chosen, so the cancelled red does not move the start.
    EXPECT_EQ(d.platform.colorDialogStarts, starts);
    EXPECT_EQ(p.gfx_background.brushColor(), 0x0000AA);
    EXPECT_EQ(p.gfx_red.penColor(), 0x0000BB);
    EXPECT_EQ(p.gfx_blue.penColor(), 0x0000CC);
    EXPECT_EQ(p.gfx_line.penColor(), 0x0000DD);
    EXPECT_EQ(p.gfx_label1.fontColor(), 0x0000EE);

    // The chosen colours reach the settings only through WriteToSettings, member by member.
    p.WriteToSettings(settings);
    EXPECT_EQ(settings.Background, 0x0000AA);
    EXPECT_EQ(settings.TeamA, 0x0000BB);
    EXPECT_EQ(settings.TeamB, 0x0000CC);
    EXPECT_EQ(settings.Grid, 0x0000DD);
    EXPECT_EQ(settings.Font, 0x0000EE);

    // A cancelled dialog leaves the colour where it was.
    d.platform.colorAnswers.push_back(std::nullopt);
    // A cancel leaves the dialog's Grid member at the colour last chosen.
    p.cmd_colGrid.click();
    EXPECT_EQ(p.Grid, 0x0000DD);
}

// The main window on the fake platform, its settings file in a fresh folder.
struct MainWindow {
    // The folder is declared first, so the settings file's location exists before the platform and
    // the main window use it.
    fake::TempFolder folder;
    fake::FakePlatform platform;
    std::unique_ptr<app::TQueryMain> main;

    app::TQueryMain& start() {
        main = std::make_unique<app::TQueryMain>(platform, folder.file("skarvell.ini").string());
        main->FormCreate();
        return *main;
    }
    // Whether the settings file exists, as a sign that anything was written to it.
    [[nodiscard]] bool written() const {
        return std::filesystem::exists(folder.file("skarvell.ini"));
    }
    [[nodiscard]] std::string ini() const {
        return fake::readFile(folder.file("skarvell.ini").string());
    }
    // Answers the next showing of the dialog after changing its controls.
    void answer(tk::ModalResult result, std::function<void(app::TfrmPref&)> edit) {
        // Queues the dialog's result. The callback runs while the dialog is modal, so edits happen
        // before the result is acted on.
        platform.modalAnswers.push_back(result);
        platform.onModal = [this, edit = std::move(edit)](tk::Form& form) {
            // The assertion fails if the main window showed any form other than its preferences
            // dialog.
            ASSERT_EQ(&form, &main->frmPref.form);
            edit(main->frmPref);
        };
    }
};

// These edits touch each kind of control: an interval, the ports, the master address, a combo box,
// the radio group and a check box.
void editSome(app::TfrmPref& p) {
    p.pref_QueryInterval.setText("7");
    p.pref_PortsBegin.setText("41000");
    p.pref_PingInterval.setText("55");
    p.pref_MasterserverURI.setText("list.example.org:28901");
    p.pref_SaveStatsInterval.setText("240");
    p.pref_qryMasterOnStartup.setItemIndex(2);
    p.pref_bQrySpree.setChecked(true);
}

// Both Cancel and None discard the edits. The settings, the file and the running state must stay
// as they were at start.
TEST(Preferences, DiscardingChangesNothingWritesNothingAndAppliesNothing) {
    MainWindow w;
    auto& m = w.start();
    const cfg::SettingsBlock before = m.settings;
    for (const auto result : {tk::ModalResult::Cancel, tk::ModalResult::None}) {
        w.answer(result, editSome);
        m.actPreferences.execute();
        expectSameSettings(m.settings, before);
        EXPECT_TRUE(m.settings.FirstRun);
        EXPECT_FALSE(w.written());
        // 54322 is the default first port 54321 plus 1. The status socket uses the second of the
        // three ports, and the progress maximum 2 is the default query interval.
        EXPECT_EQ(m.watch.statusQuery.udpsock.localPort(), 54322);
        EXPECT_EQ(m.progtimer.max(), 2);
    }
    // The dialog was shown once per loop pass, and nothing raised a message.
    EXPECT_EQ(w.platform.modalForms, (std::vector<std::string>{"Preferences", "Preferences"}));
    EXPECT_TRUE(w.platform.messages.empty());

    // The next showing starts from the settings again, not from the edits.
    w.platform.onModal = [&m](tk::Form&) {
        EXPECT_EQ(m.frmPref.pref_QueryInterval.text(), "2");
        EXPECT_EQ(m.frmPref.pref_PortsBegin.text(), "54321");
        EXPECT_EQ(m.frmPref.pref_qryMasterOnStartup.itemIndex(), 2);
        EXPECT_FALSE(m.frmPref.pref_bQrySpree.checked());
    };
    m.actPreferences.execute();
}

// Confirming updates the settings, writes the file with CRLF lines, and reconfigures the running
// objects at once.
TEST(Preferences, ConfirmingStoresWritesAndPutsEverySettingIntoEffect) {
    MainWindow w;
    auto& m = w.start();
    // The player slot is not shown in the dialog, so it must survive the confirm.
    m.settings.Player[20] = 255;
    w.answer(tk::ModalResult::Ok, editSome);
    m.actPreferences.execute();

    EXPECT_TRUE(w.platform.messages.empty());
    EXPECT_FALSE(m.settings.FirstRun);
    EXPECT_EQ(m.settings.QueryInterval, 7);
    EXPECT_EQ(m.settings.Ports, 41000);
    EXPECT_TRUE(m.settings.Spree);
    EXPECT_EQ(m.settings.Player[20], 255);

    const std::string ini = w.ini();
    for (const char* line : {"FirstRun=0\r\n", "QueryInterval=7\r\n", "Ports=41000\r\n",
                             "MasterserverURI=list.example.org:28901\r\n", "Spree=1\r\n",
                             "SaveStatsInterval=240\r\n"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    }
    // In effect at once: sockets on the new ports, the progress of the query
    // interval, the master address, the ping and save intervals, the roster
    // with its spree column.
    EXPECT_EQ(m.favouriteServers.udpfavping.localPort(), 41000);
    // The three sockets take 41000, 41001 and 41002 in this order: favourites ping, status query,
    // server-list ping.
    EXPECT_EQ(m.watch.statusQuery.udpsock.localPort(), 41001);
    EXPECT_EQ(m.serverList.udpping.localPort(), 41002);
    EXPECT_EQ(m.progtimer.max(), 7);
    EXPECT_EQ(m.serverList.mastercon.host(), "list.example.org");
    EXPECT_EQ(m.serverList.mastercon.port(), 28901);
    EXPECT_EQ(m.serverList.pingtimer.interval(), 55);
    // The stats-save timer counts in milliseconds: 240 seconds give 240000. The ping timer takes
    // 55 as it was typed.
    EXPECT_EQ(m.warRecorder.timerStatsSave.interval(), 240000);
    bool spreeColumn = false;
    // The roster's header row is scanned for a "Spree" cell. It appears because Spree is now on.
    for (int c = 0; c < m.Rooster.colCount(); ++c) {
        spreeColumn = spreeColumn || m.Rooster.cell(c, 0) == "Spree";
    }
    EXPECT_TRUE(spreeColumn);
}

// Settings the dialog does not show (the filter bars, the automatic war, the
// reporter's keys) come through a confirmed dialog unchanged.
TEST(Preferences, ConfirmingKeepsTheSettingsTheDialogDoesNotShow) {
    // Keys with no control in the dialog are set on the live settings first. A confirm that
    // replaced the whole block with the dialog's values would lose them.
    MainWindow w;
    auto& m = w.start();
    m.settings.ServerFilterText = "lab -duel";
    m.settings.FavFilterHideFull = true;
    m.settings.AutoWar = true;
    m.settings.AutoWarMinPlayers = 4;
    m.settings.Operators = "Ragnar!*@sk.example.net";
    m.settings.Watch = "ut.example.net:7777";
    w.answer(tk::ModalResult::Ok, editSome);
    m.actPreferences.execute();
    EXPECT_EQ(m.settings.QueryInterval, 7); // the dialog's own edit took
    EXPECT_EQ(m.settings.ServerFilterText.str(), "lab -duel");
    EXPECT_TRUE(m.settings.FavFilterHideFull);
    EXPECT_TRUE(m.settings.AutoWar);
    EXPECT_EQ(m.settings.AutoWarMinPlayers, 4);
    EXPECT_EQ(m.settings.Operators.str(), "Ragnar!*@sk.example.net");
    EXPECT_EQ(m.settings.Watch.str(), "ut.example.net:7777");
    // The kept value is also written to the file, not only held in memory.
    EXPECT_NE(w.ini().find("ServerFilterText=lab -duel\r\n"), std::string::npos);
}

// Enter saves from the box the user is typing in: it was never left, and its
// check runs before anything is stored.
TEST(Preferences, SavingRunsTheChecksOfBoxesThatWereNeverLeft) {
    // The boxes are changed while the dialog is modal and never exited. Confirming must still
    // apply each box's exit check.
    MainWindow w;
    auto& m = w.start();
    w.answer(tk::ModalResult::Ok, [](app::TfrmPref& p) {
        p.pref_QueryInterval.setText("0");
        p.pref_QueryTimeout.setText("0");
        p.pref_PingInterval.setText("-4");
    });
    m.actPreferences.execute();
    EXPECT_TRUE(w.platform.messages.empty());
    // The same rules as on exit apply: interval 0 becomes 2, timeout 0 becomes 1000, and ping -4
    // becomes 0. No message is shown.
    EXPECT_EQ(m.settings.QueryInterval, 2);
    EXPECT_EQ(m.settings.QueryTimeout, 1000);
    EXPECT_EQ(m.settings.PingInterval, 0);
    // The corrected timeout is also written back into the box, not only into the settings.
    EXPECT_EQ(m.frmPref.pref_QueryTimeout.text(), "1000");
    EXPECT_NE(w.ini().find("QueryTimeout=1000\r\n"), std::string::npos);
}

// A first local port that is none is refused with a message, and the dialog
// comes back with what was typed, instead of another port in silence.
TEST(Preferences, AFirstLocalPortOutOfRangeIsRefusedWithAMessage) {
    // Two Ok answers are queued. The first showing types the bad port and is refused; the second
    // types 41000 and is accepted.
    for (const char* typed : {"65534", "0", "-3", "70000", "abc"}) {
        SCOPED_TRACE(typed);
        MainWindow w;
        auto& m = w.start();
        std::vector<std::string> shown;
        w.platform.modalAnswers = {tk::ModalResult::Ok, tk::ModalResult::Ok};
        w.platform.onModal = [&](tk::Form&) {
            shown.push_back(m.frmPref.pref_PortsBegin.text());
            if (shown.size() == 1) {
                m.frmPref.pref_PortsBegin.setText(typed);
            } else {
                m.frmPref.pref_PortsBegin.setText("41000");
            }
        };
        m.actPreferences.execute();
        // The refusal shows exactly one message. The second showing finds the refused text still
        // in the box, not a replacement port.
        EXPECT_EQ(w.platform.messages, std::vector<std::string>{app::kFirstLocalPortRefused});
        EXPECT_EQ(shown, (std::vector<std::string>{"54321", typed}));
        EXPECT_EQ(m.settings.Ports, 41000);
    }
    // Refused and then discarded: nothing is stored or written.
    MainWindow w;
    auto& m = w.start();
    w.answer(tk::ModalResult::Ok, [](app::TfrmPref& p) { p.pref_PortsBegin.setText("65534"); });
    m.actPreferences.execute();
    EXPECT_EQ(w.platform.messages, std::vector<std::string>{app::kFirstLocalPortRefused});
    EXPECT_EQ(m.settings.Ports, 54321);
    EXPECT_FALSE(w.written());
}

// The prepared file turns on the master query at startup. Starting therefore opens the master
// connection once before the dialog is used.
TEST(Preferences, ConfirmingWhileTheMasterIsAskedAsksItsNewAddress) {
    MainWindow w;
    fake::writeFile(
        w.folder.file("skarvell.ini"),
        "[Settings]\r\nqryMasterOnStartup=1\r\nMasterserverURI=old.example.org:28901\r\n"
        "Masterservers=\r\n");
    auto& m = w.start();
    // The fake TCP driver is looked up by the address of the master connection it serves.
    const fake::FakeTcpDriver& tcp = *w.platform.tcp.at(&m.serverList.mastercon);
    ASSERT_EQ(tcp.opens, 1);
    ASSERT_TRUE(m.serverList.master->querying());

    // A master address without a port uses the master's usual one.
    w.answer(tk::ModalResult::Ok,
             [](app::TfrmPref& p) { p.pref_MasterserverURI.setText("list.example.org"); });
    m.actPreferences.execute();
    // Confirming a new address closes the running query and opens a new one. With no port given,
    // the new one uses 28900.
    EXPECT_EQ(tcp.closes, 1);
    EXPECT_EQ(tcp.opens, 2);
    EXPECT_EQ(tcp.openedHost, "list.example.org");
    EXPECT_EQ(tcp.openedPort, 28900);
    EXPECT_TRUE(m.serverList.master->querying());
    // The status caption names the new host and the port actually used.
    EXPECT_EQ(m.lblNumServers.caption(), "Connecting to list.example.org:28900\xE2\x80\xA6");
    EXPECT_TRUE(w.platform.messages.empty());
}

// The masters asked at once: added (several at a time, each once), removed
// and moved on the Masterserver page, kept in the settings in their order and
// asked as they stand once confirmed.
TEST(Preferences, TheMastersAskedAtOnceAreAddedRemovedAndReordered) {
    // The dialog's master list starts with four masters. Additions are split at commas, trimmed,
    // and given port 28900 when they lack one. A name already in the list, compared without case,
    // is not added again.
    Dialog d;
    auto& p = d.pref;
    const auto items = [&p] { return p.pref_Masterservers.items(); };
    using List = std::vector<std::string>;
    EXPECT_EQ(items(), (List{"master.333networks.com:28900", "master.errorist.eu:28900",
                             "master.newbiesplayground.net:28900", "master.gonespy.com:28900"}))
        << "the synced masters by default";

    p.pref_Masterservers.clear();
    p.txtNewMaster.setText("a.example, b.example:27900");
    p.cmdAddMaster.click();
    // "A.EXAMPLE:28900" matches the existing "a.example:28900", so only c.example is added. The
    // selection moves to it, and the entry box is cleared.
    p.txtNewMaster.setText("A.EXAMPLE:28900,c.example:1");
    p.cmdAddMaster.click();
    EXPECT_EQ(items(), (List{"a.example:28900", "b.example:27900", "c.example:1"}));
    EXPECT_EQ(p.pref_Masterservers.itemIndex(), 2) << "the last one added";
    EXPECT_EQ(p.txtNewMaster.text(), "");

    // From index 2, two clicks reach index 0. The third click has nowhere to move.
    p.cmdMasterUp.click();
    p.cmdMasterUp.click();
    p.cmdMasterUp.click(); // already first: stays
    EXPECT_EQ(items(), (List{"c.example:1", "a.example:28900", "b.example:27900"}));
    EXPECT_EQ(p.pref_Masterservers.itemIndex(), 0);
    p.cmdMasterDown.click();
    EXPECT_EQ(items(), (List{"a.example:28900", "c.example:1", "b.example:27900"}));
    p.pref_Masterservers.setItemIndex(0);
    // Removing index 0 selects the entry that moved into its place.
    p.cmdRemoveMaster.click();
    EXPECT_EQ(items(), (List{"c.example:1", "b.example:27900"}));
    EXPECT_EQ(p.pref_Masterservers.itemIndex(), 0) << "the next one is selected";

    cfg::SettingsBlock target;
    p.WriteToSettings(target);
    // The list is written as one comma-joined string in its current order.
    EXPECT_EQ(target.Masterservers, std::string("c.example:1,b.example:27900"));

    // Confirmed in the program: those masters are asked, not the one master.
    MainWindow w;
    // In the program, a non-empty list makes the master query ask those masters. The single master
    // connection is not opened.
    auto& m = w.start();
    w.answer(tk::ModalResult::Ok, [](app::TfrmPref& pref) {
        pref.pref_Masterservers.clear();
        pref.txtNewMaster.setText("x.example:28901,y.example");
        pref.cmdAddMaster.click();
    });
    m.actPreferences.execute();
    // "y.example" is stored with the default port 28900 added.
    EXPECT_NE(w.ini().find("Masterservers=x.example:28901,y.example:28900\r\n"), std::string::npos);
    ASSERT_EQ(m.serverList.master->masters().size(), 2U);
    m.actQueryMaster.execute();
    EXPECT_EQ(w.platform.tcp.at(&m.serverList.mastercon)->opens, 0);
    EXPECT_EQ(m.lblNumServers.caption(), "Asking 2 masters\xE2\x80\xA6");

    // An empty list: the one master again.
    w.answer(tk::ModalResult::Ok, [](app::TfrmPref& pref) { pref.pref_Masterservers.clear(); });
    // Clearing the list ends the running query of the listed masters. The next query goes back to
    // the single master connection.
    m.actPreferences.execute();
    EXPECT_FALSE(m.serverList.master->querying()) << "the query of the old masters ended";
    EXPECT_TRUE(m.serverList.master->masters().empty());
    m.actQueryMaster.execute();
    EXPECT_EQ(w.platform.tcp.at(&m.serverList.mastercon)->opens, 1);
}

// A folder in the file's place makes both reading and writing fail. Each failure is reported once.
TEST(Preferences, AFailedWriteIsReportedAndTheSettingsApplyAllTheSame) {
    MainWindow w;
    // A folder where the file should be: it can be neither read nor written.
    w.folder.addFolder("skarvell.ini");
    auto& m = w.start();
    w.answer(tk::ModalResult::Ok, editSome);
    m.actPreferences.execute();
    EXPECT_EQ(w.platform.messages, (std::vector<std::string>{"Error while reading INI-File!!!",
                                                             "Error while writing INI-File!!!"}));
    // The write error does not stop the new settings from being stored and put into effect.
    EXPECT_EQ(m.settings.QueryInterval, 7);
    EXPECT_EQ(m.watch.statusQuery.udpsock.localPort(), 41001);
    EXPECT_EQ(m.progtimer.max(), 7);
}

} // namespace
