// The real preferences dialog, offscreen, opened by the main window's
// command: a value changed on each page, the settings saved, the file
// written and the new settings in effect without a restart.

#include "qt/PreferencesWindow.h"
#include "app/PreferenceValues.h"
#include "app/QueryMain.h"
#include "qt/QtPlatform.h"
#include "support/qt/DialogTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using dialogtest::whileOpen;

// Every test starts from a fresh ini in its own temporary folder, so one test's saved settings
// never reach the next.
class PreferencesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_path = QDir(m_folder.path()).filePath(QStringLiteral("skarvell.ini"));
        QFile ini(m_path);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The file sets neither FirstRun nor Ports, so until a save, the settings hold their
        // defaults: FirstRun true and Ports 54321, as the discard test expects.
        ini.write("[Settings]\r\nDoHTTP=0\r\n[Favorites]\r\nFavCount=1\r\n");
        ini.close();
        m_platform = std::make_unique<gui::QtPlatform>(QString::fromUtf8(app::kApplicationTitle));
        // Passed by reference, the platform must outlive the main window; the order of the members
        // below ensures that.
        m_main = std::make_unique<app::TQueryMain>(*m_platform, m_path.toStdString());
        m_main->FormCreate();
        // The dialog is built over the main window's frmPref and registered against its form, so
        // actPreferences shows this widget.
        m_dialog = std::make_unique<gui::PreferencesWindow>(m_main->frmPref);
        m_platform->registerDialog(m_main->frmPref.form, m_dialog.get());
        // m_deadline is a member so the timer handed to closeModalsAfter, with 20000 ms, lives as
        // long as the fixture.
        dialogtest::closeModalsAfter(m_deadline, 20000);
    }

    // Returns nullptr when no child has that name; the ASSERT_NE checks below rely on that.
    template <typename T> T* find(const char* name) {
        return dialogtest::childNamed<T>(*m_dialog, name);
    }

    void type(QLineEdit* edit, const QString& text) { dialogtest::typeInto(edit, text); }

    // Page indexes follow the tab order: 0 querying, 1 masterserver and so on, up to 6 for IRC.
    void showPage(int index) { find<QTabWidget>("PrefPages")->setCurrentIndex(index); }

    // Gives an empty string when the file cannot be opened, so a missing file compares unequal to
    // any written content.
    [[nodiscard]] std::string settingsText() const {
        QFile ini(m_path);
        return ini.open(QIODevice::ReadOnly) ? ini.readAll().toStdString() : std::string();
    }

    // Members are destroyed in reverse order: the dialog first, then the main window whose frmPref
    // it uses, then the platform, and the folder last.
    QTemporaryDir m_folder;
    QString m_path;
    QTimer m_deadline;
    std::unique_ptr<gui::QtPlatform> m_platform;
    std::unique_ptr<app::TQueryMain> m_main;
    std::unique_ptr<gui::PreferencesWindow> m_dialog;
};

