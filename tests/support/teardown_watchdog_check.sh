#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a GUI test binary ($1) whose tests pass and whose teardown hangs: it must end with a
# failing status, and its line must name the binary and say that the teardown hung.
set -u
output="$("$1" 2>&1)"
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
echo "teardown_watchdog_check: $name failed with status $status, its hang named"
