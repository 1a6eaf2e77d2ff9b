#!/usr/bin/python3
"""The program as a screen reader sees it, over AT-SPI.

Starts the program on an X display with its accessibility bridge on, and
checks from outside, the way a screen reader or a test driver would:

- every button of every toolbar is named and takes the keyboard focus;
- every entry of the main menu, of every toolbar drop-down (opened through
  the button's "ShowMenu" action) and of the tables' context menus (opened
  with the menu key on the focused table) is named;
- the server count under the table of all servers is a label with its text;
- the filter bars' controls are named by what they are for, not by their value;
- every table tells the header of each of its columns, also while it is empty,
  and the program logs no warning about a cell it could not make;
- the war page shows all its figures and buttons at the window's first size;
- the Season window, opened from the menu, names its text boxes and buttons,
  labels its drop-downs by what they are for, and every table of its pages
  tells its column headers.

Run it on a virtual display and a session bus of its own, the display first
(the accessibility registry started on that bus generates the key presses
and clicks on it):
    xvfb-run -a dbus-run-session -- python3 AccessibleCommands.py path/to/skarvell
"""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

DEADLINE_S = 30
ESCAPE = 0xFF1B  # X key symbols
MENU = 0xFF67

SETTINGS = (
    "[Settings]\r\nDoHTTP=0\r\nFirstRun=0\r\n"
    "[Favorites]\r\nFavHost[1]=Lab\r\nFavIP[1]=192.0.2.10\r\nFavPort[1]=7777\r\nFavCount=2\r\n"
)

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def pump():
    """Lets the accessibility events that came in reach their listeners."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe):
    """Polls probe until it gives something, or fails after the deadline."""
    end = time.monotonic() + DEADLINE_S
    while time.monotonic() < end:
        pump()
        found = probe()
        if found:
            return found
        time.sleep(0.05)
    fail("timed out waiting for " + what)
    return None


class Popups:
    """The popup menus that show and hide. Popups are no children of the
    application in the tree: tools learn of them from their events."""

    def __init__(self):
        self.shown = []
        self.open = 0
        pyatspi.Registry.registerEventListener(self.event, "object:state-changed:showing")

    def event(self, event):
        if event.source is None or event.source.getRole() != pyatspi.ROLE_POPUP_MENU:
            return
        if event.detail1:
            self.shown.append(event.source)
            self.open += 1
        else:
            self.open = max(0, self.open - 1)


def children(node):
    try:
        return [child for child in node if child is not None]
    except Exception:
        return []


def descendants(node, depth=0):
    if depth > 40:
        return
    for child in children(node):
        yield child
        yield from descendants(child, depth + 1)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def action_names(node):
    try:
        actions = node.queryAction()
    except NotImplementedError:
        return []
    return [actions.getName(i) for i in range(actions.nActions)]


def do_action(node, name):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == name:
            return actions.doAction(i)
    return False


def press_key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def find_application(name_part):
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.name and name_part in app.name:
            return app
    return None


def menu_entries_named(menu, where):
    """Checks the entries of a menu; returns how many there were."""
    count = 0
    for entry in children(menu):
        if entry.getRole() == pyatspi.ROLE_SEPARATOR:
            continue
        count += 1
        if not entry.name.strip():
            fail("%s: entry %d has no name (role %s)" % (where, count, entry.getRoleName()))
    if count == 0:
        fail(where + ": no entries")
    return count


def check_popup(popups, where, open_it):
    """Opens a popup menu, checks its entries, closes it with Escape."""
    before = len(popups.shown)
    open_it()
    if wait_for(where + " to open", lambda: len(popups.shown) > before):
        menu_entries_named(popups.shown[-1], where)
        press_key(ESCAPE)
        wait_for(where + " to close", lambda: popups.open == 0)


def page_tab(frame, caption):
    return next(
        (n for n in descendants(frame) if n.getRole() == pyatspi.ROLE_PAGE_TAB and n.name == caption),
        None,
    )


def showing_table(frame, column):
    """The table in view with a column of that header."""
    for node in descendants(frame):
        if node.getRole() == pyatspi.ROLE_TABLE and showing(node):
            if any(
                c.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER and c.name == column
                for c in children(node)
            ):
                return node
    return None


def path_of(node):
    """Where a node sits in the tree: its index at every level."""
    path = []
    while node is not None and node.getRole() != pyatspi.ROLE_APPLICATION:
        path.append(node.getIndexInParent())
        node = node.parent
    return tuple(reversed(path))


def check_toolbars(frame, popups, seen):
    """Checks the buttons of the toolbars in view not checked before."""
    for bar in (n for n in descendants(frame) if n.getRole() == pyatspi.ROLE_TOOL_BAR):
        if not showing(bar):
            continue
        for button in children(bar):
            if button.getRole() not in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON):
                continue
            if not showing(button):
                continue  # the toolbar's overflow arrow while all fits
            key = path_of(button)
            if key in seen:
                continue
            seen.add(key)
            where = "toolbar button %r" % button.name
            if not button.name.strip():
                fail("a toolbar button has no name")
            if not button.getState().contains(pyatspi.STATE_FOCUSABLE):
                fail(where + " cannot take the keyboard focus")
            if "ShowMenu" in action_names(button) and button.getState().contains(
                pyatspi.STATE_ENABLED
            ):
                check_popup(popups, "drop-down of " + button.name,
                            lambda: do_action(button, "ShowMenu"))


def check_context_menu(table, popups, where):
    """Focuses the table with a click and opens its menu with the menu key."""
    box = table.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")
    wait_for(where + " to take the focus",
             lambda: table.getState().contains(pyatspi.STATE_FOCUSED))
    check_popup(popups, "context menu of " + where, lambda: press_key(MENU))


FILTER_CONTROLS = {
    pyatspi.ROLE_COMBO_BOX: ("drop-downs", {"Game type"}),
    pyatspi.ROLE_CHECK_BOX: ("check boxes", {"Hide empty", "Hide full", "469 and later only"}),
}


def check_filter_bar(frame, where):
    """The filter bar's drop-down and boxes are named for what they do."""
    found = {role: set() for role in FILTER_CONTROLS}
    for node in descendants(frame):
        role = node.getRole()
        if role in found and showing(node):
            found[role].add(node.name)
    for role, (kind, names) in FILTER_CONTROLS.items():
        if found[role] != names:
            fail("%s: the filter bar's %s are named %s, not %s"
                 % (where, kind, sorted(found[role]), sorted(names)))
    texts = {n.name for n in descendants(frame) if n.getRole() == pyatspi.ROLE_TEXT and showing(n)}
    for name in ("Filter", "Max ping"):
        if name not in texts:
            fail("%s: no text box named %r (%s)" % (where, name, sorted(texts)))


