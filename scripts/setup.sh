#!/usr/bin/env bash
# Installs what the build needs, builds untag and converts the example pages.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake g++ libgtest-dev
cmake --workflow --preset release
./build/release/untag 'examples\*.htm'
