#!/usr/bin/env bash
# Builds untag and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake g++ libgtest-dev
cmake --workflow --preset test
