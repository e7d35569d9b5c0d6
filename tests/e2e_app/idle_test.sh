#!/usr/bin/env bash
# An idle program uses no processor time: the setup screen waiting for a key,
# then the display window showing a finished picture and waiting for the key
# that ends it. Each idles about 3 s; the processor time the program used in
# that while (utime + stime of /proc/PID/stat) must stay below a bound far
# above what sleeping costs, and the program may wake only a few times a
# second (voluntary context switches of /proc/PID/status): a loop that polls
# every few milliseconds wakes hundreds of times and shows up there even
# when each look costs less than a clock tick.
#
# Usage: idle_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

idle_s=3
limit_ticks=10 # of 1/100 s: under 4 % of one processor
limit_wakeups=15 # in idle_s: a handful a second at most

# The processor time, in clock ticks, the process $1 has used so far.
cpu_ticks() {
    # Fields 14 and 15 after the parenthesised command name.
    local stat
    stat=$(cat "/proc/$1/stat")
    stat=${stat##*) }
    read -r -a fields <<<"$stat"
    echo $((fields[11] + fields[12]))
}

# How often the process $1 has gone to sleep by itself so far.
wakeups() {
    awk '/^voluntary_ctxt_switches:/ {print $2}' "/proc/$1/status"
}

# Checks that process $1 uses (almost) no processor time for idle_s seconds,
# and sleeps through it, while the screen is $2 (there already).
check_idle() {
    wait_for_input_wait "$1" 10 "$2: the program never came to wait for a key"
    local before after used woke_before woke
    before=$(cpu_ticks "$1")
    woke_before=$(wakeups "$1")
    sleep "$idle_s"
    after=$(cpu_ticks "$1")
    woke=$(($(wakeups "$1") - woke_before))
    used=$((after - before))
    [ "$used" -le "$limit_ticks" ] ||
        fail "$2: $used ticks of processor time in ${idle_s} s of idling"
    [ "$woke" -le "$limit_wakeups" ] || fail "$2: woke $woke times in ${idle_s} s of idling"
    echo "ok: $2 idles using $used ticks, waking $woke times in ${idle_s} s"
}

make_run_directory
start_x_server
start_program
program_pid=$(program_pid | head -n1)
[ -n "$program_pid" ] && [ -r "/proc/$program_pid/stat" ] || fail "no program process"
grep -q mirl "/proc/$program_pid/cmdline" || fail "process $program_pid is not the program"

check_idle "$program_pid" "the setup screen"

load_and_accept MIRL.PCX 80 26
plot_in_window 1 # 320x200
wait_for_finished_plot 0
check_idle "$program_pid" "the display window"

send Space
wait_until '! window_shown' 50 || fail "the window stayed after the key"
wait_for_text "File to plot              : MIRL.PCX"
end_program
