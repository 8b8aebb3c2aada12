#!/bin/sh
# Runs a display test program under its own X server; reports SKIP (status 77) when Xvfb is not installed.
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
