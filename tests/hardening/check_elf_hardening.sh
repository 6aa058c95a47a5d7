#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check_elf_hardening.sh PROGRAM TABLE_FILE [--fortified]
# Reads the linked program: fails, naming each, when a hardening feature is missing
# (position independence, full RELRO: GNU_RELRO with BIND_NOW, a non-executable stack, the
# stack protector, with --fortified the fortified libc calls, and, where there is debug
# information, the stack-protector, stack-clash and CET options in each of our compile
# units), and when the hardening table in TABLE_FILE (docs/packaging.md) says other than Debian's hardening-check says
# of the program, feature by feature.
set -euo pipefail
export LC_ALL=C
program="$1"
table_file="$2"
fortified=no
[ "${3:-}" = --fortified ] && fortified=yes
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

# -fstack-clash-protection probes each page of a stack frame larger than one page as it
# grows it: "sub $0x1000,%rsp" followed by an "or $0x0" into the new page.
probes=no
if objdump -d --no-show-raw-insn "$program" | grep -A1 -E 'sub +\$0x1000,%rsp' |
  grep -Eq 'or[lq]? +\$0x0,'; then
  probes=yes
else
  missing+=("stack-clash probes (no \"sub \$0x1000,%rsp\" followed by \"or \$0x0\")")
fi

# hardening-check's verdicts ("Stack protected: yes"), as "name: yes|no" lines, against the
# hardening table's rows between its two markers ("| Stack protected | yes | ... |").
# hardening-check recognises stack-clash protection only by the probe loop of a stack
# allocation whose size is known at run time, which a program need not have: where it says
# "unknown", the probes found above decide.
verdicts="$( (hardening-check "$program" || true) |
  sed -n -e "s/^ \(Stack clash protection\): unknown.*/\1: $probes/p" \
    -e 's/^ \([^:]*\): \(yes\|no\).*/\1: \2/p')"
[ -n "$verdicts" ] || missing+=("a verdict from hardening-check")
if [ "$fortified" = no ]; then
  # A build without _FORTIFY_SOURCE (sanitizers, Debug) is not the one the table describes.
  verdicts="$(grep -v '^Fortify Source functions:' <<<"$verdicts")"
fi
claims="$(sed -n '/<!-- hardening-check: begin -->/,/<!-- hardening-check: end -->/p' "$table_file" |
  sed -n 's/^| \([A-Z][^|]*[^ |]\) *| \(yes\|no\)[ ,:|].*/\1: \2/p')"
[ "$fortified" = no ] && claims="$(grep -v '^Fortify Source functions:' <<<"$claims")"
# A row that only a newer hardening-check prints (the table says of it "Debian 12's
# hardening-check has no such row") is left out where this one prints no verdict on it.
while IFS= read -r feature; do
  [ -n "$feature" ] || continue
  grep -q "^$feature: " <<<"$verdicts" || claims="$(grep -v "^$feature: " <<<"$claims")"
done < <(sed -n '/<!-- hardening-check: begin -->/,/<!-- hardening-check: end -->/p' "$table_file" |
  grep -F "Debian 12's hardening-check has no such row" | sed -n 's/^| \([A-Z][^|]*[^ |]\) *|.*/\1/p')
if ! difference="$(diff <(sort <<<"$claims") <(sort <<<"$verdicts"))"; then
  missing+=("the hardening table of $table_file as hardening-check says (< the table, > hardening-check):"
    "$difference")
fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "$program lacks:"
  printf '  %s\n' "${missing[@]}"
  exit 1
fi
echo "$program: hardened as $table_file says"
sed 's/^/  /' <<<"$verdicts"
