#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages (Debian 12 or 13) that building and running the program need
# and that are missing, without the packages they only recommend; with "test" also what the
# tests and benchmarks need (GoogleTest among them), and what those recommend too (the suite
# has only been run with them), with "package" what building the Debian package needs, with
# "screenshot" what scripts/screenshot.sh needs. Says what it installs, then shows apt's own
# progress; uses sudo when not run as root. Installs nothing when all is there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6opengl6-dev libglm-dev libgl-dev libx11-dev libxcb-xkb-dev
          libxcb-xinput-dev libwayland-dev libsdl2-dev libasound2-dev libgl1-mesa-dri qt6-qpa-plugins librsvg2-bin)
# Only the program: what the others recommend (documentation, themes, other tools) stays out.
install_options=(--no-install-recommends)
# What a fresh system downloads for each set (measured on minimal Debian 12 and 13 systems).
download="about 200-220 MB"
case "${1:-}" in
  # clang-format 19 is in Debian 12 and 13 alike, so both give the same verdict on the layout.
  test) packages+=(libgtest-dev libgmock-dev xvfb xauth xdotool x11-utils clang-format-19 desktop-file-utils
                   appstream appstream-util dpkg-dev file groff-base mandoc lintian weston qt6-wayland xclip
                   openbox imagemagick devscripts sway grim wtype pulseaudio-utils)
        # The sound tests start a PulseAudio server of their own; beside PipeWire's PulseAudio
        # service (a desktop's sound server) it is left out, and those tests skip.
        dpkg-query -W -f='${Status}' pipewire-pulse 2>/dev/null | grep -q "install ok installed" ||
          packages+=(pulseaudio)
        install_options=()
        download="about 440-500 MB" ;;
  package) packages+=(dpkg-dev file) ;;
  screenshot) packages+=(xvfb xauth xdotool imagemagick) ;;
esac

# A name counts as there when that package is installed, when an installed package provides
# it (Debian 13's libqt6opengl6-dev is only provided by qt6-base-dev), or when its Debian 13
# "t64" successor is installed.
there="$(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Provides}\n' 2>/dev/null |
         awk '$1 ~ /^.i/ { for (i = 2; i <= NF; i++) { n = $i; sub(/:.*/, "", n); if (n !~ /^[(=<>]/) print n } }' |
         sed 's/,$//' | sort -u)"
missing=()
for p in "${packages[@]}"; do
  grep -qxF -e "$p" -e "${p}t64" <<<"$there" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "scripts/deps.sh: Debian packages are missing and there is no sudo; as root run" \
      "apt-get install ${install_options[*]}${install_options[*]:+ }${missing[*]}, then this command again" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "scripts/deps.sh: installing ${missing[*]} and what they need ($download on a fresh system)"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${install_options[@]}" "${missing[@]}"
