#!/bin/sh
# The same scalar loop, s = s + i * 0.5 for i from 1 to 10^7, run side by
# side in tavrun (Release build), Lua 5.4 and GNU Octave. Each is started
# three times as a whole process (start-up included) and its best wall time
# counts; the script prints the times and the ratios. Lua and Octave are
# installed from Debian when missing (through sudo when not root).
#
# usage: bench/tavrun_vs_lua_octave.sh [release build dir]
#   The build dir defaults to build-release; tavrun is configured and built
#   there in Release when it is missing.
# Targets: tavrun at most 3x Lua's time, at least 30x faster than Octave.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-release}
n=10000000

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$here/bench/peers.sh"

need lua5.4 lua5.4
need octave octave

tavrun="$build/apps/tavrun"
[ -x "$tavrun" ] || release_build "$build" tavrun

# One-line statements only: the module needs no block marks.
cat > "$tmp/loop.tvm" <<TAV
OUTPREC 15
s = 0
FOR i = 1 TO $n DO s = s + i * 0.5
PRINTLN s
TAV
cat > "$tmp/loop.lua" <<LUA
local s = 0
for i = 1, $n do s = s + i * 0.5 end
print(string.format("%.15g", s))
LUA
cat > "$tmp/loop.m" <<OCT
s = 0;
for i = 1:$n
  s = s + i * 0.5;
end
printf("%.15g\n", s);
OCT

command -v bc >/dev/null 2>&1 || need bc bc
t_tav=$(best tavrun "$tavrun" "$tmp/loop.tvm")
t_lua=$(best lua lua5.4 "$tmp/loop.lua")
t_oct=$(best octave octave --no-gui --quiet --no-init-file "$tmp/loop.m")
for t in "$t_tav" "$t_lua" "$t_oct"; do [ "$t" != fail ] || exit 1; done

printf "loop: s = s + i * 0.5, i = 1 .. %d (best of 3 runs, start-up included)\n" "$n"
printf "  %-8s %9.3f s   result %s\n" tavrun "$t_tav" "$(tr -d ' ' < "$tmp/tavrun.out")"
printf "  %-8s %9.3f s   result %s\n" lua5.4 "$t_lua" "$(cat "$tmp/lua.out")"
printf "  %-8s %9.3f s   result %s\n" octave "$t_oct" "$(cat "$tmp/octave.out")"
r_lua=$(echo "$t_tav / $t_lua" | bc -l)
r_oct=$(echo "$t_oct / $t_tav" | bc -l)
printf "tavrun / lua    = %.2f   (target: at most 3)\n" "$r_lua"
printf "octave / tavrun = %.1f   (target: at least 30)\n" "$r_oct"
