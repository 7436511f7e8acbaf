#!/usr/bin/env bash
# Runs a command inside a private X session: Xvfb on a free display,
# openbox as the window manager and a session bus. All are stopped when the
# command ends.
#   xsession.sh [--screen WIDTHxHEIGHT] command [arguments...]
# The session answers the same on a bare machine and on a full desktop
# install: its bus starts no service of the machine but the accessibility
# bus (no file manager answers for folders), the machine's configuration
# folders are not read (XDG_CONFIG_DIRS is a folder of its own), and
# "xdg-open" is a stand-in that writes each address it is given as a line of
# $VT_SESSION_OPENED. A test that wants no folder handler at all takes
# $VT_SESSION_BIN and every folder holding an xdg-open out of its PATH.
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
# The window manager may be slow to start on a loaded machine; without it
# the session is not the one the tests expect, so it is waited for and a
# session without one is not run at all.
wm_up=
for _ in $(seq 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { wm_up=1; break; }
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$wm_up" ]; then
  echo "xsession: the window manager did not start" >&2; cat "$tmp/openbox.log" >&2
  kill "$wm" "$xvfb" 2>/dev/null; rm -rf "$tmp"; exit 1
fi
mkdir -p "$tmp/bin" "$tmp/config" "$tmp/data" "$tmp/services"
cat >"$tmp/bin/xdg-open" <<'STUB'
#!/bin/sh
# The session's folder and address handler: it only notes what it was given.
printf '%s\n' "$*" >>"$VT_SESSION_OPENED"
STUB
chmod +x "$tmp/bin/xdg-open"
export VT_SESSION_BIN="$tmp/bin" VT_SESSION_OPENED="$tmp/opened"
export PATH="$tmp/bin:$PATH"
export XDG_CONFIG_DIRS="$tmp/config"
export XDG_DATA_DIRS="$tmp/data:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
unset BROWSER DEFAULT_BROWSER XDG_CURRENT_DESKTOP DESKTOP_SESSION
# A session of its own has a session bus of its own, as a desktop session
# has: without one, the first program that asks for the bus starts one
# through dbus-launch, forking from a thread of a program that runs many.
for service in /usr/share/dbus-1/services/org.a11y.Bus.service; do
  [ -f "$service" ] && cp "$service" "$tmp/services/"
done
cat >"$tmp/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=$tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$tmp/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
if command -v dbus-run-session >/dev/null; then
  dbus-run-session --config-file="$tmp/session.conf" -- "$@"
else
  "$@"
fi
rc=$?
kill "$wm" "$xvfb" 2>/dev/null
wait "$wm" "$xvfb" 2>/dev/null
rm -rf "$tmp"
exit $rc
