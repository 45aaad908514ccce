#!/usr/bin/env bash
# Runs every test stage of `make test` in order and prints one summary at the end. Each stage's
# full output goes to build/logs/<stage>.log; a failing stage also prints its failure here.
#
#   scripts/run-tests.sh            (from `make test`, after the build; JOBS and FUZZ_SECONDS as there)
#   scripts/run-tests.sh smoke ...  only the stages named (cross native asan tsan fuzz wine smoke)
set -uo pipefail
cd "$(dirname "$0")/.."

JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
LOGS=build/logs
mkdir -p "$LOGS"

rows=()
total_passed=0
total_failed=0

# A ctest log without its passing lines: what a failure looks like in full.
failure_lines() {
  grep -v -E '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' "$1"
}

# stage NAME DIR CTEST-ARGS...: one ctest run in DIR.
stage() {
  local name=$1 dir=$2
  shift 2
  local log="$LOGS/$name.log" start=$SECONDS
  echo "== $name"
  (cd "$dir" && ctest --output-on-failure "$@") >"$log" 2>&1
  local rc=$? secs=$((SECONDS - start))
  local line total failed passed
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  if [ -z "$line" ]; then
    total=0
    failed=1
  fi
  passed=$((total - failed))
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  if [ "$rc" -eq 0 ] && [ "$failed" -eq 0 ]; then
    rows+=("$(printf '%-8s passed  %6d tests  %5d s' "$name" "$total" "$secs")")
  else
    failure_lines "$log"
    rows+=("$(printf '%-8s FAILED  %6d tests  %5d s  (%d failed; %s)' "$name" "$total" "$secs" \
      "$failed" "$log")")
  fi
}

# The intake fuzzer for FUZZ_SECONDS: its final statistics, and any finding in full.
fuzz_stage() {
  local log="$LOGS/fuzz.log" start=$SECONDS dir=build/fuzz
  echo "== fuzz ($FUZZ_SECONDS s)"
  rm -rf "$dir/corpus" && mkdir -p "$dir/corpus"
  "$dir/bin/intake_fuzz" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
    -artifact_prefix="$dir/" "$dir/corpus" tests/fuzz/corpus >"$log" 2>&1
  local rc=$? secs=$((SECONDS - start))
  local runs
  runs=$(sed -n -E 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log")
  if [ "$rc" -eq 0 ]; then
    grep '^stat::' "$log"
    total_passed=$((total_passed + 1))
    rows+=("$(printf '%-8s passed  %6d runs   %5d s' fuzz "${runs:-0}" "$secs")")
  else
    grep -v -E '^#[0-9]+\s' "$log"
    total_failed=$((total_failed + 1))
    rows+=("$(printf '%-8s FAILED  %6d runs   %5d s  (finding in %s)' fuzz "${runs:-0}" \
      "$secs" "$log")")
  fi
}

# The make targets outside `make test`, each run small (SMOKE=1, seconds each) and counted as one
# test that fails when its target's programs or scripts break. Their prerequisites (the builds,
# the Wine template prefix) are made once first, each run then is a make of its own told not to
# remake them (-o): the native two one after the other (the zero-loss run wants the machine's
# time), then the Wine ones side by side. Output in build/logs/smoke.log.
SMOKE_TARGETS=(bench bench-archive zero-loss measure measure-radar measure-board measure-lesson measure-scale measure-graph soak pictures)
SMOKE_SIDE_BY_SIDE=(measure measure-radar measure-board measure-scale measure-graph soak pictures)
SMOKE_MADE=(deps native win build wine-template)
smoke_stage() {
  local log="$LOGS/smoke.log" start=$SECONDS dir
  local passed=0 failed=0 target rc
  echo "== smoke (${SMOKE_TARGETS[*]})"
  dir=$(mktemp -d "$LOGS/smoke.XXXXXX")
  : >"$log"
  if ! make --no-print-directory SMOKE=1 JOBS="$JOBS" native wine-template >"$dir/made.log" 2>&1; then
    cat "$dir/made.log" >>"$log"
    tail -n 30 "$dir/made.log"
    failed=${#SMOKE_TARGETS[@]}
  else
    local old=() pids=()
    for target in "${SMOKE_MADE[@]}"; do old+=(-o "$target"); done
    # smoke_run TARGET: one smoke run, its output and "exit-code seconds" in $dir.
    smoke_run() {
      local begun=$SECONDS rc
      make --no-print-directory "${old[@]}" SMOKE=1 JOBS="$JOBS" "$1" >"$dir/$1.log" 2>&1
      rc=$?
      echo "$rc $((SECONDS - begun))" >"$dir/$1.rc"
    }
    for target in "${SMOKE_TARGETS[@]}"; do
      if [[ " ${SMOKE_SIDE_BY_SIDE[*]} " == *" $target "* ]]; then
        smoke_run "$target" &
        pids+=($!)
      else
        smoke_run "$target"
      fi
    done
    wait "${pids[@]}"
    for target in "${SMOKE_TARGETS[@]}"; do
      rc=1 secs=0
      [ -f "$dir/$target.rc" ] && read -r rc secs <"$dir/$target.rc"
      {
        echo "==== make SMOKE=1 $target: exit $rc, $secs s"
        cat "$dir/$target.log"
      } >>"$log"
      if [ "$rc" -eq 0 ]; then
        passed=$((passed + 1))
      else
        failed=$((failed + 1))
        echo "make SMOKE=1 $target failed (exit $rc); its last lines:"
        tail -n 30 "$dir/$target.log"
      fi
    done
  fi
  rm -rf "$dir"
  local secs=$((SECONDS - start)) total=$((passed + failed))
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  if [ "$failed" -eq 0 ]; then
    rows+=("$(printf '%-8s passed  %6d tests  %5d s' smoke "$total" "$secs")")
  else
    rows+=("$(printf '%-8s FAILED  %6d tests  %5d s  (%d failed; %s)' smoke "$total" "$secs" \
      "$failed" "$log")")
  fi
}

STAGES=(cross native asan tsan fuzz wine smoke)
for name in "$@"; do
  if [[ " ${STAGES[*]} " != *" $name "* ]]; then
    echo "run-tests.sh: no stage '$name' (stages: ${STAGES[*]})" >&2
    exit 2
  fi
done
# wanted_stage NAME: true when the stage is to run (every stage when none is named).
SELECTED="$*"
wanted_stage() { [ -z "$SELECTED" ] || [[ " $SELECTED " == *" $1 "* ]]; }

wanted_stage cross && stage cross build/win
wanted_stage native && stage native build/native -LE wine -j "$JOBS"
wanted_stage asan && stage asan build/asan -LE wine -j "$JOBS"
wanted_stage tsan && stage tsan build/tsan -L protocol -j "$JOBS"
wanted_stage fuzz && fuzz_stage
wanted_stage wine && stage wine build/native -L wine -j "$JOBS"
wanted_stage smoke && smoke_stage

echo
echo "stage    result   count          time"
printf '%s\n' "${rows[@]}"
echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
