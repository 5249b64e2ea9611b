#!/usr/bin/env bash
# Builds Tavrik with its tests and runs them all: unit and conformance tests headless,
# end-to-end tests on a private Xvfb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
install_missing $TAVRIK_BUILD_PACKAGES $TAVRIK_TEST_PACKAGES

build="$top/build-test"
jobs=$(nproc)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIK_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 300
