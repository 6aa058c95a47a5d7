#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building and running the program need and that are
# missing, without the packages they only recommend; with "test" also what the tests and
# benchmarks need (GoogleTest among them), and what those recommend too (the suite has
# only been run with them), with "package" what building the Debian package needs, with
# "screenshot" what scripts/screenshot.sh needs. Uses sudo when not run as root.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6opengl6-dev libglm-dev libgl-dev libx11-dev libxcb-xkb-dev
          libxcb-xinput-dev libwayland-dev libsdl2-dev libasound2-dev libgl1-mesa-dri qt6-qpa-plugins librsvg2-bin)
# Only the program: what the others recommend (documentation, themes, other tools) stays out.
install_options=(--no-install-recommends)
case "${1:-}" in
  test) packages+=(libgtest-dev libgmock-dev xvfb xauth xdotool x11-utils clang-format-14 desktop-file-utils
                   appstream appstream-util dpkg-dev file groff-base mandoc lintian weston qt6-wayland xclip
                   openbox imagemagick devscripts sway grim wtype pulseaudio-utils)
        # The sound tests start a PulseAudio server of their own; beside PipeWire's PulseAudio
        # service (a desktop's sound server) it is left out, and those tests skip.
        dpkg-query -W -f='${Status}' pipewire-pulse 2>/dev/null | grep -q "install ok installed" ||
          packages+=(pulseaudio)
        install_options=() ;;
  package) packages+=(dpkg-dev file) ;;
  screenshot) packages+=(xvfb xauth xdotool imagemagick) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${install_options[@]}" "${missing[@]}"
