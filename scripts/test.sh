#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a private Xvfb with Mesa's
# software OpenGL. Ends with CTest's summary; exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
scripts/build.sh

# A private X server, so tests never touch the user's display.
Xvfb -displayfd 4 -screen 0 1280x1024x24 -dpi 96 +extension GLX -nolisten tcp -noreset 4>build/xvfb.display 2>build/xvfb.log &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s build/xvfb.display ] && break
  sleep 0.1
done
[ -s build/xvfb.display ] || { echo "Xvfb did not start:"; cat build/xvfb.log; exit 1; }
export DISPLAY=":$(head -n1 build/xvfb.display)"
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
export XDG_RUNTIME_DIR="$PWD/build/xdg-runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

cd build
ctest --output-on-failure --timeout 300 -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" "$@"
