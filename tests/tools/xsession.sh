#!/usr/bin/env bash
# Runs a command inside a private X session: Xvfb on a free display,
# openbox as the window manager and a session bus. All are stopped when the
# command ends.
#   xsession.sh [--screen WIDTHxHEIGHT] command [arguments...]
set -u
screen=1920x1080
if [ "${1:-}" = "--screen" ]; then
  screen=$2
  shift 2
fi
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
if [ ! -s "$tmp/display" ]; then
  echo "xsession: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2
  kill "$xvfb" 2>/dev/null; rm -rf "$tmp"; exit 1
fi
export DISPLAY=":$(cat "$tmp/display")"
openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
# A session of its own has a session bus of its own, as a desktop session
# has: without one, the first program that asks for the bus starts one
# through dbus-launch, forking from a thread of a program that runs many.
if command -v dbus-run-session >/dev/null; then
  dbus-run-session -- "$@"
else
  "$@"
fi
rc=$?
kill "$wm" "$xvfb" 2>/dev/null
wait "$wm" "$xvfb" 2>/dev/null
rm -rf "$tmp"
exit $rc
