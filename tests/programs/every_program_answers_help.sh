#!/usr/bin/env bash
# Every program the build puts in its folder answers --help with its usage on standard output and
# exit status 0, without doing any work (bounded by a time-out), and answers an unknown flag with
# one line on standard error and exit status 2. Programs are found, not listed, so a new one is
# covered the day it is added.
set -uo pipefail
build=${1:?usage: every_program_answers_help.sh BUILD_DIR}
failures=0
checked=0
for program in "$build"/*; do
  [[ -f "$program" && -x "$program" && "$program" != *.so && "$program" != *.dll ]] || continue
  name=$(basename "$program")
  checked=$((checked + 1))
  out=$(timeout 20 "$program" --help 2>/dev/null); status=$?
  if [[ $status -ne 0 || "$out" != *usage* ]]; then
    echo "FAIL $name --help: exit status $status, output: ${out:0:200}"
    failures=$((failures + 1))
  fi
  err=$(timeout 20 "$program" --no-such-flag 2>&1 >/dev/null); status=$?
  lines=$(printf '%s' "$err" | grep -c '')
  if [[ $status -ne 2 || $lines -ne 1 ]]; then
    echo "FAIL $name --no-such-flag: exit status $status, $lines line(s) on standard error: ${err:0:300}"
    failures=$((failures + 1))
  fi
done
echo "$checked programs checked, $failures failure(s)"
[[ $checked -gt 0 && $failures -eq 0 ]]
