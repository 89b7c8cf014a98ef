#!/usr/bin/env bash
# Installs what is missing and builds the whole suite into build/ (programs in build/bin).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$top/build" -j"$(nproc)"