def check_column_headers(table, where):
    """A screen reader finds the header of every column, rows or none."""
    if table is None:
        fail(where + ": no table in view")
        return
    cells = table.queryTable()
    for column in range(cells.nColumns):
        header = cells.getColumnHeader(column)
        description = cells.getColumnDescription(column)
        if header is None or header.name != description:
            fail("%s: column %d (%r) has no header" % (where, column, description))


WAR_FIGURES = ("Players", "Frags", "Frags interpol", "Frags needed", "Avg. Frags", "Avg. Ping")
WAR_BUTTONS = ("War recording", "IRC Reporting", "Export graphs", "Copy war report",
               "Copy as Markdown")


def check_war_page(frame):
    """Every figure's caption and every button of the war page shows."""
    tab = page_tab(frame, "War")
    if tab is None:
        fail("no page War")
        return
    do_action(tab, "Press")
    if not wait_for("the war page", lambda: any(
            n.name == "Team Red" and showing(n) for n in descendants(frame))):
        return
    boxes = {}
    for node in descendants(frame):
        if node.name in WAR_FIGURES + WAR_BUTTONS and showing(node):
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            boxes[node.name] = (box.x, box.y, box.width, box.height)
    for name in WAR_FIGURES + WAR_BUTTONS:
        if name not in boxes:
            fail("the war page does not show " + repr(name))
        elif boxes[name][2] < 8 or boxes[name][3] < 8:
            fail("the war page squeezes %r to %d x %d" % ((name,) + boxes[name][2:]))
    # No two of them on top of each other.
    names = sorted(boxes)
    for i, first in enumerate(names):
        x, y, w, h = boxes[first]
        for second in names[i + 1:]:
            x2, y2, w2, h2 = boxes[second]
            if x < x2 + w2 and x2 < x + w and y < y2 + h2 and y2 < y + h:
                fail("the war page shows %r over %r" % (first, second))


SEASON_PAGES = {"Wars": "Wars", "Standings": "Standings", "Players": "Careers"}
SEASON_CONTROLS = {
    pyatspi.ROLE_COMBO_BOX: {"Clan", "Map", "Opponent"},
    pyatspi.ROLE_TEXT: {"From", "To"},
    pyatspi.ROLE_PUSH_BUTTON: {"Open report", "Import wars"},
}


def labels_of(node):
    """The names of the labels that label the node."""
    names = set()
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.add(relation.getTarget(i).name)
    return names


