#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test through CTest.
# Whole-application tests need an X display; without one, the run goes under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)
if [ -n "${DISPLAY:-}" ]; then
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"
fi
