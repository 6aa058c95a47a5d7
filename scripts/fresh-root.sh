#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/fresh-root.sh bookworm|trixie [DIR]: tries the tree as a newcomer on a fresh Debian
# 12 (bookworm) or 13 (trixie) would. As root, with debootstrap: makes a minimal root in DIR
# (default /var/tmp/tarvolo-SUITE-root; it must not exist yet), copies the tree into it (what
# git tracks, with uncommitted changes), and there runs, as root:
#   scripts/run.sh --version          (the program's packages, its build)
#   TARVOLO_WERROR=ON scripts/test.sh (the tests' packages, the build, every test)
#   scripts/run.sh                    (again: installs nothing; a short flight under a private
#                                      Xvfb with openbox: Return, Home, Alt+F4)
#   scripts/package.sh (with a homepage), apt install of the .deb, /usr/games/tarvolo
#                                      --version, lintian (no error, no warning), purge
# and a non-root user's scripts/deps.sh without sudo (one line, status 1). The log of each step
# goes to DIR.logs/; the last line is the verdict with the figures (tests, downloads, disk,
# times). The root stays for a look; remove it with rm -rf once nothing is mounted in it.
set -euo pipefail
suite="${1:-}"
case "$suite" in
  bookworm | trixie) ;;
  *) echo "usage: scripts/fresh-root.sh bookworm|trixie [DIR]"; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "fresh-root: run as root (debootstrap and chroot need it)"; exit 1; }
command -v debootstrap >/dev/null || { echo "fresh-root: needs debootstrap (apt-get install debootstrap)"; exit 1; }
tree="$(cd "$(dirname "$0")/.." && pwd)"
root="${2:-/var/tmp/tarvolo-$suite-root}"
[ ! -e "$root" ] || { echo "fresh-root: $root exists; give a new directory"; exit 1; }
logs="$root.logs"
mkdir -p "$logs"
mirror=http://deb.debian.org/debian

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT
mount_in() {  # mount_in WHERE mount-arguments...
  local where="$root$1"
  shift
  mkdir -p "$where"
  mount "$@" "$where"
  mounted+=("$where")
}
# A fresh system's root shell: no locale set (the C locale), no display.
in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb "$@"; }
# Runs a command, keeping its status and its time in step_seconds.
seconds_of() {
  local start=$SECONDS status=0
  "$@" || status=$?
  step_seconds=$((SECONDS - start))
  return "$status"
}
# What apt said it would download, in MB, summed over a log ("Need to get 1,234 kB of
# archives"; apt 3's other layout, "Download size: 1,234 kB", too).
downloaded() {
  grep -oE '(Need to get|Download size:) [0-9.,]+ [kMG]?B' "$1" | awk '{ n = $(NF - 1); gsub(",", "", n); u = $NF
    if (u == "kB") n /= 1000; else if (u == "GB") n *= 1000; else if (u == "B") n /= 1e6; s += n }
    END { printf "%.0f MB", s }'
}
verdict() {
  echo "fresh-root: $suite: $1"
  exit "$2"
}

total_start=$SECONDS
echo "fresh-root: making a minimal $suite root in $root (log: $logs/debootstrap.log)"
seconds_of debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$logs/debootstrap.log" 2>&1 ||
  verdict "FAIL: debootstrap (see $logs/debootstrap.log)" 1
t_debootstrap=$step_seconds
# As an installed system has it: the security updates beside the release.
echo "deb http://deb.debian.org/debian-security $suite-security main" >>"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
disk_base=$(du -sxm "$root" | cut -f1)

mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts
mount_in /dev/shm -t tmpfs -o mode=1777 shm
mount_in /tmp -t tmpfs -o mode=1777 tmp

# The tree as git has it, with uncommitted changes to tracked files.
mkdir -p "$root/root/tarvolo"
(cd "$tree" && git archive "$(git stash create 2>/dev/null || true)" 2>/dev/null || git archive HEAD) |
  tar -x -C "$root/root/tarvolo"
[ -f "$root/root/tarvolo/scripts/test.sh" ] || (cd "$tree" && git archive HEAD) | tar -x -C "$root/root/tarvolo"

# A user without sudo gets one line and status 1.
in_root useradd -m pilot
cp -r "$root/root/tarvolo" "$root/home/pilot/tarvolo"
in_root chown -R pilot:pilot /home/pilot/tarvolo
status=0
chroot "$root" /usr/bin/env -i HOME=/home/pilot PATH=/usr/bin:/bin \
  setpriv --reuid=pilot --regid=pilot --init-groups /home/pilot/tarvolo/scripts/deps.sh \
  >"$logs/deps-user.log" 2>&1 || status=$?
user_lines=$(wc -l <"$logs/deps-user.log")
[ "$status" -eq 1 ] && [ "$user_lines" -eq 1 ] ||
  verdict "FAIL: deps.sh without root and sudo: status $status, $user_lines lines (see $logs/deps-user.log)" 1

echo "fresh-root: scripts/run.sh --version (log: $logs/run-first.log)"
seconds_of in_root bash -c 'cd /root/tarvolo && scripts/run.sh --version' >"$logs/run-first.log" 2>&1 ||
  verdict "FAIL: scripts/run.sh --version (see $logs/run-first.log)" 1