def check_season_window(app, frame):
    """Season... from the Skarvell menu: every control of it named."""
    bar = next((n for n in descendants(frame) if n.getRole() == pyatspi.ROLE_MENU_BAR), None)
    menu = next((n for n in children(bar) if "Skarvell" in n.name), None) if bar else None
    if menu is None:
        fail("no Skarvell menu")
        return
    do_action(menu, "Press")
    item = wait_for("Season... in the menu", lambda: next(
        (n for n in descendants(menu) if n.name.startswith("Season")), None))
    if item is None:
        return
    do_action(item, "Press")
    window = wait_for("the Season window", lambda: next(
        (c for c in children(app) if c.name == "Season" and showing(c)), None))
    if window is None:
        return
    found = {role: set() for role in SEASON_CONTROLS}
    for caption, table_name in SEASON_PAGES.items():
        tab = page_tab(window, caption)
        if tab is None:
            fail("the Season window has no page " + caption)
            continue
        do_action(tab, "Press")
        if not wait_for("the Season page " + caption, lambda: any(
                n.getRole() == pyatspi.ROLE_TABLE and n.name == table_name and showing(n)
                for n in descendants(window))):
            continue
        for node in descendants(window):
            role = node.getRole()
            if not showing(node):
                continue
            if role in found:
                # A drop-down reads as its value; its caption names it.
                found[role].add(node.name)
                found[role] |= labels_of(node)
            if role == pyatspi.ROLE_TABLE:
                if not node.name.strip():
                    fail("Season page %s: a table has no name" % caption)
                check_column_headers(node, "Season page %s, table %s" % (caption, node.name))
    for role, names in SEASON_CONTROLS.items():
        if not names <= found[role]:
            fail("the Season window lacks the %s named %s (found %s)"
                 % (role, sorted(names - found[role]), sorted(found[role])))
    press_key(ESCAPE)


def check(app, popups):
    frame = wait_for(
        "the main window",
        lambda: next((c for c in children(app) if c.getRole() == pyatspi.ROLE_FRAME), None),
    )
    if frame is None:
        return

    # The main menu.
    for bar in (n for n in descendants(frame) if n.getRole() == pyatspi.ROLE_MENU_BAR):
        for item in children(bar):
            if not item.name.strip():
                fail("menu bar: an entry has no name")
            for menu in children(item):
                menu_entries_named(menu, "menu " + item.name)

    # The toolbars, page by page: named buttons that Tab reaches, and their
    # drop-downs; the tables' context menus from the keyboard.
    seen = set()
    for caption in ("Favorites", "All Servers"):
        tab = page_tab(frame, caption)
        if tab is None:
            fail("no page " + caption)
            continue
        do_action(tab, "Press")
        wait_for("the page " + caption, lambda: showing_table(frame, "Server"))
        check_toolbars(frame, popups, seen)
        table = showing_table(frame, "Server")
        if table is not None:
            check_context_menu(table, popups, caption)
    if len(seen) != 13:
        fail("expected 13 toolbar buttons, found %d" % len(seen))

    # The filter bars: each control named for what it does.
    for caption in ("Favorites", "All Servers"):
        tab = page_tab(frame, caption)
        if tab is None:
            continue
        do_action(tab, "Press")
        wait_for("the page " + caption, lambda: showing_table(frame, "Server"))
        check_filter_bar(frame, caption)
        check_column_headers(showing_table(frame, "Server"), caption)

    # The war page at the window's first size.
    check_war_page(frame)

    # The Season window.
    check_season_window(app, frame)

    # The server count reads as a label.
    counts = [n for n in descendants(frame) if n.name == "No servers found yet"]
    if not counts:
        fail("the server count is not read out")
    elif counts[0].getRole() != pyatspi.ROLE_LABEL:
        fail("the server count reads as %s, not as a label" % counts[0].getRoleName())


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "skarvell.ini"), "w", newline="") as ini:
            ini.write(SETTINGS)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        popups = Popups()
        log = open(os.path.join(folder, "stderr.log"), "w+")
        process = subprocess.Popen([program], cwd=folder, env=env, stderr=log)
        try:
            app = wait_for("the program on the accessibility bus",
                           lambda: find_application("Skarvell"))
            if app is not None:
                check(app, popups)
        finally:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
            log.seek(0)
            for line in log:
                sys.stderr.write(line)
                if "invalid index" in line.lower() or "Cannot create accessible" in line:
                    fail("the program logged: " + line.strip())
            log.close()
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("all commands named and reachable")
    return 0


if __name__ == "__main__":
    sys.exit(main())
