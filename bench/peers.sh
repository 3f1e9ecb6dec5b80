# Sourced by the bench scripts that race tavrun against peer programs
# (speed_vs_peers.sh, speed_table.sh, tavrun_vs_lua_octave.sh): installing a
# missing peer from Debian, building tavrun in Release, and timing whole
# processes (one run at a time, so that a script can run the peers round by
# round, or the best of a few runs).
# The sourcing script sets $here (the source tree) and $tmp (a scratch
# folder) first.

# need <command> <debian package>: installs the package when the command is
# missing (through sudo when not root).
need() {
    command -v "$1" >/dev/null 2>&1 && return 0
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "installing $2 ..." >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$2" >&2
}

# need_openblas: numpy and Octave take Debian's reference BLAS unless an
# optimised one is installed, and against the reference BLAS every matrix
# row would flatter Tavoret; the comparisons are made against OpenBLAS.
need_openblas() {
    dpkg-query -W -f='${Status}' libopenblas0-pthread 2>/dev/null | grep -q 'install ok installed' && return 0
    need /nonexistent libopenblas0-pthread
}

# release_build <build dir> <target>...: configures a gcc Release build with
# the benchmarks there and builds the targets.
release_build() {
    dir=$1
    shift
    echo "building $* (Release) in $dir ..." >&2
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_SANITIZE=OFF -DTAV_BENCH=ON >&2
    cmake --build "$dir" --target "$@" >&2
}

now() { date +%s.%N; }

# once <label> <command...>: one run, its time in seconds added to
# $tmp/<label>.times (PEER_TIME as below); a failing run adds nothing and
# says so. bestof <label>: the least of the times kept, or "fail".
once() {
    label=$1
    shift
    rc=0
    t0=$(now)
    if [ "${PEER_TIME:-wall}" = cpu ]; then
        perf stat -x, -e task-clock -o "$tmp/$label.stat" "$@" > "$tmp/$label.out" 2> "$tmp/$label.err" || rc=$?
    else
        "$@" > "$tmp/$label.out" 2> "$tmp/$label.err" || rc=$?
    fi
    t1=$(now)
    if [ "$rc" -ne 0 ]; then
        echo "$label failed:" >&2
        head -5 "$tmp/$label.err" >&2
        return 0
    fi
    if [ "${PEER_TIME:-wall}" = cpu ]; then
        awk -F, '$3 == "task-clock" { printf "%.6f\n", $1 / 1000 }' "$tmp/$label.stat" >> "$tmp/$label.times"
    else
        echo "$t1 - $t0" | bc -l >> "$tmp/$label.times"
    fi
}
bestof() {
    if [ -s "$tmp/$1.times" ]; then sort -g "$tmp/$1.times" | head -1; else echo fail; fi
}

# best <label> <command...>: the best of three wall times in seconds; the
# program's output goes to $tmp/<label>.out. A failing run prints "fail".
# PEER_TIME=cpu times the CPU time the process and its threads used (perf's
# task clock) instead: steadier on a shared, loaded machine, where the wall
# time also counts the waits for a free core. PEER_RUNS sets how many runs
# the best is taken of (3).
best() {
    label=$1
    shift
    b=""
    r=0
    while [ "$r" -lt "${PEER_RUNS:-3}" ]; do
        r=$((r + 1))
        t0=$(now)
        rc=0
        if [ "${PEER_TIME:-wall}" = cpu ]; then
            perf stat -x, -e task-clock -o "$tmp/$label.stat" "$@" > "$tmp/$label.out" 2> "$tmp/$label.err" || rc=$?
        else
            "$@" > "$tmp/$label.out" 2> "$tmp/$label.err" || rc=$?
        fi
        if [ "$rc" -ne 0 ]; then
            echo "$label failed:" >&2
            head -5 "$tmp/$label.err" >&2
            echo fail
            return
        fi
        t1=$(now)
        if [ "${PEER_TIME:-wall}" = cpu ]; then
            t=$(awk -F, '$3 == "task-clock" { printf "%.6f", $1 / 1000 }' "$tmp/$label.stat")
        else
            t=$(echo "$t1 - $t0" | bc -l)
        fi
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" -eq 1 ]; then b=$t; fi
    done
    echo "$b"
}
