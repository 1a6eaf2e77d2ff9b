// The main window built offscreen around a real TQueryMain in a folder of its
// own: what it shows at start, and what it leaves in skarvell.ini at close.

#include "qt/MainWindow.h"
#include "app/QueryMain.h"
#include "qt/DisplayText.h"
#include "qt/FindWindow.h"
#include "qt/NewsView.h"
#include "qt/PaintBoxView.h"
#include "qt/QtPlatform.h"
#include "qt/SeasonWindow.h"
#include "qt/StatusText.h"
#include "season/SeasonRig.h"
#include "war/WarJson.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
    // While a test answers a message it expects: on a busy machine both
    // timers are due at once and the guard could take the message first.
    void pause() { m_timer.stop(); }
    void resume() { m_timer.start(50); }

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
        m_season = new gui::SeasonWindow(m_main->seasonView, m_window->images(), m_window.get());
        m_platform->registerDialog(m_main->seasonView.form, m_season);
        // Reports go into the test's folder, not the user's cache.
        m_main->seasonView.setReportFolder(std::filesystem::path(m_folder.path().toStdString()) /
                                           "war-reports");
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

    // Three wars of [SK] in the season: against =DoA=, {TL} and =DoA=.
    void recordSeason() {
        using seasonrig::Map;
        for (const war::WarNight& night : seasonWars()) {
            ASSERT_EQ(m_main->night.season.record(night), std::nullopt);
        }
    }
    static std::vector<war::WarNight> seasonWars() {
        using seasonrig::Map;
        using seasonrig::warOf;
        return {warOf(0, "[SK] Skarvell Clan of the North", "=DoA= Dogs of Arena",
                      {Map{"CTF-Face", {{"[SK]Ragnar the Red", 0, 30}, {"=DoA=Dog", 1, 10}}},
                       Map{"CTF-LavaGiant", {{"[SK]Ragnar the Red", 0, 20}, {"=DoA=Dog", 1, 5}}}},
                      "Skarvell's very own CTF server, with a long name"),
                warOf(1, "{TL}", "[SK]", {Map{"CTF-Face", {{"{TL}Tom", 0, 9}, {"[SK]Ulf", 1, 3}}}}),
                warOf(2, "[SK]",
                      "=DoA=", {Map{"DM-Deck16][", {{"[SK]Ulf", 0, 12}, {"=DoA=Dog", 1, 8}}}})};
    }

    // "Season…" from the menu, as a user opens it.
    void openSeason() {
        m_main->actSeason.execute();
        QCoreApplication::processEvents();
        ASSERT_TRUE(m_season->isVisible());
    }

    ModalGuard m_guard;
    QTemporaryDir m_folder;
    QString m_previous;
    std::unique_ptr<gui::QtPlatform> m_platform;
    std::unique_ptr<app::TQueryMain> m_main;
    std::unique_ptr<gui::MainWindow> m_window;
    gui::SeasonWindow* m_season = nullptr;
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

    // The user widens the favourites' server column; the close keeps it, and
    // the other columns as he saw them.
    const int pingShown = favourites->horizontalHeader()->sectionSize(5);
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
    EXPECT_TRUE(fav.contains(QStringLiteral("Col5=%1").arg(pingShown))) << fav.toStdString();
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

// --- The window's layout at the sizes it is used at ---------------------------

// What is wrong with the layout of the widgets in view: a label or button
// cut or squeezed below its text, one outside the area that shows it, two
// on top of each other, a toolbar button pushed into the overflow menu, a tab
// out of its bar. Sizes come from widget geometry, texts from font metrics.
class LayoutCheck {
public:
    explicit LayoutCheck(QWidget& window) : m_window(window) {
        collect(window);
        for (QWidget* leaf : m_leaves) {
            checkText(*leaf);
            checkInside(*leaf);
        }
        checkOverlaps();
        for (QToolBar* bar : window.findChildren<QToolBar*>()) {
            checkToolBar(*bar);
        }
        for (QTabBar* bar : window.findChildren<QTabBar*>()) {
            checkTabBar(*bar);
        }
    }