TEST_F(PreferencesWindowTest, SavedSettingsAreWrittenAndInEffectAtOnce) {
    // The pid spreads parallel runs over 20000 to 39999, e.g. pid 123456 gives 23456. The three
    // sockets take that port and the next two.
    const int firstPort = 20000 + static_cast<int>(QCoreApplication::applicationPid() % 20000);
    // Forty characters, of which the IRC box keeps 29.
    const QString longNick(40, QLatin1Char('n'));

    // The body is set up before the command at 614 that shows the dialog, which is why it can
    // assert the dialog is already visible.
    whileOpen([&] {
        ASSERT_TRUE(m_dialog->isVisible());
        // Querying: an interval out of range goes back to 2 when left; the
        // last port follows the first.
        showPage(0);
        auto* interval = find<QComboBox>("pref_QueryInterval");
        ASSERT_NE(interval, nullptr);
        type(interval->lineEdit(), QStringLiteral("700"));
        // While the box keeps the focus, the typed value stands unchecked.
        EXPECT_EQ(interval->currentText(), QStringLiteral("700").left(3));
        // Leaving the box: the focus goes to the next one.
        m_dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
        interval->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(interval->hasFocus());
        find<QLineEdit>("pref_QueryTimeout")->setFocus(Qt::TabFocusReason);
        // Leaving the box resets the out-of-range 700 to 2.
        EXPECT_EQ(interval->currentText(), QStringLiteral("2"));
        type(interval->lineEdit(), QStringLiteral("7"));
        type(find<QLineEdit>("pref_PortsBegin"), QString::number(firstPort));
        // The last port is the first plus 2, e.g. 23456 gives 23458.
        EXPECT_EQ(find<QLineEdit>("txtPortsEnd")->text(), QString::number(firstPort + 2));
        find<QCheckBox>("pref_bQrySpree")->click();
        // Masterserver.
        showPage(1);
        auto* radio = find<QGroupBox>("pref_qryMasterOnStartup");
        ASSERT_NE(radio, nullptr);
        // The third option; the saved settings show it turns both qryMasterOnStartup and
        // LoadListOnStartup off.
        radio->findChildren<QRadioButton*>().at(2)->click();
        type(find<QLineEdit>("pref_MasterserverURI"), QStringLiteral("127.0.0.1:28999"));
        type(find<QLineEdit>("pref_PingInterval"), QStringLiteral("33"));
        // The masters asked at once: the first removed, one added and moved up.
        auto* masters = find<QListWidget>("pref_Masterservers");
        ASSERT_NE(masters, nullptr);
        ASSERT_EQ(masters->count(), 4);
        // Trace: removing row 0 leaves three entries; the added one goes last at row 3; Up moves
        // it to row 2, between the second and last of the original entries.
        masters->setCurrentRow(0);
        find<QPushButton>("cmdRemoveMaster")->click();
        type(find<QLineEdit>("txtNewMaster"), QStringLiteral("127.0.0.1:28998"));
        find<QPushButton>("cmdAddMaster")->click();
        find<QPushButton>("cmdMasterUp")->click();
        ASSERT_EQ(masters->count(), 4);
        EXPECT_EQ(masters->item(2)->text(), QStringLiteral("127.0.0.1:28998"));
        EXPECT_EQ(masters->currentRow(), 2);
        // Unreal Tournament.
        showPage(2);
        type(find<QLineEdit>("pref_UTPath"), QStringLiteral("/games/ut"));
        // Statistics: the red graph's colour from the colour dialog.
        showPage(3);
        // Set before the click at 600 that opens the colour dialog.
        whileOpen([] {
            auto* colours = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(colours, nullptr);
            colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
            colours->accept();
        });
        find<QPushButton>("cmd_colred")->click();
        // Miscellaneous.
        showPage(4);
        find<QCheckBox>("pref_usePlayerColor")->click();
        // Web-Server.
        showPage(5);
        type(find<QComboBox>("pref_SaveStatsInterval")->lineEdit(), QStringLiteral("240"));
        // IRC Reporting: a nickname longer than the setting keeps.
        showPage(6);
        type(find<QLineEdit>("pref_IRCNick"), longNick);
        EXPECT_EQ(find<QLineEdit>("pref_IRCNick")->text(), longNick.left(29));

        // Closing with this button saves; the checks after execute confirm it.
        find<QPushButton>("cmd_PrefClose")->click();
    });
    m_main->actPreferences.execute();
    EXPECT_FALSE(m_dialog->isVisible());

    const auto& s = m_main->settings;
    EXPECT_FALSE(s.FirstRun);
    EXPECT_EQ(s.QueryInterval, 7);
    EXPECT_EQ(s.Ports, firstPort);
    EXPECT_TRUE(s.Spree);
    EXPECT_FALSE(s.qryMasterOnStartup);
    EXPECT_FALSE(s.LoadListOnStartup);
    EXPECT_EQ(s.UTDir.view(), "/games/ut");
    EXPECT_EQ(s.TeamA, tk::rgb(0x12, 0x34, 0x56));
    EXPECT_FALSE(s.usePlayerColor);
    EXPECT_EQ(s.SaveStatsInterval, 240);
    EXPECT_EQ(s.nickname.view(), std::string(29, 'n'));

    // Each expected line is searched as a substring ending in CRLF, so the order of keys in the
    // file does not matter.
    const std::string ini = settingsText();
    for (const std::string& line :
         {std::string("FirstRun=0\r\n"), std::string("QueryInterval=7\r\n"),
          "Ports=" + std::to_string(firstPort) + "\r\n",
          std::string("MasterserverURI=127.0.0.1:28999\r\n"), std::string("UTDir=/games/ut\r\n"),
          "TeamA=" + std::to_string(tk::rgb(0x12, 0x34, 0x56)) + "\r\n",
          std::string("usePlayerColor=0\r\n"), std::string("SaveStatsInterval=240\r\n"),
          "nickname=" + std::string(29, 'n') + "\r\n", std::string("FavCount=1\r\n"),
          std::string("Masterservers=master.errorist.eu:28900,master.newbiesplayground.net:28900,"
                      "127.0.0.1:28998,master.gonespy.com:28900\r\n")}) {
        // The file is shown on failure to ease diagnosis.
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    }

    // In effect without a restart.
    EXPECT_EQ(m_main->favouriteServers.udpfavping.localPort(), firstPort);
    // The sockets are rebound at once: favourites on the first port, the status query on the next
    // and the server list ping on the one after.
    EXPECT_EQ(m_main->watch.statusQuery.udpsock.localPort(), firstPort + 1);
    EXPECT_EQ(m_main->serverList.udpping.localPort(), firstPort + 2);
    // The progress timer's maximum follows the query interval of 7.
    EXPECT_EQ(m_main->progtimer.max(), 7);
    EXPECT_EQ(m_main->serverList.mastercon.host(), "127.0.0.1");
    EXPECT_EQ(m_main->serverList.mastercon.port(), 28999);
    // The new ping interval, 33, is in effect on the server list's timer.
    EXPECT_EQ(m_main->serverList.pingtimer.interval(), 33);
    EXPECT_EQ(m_main->serverList.master->masters().size(), 4U);
}

