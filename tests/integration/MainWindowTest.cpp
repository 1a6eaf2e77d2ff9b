// The main window built offscreen around a real TQueryMain in a folder of its
// own: what it shows at start, and what it leaves in skarvell.ini at close.

#include "qt/MainWindow.h"
#include "app/QueryMain.h"
#include "qt/DisplayText.h"
#include "qt/FindWindow.h"
#include "qt/NewsView.h"
#include "qt/QtPlatform.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Two favourites; the second one's name is Latin-1 ("Björn"), as an older
// server would report it.
const char* const kSettings = "[Settings]\r\n"
                              "DoHTTP=%1\r\n"
                              "Health=1\r\n"
                              "Weapon=1\r\n"
                              "[Favorites]\r\n"
                              "FavHost[1]=Alpha Arena\r\n"
                              "FavIP[1]=192.0.2.10\r\n"
                              "FavPort[1]=7777\r\n"
                              "FavHost[2]=Bj\xf6rn's CTF\r\n"
                              "FavIP[2]=192.0.2.11\r\n"
                              "FavPort[2]=7787\r\n"
                              "FavCount=3\r\n";

// Closes any modal dialog that shows up and remembers its text: no message
// is expected here, and an unanswered one would block the test forever.
class ModalGuard {
public:
    ModalGuard() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                m_seen += modal->windowTitle();
                modal->close();
            }
        });
        m_timer.start(50);
    }
    [[nodiscard]] const QString& seen() const { return m_seen; }

private:
    QTimer m_timer;
    QString m_seen;
};

// The program as main() builds it, in a temporary working folder.
class MainWindowTest : public ::testing::Test {
protected:
    void start(bool doHttp) {
        ASSERT_TRUE(m_folder.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_folder.path()));
        QFile ini(QStringLiteral("skarvell.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray(kSettings).replace("%1", doHttp ? "1" : "0"));
        ini.close();

        m_platform = std::make_unique<gui::QtPlatform>(QString::fromUtf8(app::kApplicationTitle));
        m_main = std::make_unique<app::TQueryMain>(*m_platform, cfg::kSettingsFile);
        m_main->FormCreate();
        m_window = std::make_unique<gui::MainWindow>(*m_main);
        m_platform->setMainWindow(m_window.get());
        m_window->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        m_window.reset();
        m_main.reset();
        m_platform.reset();
        if (!m_previous.isEmpty()) {
            QDir::setCurrent(m_previous);
        }
        EXPECT_TRUE(m_guard.seen().isEmpty()) << m_guard.seen().toStdString();
    }

    template <typename T> T* find(const char* name) {
        T* widget = m_window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    [[nodiscard]] QString settingsText() const {
        QFile ini(QDir(m_folder.path()).filePath(QStringLiteral("skarvell.ini")));
        return ini.open(QIODevice::ReadOnly) ? QString::fromLatin1(ini.readAll()) : QString();
    }

    ModalGuard m_guard;
    QTemporaryDir m_folder;
    QString m_previous;
    std::unique_ptr<gui::QtPlatform> m_platform;
    std::unique_ptr<app::TQueryMain> m_main;
    std::unique_ptr<gui::MainWindow> m_window;
};

QString cellText(const QTableView* view, int row, int col) {
    return view->model()->index(row, col).data().toString();
}

QStringList headerTexts(const QTableView* view) {
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        texts << model->headerData(c, Qt::Horizontal).toString();
    }
    return texts;
}

TEST_F(MainWindowTest, ShowsTheCoreAndSavesAtClose) {
    start(false);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Skarvell - UT Server querying [Beta]"));

    // Health and Weapon on: "Health" between "Frags" and "Ping", "Weapon" last.
    auto* rooster = find<QTableView>("Rooster");
    ASSERT_NE(rooster, nullptr);
    EXPECT_TRUE(rooster->horizontalHeader()->isVisible());
    EXPECT_EQ(headerTexts(rooster).join(QLatin1Char(',')),
              QStringLiteral("No.,Player,Frags,Health,Ping,Team,ngStats,Weapon"));

    // The favourites from the file, one row each; the Latin-1 name decoded.
    auto* favourites = find<QTableView>("favouritestable");
    ASSERT_NE(favourites, nullptr);
    ASSERT_EQ(favourites->model()->rowCount(), 2);
    EXPECT_EQ(cellText(favourites, 0, 1), QStringLiteral("Alpha Arena"));
    EXPECT_EQ(cellText(favourites, 0, 2), QStringLiteral("No response"));
    EXPECT_EQ(cellText(favourites, 0, 5), QStringLiteral("9999"));
    EXPECT_EQ(cellText(favourites, 1, 1), QString::fromUtf8("Bj\xc3\xb6rn's CTF"));

    // Selecting a row reaches the core: the details show that favourite.
    favourites->selectionModel()->setCurrentIndex(favourites->model()->index(1, 1),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    auto* infos = find<QTableView>("ServerInfos");
    ASSERT_NE(infos, nullptr);
    EXPECT_EQ(cellText(infos, 0, 0), QStringLiteral("Variable"));
    EXPECT_EQ(cellText(infos, 1, 1), QString::fromUtf8("Bj\xc3\xb6rn's CTF"));
    EXPECT_EQ(cellText(infos, 2, 1), QStringLiteral("192.0.2.11:7787"));

    const QStringList panels{QString(),
                             QStringLiteral("Bytes received:"),
                             QStringLiteral("0 Byte"),
                             QStringLiteral("Mode"),
                             QString(),
                             QStringLiteral("Skarvell 0.4b")};
    for (const int i : {1, 2, 3, 5}) {
        auto* panel = m_window->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
        ASSERT_NE(panel, nullptr) << i;
        EXPECT_EQ(panel->text(), panels[i]) << i;
    }

    // The user widens the favourites' server column; the close keeps it.
    favourites->horizontalHeader()->resizeSection(1, 157);
    bool closed = false;
    QObject::connect(m_window.get(), &gui::MainWindow::closed, [&closed] { closed = true; });
    EXPECT_TRUE(m_window->close());
    EXPECT_TRUE(closed);

    const QString ini = settingsText();
    const qsizetype settings = ini.indexOf(QStringLiteral("[Settings]"));
    const qsizetype tableFav = ini.indexOf(QStringLiteral("[TableFav]"));
    ASSERT_GE(settings, 0) << ini.toStdString();
    ASSERT_GE(tableFav, 0) << ini.toStdString();
    EXPECT_GT(ini.indexOf(QStringLiteral("FirstRun=1"), settings), settings);
    const QString fav = ini.mid(tableFav);
    EXPECT_TRUE(fav.contains(QStringLiteral("Col0=20"))) << fav.toStdString();
    EXPECT_TRUE(fav.contains(QStringLiteral("Col1=157"))) << fav.toStdString();
    EXPECT_TRUE(fav.contains(QStringLiteral("Col5=65"))) << fav.toStdString();
}

class NewsTabTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NewsTabTest, NewsTabFollowsDoHttp) {
    const bool doHttp = GetParam();
    start(doHttp);
    ASSERT_FALSE(HasFatalFailure());
    auto* pages = find<QTabWidget>("ServerPages");
    ASSERT_NE(pages, nullptr);
    const auto visible = [pages](const QString& caption) {
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->tabText(i) == caption) {
                return pages->isTabVisible(i);
            }
        }
        ADD_FAILURE() << "no tab " << caption.toStdString();
        return false;
    };
    EXPECT_EQ(visible(QStringLiteral("News && Infos")), doHttp);
    EXPECT_FALSE(visible(QStringLiteral("Favourite Servers")));
    EXPECT_TRUE(visible(QStringLiteral("Favorites")));
    EXPECT_TRUE(visible(QStringLiteral("All Servers")));

    // The news are the release notes bundled with the program.
    auto* news = m_window->findChild<gui::NewsView*>();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->documentTitle().contains(QStringLiteral("release notes")), doHttp);
}

