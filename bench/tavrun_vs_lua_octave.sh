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

need() {  # need <command> <debian package>
    command -v "$1" >/dev/null 2>&1 && return 0
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "installing $2 ..." >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$2" >&2
}
need lua5.4 lua5.4
need octave octave

tavrun="$build/apps/tavrun"
if [ ! -x "$tavrun" ]; then
    echo "building tavrun (Release) in $build ..." >&2
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=OFF >&2
    cmake --build "$build" --target tavrun >&2
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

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

now() { date +%s.%N; }

# best <label> <command...>: the best of three wall times in seconds; the
# program's output goes to $tmp/<label>.out.
best() {
    label=$1
    shift
    b=""
    for r in 1 2 3; do
        t0=$(now)
        "$@" > "$tmp/$label.out" 2> "$tmp/$label.err" || { echo "$label failed:" >&2; cat "$tmp/$label.err" >&2; exit 1; }
        t1=$(now)
        t=$(echo "$t1 - $t0" | bc -l)
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" -eq 1 ]; then b=$t; fi
    done
    echo "$b"
}

command -v bc >/dev/null 2>&1 || need bc bc
t_tav=$(best tavrun "$tavrun" "$tmp/loop.tvm")
t_lua=$(best lua lua5.4 "$tmp/loop.lua")
t_oct=$(best octave octave --no-gui --quiet --no-init-file "$tmp/loop.m")

printf "loop: s = s + i * 0.5, i = 1 .. %d (best of 3 runs, start-up included)\n" "$n"
printf "  %-8s %9.3f s   result %s\n" tavrun "$t_tav" "$(tr -d ' ' < "$tmp/tavrun.out")"
printf "  %-8s %9.3f s   result %s\n" lua5.4 "$t_lua" "$(cat "$tmp/lua.out")"
printf "  %-8s %9.3f s   result %s\n" octave "$t_oct" "$(cat "$tmp/octave.out")"
r_lua=$(echo "$t_tav / $t_lua" | bc -l)
r_oct=$(echo "$t_oct / $t_tav" | bc -l)
printf "tavrun / lua    = %.2f   (target: at most 3)\n" "$r_lua"
printf "octave / tavrun = %.1f   (target: at least 30)\n" "$r_oct"