// Cancel must leave both the settings in memory and the file untouched.
TEST_F(PreferencesWindowTest, DiscardingLeavesSettingsAndFileAlone) {
    const std::string before = settingsText();
    whileOpen([&] {
        type(find<QLineEdit>("pref_PortsBegin"), QStringLiteral("1000"));
        EXPECT_EQ(find<QLineEdit>("txtPortsEnd")->text(), QStringLiteral("1002"));
        find<QPushButton>("cmd_PrefCancel")->click();
    });
    m_main->actPreferences.execute();
    // Still the default, since the ini written in SetUp has no Ports.
    EXPECT_EQ(m_main->settings.Ports, 54321);
    EXPECT_TRUE(m_main->settings.FirstRun);
    // The file must be byte for byte as it was before the dialog opened.
    EXPECT_EQ(settingsText(), before);

    // Shown again, it starts from the settings, not from the discarded edit.
    whileOpen([&] {
        EXPECT_EQ(find<QLineEdit>("pref_PortsBegin")->text(), QStringLiteral("54321"));
        EXPECT_EQ(find<QLineEdit>("txtPortsEnd")->text(), QStringLiteral("54323"));
        // Closes the second showing without saving.
        m_dialog->reject();
    });
    m_main->actPreferences.execute();
}

// Enter saves from the box the user is typing in, which was never left: its
// check runs first. A first local port out of range is refused with a
// message, and the dialog stays open.
TEST_F(PreferencesWindowTest, EnterRunsTheChecksAndAPortOutOfRangeIsRefused) {
    const int firstPort = 20000 + static_cast<int>(QCoreApplication::applicationPid() % 20000);
    QString message;
    whileOpen([&] {
        showPage(0);
        auto* interval = find<QComboBox>("pref_QueryInterval");
        auto* timeout = find<QLineEdit>("pref_QueryTimeout");
        auto* port = find<QLineEdit>("pref_PortsBegin");
        // The three boxes are looked up once and reused after the refused save.
        ASSERT_TRUE(interval && timeout && port);
        // All three values are out of range; the interval and timeout are corrected by their
        // checks, but the port is refused with a message.
        type(interval->lineEdit(), QStringLiteral("0"));
        type(timeout, QStringLiteral("0"));
        type(port, QStringLiteral("65534"));
        // Set before the Return at 696 that raises the message box; it records the text for the
        // check at 708.
        whileOpen([&message] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            message = box->text();
            box->accept();
        });
        // Return in the port box, which was never left, still runs every check.
        QTest::keyClick(port, Qt::Key_Return);
        // The dialog stays open after the refusal, and the port keeps the refused text.
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(interval->currentText(), QStringLiteral("2"));
        EXPECT_EQ(timeout->text(), QStringLiteral("1000"));
        EXPECT_EQ(port->text(), QStringLiteral("65534"));

        // 300 is also reset to 1000 on this second save, as the checks at 710 and 713 show.
        type(timeout, QStringLiteral("300"));
        type(port, QString::number(firstPort));
        // Return from the timeout box this time, with a valid port, so the save goes through and
        // the dialog closes.
        QTest::keyClick(timeout, Qt::Key_Return);
    });
    m_main->actPreferences.execute();
    EXPECT_FALSE(m_dialog->isVisible());
    // The refusal shows the application's own text for an out-of-range first local port.
    EXPECT_EQ(message.toStdString(), app::kFirstLocalPortRefused);
    EXPECT_EQ(m_main->settings.QueryInterval, 2);
    EXPECT_EQ(m_main->settings.QueryTimeout, 1000);
    EXPECT_EQ(m_main->settings.Ports, firstPort);
    const std::string ini = settingsText();
    EXPECT_NE(ini.find("QueryTimeout=1000\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("QueryInterval=2\r\n"), std::string::npos) << ini;
}

} // namespace