INSTANTIATE_TEST_SUITE_P(DoHttp, NewsTabTest, ::testing::Bool());

// What accessibility tools read of a widget or menu entry: its name.
QString accessibleName(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Every command of every toolbar and drop-down menu is named for screen
// readers, and every toolbar button is reachable with Tab; the menus open
// from the keyboard on their own (the menu bar with Alt, the drop-downs from
// their buttons, the context menus with the menu key).
TEST_F(MainWindowTest, EveryCommandOfTheToolbarsAndMenusIsNamedAndReachable) {
    start(false);
    ASSERT_FALSE(HasFatalFailure());
    const QList<QToolBar*> bars = m_window->findChildren<QToolBar*>();
    EXPECT_EQ(bars.size(), 4);
    int buttons = 0;
    for (QToolBar* bar : bars) {
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            if (button->objectName() == QLatin1String("qt_toolbar_ext_button")) {
                continue; // the toolbar's own overflow arrow
            }
            ++buttons;
            SCOPED_TRACE(bar->objectName().toStdString() + ": " + button->text().toStdString());
            EXPECT_FALSE(accessibleName(button).trimmed().isEmpty());
            EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
        }
    }
    // ToolBar1, the favourites', the servers' and the buddies' toolbars
    EXPECT_EQ(buttons, 5 + 4 + 4 + 2);

    const QList<QMenu*> menus = m_window->findChildren<QMenu*>();
    int entries = 0;
    for (QMenu* menu : menus) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(accessible, nullptr);
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface* entry = accessible->child(i);
            if (entry->role() == QAccessible::Separator) {
                continue;
            }
            ++entries;
            EXPECT_FALSE(entry->text(QAccessible::Name).trimmed().isEmpty())
                << menu->objectName().toStdString() << " entry " << i;
        }
    }
    EXPECT_GT(entries, 40);
    // The main menu bar's own entries.
    for (QAction* action : m_window->menuBar()->actions()) {
        EXPECT_FALSE(action->text().isEmpty());
    }
}

