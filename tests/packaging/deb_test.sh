#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package CPack builds (debian_package_build, with DEBFULLNAME and DEBEMAIL as
# below): its control fields (the Maintainer from DEBFULLNAME and
# DEBEMAIL, dependencies from the binary's shared libraries, the recommended Wayland and
# Mesa packages, section games), the files of `cmake --install` with the binary in
# /usr/games plus the copyright file and the changelog, and its binary, unpacked with
# dpkg -x into a scratch root: --help and --version without any display, bad arguments
# with status 2 and one line, then the start-up box and the main window with its icon on
# a private Xvfb, with no icon theme installed and the display named by Qt's -display.
# Arguments: the build directory, the source directory and the package's directory.
set -euo pipefail
build_dir="$(cd "$1" && pwd)"
source_dir="$2"
package_dir="$3"
# shellcheck source=scripts/scratch.sh
source "$source_dir/scripts/scratch.sh"
fail() { echo "FAIL: $*"; exit 1; }

maintainer="Tarvolo Packager <packager@example.org>"
deb="$(ls "$package_dir"/tarvolo_*.deb)" || fail "no package in $package_dir"
echo "package $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tarvolo ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer is '$(field Maintainer)'"
[ "$(field Recommends)" = "qt6-wayland, libgl1-mesa-dri" ] || fail "Recommends is '$(field Recommends)'"
depends="$(field Depends)"
echo "Depends: $depends"
names="$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6opengl6 libsdl2-2.0-0 libc6 libstdc++6 \
  qt6-qpa-plugins hicolor-icon-theme; do
  # Debian 13 renamed some libraries for the 64-bit time_t (libqt6core6t64).
  grep -Fqx -e "$library" -e "${library}t64" <<<"$names" || fail "Depends does not name $library"
done
[ "$(field Description | wc -l)" -ge 5 ] || fail "the description has no long part"

# What a source install has, with the binary where Debian puts games, and the package's
# documentation.
expected="$( (sed 's|^bin/tarvolo$|games/tarvolo|' "$source_dir/tests/packaging/installed_files.txt"
  printf '%s\n' share/doc/tarvolo/changelog.gz share/doc/tarvolo/copyright) | sort)"
diff -u <(echo "$expected") \
  <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort) ||
  fail "the package's files differ from the expected (- expected, + in the package)"

dpkg -x "$deb" "$scratch/root"
doc="$scratch/root/usr/share/doc/tarvolo"
# The copyright file is machine-readable (DEP-5), names MIT for every file and holds the
# licence's text as LICENSE has it.
copyright="$doc/copyright"
[ "$(head -n1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not DEP-5: $(head -n1 "$copyright")"
grep -A2 -x 'Files: \*' "$copyright" | grep -qx 'Copyright: 2026 The Tarvolo developers' ||
  fail "the copyright file does not name the holder for Files: *"
grep -A2 -x 'Files: \*' "$copyright" | grep -qx 'License: MIT' || fail "Files: * is not under License: MIT"
diff -u <(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE") \
  <(sed -n '/^ Permission is hereby granted/,$p' "$copyright" | sed 's/^ //; s/^\.$//') ||
  fail "the copyright file's licence text differs from LICENSE"
# The changelog: compressed as Debian's tools leave it, one entry for each release in NEWS,
# the newest for this package's version, signed by the Maintainer.
changelog="$doc/changelog.gz"
[ "$(od -An -tx1 -j3 -N5 "$changelog" | tr -d ' ')" = 0000000000 ] ||
  fail "changelog.gz carries a name or a time stamp (gzip -n)"
zcat "$changelog" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$(field Version)" ] ||
  fail "the changelog's newest entry is not the package's version $(field Version)"
entries="$(grep '^tarvolo (' "$scratch/changelog" | tr '\n' '|')"
[ "$entries" = "tarvolo (0.2) unstable; urgency=medium|tarvolo (0.1) unstable; urgency=medium|" ] ||
  fail "the changelog's entries are not 0.2 and 0.1: $entries"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Maintainer)" = "$maintainer" ] ||
  fail "the changelog is signed by '$(dpkg-parsechangelog -l "$scratch/changelog" -S Maintainer)'"

binary="$scratch/root/usr/games/tarvolo"
[ -x "$binary" ] || fail "no usr/games/tarvolo in the package"

# Without any display: --help and --version print on standard output and end with 0.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
for option in --help -h --version -v; do
  status=0
  "${no_display[@]}" "$binary" "$option" >"$scratch/out.txt" 2>"$scratch/err.txt" || status=$?
  [ "$status" -eq 0 ] || fail "tarvolo $option ended with $status: $(cat "$scratch/err.txt")"
  [ ! -s "$scratch/err.txt" ] || fail "tarvolo $option wrote to standard error: $(cat "$scratch/err.txt")"
  case "$option" in
    --help | -h) first="Usage: tarvolo [OPTION]..." ;;
    *) first="tarvolo $(field Version)" ;;
  esac
  [ "$(head -n1 "$scratch/out.txt")" = "$first" ] ||
    fail "tarvolo $option printed '$(head -n1 "$scratch/out.txt")' first"
