#!/usr/bin/env bash
# Tests the Debian package in a clean Debian 12 root: installs it there with
# apt-get, runs both programs from the installed files (skarvell-reporter
# --once against a server of the lab, as the service's user), then removes
# and purges it and checks what each leaves behind. Needs root (debootstrap,
# chroot, mounts) and the network (Debian's mirror).
#
#   scripts/test-package.sh [PACKAGE.deb]
#
# The package defaults to the one scripts/package.sh made in the build tree
# (build/, or SKARVELL_BUILD_DIR), whose lab/utlab serves the query. The root
# made by debootstrap is kept as a tarball in the build tree's package-test/,
# with apt's lists and downloaded packages: a second run needs no download
# but the lists' changes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKARVELL_BUILD_DIR:-$root/build}"
suite=bookworm
mirror=http://deb.debian.org/debian

fail() {
    echo "test-package.sh: FAILED: $*" >&2
    exit 1
}
step() {
    echo "-- [${SECONDS}s] $*"
}

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mounts)"
for tool in debootstrap chroot dpkg-deb python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done
if [ $# -ge 1 ]; then
    deb="$(realpath "$1")"
else
    shopt -s nullglob
    debs=("$build"/package/skarvell_*_amd64.deb)
    shopt -u nullglob
    [ ${#debs[@]} -eq 1 ] ||
        fail "found ${#debs[@]} packages in $build/package: make one with scripts/package.sh"
    deb="${debs[0]}"
fi
[ -f "$deb" ] || fail "no package $deb"
utlab="$build/lab/utlab"
[ -x "$utlab" ] || fail "no $utlab: build the lab first (ninja -C $build utlab)"
version="$(dpkg-deb -f "$deb" Version)"
upstream="${version%-*}"
deb_name="$(basename "$deb")"

cache="$build/package-test"
tarball="$cache/$suite-minbase.tar"
mkdir -p "$cache/apt-archives/partial" "$cache/apt-lists/partial"

work="$(mktemp -d "${TMPDIR:-/tmp}/skarvell-package-test.XXXXXX")"
target="$work/root"
lab_pid=""

# Everything mounted under the root, deepest first.
mounts_under_root() {
    awk -v prefix="$target/" 'index($2, prefix) == 1 { print $2 }' /proc/self/mounts | sort -r
}
cleanup() {
    local status=$?
    if [ -n "$lab_pid" ]; then
        kill "$lab_pid" 2>/dev/null || true
        wait "$lab_pid" 2>/dev/null || true
    fi
    local m
    for m in $(mounts_under_root); do
        umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
    done
    # Never delete through a mount that is still there (the caches are
    # bind mounts on the same file system).
    if [ -n "$(mounts_under_root)" ]; then
        echo "test-package.sh: still mounted under $target, left in place:" >&2
        mounts_under_root >&2
        status=1
    else
        rm -rf --one-file-system "$work"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM
trap 'echo "test-package.sh: FAILED: line $LINENO: $BASH_COMMAND" >&2' ERR

in_root() {
    chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# The clean root: from the tarball, or made now and kept as one.
mkdir "$target"
if [ -f "$tarball" ]; then
    step "unpacking the Debian 12 root kept in $tarball"
    tar -xpf "$tarball" --numeric-owner -C "$target"
else
    step "making a Debian 12 root with debootstrap (once; it is kept as $tarball)"
    debootstrap --variant=minbase "$suite" "$target" "$mirror" >"$work/debootstrap.log" 2>&1 || {
        tail -20 "$work/debootstrap.log" >&2
        fail "debootstrap failed"
    }
    tar -cpf "$tarball.part" --numeric-owner -C "$target" .
    mv "$tarball.part" "$tarball"
fi

mount -t proc proc "$target/proc"
mount --bind /dev "$target/dev"
mount --bind /dev/pts "$target/dev/pts"
mount --bind "$cache/apt-archives" "$target/var/cache/apt/archives"
mount --bind "$cache/apt-lists" "$target/var/lib/apt/lists"
cp /etc/resolv.conf "$target/etc/resolv.conf"
# A root thrown away afterwards needs no fsync after every file.
echo force-unsafe-io >"$target/etc/dpkg/dpkg.cfg.d/skarvell-test-unsafe-io"
# No service starts in the root.
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod 755 "$target/usr/sbin/policy-rc.d"
cp "$deb" "$target/root/$deb_name"

step "apt-get update"
in_root apt-get update -qq >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "apt-get update failed in the root"
}
# The libraries the package depends on are installed first (without their
# recommendations: no desktop theme), so that the file lists before and
# after compare only what the package itself brings and takes.
depends="$(dpkg-deb -f "$deb" Depends)"
step "installing the package's dependencies: $depends"
in_root apt-get satisfy -y -q --no-install-recommends "$depends" >"$work/apt.log" 2>&1 || {
    tail -30 "$work/apt.log" >&2
    fail "the package's dependencies cannot be installed in Debian 12"
}

# Every path in the root, with the kind of each. Left out: the mounts, apt's
# caches, the state folder (checked on its own) and the backups of the user
# tables that adding the service's user makes (the user stays, by design).
file_list() {
    (cd "$target" && find . -xdev \
        \( -path ./proc -o -path ./dev -o -path ./sys -o -path ./run -o -path ./tmp \
        -o -path ./var/cache/apt/archives -o -path ./var/lib/apt/lists \
        -o -path ./var/lib/skarvell-reporter \) -prune \
        -o -printf '%y %p\n' |
        grep -Ev '^f \./etc/(passwd|group|shadow|gshadow)-$' |
        sort)
}
file_list >"$work/before.txt"

step "apt-get install ./$deb_name"
in_root sh -c "cd /root && apt-get install -y -q --no-install-recommends ./$deb_name" \
    >"$work/apt.log" 2>&1 || {
    tail -30 "$work/apt.log" >&2
    fail "apt-get install ./$deb_name failed"
}
in_root dpkg-query -W -f='${Status}\n' skarvell | grep -qx "install ok installed" ||
    fail "skarvell is not installed after apt-get install"
set_up="$(grep '^Setting up ' "$work/apt.log" | cut -d' ' -f3 | tr '\n' ' ')"
[ "$set_up" = "skarvell:amd64 " ] || [ "$set_up" = "skarvell " ] ||
    fail "apt-get install set up more than the package (its dependencies were there): $set_up"

step "the installed files"
for path in /usr/bin/skarvell /usr/bin/skarvell-reporter /usr/share/applications/skarvell.desktop \
    /usr/share/icons/hicolor/scalable/apps/skarvell.svg /usr/share/man/man1/skarvell.1.gz \
    /usr/share/man/man1/skarvell-reporter.1.gz /usr/share/doc/skarvell/README.md \
    /usr/share/doc/skarvell/copyright /usr/share/doc/skarvell/changelog.Debian.gz; do
    [ -f "$target$path" ] || fail "$path is not installed"
done
unit=""
for dir in /lib/systemd/system /usr/lib/systemd/system; do
    if [ -f "$target$dir/skarvell-reporter.service" ]; then
        unit="$dir/skarvell-reporter.service"
    fi
done
[ -n "$unit" ] || fail "skarvell-reporter.service is not in /lib/systemd/system or /usr/lib/systemd/system"
grep -q '^ExecStart=/usr/bin/skarvell-reporter ' "$target$unit" ||
    fail "$unit does not start /usr/bin/skarvell-reporter: $(grep ExecStart= "$target$unit")"
[ ! -e "$target/etc/systemd/system/multi-user.target.wants/skarvell-reporter.service" ] ||
    fail "the installation enabled the service"

step "skarvell --version and skarvell-reporter --version"
out="$(in_root env QT_QPA_PLATFORM=offscreen skarvell --version 2>&1)" ||
    fail "skarvell --version failed: $out"
[ "$out" = "skarvell (Skarvell $upstream)" ] ||
    fail "skarvell --version printed \"$out\", not \"skarvell (Skarvell $upstream)\""
out="$(in_root skarvell-reporter --version 2>&1)" || fail "skarvell-reporter --version failed: $out"
[ "$out" = "skarvell-reporter (Skarvell $upstream)" ] ||
    fail "skarvell-reporter --version printed \"$out\""

step "the OpenSSL the service loads at its first TLS connection"
# Loaded with dlopen, so no linker dependency names it: the package must.
in_root sh -c 'ldconfig -p | grep -q "libssl\.so\.3 "' ||
    fail "libssl.so.3 is not installed with the package: the service could not speak TLS"

step "the service's user"
entry="$(in_root getent passwd skarvell-reporter)" || fail "no user skarvell-reporter"
IFS=: read -r _ _ uid gid _ home shell <<<"$entry"
[ "$uid" -lt 1000 ] || fail "skarvell-reporter is not a system user (uid $uid)"
[ "$home" = /var/lib/skarvell-reporter ] || fail "skarvell-reporter's home is $home"
[ "$shell" = /usr/sbin/nologin ] || fail "skarvell-reporter's shell is $shell"
[ "$(in_root getent group skarvell-reporter | cut -d: -f3)" = "$gid" ] ||
    fail "skarvell-reporter's group is not its own group skarvell-reporter"

step "skarvell-reporter --once, as the service's user, against a server of the lab"
"$utlab" --server "name=Package Test,gametype=TeamGamePlus,players=4,names=[SK]Ragnar;=DoA=Nox;[SK]Freya;=DoA=Viper,seed=3" \
    >"$work/utlab.out" 2>&1 &
lab_pid=$!
for _ in $(seq 100); do
    grep -qx ready "$work/utlab.out" && break
    kill -0 "$lab_pid" 2>/dev/null || fail "utlab ended: $(cat "$work/utlab.out")"
    sleep 0.1
done
grep -qx ready "$work/utlab.out" || fail "utlab is not ready after 10 s: $(cat "$work/utlab.out")"
game_port="$(awk '$1 == "server" { print $2; exit }' "$work/utlab.out")"
# Three free local UDP ports for the reporter's queries.
ports="$(python3 - <<'EOF'
import random, socket
for _ in range(200):
    first = random.randrange(20000, 32000)
    probes = []
    try:
        for port in range(first, first + 3):
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            probes.append(s)
            s.bind(("0.0.0.0", port))
    except OSError:
        continue
    finally:
        for s in probes:
            s.close()
    print(first)
    break
EOF
)"
[ -n "$ports" ] || fail "no three free local UDP ports"
# The state folder and the settings, as README.md tells an administrator.
state=/var/lib/skarvell-reporter
in_root install -d -o skarvell-reporter -g skarvell-reporter -m 750 "$state"
printf '[Settings]\r\nFirstRun=0\r\nQueryInterval=0\r\nPorts=%s\r\n[Reporter]\r\nWatch=127.0.0.1:%s\r\n' \
    "$ports" "$game_port" >"$target$state/skarvell.ini"
in_root chown skarvell-reporter:skarvell-reporter "$state/skarvell.ini"
in_root chmod 640 "$state/skarvell.ini"
once_status=0
chroot --userspec=skarvell-reporter:skarvell-reporter "$target" /usr/bin/env -i \
    PATH=/usr/bin:/bin LANG=C.UTF-8 timeout 30 \
    skarvell-reporter --once --config "$state/skarvell.ini" >"$work/once.out" 2>"$work/once.err" ||
    once_status=$?
[ "$once_status" -eq 0 ] ||
    fail "skarvell-reporter --once exited with $once_status: $(cat "$work/once.err")"
check_report() {
    grep -Eq -- "$1" "$work/once.out" ||
        fail "the report has no line like '$1':
$(cat "$work/once.out")
(log: $(cat "$work/once.err"))"
}
check_report '^Red \([0-9]+ Frags \[ *[0-9]+\]\) vs\. Blue \([0-9]+ Frags \[ *[0-9]+\]\)$'
check_report "^Current map is '[^']+'"
check_report '^Red players are \[SK\]Ragnar \(Frags: [0-9]+; Ping: [0-9]+\), \[SK\]Freya \(Frags'
check_report '^Blue players are =DoA=Nox \(Frags: [0-9]+; Ping: [0-9]+\), =DoA=Viper \(Frags'
grep -q "The server answers: Package Test, TeamGamePlus" "$work/once.err" ||
    fail "the reporter's log does not name the lab's server: $(cat "$work/once.err")"
kill "$lab_pid" 2>/dev/null || true
wait "$lab_pid" 2>/dev/null || true
lab_pid=""

step "installed again over itself, as an upgrade is: the user and the settings stay"
in_root sh -c "cd /root && apt-get install -y -q --reinstall ./$deb_name" >"$work/apt.log" 2>&1 || {
    tail -30 "$work/apt.log" >&2
    fail "apt-get install --reinstall ./$deb_name failed"
}
[ "$(in_root getent passwd skarvell-reporter)" = "$entry" ] ||
    fail "the user changed: $(in_root getent passwd skarvell-reporter), was $entry"
[ -f "$target$state/skarvell.ini" ] || fail "installing again took the settings away"
[ ! -e "$target/etc/systemd/system/multi-user.target.wants/skarvell-reporter.service" ] ||
    fail "installing again enabled the service"

step "apt-get remove: the user and the state folder stay"
in_root apt-get remove -y -q skarvell >"$work/apt.log" 2>&1 || {
    tail -30 "$work/apt.log" >&2
    fail "apt-get remove skarvell failed"
}
in_root dpkg-query -W -f='${Status}\n' skarvell | grep -qx "deinstall ok config-files" ||
    fail "after apt-get remove skarvell is $(in_root dpkg-query -W -f='${Status}' skarvell)"
for path in /usr/bin/skarvell /usr/bin/skarvell-reporter "$unit"; do
    [ ! -e "$target$path" ] || fail "apt-get remove left $path"
done
in_root getent passwd skarvell-reporter >/dev/null || fail "apt-get remove took the user away"
[ -f "$target$state/skarvell.ini" ] || fail "apt-get remove took the state folder away"

step "apt-get purge: the state folder goes, nothing else is left"
in_root apt-get purge -y -q skarvell >"$work/apt.log" 2>&1 || {
    tail -30 "$work/apt.log" >&2
    fail "apt-get purge skarvell failed"
}
left="$(in_root dpkg-query -W -f='${Status}' skarvell 2>/dev/null || true)"
[ -z "$left" ] || [ "$left" = "unknown ok not-installed" ] ||
    fail "dpkg still has skarvell after the purge: $left"
[ ! -e "$target$state" ] || fail "apt-get purge left $state"
in_root getent passwd skarvell-reporter >/dev/null || fail "the purge took the system user away"
file_list >"$work/after.txt"
if ! diff -u "$work/before.txt" "$work/after.txt" >"$work/left.diff"; then
    cat "$work/left.diff" >&2
    fail "the root's files after the purge differ from those before the installation (above)"
fi

trap - ERR
echo "test-package.sh: $deb_name installs, runs, removes and purges cleanly in Debian 12"
