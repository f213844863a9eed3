#!/usr/bin/env bash
# Sourced by the run and test scripts: makes the build's Wine prefix when missing (headless
# graphics driver, Arial mapped to Liberation Sans), starts a persistent wineserver and boots
# the prefix with standard streams on /dev/null, so Wine's service processes never hold a
# caller's pipe open. morv_wine_stop ends the server.
morv_wine_start() {
  export WINEPREFIX=$1
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/.morv-ready" ]; then
    echo "wine: preparing the Wine prefix $WINEPREFIX (once; about ten seconds)" >&2
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine wineboot -i </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f \
      </dev/null >/dev/null 2>&1
    # A crashing test ends with its exit code instead of waiting in the debugger.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f \
      </dev/null >/dev/null 2>&1
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 0 /f \
      </dev/null >/dev/null 2>&1
    # Restart the server so the desktop process comes up again with the null driver.
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.morv-ready"
  fi
  wineserver -p </dev/null >/dev/null 2>&1 || true  # already running is fine
  wine wineboot </dev/null >/dev/null 2>&1
}

morv_wine_stop() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
}