done
# Bad arguments: status 2 and one line on standard error, before any display is needed.
while IFS='|' read -r arguments line; do
  read -ra words <<<"$arguments"
  status=0
  "${no_display[@]}" "$binary" "${words[@]}" >"$scratch/out.txt" 2>"$scratch/err.txt" || status=$?
  [ "$status" -eq 2 ] || fail "tarvolo $arguments ended with $status, not 2"
  [ "$(cat "$scratch/err.txt")" = "$line" ] || fail "tarvolo $arguments said '$(cat "$scratch/err.txt")'"
  [ ! -s "$scratch/out.txt" ] || fail "tarvolo $arguments wrote to standard output"
done <<'ROWS'
--bogus|tarvolo: unknown option '--bogus' (see tarvolo --help)
-x|tarvolo: unknown option '-x' (see tarvolo --help)
--version --bogus|tarvolo: unknown option '--bogus' (see tarvolo --help)
-platform xcb --bogus|tarvolo: unknown option '--bogus' (see tarvolo --help)
flight.txt|tarvolo: unexpected argument 'flight.txt' (see tarvolo --help)
-display|tarvolo: option '-display' needs a value (see tarvolo --help)
ROWS
echo "--help, --version and bad arguments need no display"
# The packaged program is hardened as the table of docs/packaging.md says, as the built one is.
fortified=--fortified
grep -Eq '^(TARVOLO_SANITIZE:BOOL=ON|CMAKE_BUILD_TYPE:STRING=Debug)$' "$build_dir/CMakeCache.txt" && fortified=""
"$source_dir/tests/hardening/check_elf_hardening.sh" "$binary" "$source_dir/docs/packaging.md" $fortified ||
  fail "the packaged program is not hardened as docs/packaging.md says"

# shellcheck source=scripts/private-xvfb.sh
source "$source_dir/scripts/private-xvfb.sh"
start_private_xvfb 1280x1024x24 "$scratch" || fail "no X server"
# Only the unpacked tree's data, without any icon theme's index (hicolor-icon-theme), and
# the display named by Qt's own option instead of DISPLAY.
mkdir "$scratch/home"
display="$DISPLAY"
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_STATE_HOME="$scratch/home/.local/state" XDG_DATA_DIRS="$scratch/root/usr/share" \
  XDG_DATA_HOME="$scratch/home/.local/share" "$binary" -display "$display" -platform xcb &
program_pid=$!
box="$(wait_for_window '^Tarvolo$')" ||
  fail "the packaged binary showed no start-up box"
echo "start-up box: window $box"
xdotool windowfocus --sync "$box" key Return
window="$(wait_for_window ' fps$')" ||
  fail "no main window with the frame rate in its caption after the box"
echo "main window: $(xdotool getwindowname "$window")"
# The window carries the installed icon (width, height, then the pixels of each size).
icon="$(xprop -id "$window" -notype 32c _NET_WM_ICON)"
grep -q '= [1-9][0-9]*, [1-9][0-9]*,' <<<"$icon" || fail "the main window has no icon: ${icon:0:200}"
kill -0 "$program_pid" || fail "the packaged binary ended"
echo "the packaged binary shows the start-up box, then flies"