    [[nodiscard]] const QStringList& faults() const { return m_faults; }

private:
    static QString nameOf(const QWidget& widget) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
            text = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
            text = button->text();
        }
        return QStringLiteral("%1 '%2' (%3)")
            .arg(widget.objectName(), text, QLatin1String(widget.metaObject()->className()));
    }

    // The widgets a user reads or uses; their insides are theirs.
    static bool isLeaf(const QWidget& widget) {
        return qobject_cast<const QLabel*>(&widget) ||
               qobject_cast<const QAbstractButton*>(&widget) ||
               qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
               qobject_cast<const QAbstractItemView*>(&widget) ||
               qobject_cast<const QProgressBar*>(&widget) ||
               qobject_cast<const gui::StatusText*>(&widget) ||
               dynamic_cast<const gui::PaintBoxView*>(&widget) != nullptr ||
               qobject_cast<const QTabBar*>(&widget);
    }

    void collect(QWidget& parent) {
        for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible() || child->isWindow()) {
                continue;
            }
            if (isLeaf(*child)) {
                if (child->objectName() != QLatin1String("qt_toolbar_ext_button")) {
                    m_leaves.push_back(child);
                }
                continue;
            }
            collect(*child);
        }
    }

    void fault(const QWidget& widget, const QString& what) {
        m_faults << nameOf(widget) + QStringLiteral(": ") + what;
    }

    void checkText(QWidget& widget) {
        const QFontMetrics metrics = widget.fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(&widget)) {
            if (label->text().isEmpty() || label->wordWrap() ||
                label->objectName() == QLatin1String("StatusPanel0")) {
                return; // panel 0 shows passing hints, cut as a status bar cuts them
            }
            const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                              -label->margin(), -label->margin());
            int width = 0;
            for (const QString& line : label->text().split(QLatin1Char('\n'))) {
                width = std::max(width, metrics.horizontalAdvance(line));
            }
            if (area.width() < width || area.height() < metrics.height()) {
                fault(widget, QStringLiteral("text %1 x %2 in %3 x %4")
                                  .arg(width)
                                  .arg(metrics.height())
                                  .arg(area.width())
                                  .arg(area.height()));
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
            const QSize hint = button->sizeHint();
            const auto* tool = qobject_cast<QToolButton*>(button);
            const bool iconOnly = tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly;
            QString text = button->text();
            text.remove(QRegularExpression(QStringLiteral("&(?!&)")))
                .replace(QStringLiteral("&&"), QStringLiteral("&"));
            const int textWidth = iconOnly ? 0 : metrics.horizontalAdvance(text);
            if (button->width() < hint.width() || button->height() < hint.height() ||
                button->width() < textWidth) {
                fault(widget, QStringLiteral("%1 x %2, needs %3 x %4")
                                  .arg(button->width())
                                  .arg(button->height())
                                  .arg(hint.width())
                                  .arg(hint.height()));
            }
        } else if (qobject_cast<QLineEdit*>(&widget) || qobject_cast<QComboBox*>(&widget) ||
                   qobject_cast<QProgressBar*>(&widget)) {
            const QSize least = widget.minimumSizeHint();
            if (widget.width() < least.width() || widget.height() < least.height()) {
                fault(
                    widget,
                    QStringLiteral("squeezed to %1 x %2").arg(widget.width()).arg(widget.height()));
            }
        } else if (widget.width() < 16 || widget.height() < metrics.height()) {
            fault(widget,
                  QStringLiteral("squeezed to %1 x %2").arg(widget.width()).arg(widget.height()));
        }
    }

    // Inside every widget around it up to the window; a scrolled page's
    // contents only inside the contents (the user scrolls to them).
    void checkInside(QWidget& widget) {
        for (QWidget* outer = widget.parentWidget(); outer != nullptr;
             outer = outer->parentWidget()) {
            const QRect rect(widget.mapTo(outer, QPoint(0, 0)), widget.size());
            if (!outer->rect().contains(rect)) {
                fault(widget, QStringLiteral("outside %1").arg(nameOf(*outer)));
                return;
            }
            if (qobject_cast<QScrollArea*>(
                    outer->parentWidget() ? outer->parentWidget()->parentWidget() : nullptr)) {
                return; // the contents of a scroll area
            }
            if (outer == &m_window) {
                return;
            }
        }
    }

    // The part of a widget in view: what every widget around it shows of it.
    QRect shownRect(const QWidget& widget) const {
        QRect rect(widget.mapTo(&m_window, QPoint(0, 0)), widget.size());
        for (const QWidget* outer = widget.parentWidget(); outer != nullptr && outer != &m_window;
             outer = outer->parentWidget()) {
            rect &= QRect(outer->mapTo(&m_window, QPoint(0, 0)), outer->size());
        }
        return rect;
    }

    void checkOverlaps() {
        for (std::size_t i = 0; i < m_leaves.size(); ++i) {
            const QRect a = shownRect(*m_leaves[i]);
            for (std::size_t j = i + 1; j < m_leaves.size(); ++j) {
                const QRect b = shownRect(*m_leaves[j]);
                if (a.intersects(b) && !m_leaves[i]->isAncestorOf(m_leaves[j]) &&
                    !m_leaves[j]->isAncestorOf(m_leaves[i])) {
                    fault(*m_leaves[i], QStringLiteral("overlaps ") + nameOf(*m_leaves[j]));
                }
            }
        }
    }

    void checkToolBar(QToolBar& bar) {
        if (!bar.isVisible()) {
            return;
        }
        for (QAction* action : bar.actions()) {
            QWidget* button = bar.widgetForAction(action);
            if (button != nullptr && !action->isSeparator() && action->isVisible() &&
                !button->isVisible()) {
                fault(bar, action->text() + QStringLiteral(" only in the overflow menu"));
            }
        }
    }

    void checkTabBar(QTabBar& bar) {
        if (!bar.isVisible()) {
            return;
        }
        for (int i = 0; i < bar.count(); ++i) {
            if (bar.isTabVisible(i) && !bar.rect().contains(bar.tabRect(i))) {
                fault(bar, bar.tabText(i) + QStringLiteral(" out of the tab bar"));
            }
        }
    }

    QWidget& m_window;
    std::vector<QWidget*> m_leaves;
    QStringList m_faults;
};

