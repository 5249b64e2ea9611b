#!/usr/bin/env bash
# Builds Tavrik with its tests and runs them all: unit and conformance tests headless,
# end-to-end tests on a private Xvfb; the Debian package built and checked; then the same
# tests again in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
install_missing $TAVRIK_BUILD_PACKAGES $TAVRIK_TEST_PACKAGES

jobs=$(nproc)
run_tests() {
  local build=$1
  shift
  cmake -S "$top" -B "$build" -G Ninja -DTAVRIK_TESTS=ON "$@" >/dev/null
  cmake --build "$build" -j "$jobs"
  (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

run_tests "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== The Debian package, built and checked (not installed) =="
bash "$top/scripts/package.sh" >"$top/build-test/package.log" 2>&1 || { tail -n 40 "$top/build-test/package.log"; exit 1; }
bash "$top/tests/package/check_package.sh" "$top/build-package"
echo "== The same tests with AddressSanitizer and UndefinedBehaviorSanitizer =="
run_tests "$top/build-test-sanitize" -DCMAKE_BUILD_TYPE=Debug -DTAVRIK_SANITIZE=ON