t_run=$step_seconds
disk_run=$(du -sxm "$root" | cut -f1)

echo "fresh-root: TARVOLO_WERROR=ON scripts/test.sh (log: $logs/test.log)"
status=0
seconds_of in_root bash -c 'cd /root/tarvolo && TARVOLO_WERROR=ON scripts/test.sh' >"$logs/test.log" 2>&1 ||
  status=$?
t_test=$step_seconds
summary="$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/test.log" | tail -n1)" || summary=""
[ -n "$summary" ] || verdict "FAIL: scripts/test.sh ended without CTest's summary (see $logs/test.log)" 1
grep -A100 'The following tests FAILED' "$logs/test.log" | sed -n '2,$p' | grep -E '^\s+[0-9]+ - ' \
  >"$logs/test-failures.txt" || true
disk_test=$(du -sxm "$root" | cut -f1)

echo "fresh-root: scripts/run.sh, a short flight (log: $logs/flight.log)"
cat >"$root/root/flight.sh" <<'EOF'
set -euo pipefail
cd /root/tarvolo
# The second run must install nothing, for any set.
for set in "" test package; do
  scripts/deps.sh $set >deps-again.out 2>&1
  [ ! -s deps-again.out ] || { echo "FAIL: deps.sh $set installed again:"; cat deps-again.out; exit 1; }
done
TARVOLO_TESTS=OFF TARVOLO_BENCH=OFF scripts/build.sh >/dev/null
dir="$(mktemp -d)"
mkdir -m 700 "$dir/runtime"
export XDG_RUNTIME_DIR="$dir/runtime"
source scripts/private-xvfb.sh
start_private_xvfb 1280x1024x24 "$dir"
openbox >"$dir/openbox.log" 2>&1 &
wm=$!
trap 'kill $wm $xvfb_pid 2>/dev/null || true' EXIT
scripts/run.sh >"$dir/run.out" 2>"$dir/run.err" &
pid=$!
box="$(wait_for_window '^Tarvolo$')" || { echo "FAIL: no start-up box"; kill $pid; exit 1; }
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool windowfocus --sync "$box" key Return
window="$(wait_for_window ' fps$')" || { echo "FAIL: no main window"; kill $pid; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --delay 40 Home Home Home Home Home
for _ in $(seq 60); do
  name="$(xdotool getwindowname "$window")"
  case "$name" in *" 0 fps") sleep 0.05 ;; *) break ;; esac
done
echo "caption while flying: $name"
xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || xdotool key --window "$window" alt+F4
for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then echo "FAIL: still running 10 s after Alt+F4"; kill $pid; exit 1; fi
status=0
wait $pid || status=$?
echo "status $status; standard error: $(wc -c <"$dir/run.err") bytes"
cat "$dir/run.err"
[ "$status" -eq 0 ] && [ ! -s "$dir/run.err" ]
EOF
seconds_of in_root bash /root/flight.sh >"$logs/flight.log" 2>&1 ||
  verdict "FAIL: the flight with scripts/run.sh (see $logs/flight.log)" 1
t_flight=$step_seconds

echo "fresh-root: the package: build, install, lintian, purge (log: $logs/package.log)"
cat >"$root/root/package.sh" <<'EOF'
set -euo pipefail
cd /root/tarvolo
# With a homepage, lintian (through appstreamcli) must have nothing to say.
DEBFULLNAME="Tarvolo Packager" DEBEMAIL=packager@example.org \
  CMAKE_ARGS=-DTARVOLO_HOMEPAGE=https://example.org/tarvolo/ scripts/package.sh | tee package.out
deb="$(tail -n1 package.out)"
[ -f "$deb" ] || exit 1
DEBIAN_FRONTEND=noninteractive apt-get install -y "./$deb"
/usr/games/tarvolo --version
lintian --info "$deb" | tee lintian.out
! grep -E '^[EW]: ' lintian.out
apt-get purge -y tarvolo
[ ! -e /usr/games/tarvolo ] || { echo "FAIL: /usr/games/tarvolo is still there"; exit 1; }
echo "package installed, ran, passed lintian and went"
EOF
seconds_of in_root bash /root/package.sh >"$logs/package.log" 2>&1 ||
  verdict "FAIL: the package (see $logs/package.log)" 1
t_package=$step_seconds

failed=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
result="PASS"
[ "$failed" -eq 0 ] || result="FAIL: $(wc -l <"$logs/test-failures.txt") test(s) failed ($(awk '{ print $3 }' \
  "$logs/test-failures.txt" | paste -sd, -))"
verdict "$result; ${summary##*% }; downloads: program $(downloaded "$logs/run-first.log"), tests $(downloaded \
"$logs/test.log"); disk: base ${disk_base} MB, +$((disk_run - disk_base)) MB after run.sh, +$((disk_test - disk_base)) MB \
after test.sh; times: debootstrap ${t_debootstrap}s, run.sh ${t_run}s, test.sh ${t_test}s, flight ${t_flight}s, package \
${t_package}s, all $((SECONDS - total_start))s" "$([ "$result" = PASS ] && echo 0 || echo 1)"
