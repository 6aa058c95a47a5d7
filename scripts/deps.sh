#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs and that
# are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6opengl6-dev libglm-dev libgl-dev libxcb-xkb-dev
          libgtest-dev libgmock-dev libbenchmark-dev libgl1-mesa-dri qt6-qpa-plugins)
if [ "${1:-}" = test ]; then
  packages+=(xvfb xauth xdotool x11-utils clang-format-14)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
