#!/bin/sh
# Runs the keyring test program on the session bus dbus-run-session gave it,
# with a gnome-keyring of its own: a fresh home, the login keyring created
# and unlocked with a password of the test's own (with an empty one it is not
# created). Debian: gnome-keyring, dbus.
set -eu
home="$(mktemp -d)"
trap 'kill "$keyring_pid" 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'skarvell-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring_pid=$!
# The service is up once it owns its name on the bus.
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
    grep -q 'boolean true'; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "gnome-keyring-daemon did not start" >&2; exit 1; }
    sleep 0.1
done
SKARVELL_TEST_KEYRING=1 "$@"
