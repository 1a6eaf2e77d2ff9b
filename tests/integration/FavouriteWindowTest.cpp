// The real favourite editor, offscreen, opened by the main window's "Add
// favorite" and "Edit favorite": typed into, saved or cancelled, and the
// favourite found in the favourites grid of the main window.

#include "qt/FavouriteWindow.h"
#include "app/QueryMain.h"
#include "qt/MainWindow.h"
#include "qt/QtPlatform.h"
#include "support/qt/DialogTestSupport.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using dialogtest::whileOpen;

class FavouriteWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        const QString path = QDir(m_folder.path()).filePath(QStringLiteral("skarvell.ini"));
        QFile ini(path);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The ini holds one favourite, at index 1, with FavCount=2, so records.favourites[1] is
        // First, a save from Add favorite lands at index 2 and makes favouriteEnd 3, and grid row
        // r shows record r + 1.
        ini.write("[Settings]\r\nDoHTTP=0\r\n[Favorites]\r\nFavHost[1]=First\r\n"
                  "FavIP[1]=192.0.2.1\r\nFavPort[1]=7777\r\nFavCount=2\r\n");
        ini.close();
        m_platform = std::make_unique<gui::QtPlatform>(QString::fromUtf8(app::kApplicationTitle));
        m_main = std::make_unique<app::TQueryMain>(*m_platform, path.toStdString());
        m_main->FormCreate();
        m_window = std::make_unique<gui::MainWindow>(*m_main);
        m_dialog = new gui::FavouriteWindow(m_main->favouriteServers.frmFavourite, m_window.get());
        // Ties the form of frmFavourite to m_dialog, the dialog whose widgets find() searches and
        // whose visibility the tests check after each action.
        m_platform->registerDialog(m_main->favouriteServers.frmFavourite.form, m_dialog);
        // m_deadline is a member so that the timer armed here with 20000 ms lives for the whole
        // test, not just for SetUp.
        dialogtest::closeModalsAfter(m_deadline, 20000);
    }

    // Looks up a child widget of the editor dialog by its object name, such as txtServername or
    // cmd_OK.
    template <typename T> T* find(const char* name) {
        return dialogtest::childNamed<T>(*m_dialog, name);
    }

    // The tests use this as if it replaces the box's text: after 77901 is shown, typing 7790 is
    // expected to leave exactly 7790, which is what gets saved.
    void type(QLineEdit* edit, const QString& text) { dialogtest::typeInto(edit, text); }

    // The texts of a row of the favourites grid as the main window shows it.
    [[nodiscard]] QStringList shownRow(int row) const {
        // Reads the main window's own table model rather than records, so the tests check what the
        // user sees; a missing view or a row past the end gives an empty list, and value(1) on
        // that list gives an empty string.
        auto* view = m_window->findChild<QTableView*>(QStringLiteral("favouritestable"));
        QStringList cells;
        if (view == nullptr || row >= view->model()->rowCount()) {
            return cells;
        }
        for (int col = 0; col < view->model()->columnCount(); ++col) {
            cells << view->model()->index(row, col).data().toString();
        }
        return cells;
    }

    QTemporaryDir m_folder;
    QTimer m_deadline;
    std::unique_ptr<gui::QtPlatform> m_platform;
    std::unique_ptr<app::TQueryMain> m_main;
    std::unique_ptr<gui::MainWindow> m_window;
    gui::FavouriteWindow* m_dialog = nullptr; // owned by the main window
};

