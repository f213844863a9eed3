#!/usr/bin/env bash
# Two runs that start together on a build with no Wine prefix yet make it once between them,
# with the project's settings, and both go on to run Wine programs in it; its server ends by
# itself after them.
source "$(dirname "$0")/script_support.sh"
source "$repository/scripts/wine-env.sh"
prefix=$work/wineprefix

start_in_prefix() {
  (
    morv_wine_start "$prefix"
    wine cmd /c echo ran "$1"
  ) </dev/null >"$work/$1.out" 2>"$work/$1.err" &
  started=$!
}
start_in_prefix first
first=$started
start_in_prefix second
second=$started
for name in first second; do
  wait_for_run "${!name}"
  [ "$status" = 0 ] || fail "$name: exit status $status: $(cat "$work/$name.err")"
  grep -q "ran $name" "$work/$name.out" || fail "$name: its Wine program did not run"
done
made=$(cat "$work/first.err" "$work/second.err" | grep -c 'preparing the Wine prefix' || true)
[ "$made" = 1 ] || fail "the prefix was prepared $made times"
[ -f "$prefix/.morv-ready" ] || fail "the prefix is not marked ready"
morv_wine_env "$prefix"
wine reg query 'HKCU\Software\Wine\Drivers' /v Graphics </dev/null 2>/dev/null | grep -q 'Graphics.*null' ||
  fail "the prefix has not the headless graphics driver"
# The server of this prefix ends by itself, and its folder goes after it.
if ! timeout 60 wineserver -w; then
  fail "the Wine server did not end by itself"
  wineserver -k
fi
finish
