#!/usr/bin/env bash
# check_elf_hardening.sh PROGRAM [--fortified] [OBJECT_OR_ARCHIVE...]
# Reads the program's ELF with readelf and fails, naming each, when a hardening feature is
# missing: position independence, full RELRO (GNU_RELRO with BIND_NOW), a non-executable
# stack, the stack protector, with --fortified the fortified libc calls, and, where there
# is debug information, the stack-protector, stack-clash and CET options in each of our
# compile units. CET's IBT and SHSTK properties are checked in the objects and archives
# given: the linker keeps them in the program only when every input has them, and Debian
# 12's own start files (Scrt1.o, crti.o) have none.
set -euo pipefail
export LC_ALL=C
program="$1"
shift
fortified=no
if [ "${1:-}" = --fortified ]; then
  fortified=yes
  shift
fi
missing=()

header="$(readelf -hW "$program")"
dynamic="$(readelf -dW "$program")"
segments="$(readelf -lW "$program")"
symbols="$(readelf --dyn-syms -W "$program")"

grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || missing+=("position-independent executable (ELF type DYN)")
grep -Eq '\(FLAGS_1\).*PIE' <<<"$dynamic" || missing+=("PIE flag (FLAGS_1 PIE)")
grep -q 'GNU_RELRO' <<<"$segments" || missing+=("RELRO segment (GNU_RELRO)")
grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW|\(BIND_NOW\)' <<<"$dynamic" ||
  missing+=("immediate binding (BIND_NOW), so RELRO is only partial")
grep -Eq 'GNU_STACK.* RW  ' <<<"$segments" || missing+=("non-executable stack (GNU_STACK RW)")
grep -q '__stack_chk_fail' <<<"$symbols" || missing+=("stack protector (__stack_chk_fail)")
if [ "$fortified" = yes ]; then
  grep -Eq ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" ||
    missing+=("fortified libc calls (_FORTIFY_SOURCE: no *_chk symbol)")
fi

# Our compile units record their options in DW_AT_producer (system start files have none).
producers="$(readelf --debug-dump=info "$program" 2>/dev/null | grep 'DW_AT_producer' | grep -F -- '-std=c++20' || true)"
if [ -n "$producers" ]; then
  for option in -fstack-protector-strong -fstack-clash-protection -fcf-protection; do
    without="$( (grep -vF -- "$option" || true) <<<"$producers" | wc -l)"
    [ "$without" -eq 0 ] || missing+=("$option in $without compile unit(s)")
  done
fi

for input in "$@"; do
  # One "File:" line per archive member; each must be followed by IBT and SHSTK.
  lacking="$(readelf -nW "$input" | awk '
    /^File: / { if (file != "" && !cet) print file; file = $2; cet = 0 }
    /x86 feature:.*IBT.*SHSTK/ { cet = 1 }
    END { if (file == "") file = input; if (!cet) print file }' input="$input")"
  [ -z "$lacking" ] || missing+=("CET properties (GNU_PROPERTY x86 IBT, SHSTK) in $(tr '\n' ' ' <<<"$lacking")")
done

if [ ${#missing[@]} -ne 0 ]; then
  echo "$program lacks:"
  printf '  %s\n' "${missing[@]}"
  exit 1
fi
echo "$program: hardened"
