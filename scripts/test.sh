#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs every test; then the
# register road's tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# the hostile-register tests under ThreadSanitizer, and every fuzz target for
# a fixed number of inputs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/build.sh"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs" --timeout 600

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
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S "$top" -B "$top/build-asan" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLORA_SANITIZE=ON
for dir in "${road[@]}"; do
  if [ -d "$top/build-asan/tests/$dir" ]; then
    make -C "$top/build-asan/tests/$dir" -j"$jobs" --no-print-directory
  fi
done
for dir in "${road[@]}"; do
  if [ -d "$top/build-asan/tests/$dir" ]; then
    ctest --test-dir "$top/build-asan/tests/$dir" --output-on-failure -j"$jobs" --timeout 600
  fi
done

# The driver object on two threads, beside the links' poll threads, under
# ThreadSanitizer.
cmake -S "$top" -B "$top/build-tsan" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLORA_SANITIZE_THREADS=ON
make -C "$top/build-tsan/tests/hostile" -j"$jobs" --no-print-directory
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$top/build-tsan/tests/hostile" --output-on-failure -j"$jobs" \
  --timeout 600

# Fuzz targets, built with clang and the whole tree instrumented.
cmake -S "$top" -B "$top/build-fuzz" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPELLORA_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DPELLORA_FUZZ=ON
cmake --build "$top/build-fuzz" -j"$jobs" --target fuzz_targets
ASAN_OPTIONS=halt_on_error=1 ctest --test-dir "$top/build-fuzz/tests/fuzz" --output-on-failure -j"$jobs" --timeout 900
