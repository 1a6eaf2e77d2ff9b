/*
 * Turns the core's menu data into Qt widgets. buildMenu walks a tk::Menu's items through addEntry
 * and recurses into submenus, while fillToolBar walks the same kind of items into toolbar buttons.
 * Command entries get a new QAction that runs their own handler, action entries get a QAction from
 * createBoundAction, and submenus become child QMenus, or on a toolbar a MenuToolButton that pops
 * them up. Each of these is created with the menu or toolbar it goes into as its parent.
 */
#include "qt/MenuBuilder.h"

#include "qt/ActionBinding.h"
#include "qt/DisplayText.h"
#include "qt/ImageList.h"
#include "qt/MenuToolButton.h"

#include "toolkit/Action.h"
#include "toolkit/Menu.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace gui {

namespace {

// An entry with its own caption and handler, not tied to a core action.
QAction* commandAction(const tk::MenuItem& item, const ImageList& images, QObject* parent) {
    auto* action = new QAction(toDisplay(item.caption), parent);
    action->setIcon(images.icon(item.imageIndex));
    action->setIconVisibleInMenu(true);
    // Enabled only when the entry is enabled and has a handler, so a command with no onExecute
    // shows greyed out instead of doing nothing.
    action->setEnabled(item.enabled && item.onExecute != nullptr);
    // With an empty hint neither tip is set; otherwise splitHint splits the hint into a tool tip
    // and a status-bar text.
    if (!item.hint.empty()) {
        const HintParts hint = splitHint(item.hint);
        action->setToolTip(hint.toolTip);
        action->setStatusTip(hint.statusTip);
    }
    if (item.onExecute) {
        // The lambda holds its own handler, not a reference to item, and the connection ends when
        // the action is destroyed.
        QObject::connect(action, &QAction::triggered, action, [run = item.onExecute] { run(); });
    }
    return action;
}

// Title precedence: the entry's own caption, then its action's caption, then the submenu's
// caption, else an empty title.
QString submenuTitle(const tk::MenuItem& item) {
    if (!item.caption.empty()) {
        return toDisplay(item.caption);
    }
    if (item.action) {
        return toDisplay(item.action->caption());
    }
    return item.submenu ? toDisplay(item.submenu->caption) : QString();
}

void addEntry(QMenu& qmenu, const tk::MenuItem& item, const ImageList& images) {
    switch (item.kind) {
    case tk::MenuItem::Kind::Separator:
        qmenu.addSeparator();
        return;
    case tk::MenuItem::Kind::Command:
        qmenu.addAction(commandAction(item, images, &qmenu));
        return;
    case tk::MenuItem::Kind::Action:
        // An Action entry with a submenu is built as a submenu and its action is not added; one
        // with neither action nor submenu falls through and adds nothing.
        if (item.action && !item.submenu) {
            qmenu.addAction(createBoundAction(*item.action, images, &qmenu, item.caption));
            return;
        }
        [[fallthrough]];
    case tk::MenuItem::Kind::Submenu:
        if (item.submenu) {
            QMenu* sub = buildMenu(*item.submenu, images, &qmenu);
            sub->setTitle(submenuTitle(item));
            qmenu.addMenu(sub);
        }
        return;
    }
}

// A toolbar button that also opens a menu.
QToolButton* menuButton(QToolBar& bar, QAction* action, QMenu* menu,
                        QToolButton::ToolButtonPopupMode mode) {
    // The button takes the toolbar's current style and icon size and follows later changes through
    // the two connections, which end with the button.
    auto* button = new MenuToolButton(action, menu, mode, &bar);
    button->setToolButtonStyle(bar.toolButtonStyle());
    button->setIconSize(bar.iconSize());
    QObject::connect(&bar, &QToolBar::toolButtonStyleChanged, button,
                     &QToolButton::setToolButtonStyle);
    QObject::connect(&bar, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
    return button;
}

// A toolbar's own buttons take no focus: Tab could not reach their commands.
void addReachable(QToolBar& bar, QAction* action) {
    bar.addAction(action);
    if (QWidget* button = bar.widgetForAction(action)) {
        button->setFocusPolicy(Qt::TabFocus);
    }
}

} // namespace

QMenu* buildMenu(tk::Menu& menu, const ImageList& images, QWidget* parent) {
    auto* qmenu = new QMenu(toDisplay(menu.caption), parent);
    qmenu->setObjectName(QString::fromStdString(menu.name));
    // Tool tips stay hidden inside menus; the hint reaches the menu only as the status tip of the
    // entry that opens it.
    qmenu->setToolTipsVisible(false);
    if (!menu.hint.empty()) {
        qmenu->menuAction()->setStatusTip(splitHint(menu.hint).statusTip);
    }
    for (const tk::MenuItem& item : menu.items) {
        addEntry(*qmenu, item, images);
    }
    // The lambda refers to menu rather than copying it, and onPopup is looked up at each showing,
    // so a handler set after building still runs.
    QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [&menu] {
        if (menu.onPopup) {
            menu.onPopup();
        }
    });
    return qmenu;
}

void fillToolBar(QToolBar& bar, tk::Menu& menu, const ImageList& images) {
    for (const tk::MenuItem& item : menu.items) {
        switch (item.kind) {
        case tk::MenuItem::Kind::Separator:
            bar.addSeparator();
            break;
        case tk::MenuItem::Kind::Command:
            addReachable(bar, commandAction(item, images, &bar));
            break;
        case tk::MenuItem::Kind::Action: {
            // Unlike in a menu, an Action entry without an action is skipped here even if it has a
            // submenu.
            if (!item.action) {
                break;
            }
            QAction* action = createBoundAction(*item.action, images, &bar, item.caption);
            if (!item.submenu) {
                addReachable(bar, action);
                break;
            }
            QMenu* dropDown = buildMenu(*item.submenu, images, &bar);
            bar.addWidget(menuButton(bar, action, dropDown, QToolButton::MenuButtonPopup));
            break;
        }
        case tk::MenuItem::Kind::Submenu: {
            if (!item.submenu) {
                break;
            }
            QMenu* sub = buildMenu(*item.submenu, images, &bar);
            // The opener has no handler of its own: with InstantPopup any click on the button
            // opens the menu.
            auto* opener = new QAction(submenuTitle(item), &bar);
            opener->setIcon(images.icon(item.imageIndex));
            bar.addWidget(menuButton(bar, opener, sub, QToolButton::InstantPopup));
            break;
        }
        }
    }
}

} // namespace gui
