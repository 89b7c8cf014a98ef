#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs every test; then the
# register road's tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# the hostile-register tests under ThreadSanitizer, and every fuzz target for
# a fixed number of inputs. Prints the time of each phase at the end.
#
# Three lanes run side by side, each tree's tests after its own build. The
# builds take the machine's cores in turn (main, then sanitizers, then thread
# sanitizer and fuzz), each beside the previous tree's tests, which mostly
# wait on loopback and pseudo-terminals. Each lane writes its own log,
# printed whole when the lane ends.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
logs="$top/build-logs"
rm -rf "$logs"
mkdir -p "$logs"
started=$(date +%s)

# The register road: control envelope, device server, Vaviza-M plug-in and its
# emulator, task engine and its sources, operator program and its windows, the
# configuration file readers, end-to-end suites; the register driver and the
# driver object against the register emulators, with the driver library's
# runtime, ports, links and number forms, and a register that answers wrongly;
# the payment-card library against its terminal emulator and through the
# register's tunnels; the C functions and the emulator program; the driver
# bench's window; the driver-library plug-in in the device server.
road=(common server vaviza vavizaemu engine sources operator console configfile suite robustness device object
  runtime link usb numbers hostile paycardbench bindings regnemu regnbench driverlib)

# phase NAME COMMAND...: runs the command, noting when it started and how long
# it took.
phase() {
  local name=$1 begin status=0
  shift
  begin=$(date +%s)
  echo "== $name: started"
  "$@" || status=$?
  echo "$((begin - started)) $(($(date +%s) - begin)) $status $name" >>"$logs/phases"
  echo "== $name: $(($(date +%s) - begin)) s, exit status $status"
  return $status
}

# wait_for LANE: until the lane's build is done; fails when it failed.
wait_for() {
  until [ -e "$logs/$1.built" ]; do sleep 5; done
  [ "$(cat "$logs/$1.built")" = 0 ]
}
built() { echo "$2" >"$logs/$1.built"; }

# configure TREE CMAKE-ARGUMENTS...: a Ninja tree (one made by another
# generator before is made afresh).
configure() {
  local tree=$1
  shift
  if [ -e "$tree/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$tree/CMakeCache.txt"; then
    rm -rf "$tree"
  fi
  cmake -S "$top" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# build_tree TREE TARGETS... -- CMAKE-ARGUMENTS...: configures the tree and
# builds only the targets named.
build_tree() {
  local tree=$1 targets=()
  shift
  while [ "$1" != -- ]; do
    targets+=("$1")
    shift
  done
  shift
  configure "$tree" "$@" && ninja -C "$tree" -j"$jobs" "${targets[@]}"
}

# ctest_road TREE: the road's tests of a tree in one run, so that the slowest
# folder does not hold up the others.
ctest_road() {
  local tree=$1 dir
  mkdir -p "$tree/road"
  : >"$tree/road/CTestTestfile.cmake"
  for dir in "${road[@]}"; do
    [ -d "$tree/tests/$dir" ] && echo "subdirs(\"$tree/tests/$dir\")" >>"$tree/road/CTestTestfile.cmake"
  done
  ctest --test-dir "$tree/road" --output-on-failure -j"$jobs" --timeout 600
}

main_lane() {
  local status=0
  phase "main build" "$top/scripts/build.sh" || status=$?
  built main $status
  [ $status = 0 ] || return $status
  phase "main suite" ctest --test-dir "$top/build" --output-on-failure -j"$jobs" --timeout 600
}

sanitizer_lane() {
  local status=0 targets=() dir
  export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  wait_for main || return 1
  for dir in "${road[@]}"; do
    [ -d "$top/tests/$dir" ] && targets+=("tests/$dir/all")
  done
  phase "sanitizer build" build_tree "$top/build-asan" "${targets[@]}" -- -DPELLORA_SANITIZE=ON || status=$?
  built asan $status
  [ $status = 0 ] || return $status
  phase "sanitizer tests" ctest_road "$top/build-asan"
}

# The driver object on two threads, beside the links' poll threads, under
# ThreadSanitizer; then the fuzz targets, built with clang and the whole tree
# instrumented.
thread_and_fuzz_lane() {
  local status=0 tsan_tests=
  wait_for asan || return 1
  phase "thread-sanitizer build" build_tree "$top/build-tsan" tests/hostile/all -- -DPELLORA_SANITIZE_THREADS=ON ||
    status=$?
  if [ $status = 0 ]; then
    TSAN_OPTIONS=halt_on_error=1 phase "thread-sanitizer tests" \
      ctest --test-dir "$top/build-tsan/tests/hostile" --output-on-failure -j"$jobs" --timeout 600 &
    tsan_tests=$!
  fi
  phase "fuzz build" build_tree "$top/build-fuzz" fuzz_targets -- -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DPELLORA_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DPELLORA_FUZZ=ON || status=$?
  if [ $status = 0 ]; then
    ASAN_OPTIONS=halt_on_error=1 phase "fuzz runs" \
      ctest --test-dir "$top/build-fuzz/tests/fuzz" --output-on-failure -j"$jobs" --timeout 900 || status=$?
  fi
  if [ -n "$tsan_tests" ]; then
    wait "$tsan_tests" || status=$?
  fi
  return $status
}

# lane NAME FUNCTION [BUILD]: runs a lane in the background into its own log;
# a lane that ends before its build is marked built lets the lanes waiting for
# it go on (to fail).
lanes=()
lane() {
  (
    status=0
    "$2" >"$logs/$1.log" 2>&1 || status=$?
    if [ -n "${3:-}" ] && [ ! -e "$logs/$3.built" ]; then
      built "$3" 1
    fi
    exec 9>>"$logs/print.lock"
    flock 9
    echo "==================== $1 lane (exit status $status)"
    cat "$logs/$1.log"
    exit $status
  ) &
  lanes+=($!)
}

lane main main_lane main
lane sanitizers sanitizer_lane asan
lane thread-sanitizer-and-fuzz thread_and_fuzz_lane
failed=0
for pid in "${lanes[@]}"; do
  wait "$pid" || failed=1
done

echo "==================== phases (seconds from the start, seconds taken, exit status)"
sort -n "$logs/phases" | while read -r at took status name; do
  printf '%-24s at %5d s  took %5d s  status %d\n' "$name" "$at" "$took" "$status"
done
echo "whole run: $(($(date +%s) - started)) s on $jobs cores"
exit $failed
