# Helpers for driving a program in a private tmux server at 80x25, on top of
# the shared ones (tests/support/e2e.sh): rows, cells and their colours.
# Each script sources this, calls e2e_setup terminal-NAME, and leaves the
# cleanup to the EXIT trap (the tmux servers and the scratch directory go
# away).
source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"

# Row N (1-based) of the screen, trailing blanks removed.
row_text() {
    local text
    text=$(screen_text | sed -n "$1p")
    printf '%s' "${text%"${text##*[! ]}"}"
}

# Waits until file $1 exists and is not empty.
wait_for_file() {
    local limit i
    limit=$(e2e_stretch $((${2:-10} * 20)))
    for ((i = 0; i < limit; i++)); do
        if [ -s "$1" ]; then return 0; fi
        sleep 0.05
    done
    fail "$1 never appeared"
}

# The foreground and background colour of the cell at row $1, column $2,
# from capture-pane -e: "FG BG" as palette numbers, or "default".
colour_at() {
    local want_row=$1 want_col=$2 row=0 line fg=default bg=default
    local capture
    capture=$(tm capture-pane -p -e -t S)
    while IFS= read -r line; do
        row=$((row + 1))
        local i=0 col=0 n=${#line} ch
        while ((i < n)); do
            ch=${line:i:1}
            if [[ $ch == $'\e' && ${line:i+1:1} == "[" ]]; then
                local rest=${line:i+2} params
                params=${rest%%m*}
                i=$((i + 3 + ${#params}))
                local -a p
                IFS=';' read -r -a p <<<"${params:-0}"
                local k=0
                while ((k < ${#p[@]})); do
                    local v=${p[k]:-0}
                    if ((v == 0)); then fg=default bg=default
                    elif ((v == 38 || v == 48)) && [[ ${p[k+1]:-} == 5 ]]; then
                        if ((v == 38)); then fg=${p[k+2]}; else bg=${p[k+2]}; fi
                        k=$((k + 2))
                    elif ((v >= 30 && v <= 37)); then fg=$((v - 30))
                    elif ((v >= 90 && v <= 97)); then fg=$((v - 90 + 8))
                    elif ((v >= 40 && v <= 47)); then bg=$((v - 40))
                    elif ((v >= 100 && v <= 107)); then bg=$((v - 100 + 8))
                    elif ((v == 39)); then fg=default
                    elif ((v == 49)); then bg=default
                    fi
                    k=$((k + 1))
                done
                continue
            fi
            col=$((col + 1))
            if ((row == want_row && col == want_col)); then
                echo "$fg $bg"
                return 0
            fi
            i=$((i + 1))
        done
        if ((row == want_row)); then
            echo "$fg $bg"
            return 0
        fi
    done <<<"$capture"
    echo "none none"
}

expect_colour() {
    local got
    got=$(colour_at "$1" "$2")
    [ "$got" = "$3" ] || fail "cell at row $1 column $2 has colours \"$got\", expected \"$3\" ($4)"
}

expect_row() {
    local got
    got=$(row_text "$1")
    [ "$got" = "$2" ] || fail "row $1 is \"$got\", expected \"$2\""
}

# The character at row $1, column $2.
char_at() {
    local text
    text=$(screen_text | sed -n "$1p")
    printf '%s' "${text:$(($2 - 1)):1}"
}
