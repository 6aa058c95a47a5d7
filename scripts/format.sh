#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Formats the C++ sources with clang-format 19 (Debian 12 and 13 both have it) and the
# settings in .clang-format.
# With --check it changes nothing: it lists each file that the formatter would change,
# shows the first differences and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-19
command -v "$formatter" >/dev/null || { echo "format: $formatter is not installed (scripts/deps.sh test)"; exit 1; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find base bench canvas design flight help input process scene sound ui tests -name '*.cpp' -o -name '*.h' | sort)
fi

if [ "${1:-}" != --check ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi

differences="$(mktemp)"
trap 'rm -f "$differences"' EXIT
unformatted=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! "$formatter" "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" - >"$differences"; then
    unformatted=$((unformatted + 1))
    head -n 20 "$differences"
  fi
done
if [ "$unformatted" -gt 0 ]; then
  echo "format: $unformatted file(s) differ from clang-format's layout; scripts/format.sh fixes them"
  exit 1
fi
echo "format: ${#files[@]} files as clang-format lays them out"
