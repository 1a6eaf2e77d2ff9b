// Join server on the Qt backend: a fake game in a game folder of its own, a
// script that writes down how it was started. The window makes way only for
// a game that started; a game that cannot start is named with the reason, and
// the window stays.

#include "app/QueryMain.h"
#include "qt/MainWindow.h"
#include "qt/QtPlatform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each test gets its own temporary folder holding UT/System, an INI whose UTDir points there, and
// a real main window on the Qt platform.
class JoinServerTest : public ::testing::Test {
protected:
    // The main window with the given favourites and the fake game's folder.
    void start(const std::string& favourites) {
        // An ASSERT in a void helper only leaves the helper, so each test follows start() with
        // HasFatalFailure().
        ASSERT_TRUE(m_folder.isValid());
        // mkpath creates both UT and UT/System; the fake game is placed in the latter as ut-bin.
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("UT/System")));
        const QString ini = path(QStringLiteral("skarvell.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The caller's favourites text is appended after the [Settings] section, so it must open a
        // section of its own.
        file.write(("[Settings]\r\nDoHTTP=0\r\nFirstRun=0\r\nUTDir=" +
                    path(QStringLiteral("UT")).toStdString() + "\r\n" + favourites)
                       .c_str());
        file.close();
        // The platform comes first because the core is built on it; members are destroyed in
        // reverse order, so the window goes before the core and the platform.
        m_platform = std::make_unique<gui::QtPlatform>(QString::fromUtf8(app::kApplicationTitle));
        m_main = std::make_unique<app::TQueryMain>(*m_platform, ini.toStdString());
        m_main->FormCreate();
        m_window = std::make_unique<gui::MainWindow>(*m_main);
        m_platform->setMainWindow(m_window.get());
        m_window->show();
        // Processing events lets the show take effect before a test acts.
        QCoreApplication::processEvents();
    }

    // The fake game: a script that writes its arguments into started.txt.
    void writeGame(const QByteArray& content, QFileDevice::Permissions permissions) {
        // The file is overwritten on each call, so the case loop can swap content and permissions
        // on the same path.
        QFile game(gameFile());
        ASSERT_TRUE(game.open(QIODevice::WriteOnly));
        game.write(content);
        game.close();
        // Whether ExeOwner is set decides if the system may run the script at all.
        ASSERT_TRUE(game.setPermissions(permissions));
    }

    [[nodiscard]] QString path(const QString& relative) const {
        return QDir(m_folder.path()).filePath(relative);
    }
    [[nodiscard]] QString gameFile() const { return path(QStringLiteral("UT/System/ut-bin")); }

    // Runs Join server and returns the message it showed, if any (closed at
    // once, as a user would).
    QString joinAndReadMessage() {
        QString message;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&message] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text();
                box->accept();
            }
        });
        // The timer keeps firing every 20 ms; if several boxes open, the last text read is the one
        // returned.
        closer.start(20);
        m_main->actRunUT.execute();
        return message;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<gui::QtPlatform> m_platform;
    std::unique_ptr<app::TQueryMain> m_main;
    std::unique_ptr<gui::MainWindow> m_window;
};

// One favourite at index 1, shared by the first two tests.
const char* const kOneFavourite = "[Favorites]\r\nFavHost[1]=Lab\r\nFavIP[1]=192.0.2.10\r\n"
                                  "FavPort[1]=7790\r\nFavCount=2\r\n";

TEST_F(JoinServerTest, AGameThatStartsGetsTheAddressAndTheWindowMakesWay) {
    start(kOneFavourite);
    ASSERT_FALSE(HasFatalFailure());
    const QString started = path(QStringLiteral("started.txt"));
    // The script writes to a .part file and then renames it, so the poll below never reads a
    // half-written file.
    writeGame("#!/bin/sh\necho \"$@\" > '" + started.toUtf8() + ".part'\nmv '" + started.toUtf8() +
                  ".part' '" + started.toUtf8() + "'\n",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // An empty message means no box was shown; the window is minimized and the show/hide action's
    // caption changes to match.
    EXPECT_EQ(joinAndReadMessage(), QString());
    EXPECT_EQ(m_main->form.windowState(), tk::Form::WindowState::Minimized);
    EXPECT_EQ(m_main->actShowHide.caption(), "Show Skarvell");

    QElapsedTimer deadline;
    deadline.start();
    // The game runs as a separate process, so this polls for up to 10000 ms, processing events 50
    // ms at a time.
    while (!QFile::exists(started) && deadline.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QFile written(started);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the game did not start";
    // The script received the favourite's address and port, joined by a colon, as its arguments.
    EXPECT_EQ(written.readAll().trimmed(), QByteArray("192.0.2.10:7790"));
}

TEST_F(JoinServerTest, AGameThatCannotStartIsNamedWithTheReasonAndTheWindowStays) {
    struct Case {
        const char* what;
        QByteArray content;
        QFileDevice::Permissions permissions;
        QString reason; // a part of the message
    };
    // The second case has an empty reason, so only the prefix and length checks apply to it.
    const Case cases[] = {
        {"not executable", "#!/bin/sh\nexit 0\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner,
         QStringLiteral("the file may not be executed")},
        // The system refuses it: no program the system can run.
        {"start refused",
         QByteArray("\x7f"
                    "ELF not a program"),
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner, QString()},
    };
    start(kOneFavourite);
    ASSERT_FALSE(HasFatalFailure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeGame(c.content, c.permissions);
        const QString message = joinAndReadMessage();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Could not start the game ") + gameFile() +
                                       QStringLiteral(": ")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        // The prefix is 27 characters plus the path, and the message must be longer than 28 plus
        // the path, so at least two characters of reason follow it.
        EXPECT_GT(message.size(),
                  QStringLiteral("Could not start the game : .").size() + gameFile().size());
        // After a failed start, both the core form's state and the widget itself stay normal and
        // visible.
        EXPECT_EQ(m_main->form.windowState(), tk::Form::WindowState::Normal);
        EXPECT_FALSE(m_window->isMinimized());
        EXPECT_TRUE(m_window->isVisible());
    }
}

// FavCount=1 with no entries leaves no server selected, so the game is never run even though it is
// executable.
TEST_F(JoinServerTest, WithNoServerWatchedItAsksToChooseOne) {
    start("[Favorites]\r\nFavCount=1\r\n");
    ASSERT_FALSE(HasFatalFailure());
    writeGame("#!/bin/sh\nexit 0\n",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(joinAndReadMessage(), QStringLiteral("Choose a server first."));
    EXPECT_EQ(m_main->form.windowState(), tk::Form::WindowState::Normal);
}

} // namespace
