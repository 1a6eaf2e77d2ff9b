// The real IRC window, offscreen: "IRC Reporting" shows it on top without
// making it modal, with the settings in its boxes; its controls reach the
// core; "Add channel" asks in an input box; closing it only hides it.

#include "qt/IrcWindow.h"
#include "app/QueryMain.h"
#include "qt/ImageList.h"
#include "support/qt/DialogTestSupport.h"
#include "support/qt/QtMainRig.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using dialogtest::childNamed;

class IrcWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These [IRC] values are the ones the first test expects to find in the host, channel and
        // nick boxes; DoHTTP=0 keeps the core off the web.
        m_rig.start("[Settings]\r\nDoHTTP=0\r\n[IRC]\r\nserver=irc.example.org\r\nport=6667\r\n"
                    "channel=#clan\r\nnickname=Reporter\r\n");
        m_main = m_rig.main.get();
        // The window is built hidden; the first test checks it stays invisible until actIRC runs.
        m_window = std::make_unique<gui::IrcWindow>(m_main->ircform, m_images);
        // Judging by its name, this arms m_deadline to close modal boxes still open after 20000
        // ms, so a test waiting on one cannot block forever.
        dialogtest::closeModalsAfter(m_deadline, 20000);
    }

    dialogtest::QtMainRig m_rig;
    app::TQueryMain* m_main = nullptr;
    gui::ImageList m_images;
    // The window is declared after the rig, so it is destroyed before the rig that owns the core
    // whose ircform it was built on.
    std::unique_ptr<gui::IrcWindow> m_window;
    QTimer m_deadline;
};

TEST_F(IrcWindowTest, IrcReportingShowsItOnTopWithTheSettingsAndClosingHidesIt) {
    EXPECT_FALSE(m_window->isVisible());
    m_main->actIRC.execute();
    // ASSERT rather than EXPECT: every lookup below needs the window shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    EXPECT_FALSE(m_window->isModal());
    EXPECT_TRUE(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("IRC War reporting"));
    EXPECT_EQ(childNamed<QLineEdit>(*m_window, "txtIRCHost")->text(),
              QStringLiteral("irc.example.org"));
    EXPECT_EQ(childNamed<QLineEdit>(*m_window, "txtChannel")->text(), QStringLiteral("#clan"));
    EXPECT_EQ(childNamed<QLineEdit>(*m_window, "txtNick")->text(), QStringLiteral("Reporter"));
    EXPECT_EQ(childNamed<QLabel>(*m_window, "StatusPanel3")->text(), QStringLiteral("offline"));
    // With no interval in the settings, the panel starts at 60 sec.
    EXPECT_EQ(childNamed<QLabel>(*m_window, "StatusPanel1")->text(), QStringLiteral("60 sec"));

    // The TLS box suggests the TLS port and is stored.
    childNamed<QCheckBox>(*m_window, "chkUseTLS")->click();
    // Ticking TLS replaces the 6667 from the settings with 6697 and stores UseTLS in the core's
    // settings at once.
    EXPECT_EQ(childNamed<QLineEdit>(*m_window, "txtIRCPort")->text(), QStringLiteral("6697"));
    EXPECT_TRUE(m_main->settings.UseTLS);

    // The report interval follows the slider.
    childNamed<QSlider>(*m_window, "timeselect")->setValue(120);
    EXPECT_EQ(childNamed<QLabel>(*m_window, "StatusPanel1")->text(), QStringLiteral("120 sec"));
    // Seconds on the slider become milliseconds on the report timer: 120 gives 120000.
    EXPECT_EQ(m_main->ircBot.reporttimer.interval(), 120000);

    // An empty host is refused in the history pane and the state panel.
    dialogtest::typeInto(childNamed<QLineEdit>(*m_window, "txtIRCHost"), QStringLiteral(" "));
    // A host of a single space counts as empty, so connecting is refused without going online.
    QTest::mouseClick(childNamed<QPushButton>(*m_window, "cmdConnect"), Qt::LeftButton);
    EXPECT_TRUE(childNamed<QPlainTextEdit>(*m_window, "IRCHistory")
                    ->toPlainText()
                    .contains(QStringLiteral("No IRC server given")));
    EXPECT_EQ(childNamed<QLabel>(*m_window, "StatusPanel3")->text(),
              QStringLiteral("offline: no IRC server"));

    // close() only hides the window; the unique_ptr still holds it, so actIRC can show the same
    // object again.
    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    m_main->actIRC.execute();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
}

TEST_F(IrcWindowTest, AddChannelAsksForItsNameAndListsIt) {
    m_main->actIRC.execute();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // The callback is set up before Add1Click because the input box blocks that call until it is
    // accepted.
    dialogtest::whileOpen([] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Add new channel"));
        EXPECT_EQ(box->labelText(), QStringLiteral("Enter the name of the channel:"));
        // The box opens prefilled with "#", so the user only types the name.
        EXPECT_EQ(box->textValue(), QStringLiteral("#"));
        box->setTextValue(QStringLiteral("#extra"));
        box->accept();
    });
    m_main->ircform.Add1Click();
    auto* list = childNamed<QListWidget>(*m_window, "nappings");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("#extra"));
    list->setCurrentRow(0);
    // Selecting a row in the widget updates the core list's itemIndex, which Remove1Click uses to
    // choose the entry it removes.
    EXPECT_EQ(m_main->ircform.nappings.itemIndex(), 0);
    m_main->ircform.Remove1Click();
    EXPECT_EQ(list->count(), 0);
}

} // namespace
