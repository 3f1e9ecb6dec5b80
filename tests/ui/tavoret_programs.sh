#!/bin/sh
# The window program opens the program named on its command line and, when
# a termination request closes its frame, remembers it (path as given, case
# kept) in the settings file's list of programs to reopen; an untitled
# program is never listed. Usage: tavoret_programs.sh TAVORET PROGRAM_FILE
set -eu
here=$(dirname "$0")
tavoret=$1
seed=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$seed" "$dir/Round Demo.tav"
XDG_CONFIG_HOME="$dir/cfg" QT_QPA_PLATFORM=offscreen "$tavoret" "$dir/Round Demo.tav" &
pid=$!
sh "$here/term_when_ready.sh" $pid
wait $pid
ini="$dir/cfg/Tavoret/Tavoret.ini"
grep -qx '\[programs\]' "$ini"
grep -qxF "$dir/Round Demo.tav" "$ini"
if grep -q 'Program<' "$ini"; then exit 1; fi
# Without a name: a new program, nothing to reopen.
rm -f "$ini"
XDG_CONFIG_HOME="$dir/cfg" QT_QPA_PLATFORM=offscreen "$tavoret" &
pid=$!
sh "$here/term_when_ready.sh" $pid
wait $pid
if grep -q '\.tav' "$ini"; then exit 1; fi
exit 0
