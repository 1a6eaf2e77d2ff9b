#!/usr/bin/python3
"""The README's screenshots: runs the demo on a virtual display at the window's
first size, drives it over AT-SPI as a user would, and saves the window.

    xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
        /usr/bin/python3 docs/take-screenshots.py . build OUT [pages|many]

"season" takes the Season window only. "pages" (the default) watches the demo's "Live CTF" server from the favourites
and saves every detail page (the war page while recording), then the table of
all servers and the buddies, then the Season window's three pages (of a season
of wars this script writes into the archive before the start); "many" adds 3950 servers to the lab, sweeps them
at 0 ms and saves the table sorted by ping. docs/screenshot.png is
favourites-server-details.png, docs/warpage.png favourites-war.png,
docs/serverlist.png the "many" run's serverlist.png.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

root, build, out = (os.path.abspath(a) for a in sys.argv[1:4])
mode = sys.argv[4] if len(sys.argv) > 4 else "pages"
os.makedirs(out, exist_ok=True)

def pump():
    ctx = GLib.MainContext.default()
    while ctx.iteration(False):
        pass

def kids(n):
    try:
        return [c for c in n if c is not None]
    except Exception:
        return []

def desc(n, d=0):
    if d > 40: return
    for c in kids(n):
        yield c
        yield from desc(c, d + 1)

def showing(n):
    try: return n.getState().contains(pyatspi.STATE_SHOWING)
    except Exception: return False

def wait(what, probe, deadline=30):
    end = time.time() + deadline
    while time.time() < end:
        pump()
        r = probe()
        if r: return r
        time.sleep(0.1)
    raise SystemExit("timed out: " + what)

def act(node, name):
    a = node.queryAction()
    for i in range(a.nActions):
        if a.getName(i) == name:
            return a.doAction(i)
    return a.doAction(0)

def tab(frame, name):
    t = wait("tab " + name, lambda: next((n for n in desc(frame) if n.getRole() == pyatspi.ROLE_PAGE_TAB and n.name == name), None))
    act(t, "Press"); time.sleep(0.6); pump()

def button(frame, name):
    b = wait("button " + name, lambda: next((n for n in desc(frame) if n.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON) and n.name == name and showing(n)), None))
    act(b, "Press"); time.sleep(0.3); pump()

def shot(frame, name):
    time.sleep(0.8); pump()
    e = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    full = os.path.join(out, name + "-full.png")
    subprocess.run(["import", "-window", "root", full], check=True)
    subprocess.run(["convert", full, "-crop", "%dx%d+%d+%d" % (e.width, e.height, e.x, e.y), "+repage",
                    os.path.join(out, name + ".png")], check=True)
    os.remove(full)
    print("shot", name, e.width, e.height, flush=True)

def write_season(folder):
    """A season of eight wars in the archive, read into the database at the start."""
    import json
    os.makedirs(os.path.join(folder, "wars"), exist_ok=True)
    clans = {"[SK]": ["Ragnar", "Ulf", "Sigrid", "Bjorn"], "=DoA=": ["Dog", "Fang", "Howl", "Pup"],
             "{TL}": ["Tom", "Tim", "Tess", "Ted"], "|RC|": ["Rex", "Rook", "Ruby", "Rye"]}
    maps = ["CTF-Face", "CTF-Coret", "CTF-LavaGiant", "DM-Deck16][", "CTF-Orbital"]
    wars = [("=DoA=", 2), ("{TL}", 1), ("|RC|", 0), ("=DoA=", 3), ("{TL}", 4), ("=DoA=", 5),
            ("|RC|", 6), ("{TL}", 7)]
    start = 1793646000000  # 2026-11-02 19:00 UTC
    for n, (enemy, seed) in enumerate(wars):
        started = start + n * 3 * 86400000
        war_maps = []
        for m in range(3 if n % 2 == 0 else 2):
            players = []
            totals = [0, 0]
            for side, clan in enumerate(("[SK]", enemy)):
                for k, name in enumerate(clans[clan]):
                    frags = (seed * 7 + m * 5 + k * 3 + side * (4 + n % 3)) % 23 + 3
                    totals[side] += frags
                    players.append({"name": clan + name, "team": side, "frags": frags,
                                    "ping": 40 + k * 10, "secondsPlayed": 1200 - k * 60})
            ended = started + (m + 1) * 1300000
            war_maps.append({
                "map": maps[(seed + m) % len(maps)], "title": "", "gameType": "CTFGame",
                "server": "Skarvell Lab CTF",
                "teamA": {"name": "[SK]", "total": totals[0], "present": 4, "departed": 0},
                "teamB": {"name": enemy, "total": totals[1], "present": 4, "departed": 0},
                "winner": "a" if totals[0] > totals[1] else "b" if totals[1] > totals[0] else "draw",
                "levelSeconds": 1200, "secondsPlayed": 1200, "timeLimit": 20, "fragLimit": 0,
                "ended": "", "endedMs": ended, "graphs": {"war": None, "players": None},
                "players": players})
        score = [sum(1 for m in war_maps if m["winner"] == w) for w in ("a", "b")]
        war = {"format": "skarvell-war", "version": 1,
               "server": {"address": "127.0.0.1:7777", "name": "Skarvell Lab CTF"},
               "teams": {"a": "[SK]", "b": enemy}, "date": "", "started": "",
               "startedMs": started, "stopped": "", "stoppedMs": started + 4000000,
               "score": {"a": score[0], "b": score[1]}, "maps": war_maps}
        with open(os.path.join(folder, "wars", "season-%02d.json" % n), "w") as out:
            json.dump(war, out)

def season_shots(app, frame):
    """Season... from the Skarvell menu, each of its pages with a row chosen."""
    bar = wait("the menu bar", lambda: next((n for n in desc(frame) if n.getRole() == pyatspi.ROLE_MENU_BAR), None))
    skarvell = wait("the Skarvell menu", lambda: next((n for n in kids(bar) if "Skarvell" in n.name), None))
    act(skarvell, "Press"); time.sleep(0.8); pump()
    item = wait("Season...", lambda: next((n for n in desc(skarvell) if n.name.startswith("Season")), None))
    act(item, "Press"); time.sleep(1.5); pump()
    window = wait("the Season window", lambda: next((c for c in kids(app) if c.name == "Season"), None))
    for page in ("Wars", "Standings", "Players"):
        tab(window, page)
        if page == "Players":
            table = wait("careers", lambda: next((n for n in desc(window) if n.getRole() == pyatspi.ROLE_TABLE and showing(n) and n.queryTable().nRows > 0), None))
            cell = table.queryTable().getAccessibleAt(0, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            pyatspi.Registry.generateMouseEvent(cell.x + cell.width // 2, cell.y + cell.height // 2, "b1c")
            time.sleep(0.8); pump()
        shot(window, "season-" + page.lower())

folder = tempfile.mkdtemp()
shutil.copy(os.path.join(root, "lab/demo-skarvell.ini"), os.path.join(folder, "skarvell.ini"))
if mode in ("pages", "season"):
    write_season(folder)
labargs = [os.path.join(build, "lab/utlab"), "--config", os.path.join(root, "lab/demo.ini")]
if mode == "many":
    ini = os.path.join(folder, "skarvell.ini")
    text = open(ini, newline="").read().replace("[Settings]\n", "[Settings]\nPingInterval=0\nqryFavsOnStartup=0\n", 1)
    open(ini, "w", newline="").write(text)
    labargs += ["--many", "count=3950,latency=25-250,seed=2"]
log = open(os.path.join(folder, "utlab.log"), "w")
lab = subprocess.Popen(labargs, stdout=log, stderr=log)
wait("the lab", lambda: "ready" in open(log.name).read().split())
env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
err = open(os.path.join(out, "stderr.txt"), "w")
prog = subprocess.Popen([os.path.join(build, "src/skarvell")], cwd=folder, env=env, stderr=err)
try:
    app = wait("app", lambda: next((a for a in kids(pyatspi.Registry.getDesktop(0)) if a.name and "Skarvell" in a.name), None))
    frame = wait("frame", lambda: next((c for c in kids(app) if c.getRole() == pyatspi.ROLE_FRAME), None))
    time.sleep(4); pump()
    if mode == "pages":
        tab(frame, "Favorites")
        table = wait("favourites", lambda: next((n for n in desc(frame) if n.getRole() == pyatspi.ROLE_TABLE and showing(n) and n.queryTable().nRows >= 6), None))
        table.queryTable().addRowSelection(0); time.sleep(0.5); pump()
        button(frame, "Server")
        time.sleep(5)
        for page in ("Server details", "Player graph", "War graph", "War"):
            tab(frame, page)
            if page == "War":
                button(frame, "War recording"); time.sleep(10)
            shot(frame, "favourites-" + page.replace(" ", "-").lower())
        tab(frame, "All Servers")
        button(frame, "Query masterserver")
        time.sleep(14)
        shot(frame, "allservers-war")
        tab(frame, "Server details")
        shot(frame, "allservers-details")
        tab(frame, "Buddies"); shot(frame, "buddies")
    if mode in ("pages", "season"):
        season_shots(app, frame)
    if mode == "many":
        tab(frame, "All Servers")
        button(frame, "Query masterserver")
        time.sleep(16)
        table = wait("servers", lambda: next((n for n in desc(frame) if n.getRole() == pyatspi.ROLE_TABLE and showing(n) and n.queryTable().nRows > 100), None))
        for _ in range(2):
            table = next(n for n in desc(frame) if n.getRole() == pyatspi.ROLE_TABLE and showing(n) and n.queryTable().nRows > 100)
            header = next(c for c in kids(table) if c.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER and c.name == "Ping")
            e = header.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            pyatspi.Registry.generateMouseEvent(e.x + e.width // 2, e.y + e.height // 2, "b1d")
            time.sleep(1.5); pump()
        table = next(n for n in desc(frame) if n.getRole() == pyatspi.ROLE_TABLE and showing(n) and n.queryTable().nRows > 100)
        table.queryTable().addRowSelection(0); time.sleep(1); pump()
        button(frame, "Server"); time.sleep(5)
        shot(frame, "serverlist")
finally:
    prog.terminate()
    try:
        prog.wait(10)
    except subprocess.TimeoutExpired:
        prog.kill(); prog.wait()
    lab.terminate()
    try:
        lab.wait(5)
    except subprocess.TimeoutExpired:
        lab.kill(); lab.wait()
err.close()
