#!/usr/bin/env bash
# Builds everything (installing what the build needs first) and runs every test.
# Usage: scripts/test.sh [release|debug|asan|web]
#   web: builds the page (scripts/web.sh) and runs the browser tests in Debian's chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
if [ "$preset" = web ]; then
  bash scripts/web.sh --test-deps
  # The desktop build is the reference the page is held to.
  cmake --build --preset release --target drubble
  # Two pages at a time: each is a whole browser, and the machine may have only two cores.
  exec node --test --test-concurrency=2 tests/web/*.test.mjs
fi
bash scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
