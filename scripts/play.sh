#!/usr/bin/env bash
# Builds the game (installing what the build needs first) and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target drubble
exec ./build/release/drubble "$@"
