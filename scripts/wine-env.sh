#!/usr/bin/env bash
# Sourced by the scripts and by the build's wine-run.sh: the Wine side of a build, shared by
# runs side by side. morv_wine_start PREFIX makes the prefix when it is missing (once, under a
# lock beside it, however many runs start together) and makes sure a Wine server runs for it.
# No run ever ends the server: it is started with a short persistence and ends by itself a few
# seconds after the last Wine program of every run. It is started and the prefix booted with
# standard streams on /dev/null, so Wine's service processes never hold a caller's pipe open.

morv_wine_linger=5  # seconds the server outlives its last program

# Runs a Wine command with no standard streams and without the prefix lock's descriptor.
morv_quietly() {
  "$@" </dev/null >/dev/null 2>&1 9>&-
}

# Points Wine at PREFIX (made absolute) with this project's settings.
morv_wine_env() {
  local prefix=$1
  case $prefix in
    /*) ;;
    *) prefix=$PWD/$prefix ;;
  esac
  export WINEPREFIX=$prefix
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Makes $WINEPREFIX when it is not ready: headless graphics driver, Arial mapped to Liberation
# Sans, no debugger on a crash.
morv_wine_make_prefix() {
  [ -f "$WINEPREFIX/.morv-ready" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ -f "$WINEPREFIX/.morv-ready" ] && exit 0
    echo "wine: preparing the Wine prefix $WINEPREFIX (once; about ten seconds)" >&2
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # No other run uses a prefix that is not ready, so this server is this run's alone.
    morv_quietly wineserver -p"$morv_wine_linger" || true
    morv_quietly wine wineboot -i
    morv_quietly wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
    morv_quietly wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f
    # A crashing program ends with its exit code instead of waiting in the debugger.
    morv_quietly wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f
    morv_quietly wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 0 /f
    # Restart the server so that the desktop process comes up again with the null driver.
    morv_quietly wineserver -k || true
    morv_quietly wineserver -w || true
    touch "$WINEPREFIX/.morv-ready"
  ) 9>"$WINEPREFIX.lock"
}

# Starts a server for $WINEPREFIX unless one runs; true when this call started it.
morv_wine_serve() {
  morv_quietly wineserver -p"$morv_wine_linger"  # status 2: one runs already
}

morv_wine_start() {
  morv_wine_env "$1"
  morv_wine_make_prefix
  morv_wine_serve || true
  # Boots the prefix, or finds it booted, with no streams for the service processes to keep.
  morv_quietly wine wineboot
}
