#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a GUI test binary ($1) whose tests pass and whose teardown hangs: it must end with a
# failing status, its line must name the binary and say that the teardown hung, and it
# must leave no private runtime directory behind in the temporary directory.
set -u
temporary="$(mktemp -d)"
trap 'rm -rf "$temporary"' EXIT
output="$(TMPDIR="$temporary" "$1" 2>&1)"
status=$?
echo "$output"
name="$(basename "$1")"
if [ "$status" -eq 0 ]; then
  echo "teardown_watchdog_check: $name ended with status 0 although its teardown hung"
  exit 1
fi
if ! grep -q "^$name: the teardown after the tests hung for 1 s; the run fails (the tests themselves passed)\$" <<<"$output"; then
  echo "teardown_watchdog_check: $name printed no line that says its teardown hung"
  exit 1
fi
left="$(cd "$temporary" && ls -d tarvolo-test-runtime-* 2>/dev/null)"
if [ -n "$left" ]; then
  echo "teardown_watchdog_check: $name left its runtime directory behind: $left"
  exit 1
fi
echo "teardown_watchdog_check: $name failed with status $status, its hang named, nothing left"
