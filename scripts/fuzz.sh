#!/usr/bin/env bash
# Runs one fuzz target of build-fuzz/ by hand for a while, by default one hour
# on 4 cores. Everything it writes stays under build-fuzz/tests/fuzz/: new
# inputs in corpus/<target>/, crashes as <target>-crash-*, the jobs' logs in
# logs/<target>/ (libFuzzer writes them into its working folder).
#   scripts/fuzz.sh TARGET [SECONDS] [JOBS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS] [JOBS]}
seconds=${2:-3600}
jobs=${3:-4}
program="$top/build-fuzz/fuzz/$target"
out="$top/build-fuzz/tests/fuzz"
if [ ! -x "$program" ]; then
  echo "$program is not built; build the fuzz targets first (tests/fuzz/README.md)" >&2
  exit 1
fi
dict=()
[ -f "$top/tests/fuzz/$target.dict" ] && dict=(-dict="$top/tests/fuzz/$target.dict")
mkdir -p "$out/corpus/$target" "$out/logs/$target"
cd "$out/logs/$target"
exec "$program" -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" -max_len=4096 "${dict[@]}" \
  -artifact_prefix="$out/$target-" "$out/corpus/$target" "$top/tests/fuzz/corpus/$target"