// The count under the table of all servers reads as a label, and the drawn
// mode panel of the status bar says what it shows.
TEST_F(MainWindowTest, TheServerCountAndTheModePanelAreReadOut) {
    start(false);
    ASSERT_FALSE(HasFatalFailure());
    QWidget* count = find<QWidget>("lblNumServers");
    ASSERT_NE(count, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(count);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("No servers found yet"));
    m_main->lblNumServers.setCaption("Servers: 12");
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Servers: 12"));

    QWidget* mode = find<QWidget>("StatusPanel4");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(accessibleName(mode), QStringLiteral("Idle"));
    m_main->actQueryServer.execute();
    EXPECT_EQ(accessibleName(mode), QStringLiteral("Watching"));
    m_main->actQueryServer.execute();
    EXPECT_EQ(accessibleName(mode), QStringLiteral("Idle"));
}

// At the window's first size the name columns take the room to spare and no
// header is cut.
TEST_F(MainWindowTest, TheNameColumnsTakeTheFreeWidthAndNoHeaderIsCut) {
    start(false);
    ASSERT_FALSE(HasFatalFailure());
    struct Table {
        const char* name;
        const tk::StringGrid& grid;
        bool roomToSpare; // the roster's eight columns take all its width
    };
    for (const Table& table : {Table{"favouritestable", m_main->favouritestable, true},
                               Table{"servertable", m_main->servertable, true},
                               Table{"Rooster", m_main->Rooster, false}}) {
        SCOPED_TRACE(table.name);
        auto* view = find<QTableView>(table.name);
        ASSERT_NE(view, nullptr);
        // The pages not in view get their size when they come into view.
        QWidget* page = view->parentWidget();
        if (auto* pages = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget())) {
            pages->setCurrentWidget(page);
        }
        QCoreApplication::processEvents();
        QHeaderView* header = view->horizontalHeader();
        int total = 0;
        for (int c = 0; c < header->count(); ++c) {
            total += header->sectionSize(c);
            const QString text = view->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(text))
                << text.toStdString();
        }
        if (table.roomToSpare) {
            EXPECT_EQ(total, view->viewport()->width());
            EXPECT_GT(header->sectionSize(1), table.grid.colWidth(1));
        } else {
            EXPECT_GE(total, view->viewport()->width());
        }
    }
}

// Focus coming back to a sorted table (a drop-down closed) watches nothing
// new: only the user's click or key does.
TEST_F(MainWindowTest, TheFocusComingBackToASortedTableWatchesNoOtherServer) {
    start(false);
    ASSERT_FALSE(HasFatalFailure());
    auto* favourites = find<QTableView>("favouritestable");
    ASSERT_NE(favourites, nullptr);
    m_main->favouritestable.setSelectedRow(-1);
    m_main->favouritestable.toggleSort(1); // descending: Björn's first
    ASSERT_EQ(m_main->records.watchSlot, 1);
    m_window->activateWindow();
    favourites->setFocus(Qt::PopupFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_main->records.watchSlot, 1);
    EXPECT_EQ(m_main->favouritestable.selectedRow(), -1);
}

// The find dialog leaves the table in use: it can be scrolled and clicked
// while the dialog is open.
TEST_F(MainWindowTest, TheFindDialogIsNotModal) {
    start(false);
    ASSERT_FALSE(HasFatalFailure());
    auto* find = new gui::FindWindow(m_main->findDialog, m_window.get());
    m_platform->registerDialog(m_main->findDialog.form, find);
    m_main->actSearchFav.execute();
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(find->windowTitle(), QStringLiteral("Search favourites"));
    // A click in the table meanwhile watches that favourite.
    auto* favourites = this->find<QTableView>("favouritestable");
    ASSERT_NE(favourites, nullptr);
    favourites->selectionModel()->setCurrentIndex(favourites->model()->index(1, 1),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    EXPECT_EQ(m_main->records.watchSlot, 2);
    // Searching again brings the same dialog to the front.
    m_main->actSearchServ.execute();
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(find->windowTitle(), QStringLiteral("Search servers"));
    find->close();
}

TEST_F(MainWindowTest, HelpBringsItsPageToTheFront) {
    start(false);
    ASSERT_FALSE(HasFatalFailure());
    auto* pages = find<QTabWidget>("ServerPages");
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(pages->currentWidget()->objectName(), QStringLiteral("NewsPage"));
    m_main->actHelp.execute();
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("NewsPage"));
}

} // namespace
