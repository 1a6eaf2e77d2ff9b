#!/usr/bin/env bash
# Prepares Debian's ircd-ircu as a partner of the IRC tests, without
# installing it (the package conflicts with ngircd): downloads the package
# with apt-get, unpacks its binary and mends the two things that keep it
# from starting on a test machine. Prints the path of the ready binary.
#
#   scripts/prepare-ircu.sh [folder]    (default: ~/.cache/skarvell/ircu)
#
# The mends, at fixed places of the one binary this knows (checked by its
# SHA-256 and by the bytes it replaces):
# - The package was built for 1048572 connections (the build machine's open
#   file limit): at start the server wants a hard limit of open files that
#   high ("ircd fd table too big"), and its table of client numerics holds at
#   most 262144 ("MAXCLIENTS (or MAXCONNECTIONS) is (at least) 786432 too
#   large"). The limit it asks of the system becomes 1024, the clients it
#   announces 1000; its tables keep their size.
# - It insists on finding itself at /usr/sbin/ircd-ircu: the path becomes
#   ./././././ircd-ircu (the same length), found in the folder it is
#   started in with -d.
set -euo pipefail

folder="${1:-${XDG_CACHE_HOME:-$HOME/.cache}/skarvell/ircu}"
binary="$folder/ircd-ircu"
if [ -x "$binary" ]; then
    echo "$binary"
    exit 0
fi

known_sha256=94d5d059510744a68aa71445af8888f60ca473ff58c5b15eafcb9ea669ed2998

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download -q ircd-ircu >&2)
dpkg-deb -x "$work"/ircd-ircu_*.deb "$work/root"
original="$work/root/usr/sbin/ircd-ircu"
actual_sha256="$(sha256sum "$original" | cut -d' ' -f1)"
if [ "$actual_sha256" != "$known_sha256" ]; then
    echo "prepare-ircu: this ircd-ircu ($(ls "$work"/ircd-ircu_*.deb)) is not the" \
        "2.10.12.10.dfsg1-3+b2 binary whose places this script mends" >&2
    exit 1
fi

mkdir -p "$folder"
python3 - "$original" "$work/ircd-ircu" <<'PYTHON'
import struct
import sys

source, target = sys.argv[1], sys.argv[2]
data = bytearray(open(source, "rb").read())


def mend(offset, old, new):
    if data[offset:offset + len(old)] != old:
        sys.exit("prepare-ircu: unexpected bytes at 0x%x" % offset)
    data[offset:offset + len(new)] = new


# init_connection_limits: os_set_fdlimit(MAXCONNECTIONS) -> 1024
mend(0x887b4, b"\xbf\xfc\xff\x0f\x00", b"\xbf" + struct.pack("<I", 1024))
# main: SetYXXCapacity(&me, MAXCLIENTS) -> 1000
mend(0x483c1, b"\xbe\xe4\xff\x0f\x00", b"\xbe" + struct.pack("<I", 1000))
# SPATH, checked before the configuration is read
path = b"/usr/sbin/ircd-ircu\0"
if data.count(path) != 1:
    sys.exit("prepare-ircu: the server's own path is not where expected")
data = data.replace(path, b"./././././ircd-ircu\0")
open(target, "wb").write(data)
PYTHON
chmod 755 "$work/ircd-ircu"
mv "$work/ircd-ircu" "$binary"
echo "$binary"