TEST_F(FavouriteWindowTest, AddFavoriteTypedAndSavedShowsItsRow) {
    // The lambda is handed over before execute(), which returns only after the dialog closes; the
    // click on cmd_OK inside the lambda is what closes it.
    whileOpen([&] {
        ASSERT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Favourite Editor"));
        // Add favorite opens with a default name and port 7777 already filled in, before anything
        // is typed.
        EXPECT_EQ(find<QLineEdit>("txtServername")->text(), QStringLiteral("Another UT Server"));
        EXPECT_EQ(find<QLineEdit>("txtHostport")->text(), QStringLiteral("7777"));
        EXPECT_EQ(find<QLineEdit>("txtServername")->width(), 225);
        EXPECT_EQ(find<QLineEdit>("txtHostip")->width(), 105);
        EXPECT_EQ(find<QLineEdit>("txtHostport")->width(), 49);
        // Tab order: name, port, Save, address, Cancel.
        QWidget* next = find<QLineEdit>("txtServername");
        QStringList order;
        // Walks the focus chain from the name box, skipping widgets that take no focus or are
        // hidden, and records five stops.
        for (int i = 0; i < 5; ++i) {
            order << next->objectName();
            next = next->nextInFocusChain();
            while (next->focusPolicy() == Qt::NoFocus || !next->isVisible()) {
                next = next->nextInFocusChain();
            }
        }
        EXPECT_EQ(order, (QStringList{QStringLiteral("txtServername"),
                                      QStringLiteral("txtHostport"), QStringLiteral("cmd_OK"),
                                      QStringLiteral("txtHostip"), QStringLiteral("cmd_Cancel")}));

        type(find<QLineEdit>("txtServername"), QStringLiteral("Clan server \u00c5sgard"));
        type(find<QLineEdit>("txtHostip"), QStringLiteral("198.51.100.23"));
        // The port box keeps only the first five characters, so typing 7790123 shows 77901.
        type(find<QLineEdit>("txtHostport"), QStringLiteral("7790123"));
        EXPECT_EQ(find<QLineEdit>("txtHostport")->text(), QStringLiteral("77901"));
        type(find<QLineEdit>("txtHostport"), QStringLiteral("7790"));
        find<QPushButton>("cmd_OK")->click();
    });
    m_main->actAddFavorite.execute();
    EXPECT_FALSE(m_dialog->isVisible());

    EXPECT_EQ(m_main->records.favouriteEnd, 3);
    const auto& added = m_main->records.favourites[2];
    // The Å typed as a Qt string is stored as its UTF-8 bytes, C3 85.
    EXPECT_EQ(added.hostname.view(), "Clan server \xC3\x85sgard");
    EXPECT_EQ(added.address.view(), "198.51.100.23");
    EXPECT_EQ(added.hostport.view(), "7790");
    EXPECT_TRUE(m_main->favouriteServers.favouritesChanged);
    // The new record at index 2 appears as grid row 1 with no reply yet: No response in one column
    // and 9999 in the last.
    EXPECT_EQ(shownRow(1), (QStringList{QString(), QStringLiteral("Clan server \u00c5sgard"),
                                        QStringLiteral("No response"), QString(), QString(),
                                        QStringLiteral("9999")}));
}

TEST_F(FavouriteWindowTest, EscapeCancelsAnEdit) {
    // Selects grid cell (1, 1), which shows record 1, First, so Edit favorite opens on it.
    m_main->favouritestable.select(1, 1);
    whileOpen([&] {
        EXPECT_EQ(find<QLineEdit>("txtServername")->text(), QStringLiteral("First"));
        type(find<QLineEdit>("txtServername"), QStringLiteral("Not kept"));
        // Escape cancels: the typed name is dropped, the record keeps First and favouritesChanged
        // stays false.
        QTest::keyClick(find<QLineEdit>("txtServername"), Qt::Key_Escape);
    });
    m_main->actEditFavorite.execute();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_main->records.favourites[1].hostname.view(), "First");
    EXPECT_FALSE(m_main->favouriteServers.favouritesChanged);
    EXPECT_EQ(shownRow(0).value(1), QStringLiteral("First"));
}

// An accessibility tool (or a form filler) puts the text into the boxes
// without typing: what the boxes show is what is saved.
TEST_F(FavouriteWindowTest, TextSetByAnAccessibilityToolIsSaved) {
    whileOpen([&] {
        // Sets the text through the box's accessibility interface as its Value, so no key events
        // reach the box; saving must read what the box holds rather than what was typed.
        const auto setByTool = [this](const char* box, const QString& text) {
            QAccessibleInterface* accessible =
                QAccessible::queryAccessibleInterface(find<QLineEdit>(box));
            ASSERT_NE(accessible, nullptr);
            accessible->setText(QAccessible::Value, text);
        };
        setByTool("txtServername", QStringLiteral("LAN party"));
        setByTool("txtHostip", QStringLiteral("utserver"));
        // The port is set directly with setText, also without key events.
        find<QLineEdit>("txtHostport")->setText(QStringLiteral("7790"));
        EXPECT_EQ(find<QLineEdit>("txtServername")->text(), QStringLiteral("LAN party"));
        find<QPushButton>("cmd_OK")->click();
    });
    m_main->actAddFavorite.execute();
    ASSERT_EQ(m_main->records.favouriteEnd, 3);
    const auto& added = m_main->records.favourites[2];
    EXPECT_EQ(added.hostname.view(), "LAN party");
    EXPECT_EQ(added.address.view(), "utserver");
    EXPECT_EQ(added.hostport.view(), "7790");
    EXPECT_EQ(shownRow(1).value(1), QStringLiteral("LAN party"));
}

} // namespace
