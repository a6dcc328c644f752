#!/usr/bin/env bash
# Installs what the program needs (cmake and g++, where missing), builds it
# with every core, and converts the example pages.  The tests are not built
# here, so GoogleTest is not needed: scripts/test.sh builds and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake make g++
cmake --preset release -DUNTAG_BUILD_TESTS=OFF
cmake --build --preset release --parallel "$(nproc)"
./build/release/untag 'examples\*.htm'
