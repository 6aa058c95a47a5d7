#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source, script and build file of the tree names its licence in its first five
# lines: "SPDX-License-Identifier: MIT". The files it does not look at (data, pictures,
# documents, settings) are listed by name, so none is left out unseen.
# Arguments: the source directory.
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
cd "$source_dir"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files)
else
  echo "not a git checkout: looking at every file outside the build directories"
  mapfile -t files < <(find . -type f -not -path './.git/*' -not -path './build*' -printf '%P\n' | sort)
fi

missing=()
skipped=()
checked=0
for file in "${files[@]}"; do
  case "$file" in
    *.cpp | *.h | *.glsl | *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt | .ci/run | scripts/*)
      checked=$((checked + 1))
      head -n5 "$file" | grep -q 'SPDX-License-Identifier: MIT' || missing+=("$file") ;;
    *) skipped+=("$file") ;;
  esac
done
echo "looked at $checked files; not source, script or build files, so not looked at:"
printf '  %s\n' "${skipped[@]}"
[ "$checked" -gt 0 ] || { echo "FAIL: no source file found"; exit 1; }
if [ ${#missing[@]} -gt 0 ]; then
  echo "FAIL: no 'SPDX-License-Identifier: MIT' in the first five lines of:"
  printf '  %s\n' "${missing[@]}"
  exit 1
fi
echo "every source, script and build file names the MIT licence"
