#!/usr/bin/env bash
# The Debian package CPack builds: its control fields (dependencies from the binary's
# shared libraries, the recommended Wayland and Mesa packages, section games), the same
# files as `cmake --install`, and its binary, unpacked with dpkg -x into a scratch root,
# showing the start-up box and then the main window, with the package's icon, on a
# private Xvfb.
# Arguments: the build directory and the source directory.
set -euo pipefail
build_dir="$(cd "$1" && pwd)"
source_dir="$2"
scratch="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$scratch" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb="$(ls "$scratch"/out/tarvolo_*.deb)"
echo "built $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tarvolo ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[ "$(field Recommends)" = "qt6-wayland, libgl1-mesa-dri" ] || fail "Recommends is '$(field Recommends)'"
depends="$(field Depends)"
echo "Depends: $depends"
names="$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6opengl6 libc6 libstdc++6 qt6-qpa-plugins; do
  grep -Fqx "$library" <<<"$names" || fail "Depends does not name $library"
done
[ "$(field Description | wc -l)" -ge 5 ] || fail "the description has no long part"

diff -u "$source_dir/tests/packaging/installed_files.txt" \
  <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort) ||
  fail "the package's files differ from tests/packaging/installed_files.txt"

dpkg -x "$deb" "$scratch/root"
binary="$scratch/root/usr/bin/tarvolo"
[ -x "$binary" ] || fail "no usr/bin/tarvolo in the package"
# The packaged program is hardened as README's table says, as the built one is.
fortified=--fortified
grep -Eq '^(TARVOLO_SANITIZE:BOOL=ON|CMAKE_BUILD_TYPE:STRING=Debug)$' "$build_dir/CMakeCache.txt" && fortified=""
"$source_dir/tests/hardening/check_elf_hardening.sh" "$binary" "$source_dir/README.md" $fortified ||
  fail "the packaged program is not hardened as README says"

# shellcheck source=scripts/private-xvfb.sh
source "$source_dir/scripts/private-xvfb.sh"
start_private_xvfb 1280x1024x24 "$scratch" || fail "no X server"
# The unpacked tree's icons come first, as /usr/share's do once the package is installed.
export XDG_DATA_DIRS="$scratch/root/usr/share:/usr/share"

"$binary" &
program_pid=$!
box="$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarvolo$' | head -n1)" ||
  fail "the packaged binary showed no start-up box"
echo "start-up box: window $box"
xdotool windowfocus --sync "$box" key Return
window="$(timeout 20 xdotool search --sync --onlyvisible --name ' fps$' | head -n1)" ||
  fail "no main window with the frame rate in its caption after the box"
echo "main window: $(xdotool getwindowname "$window")"
# The window carries the installed icon (width, height, then the pixels of each size).
icon="$(xprop -id "$window" -notype 32c _NET_WM_ICON)"
grep -q '= [1-9][0-9]*, [1-9][0-9]*,' <<<"$icon" || fail "the main window has no icon: ${icon:0:200}"
kill -0 "$program_pid" || fail "the packaged binary ended"
echo "the packaged binary shows the start-up box, then flies"