// Every page fits the window: at its first size, at the smallest size it
// can be given and at a large one, every label and button of every page of
// both sides shows its whole text, none covers another and none is out of
// reach.
TEST_F(MainWindowTest, EveryPageFitsTheWindowAtEverySize) {
    start(true);
    ASSERT_FALSE(HasFatalFailure());
    // Texts as long as they get.
    m_main->lblNumServers.setCaption("Servers: 1432 of 1500 from 3 of 4 masters \xE2\x80\x94 done");
    for (tk::Label* label :
         {&m_main->lblwar_rplayer, &m_main->lblwar_bplayer, &m_main->lblwar_rfrags,
          &m_main->lblwar_bfrags, &m_main->lblwar_rinterpol, &m_main->lblwar_binterpol,
          &m_main->lblwar_rspread, &m_main->lblwar_bspread, &m_main->lblwar_ravgfrags,
          &m_main->lblwar_bavgfrags, &m_main->lblwar_ravgping, &m_main->lblwar_bavgping}) {
        label->setCaption("-1234");
    }
    m_main->lblwar_Score.setCaption("[SK] Skarvell Clan 2 : 1 =DoA= Dogs of Arena");

    auto* left = find<QTabWidget>("ServerPages");
    auto* right = find<QTabWidget>("DetailPages");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const QSize first = m_window->size();
    EXPECT_EQ(first, QSize(946, 626));

    struct Size {
        const char* name;
        QSize size;
    };
    const Size sizes[] = {
        {"smallest", QSize(1, 1)}, {"first", first}, {"large", QSize(1600, 1000)}};
    for (const Size& size : sizes) {
        m_window->resize(size.size);
        QCoreApplication::processEvents();
        const auto check = [&](int leftPage, int rightPage) {
            left->setCurrentIndex(leftPage);
            right->setCurrentIndex(rightPage);
            QCoreApplication::processEvents();
            SCOPED_TRACE(
                QStringLiteral("%1 %2 x %3, pages %4 and %5")
                    .arg(QLatin1String(size.name))
                    .arg(m_window->width())
                    .arg(m_window->height())
                    .arg(left->currentWidget()->objectName(), right->currentWidget()->objectName())
                    .toStdString());
            const LayoutCheck layout(*m_window);
            EXPECT_TRUE(layout.faults().isEmpty())
                << layout.faults().join(QLatin1Char('\n')).toStdString();
        };
        for (int i = 0; i < left->count(); ++i) {
            if (left->isTabVisible(i)) {
                check(i, 0);
            }
        }
        for (int i = 1; i < right->count(); ++i) {
            check(left->indexOf(find<QWidget>("ServersPage")), i);
        }
    }

    // At the first size the count shows whole; squeezed, its tooltip holds it.
    auto* count = find<gui::StatusText>("lblNumServers");
    ASSERT_NE(count, nullptr);
    left->setCurrentWidget(find<QWidget>("ServersPage"));
    m_window->resize(first);
    QCoreApplication::processEvents();
    EXPECT_FALSE(count->elided()) << count->width();
    count->resize(120, count->height());
    EXPECT_TRUE(count->elided());
    EXPECT_TRUE(count->toolTip().startsWith(count->text())) << count->toolTip().toStdString();
}

// --- The Season page ----------------------------------------------------------

