# Every key of the system's KeyCode table, pressed in tmux, reaches the
# program as its KeyCode through the terminal back end and the toolkit's key
# reader, as the key probe logs them.
# Usage: key_probe.sh KEY_PROBE_BINARY TERM
source "$(dirname "$0")/lib.sh"
probe=$1
term=$2
e2e_setup "terminal-probe-$term"

# tmux key name, then the KeyCode the program must see.
keys=(
    F1 -59 F2 -60 F3 -61 F4 -62 F5 -63 F6 -64 F7 -65 F8 -66 F9 -67 F10 -68
    Up -72 Down -80 Left -75 Right -77 Home -71 End -79 PPage -73 NPage -81
    IC -82 DC -83 BTab -15 C-PPage -132 C-NPage -118
    M-x -45 M-a -30 M-z -44 C-s 19 Enter 13 Tab 9 Escape 27
    BSpace 8 C-h 127 Space 32 a 97 Z 90
)

log=$E2E_DIR/keys.log
start_session "MIRL_KEY_PROBE_LOG='$log' TERM=$term exec '$probe'"
wait_for_text "Esc twice in a row ends" 10

count=0
# Sends one key (tmux send-keys arguments) and waits until the probe has
# logged it, so that an Esc is never taken together with the next key.
press() {
    tm send-keys -t S "$@"
    count=$((count + 1))
    local i limit
    for ((i = 0, limit = $(e2e_stretch 200); i < limit; i++)); do
        if [ -f "$log" ] && [ "$(wc -l <"$log")" -ge "$count" ]; then return 0; fi
        sleep 0.05
    done
    fail "the probe logged nothing for key $*"
}

expected=()
for ((k = 0; k < ${#keys[@]}; k += 2)); do
    press "${keys[k]}"
    expected+=("${keys[k + 1]}")
done
# A letter of code page 437 beyond ASCII, typed as UTF-8.
press -l "é"
expected+=(130)
press -l "ñ"
expected+=(164)

got=$(tr '\n' ' ' <"$log")
want="${expected[*]} "
[ "$got" = "$want" ] || fail "under TERM=$term the probe logged
  $got
expected
  $want"
[ "$(row_text 5)" = "  KeyCode:    164" ] || fail "the probe does not show the last KeyCode"

# Esc twice ends the probe.
press Escape
press Escape
for ((i = 0, limit = $(e2e_stretch 100); i < limit; i++)); do
    [ "$(tm display -p -t S '#{pane_dead}')" = 1 ] && break
    sleep 0.05
done
[ "$(tm display -p -t S '#{pane_dead}')" = 1 ] || fail "Esc twice did not end the probe"
echo "key probe under TERM=$term: all keys arrived as their KeyCodes"
