#!/usr/bin/env bash
# Installs what is needed, builds the application and starts it with a sample
# program. Without an X display it runs under Xvfb (quit with Ctrl+C).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh vantrello_host
BUILD_DIR=${BUILD_DIR:-build}
APP="$BUILD_DIR/app/vantrello"
SAMPLE="$PWD/$BUILD_DIR/app/Samples/Square.nc"
if [ -n "${DISPLAY:-}" ]; then
  exec "$APP" "$SAMPLE"
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$APP" "$SAMPLE"
fi