// The Season window at its first size (the main window's), at the smallest
// it can be given and at a large one, each of its pages with a season of
// long names in it and the line of a database that cannot be read.
TEST_F(MainWindowTest, EveryPageOfTheSeasonFitsItsWindowAtEverySize) {
    start(false);
    ASSERT_FALSE(HasFatalFailure());
    recordSeason();
    ASSERT_FALSE(HasFatalFailure());
    openSeason();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_season->size(), QSize(946, 626));
    m_main->seasonView.lblProblem.setCaption(
        "The season's database cannot be read: file is not a database (/home/someone/.config/"
        "skarvell/wars.db)");
    m_main->seasonView.gridCareers.select(0, 1);
    auto* pages = m_season->findChild<QTabWidget*>(QStringLiteral("SeasonPages"));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 3);

    const QSize sizes[] = {QSize(1, 1), m_season->size(), QSize(1600, 1000)};
    for (const QSize& size : sizes) {
        m_season->resize(size);
        QCoreApplication::processEvents();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            SCOPED_TRACE(QStringLiteral("%1 x %2, page %3")
                             .arg(m_season->width())
                             .arg(m_season->height())
                             .arg(pages->tabText(i))
                             .toStdString());
            const LayoutCheck layout(*m_season);
            EXPECT_TRUE(layout.faults().isEmpty())
                << layout.faults().join(QLatin1Char('\n')).toStdString();
        }
    }

    // Every control says what it is for.
    for (QWidget* widget : m_season->findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QTableView*>(widget) ||
            dynamic_cast<gui::PaintBoxView*>(widget) != nullptr) {
            if (qobject_cast<QLineEdit*>(widget) &&
                qobject_cast<QComboBox*>(widget->parentWidget())) {
                continue; // the edit inside a drop-down
            }
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
        }
    }
}

QPoint centreOfRow(QTableView* view, int row) {
    return view->visualRect(view->model()->index(row, 0)).center();
}

// A double click on a war, or Enter on it, opens the report of that war,
// the one shown in the row after a sort.
TEST_F(MainWindowTest, TheSeasonPageOpensTheReportOfTheWarClicked) {
    start(false);
    ASSERT_FALSE(HasFatalFailure());
    recordSeason();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::filesystem::path> opened;
    m_main->seasonView.onOpenReport = [&](const std::filesystem::path& path) {
        opened.push_back(path);
    };
    openSeason();
    auto* wars = m_season->findChild<QTableView*>(QStringLiteral("gridSeasonWars"));
    ASSERT_NE(wars, nullptr);
    ASSERT_EQ(wars->model()->rowCount(), 3); // read when the page was shown
    EXPECT_EQ(headerTexts(wars).first(), QStringLiteral("Date"));

    // The newest first, then a double click on the last row: the oldest war.
    m_main->seasonView.gridWars.toggleSort(0);
    QCoreApplication::processEvents();
    // The view takes a double click on the cell it was pressed on.
    QTest::mousePress(wars->viewport(), Qt::LeftButton, {}, centreOfRow(wars, 2));
    QTest::mouseRelease(wars->viewport(), Qt::LeftButton, {}, centreOfRow(wars, 2));
    QTest::mouseDClick(wars->viewport(), Qt::LeftButton, {}, centreOfRow(wars, 2));
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0].parent_path().filename(), "war-reports");
    std::ifstream first(opened[0], std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(first)), {});
    EXPECT_NE(html.find("CTF-LavaGiant"), std::string::npos);

    // Enter on the first row: the newest.
    wars->setFocus();
    QTest::mouseClick(wars->viewport(), Qt::LeftButton, {}, centreOfRow(wars, 0));
    QTest::keyClick(wars, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 2U);
    std::ifstream second(opened[1], std::ios::binary);
    const std::string newest((std::istreambuf_iterator<char>(second)), {});
    EXPECT_NE(newest.find("DM-Deck16]["), std::string::npos);
}

// "Import wars" with a broken file in the archive: a message that names it,
// and the page shows the war that was read.
TEST_F(MainWindowTest, ImportWarsNamesABrokenFileOfTheArchive) {
    start(false);
    ASSERT_FALSE(HasFatalFailure());
    openSeason();
    auto* wars = m_season->findChild<QTableView*>(QStringLiteral("gridSeasonWars"));
    ASSERT_NE(wars, nullptr);
    EXPECT_EQ(wars->model()->rowCount(), 0);

    const std::filesystem::path archive =
        std::filesystem::path(m_folder.path().toStdString()) / "wars";
    std::filesystem::create_directories(archive);
    std::ofstream(archive / "2026-11-02_1900.json", std::ios::binary)
        << war::warJsonText(seasonWars()[0]);
    std::ofstream(archive / "2026-11-03_1900.json", std::ios::binary) << "{\"format\": 12";

    // The message is read and closed here, not by the guard.
    m_guard.pause();
    QString message;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    reader.start(5);
    auto* import = m_season->findChild<QPushButton*>(QStringLiteral("cmdImportWars"));
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), QStringLiteral("Import wars"));
    QTest::mouseClick(import, Qt::LeftButton);
    reader.stop();
    m_guard.resume();

    EXPECT_TRUE(message.startsWith(
        QStringLiteral("1 war imported, 0 unchanged.\n1 file could not be read:\n")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("2026-11-03_1900.json"))) << message.toStdString();
    EXPECT_EQ(wars->model()->rowCount(), 1);
    auto* count = m_season->findChild<gui::StatusText*>(QStringLiteral("lblSeasonWars"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("1 of 1 war"));
}

} // namespace
