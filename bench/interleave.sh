# The interleaved run loop of the tavrun benchmarks that compare
# executables program by program, sourced by them (POSIX sh). Runs measured
# apart are not comparable (the machine's clock states change within
# seconds), so every round runs each program under each executable in turn,
# and each program's median processor time (user and system) is taken.
#
# The sourcing script sets `work` (a scratch folder holding $p.tvm for each
# program) and may set:
#   interleave_args   arguments given to tavrun before the program
#   interleave_limit  seconds of the clock after which a run is ended and
#                     counted as the limit (empty: no limit)
#   interleave_output 1: a run's figure is the last line the program prints
#                     (a time it measured itself), not its processor time

# A file name for an executable's results.
interleave_key() { echo "$1" | md5sum | cut -c1-8; }

# Each executable named by its tree (the folder above build/).
interleave_name() { echo "$1" | awk -F/ '{ print (NF > 4 ? $(NF - 4) : $0) }'; }

#   interleave_run rounds "programs" tavrun [other-tavrun ...]
interleave_run() {
    _rounds=$1
    _programs=$2
    shift 2
    for _exe in "$@"; do
        for _p in $_programs; do : > "$work/$(interleave_key "$_exe").$_p"; done
    done
    _r=0
    while [ $_r -lt "$_rounds" ]; do
        for _p in $_programs; do
            for _exe in "$@"; do
                _file="$work/$(interleave_key "$_exe").$_p"
                if [ -n "${interleave_limit:-}" ]; then
                    # shellcheck disable=SC2086
                    /usr/bin/time -f "%U %S" -o "$work/time" timeout "$interleave_limit" "$_exe" $interleave_args \
                        "$work/$_p.tvm" > "$work/out" 2>&1 || true
                    # A run that timeout ended counts as the limit.
                    if grep -q "status 124" "$work/time"; then
                        echo "$interleave_limit" >> "$_file"
                        continue
                    fi
                else
                    # shellcheck disable=SC2086
                    /usr/bin/time -f "%U %S" -o "$work/time" "$_exe" $interleave_args "$work/$_p.tvm" > "$work/out" 2>&1 ||
                        { echo "$_p failed under $_exe:" >&2; cat "$work/out" >&2; }
                fi
                if [ "${interleave_output:-0}" = 1 ]; then
                    tail -1 "$work/out" >> "$_file"
                else
                    tail -1 "$work/time" | awk '{ printf "%.3f\n", $1 + $2 }' >> "$_file"
                fi
            done
        done
        _r=$((_r + 1))
    done
}

# The median of one program's times under one executable.
interleave_median() {
    sort -n "$work/$(interleave_key "$1").$2" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}
