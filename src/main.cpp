// Skarvell: creates the Qt backend, the main window and its four dialogs,
// and runs the event loop until the main window has closed.

#include "app/QueryMain.h"
#include "qt/AboutDialog.h"
#include "qt/ConnectionWatcher.h"
#include "qt/FavouriteWindow.h"
#include "qt/FindPlayerWindow.h"
#include "qt/FindWindow.h"
#include "qt/IrcWindow.h"
#include "qt/MainWindow.h"
#include "qt/PreferencesWindow.h"
#include "qt/QtPlatform.h"
#include "qt/SeasonWindow.h"
#include "qtcore/TerminationSignals.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <iostream>
#include <string_view>

namespace {
// How long the program waits, after its window closed, for a report to
// Discord that is under way.
constexpr int kLastReportMs = 3000;
} // namespace

int main(int argc, char* argv[]) {
    // --version answers before the application is built: it needs no display.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            std::cout << "skarvell (" << app::kVersionText << ")\n";
            return 0;
        }
    }
    QApplication application(argc, argv);
    const QString title = QString::fromUtf8(app::kApplicationTitle);
    // The title names the application (message boxes carry it as their
    // caption). It is not set as the display name: Qt would append that to
    // every window caption.
    QApplication::setApplicationName(title);
    QApplication::setApplicationVersion(QStringLiteral("0.4b"));
    // The window may sit in the tray while a dialog closes: the program ends
    // when the main window closes, not when no window is visible.
    QApplication::setQuitOnLastWindowClosed(false);

    gui::QtPlatform platform(title);
    app::TQueryMain main(platform, cfg::kSettingsFile);
    main.FormCreate();

    // The windows, in their order: main, about, preferences, favourite
    // editor, IRC, find, find player, season. The dialogs belong to the main window.
    gui::MainWindow window(main);
    platform.setMainWindow(&window);
    QApplication::setWindowIcon(window.images().appIcon());
    auto* about = new gui::AboutDialog(main.aboutBox, window.images(), &window);
    auto* preferences = new gui::PreferencesWindow(main.frmPref, &window);
    auto* favourite = new gui::FavouriteWindow(main.favouriteServers.frmFavourite, &window);
    auto* irc = new gui::IrcWindow(main.ircform, window.images(), &window);
    auto* find = new gui::FindWindow(main.findDialog, &window);
    platform.registerDialog(main.aboutBox.form, about);
    platform.registerDialog(main.frmPref.form, preferences);
    platform.registerDialog(main.favouriteServers.frmFavourite.form, favourite);
    (void)irc; // shown by the IRC Reporting command, not modally
    platform.registerDialog(main.findDialog.form, find);
    auto* findPlayer =
        new gui::FindPlayerWindow(*main.serverList.findPlayer, window.images(), &window);
    platform.registerDialog(main.serverList.findPlayer->form, findPlayer);
    auto* season = new gui::SeasonWindow(main.seasonView, window.images(), &window);
    platform.registerDialog(main.seasonView.form, season);

    gui::ConnectionWatcher connection(main.INetDetector1);
    qtcore::TerminationSignals termination;
    QObject::connect(&termination, &qtcore::TerminationSignals::terminationRequested, &window,
                     &QWidget::close);
    QObject::connect(&window, &gui::MainWindow::closed, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    window.show();
    const int status = QApplication::exec();
    // The close ended a running war: its report to Discord, under way now,
    // gets a moment to go out.
    const QDeadlineTimer deadline(kLastReportMs);
    while (main.discordPoster.http.busy() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return status;
}
