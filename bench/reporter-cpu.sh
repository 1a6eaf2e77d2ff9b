#!/usr/bin/env bash
# What skarvell-reporter costs while it watches a full live lab match: one
# status query every 2 s of a 32-player CTF server, a war started by itself,
# the graphs and war.html exported every minute, and a report to a local
# ngircd every minute. Measured from outside, as bench/watch-cpu.sh does:
# CPU from /proc/<pid>/stat (user + system of all threads) over the window,
# resident memory from /proc/<pid>/status (VmRSS sampled every 10 s, and the
# peak VmHWM), then the time SIGTERM takes to end it.
#
#   bench/reporter-cpu.sh BUILD_DIR
#
# BUILD_DIR holds the targets skarvell-reporter and utlab. Environment:
# WINDOW (seconds measured, default 600), PORT (the lab server's game port,
# default 7777), IRC_PORT (ngircd's port, default 16667), WEBHOOK_PORT (the lab's Discord-like
# webhook, default 28951), UTLAB (the utlab program, if not under BUILD_DIR),
# DISCORD_INTERVAL (minutes between Discord reports, default 1; 0 reports at
# each map's end and the war's end only, the program's default).
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
window=${WINDOW:-600}
port=${PORT:-7777}
webhook_port=${WEBHOOK_PORT:-28951}
irc_port=${IRC_PORT:-16667}
discord_interval=${DISCORD_INTERVAL:-1}
settle=10

build=$(cd "$build" && pwd)
find_one() {
    local found
    found=$(find "$build" -name "$1" -type f -perm -u+x -print -quit 2>/dev/null)
    [[ -n "$found" ]] || { echo "reporter-cpu: $1 not found under $build" >&2; exit 2; }
    echo "$found"
}
reporter=$(find_one skarvell-reporter)
utlab=${UTLAB:-$(find_one utlab)}
ngircd=$(command -v ngircd || echo /usr/sbin/ngircd)
[[ -x "$ngircd" ]] || { echo "reporter-cpu: ngircd is not installed" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/skarvell-reporter-cpu.XXXXXX")
lab_pid=
irc_pid=
app_pid=
cleanup() {
    for pid in "$app_pid" "$irc_pid" "$lab_pid"; do
        [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
        [[ -n "$pid" ]] && wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The lab server: 32 players that play, come and go, in real time; and a
# webhook that takes the Discord reports.
"$utlab" --server "name=Big,port=$port,players=32,maxplayers=32,version=469,gametype=CTFGame,longnames=1,live=1" \
    --webhook "port=$webhook_port,log=$work/webhook.log" \
    >"$work/utlab.out" 2>"$work/utlab.err" &
lab_pid=$!
for _ in $(seq 100); do
    grep -q '^ready' "$work/utlab.out" 2>/dev/null && break
    sleep 0.1
done
grep -q '^ready' "$work/utlab.out" || { cat "$work/utlab.err" >&2; echo "reporter-cpu: utlab did not start" >&2; exit 1; }

# The IRC server.
cat >"$work/ngircd.conf" <<CONF
[Global]
Name = irc.bench.local
Info = Skarvell bench
Listen = 127.0.0.1
Ports = $irc_port
PidFile = $work/ngircd.pid
[Limits]
PingTimeout = 120
[Options]
DNS = no
Ident = no
PAM = no
CONF
"$ngircd" -n -f "$work/ngircd.conf" >"$work/ngircd.out" 2>&1 &
irc_pid=$!
sleep 1

mkdir -p "$work/state/www"
printf '[Settings]\r\nFirstRun=0\r\nQueryInterval=1\r\n[Web-Server]\r\nAutoSaveStats=1\r\nSaveStatsInterval=60\r\nSaveTo=%s\r\n[IRC]\r\nserver=127.0.0.1\r\nport=%s\r\nchannel=#bench\r\nnickname=BenchBot\r\n[Reporter]\r\nWatch=127.0.0.1:%s\r\nAutoWar=1\r\nReportInterval=60\r\nDiscordWebhook=http://127.0.0.1:%s/api/webhooks/1/bench\r\nDiscordInterval=%s\r\n' \
    "$work/state/www" "$irc_port" "$port" "$webhook_port" "$discord_interval" >"$work/state/skarvell.ini"

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$reporter" --config "$work/state/skarvell.ini" 2>"$work/reporter.log" &
app_pid=$!
sleep "$settle"
kill -0 "$app_pid" 2>/dev/null || { cat "$work/reporter.log" >&2; echo "reporter-cpu: the reporter ended" >&2; exit 1; }
grep -q 'War started' "$work/reporter.log" || { cat "$work/reporter.log" >&2; echo "reporter-cpu: no war started" >&2; exit 1; }

hz=$(getconf CLK_TCK)
ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
kb() { awk -v k="$2" '$1 == k":" { print $2 }' "/proc/$1/status"; }

t0=$(ticks "$app_pid"); s0=$(date +%s.%N)
rss_sum=0; rss_n=0; rss_max=0; samples=()
end=$((SECONDS + window))
while ((SECONDS < end)); do
    sleep 10
    rss=$(kb "$app_pid" VmRSS)
    rss_sum=$((rss_sum + rss)); rss_n=$((rss_n + 1)); samples+=("$rss")
    ((rss > rss_max)) && rss_max=$rss
done
t1=$(ticks "$app_pid"); s1=$(date +%s.%N)
hwm=$(kb "$app_pid" VmHWM)
took=$(awk -v a="$s0" -v b="$s1" 'BEGIN { print b - a }')
cpu=$(awk -v d=$((t1 - t0)) -v hz="$hz" -v w="$took" 'BEGIN { printf "%.3f", d / hz / w * 100 }')

stop0=$(date +%s.%N)
kill -TERM "$app_pid"
wait "$app_pid" || true
stop1=$(date +%s.%N)
app_pid=

echo "window:    $(printf '%.0f' "$took") s, CLK_TCK $hz, 32 players live, a query every 2 s, IRC report every 60 s, DiscordInterval=$discord_interval"
echo "cpu:       ${cpu} % of one core ($((t1 - t0)) ticks)"
median=$(printf '%s\n' "${samples[@]}" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }')
echo "rss:       median ${median} KB, average $((rss_sum / (rss_n > 0 ? rss_n : 1))) KB, highest sampled ${rss_max} KB, first ${samples[0]} KB, last ${samples[-1]} KB, peak (VmHWM) ${hwm} KB"
echo "sigterm:   ended in $(awk -v a="$stop0" -v b="$stop1" 'BEGIN { printf "%.2f", b - a }') s"
echo "log:       $(wc -l <"$work/reporter.log") lines; last: $(tail -1 "$work/reporter.log")"
echo "webhook:   $( (grep -c . "$work/webhook.log" 2>/dev/null || true) | head -1) requests to the lab's webhook"
[[ -s "$work/state/www/war.html" ]] && echo "war.html:  $(stat -c %s "$work/state/www/war.html") bytes" || echo "war.html:  missing"
