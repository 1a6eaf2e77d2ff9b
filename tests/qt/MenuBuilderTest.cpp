// Toolbars built from the core's menus: a button with a drop-down menu runs
// its command from the mouse, the keyboard and accessibility tools alike.

#include "qt/MenuBuilder.h"
#include "qt/ImageList.h"

#include "toolkit/Action.h"
#include "toolkit/ImageIndex.h"
#include "toolkit/Menu.h"

#include <QAccessible>
#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a shown window with a line edit above a toolbar made from a one-item core menu, and keeps
// the toolbar button that carries a drop-down menu.
class DropDownButtonTest : public ::testing::Test {
protected:
    DropDownButtonTest() {
        // Each run of the core action is counted, so the tests can tell how many key presses or
        // accessibility requests reached it.
        m_open.onExecute = [this] { ++m_runs; };
        auto dropDown = std::make_shared<tk::Menu>();
        // The drop-down's own entry does nothing, so m_runs counts only the button's command.
        dropDown->items = {tk::MenuItem::command("From &disk", {}, [] {})};
        m_toolBar.items = {tk::MenuItem::dropDown(m_open, "&List", dropDown)};

        auto* layout = new QVBoxLayout(&m_window);
        m_edit = new QLineEdit(&m_window);
        auto* bar = new QToolBar(&m_window);
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        layout->addWidget(m_edit);
        layout->addWidget(bar);
        gui::fillToolBar(*bar, m_toolBar, m_images);
        // The button with a menu is kept. If several had one the last found wins; if none did,
        // m_button stays null and each test stops at its first assertion.
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            if (b->menu() != nullptr) {
                m_button = b;
            }
        }
        // Focus and key events reach the button only in an active window; the keyboard test waits
        // for that before pressing keys.
        m_window.show();
        m_window.activateWindow();
    }

    // The part of the hint before "|" is what accessibility tools read as the button's description
    // ("Open").
    tk::Action m_open{"Favorites", "&Open list", "Open|Open a list of favourites",
                      tk::images::kOpen};
    int m_runs = 0;
    tk::Menu m_toolBar;
    gui::ImageList m_images;
    QWidget m_window;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
};

TEST_F(DropDownButtonTest, RunsItsCommandFromTheKeyboard) {
    ASSERT_NE(m_button, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    QAction* command = m_button->defaultAction();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("&List"));
    command->trigger();
    EXPECT_EQ(m_runs, 1);

    // Tab from the edit box reaches the button.
    m_edit->setFocus();
    QTest::keyClick(m_edit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), m_button);
    // Space, Return and Enter each run the command once: 1 after trigger, 2 after Space, 4 after
    // Return and Enter.
    QTest::keyClick(m_button, Qt::Key_Space);
    EXPECT_EQ(m_runs, 2);
    QTest::keyClick(m_button, Qt::Key_Return);
    QTest::keyClick(m_button, Qt::Key_Enter);
    EXPECT_EQ(m_runs, 4);

    // Down opens the menu instead.
    bool menuShown = false;
    // The open menu runs its own loop, so the Down key press returns only after the menu closes.
    // The zero-delay timer fires inside that loop, records that the menu is visible and closes it.
    QTimer::singleShot(0, m_button->menu(), [this, &menuShown] {
        menuShown = m_button->menu()->isVisible();
        m_button->menu()->close();
    });
    QTest::keyClick(m_button, Qt::Key_Down);
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(m_runs, 4);

    // A disabled command does not run.
    m_open.setEnabled(false);
    EXPECT_FALSE(m_button->isEnabled());
    QTest::keyClick(m_button, Qt::Key_Return);
    EXPECT_EQ(m_runs, 4);
}

TEST_F(DropDownButtonTest, OffersItsCommandFirstToAccessibilityTools) {
    ASSERT_NE(m_button, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_button);
    ASSERT_NE(accessible, nullptr);
    // The "&" marking the mnemonic in "&List" is not part of the name.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("List"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Open"));
    EXPECT_TRUE(accessible->state().focusable);

    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QStringList names = actions->actionNames();
    ASSERT_GE(names.size(), 2);
    // Press comes before show-menu, so a tool's first action runs the command.
    EXPECT_EQ(names.at(0), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(names.at(1), QAccessibleActionInterface::showMenuAction());
    actions->doAction(names.at(0));
    EXPECT_EQ(m_runs, 1);

    // Opening the menu answers the tool at once; the menu shows right after
    // (it runs a loop of its own until it closes).
    QMenu* menu = m_button->menu();
    ASSERT_NE(menu, nullptr);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(menu->isVisible());
    bool shown = false;
    // Polling every 10 ms also runs inside the menu's loop, closing the menu once it has been
    // seen.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, menu, [menu, &shown] {
        if (menu->isVisible()) {
            shown = true;
            menu->close();
        }
    });
    closer.start(10);
    QElapsedTimer deadline;
    deadline.start();
    // A menu that never shows leaves the loop at the five-second deadline with shown still false.
    while (!shown && deadline.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(shown);
}

} // namespace
