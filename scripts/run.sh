#!/usr/bin/env bash
# Starts the desktop program from the optimised build tree; says clearly
# what to do when there is no display.
set -euo pipefail
bin="$1"; shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
KVELT is a desktop program and no display is available (neither DISPLAY nor
WAYLAND_DISPLAY is set). Start it on a desktop session, or under a virtual
X server:
    xvfb-run -a -s "-screen 0 1600x1000x24" make run
or without any display, for a headless start:
    QT_QPA_PLATFORM=offscreen make run
MSG
  exit 1
fi
exec "$bin" "$@"
