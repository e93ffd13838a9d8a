#!/usr/bin/env bash
# Runs one end-to-end scenario (tests/e2e/scenarios/NAME.scn) in tmux against
# each program of its pair: qob and qob386, or the platform probe and its
# 32-bit twin. See tests/e2e/README for the scenario language.
#
#   run.sh SCENARIO QOB QOB386 PROBE PROBE386
#
# A program given as "-" is skipped (a build without the 32-bit programs).
# QOB_E2E_UPDATE=1 writes the golden screens instead of comparing them.
# QOB_E2E_TIMEOUT (seconds, default 10) bounds every wait.
#
# A sanitized build writes its reports to files (log_path) rather than into
# the pane, and any report fails the scenario, whatever the screen shows.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
scenario=$1
declare -A programs=([qob]="$2 $3" [probe]="$4 $5")
name=$(basename "$scenario" .scn)
golden_dir=$here/golden
timeout=${QOB_E2E_TIMEOUT:-10}
update=${QOB_E2E_UPDATE:-0}

export LC_ALL=C.UTF-8
# For the scenarios' own commands (run, check, until, setup): this folder,
# and the scenario's golden screens as "$QOB_E2E_GOLDEN.NAME.txt".
export QOB_E2E_DIR=$here QOB_E2E_GOLDEN=$golden_dir/$name
socket=""
scratch=""
hung_up=""
reports=$(mktemp -d)
chmod 1777 "$reports" # a program run as another user reports here too

cleanup() {
    [ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null
    # A program left without a terminal (hangup) that has not ended by now
    # never will: it goes with the scenario.
    [ -n "$hung_up" ] && is_program "$hung_up" && kill -KILL "$hung_up" 2>/dev/null
    hung_up=""
    [ -n "$scratch" ] && rm -rf "$scratch"
    socket=""
    scratch=""
}
trap 'cleanup; rm -rf "$reports"' EXIT INT TERM

tm() { tmux -L "$socket" "$@"; }

# Sanitizer reports written so far, shown in full.
show_reports() {
    local f found=1
    for f in "$reports"/*; do
        [ -e "$f" ] || continue
        echo "--- sanitizer report $(basename "$f")" >&2
        cat "$f" >&2
        found=0
    done
    return $found
}

fail() {
    echo "FAIL $name [$label] line $lineno: $*" >&2
    show_reports
    exit 1
}

capture() { tm capture-pane -p ${1:+"$1"} -t e2e; }

# Polls until the condition (a shell function) holds, or fails after the timeout.
wait_for() {
    local what=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

has_text() { capture | grep -qF -- "$1"; }
has_status() { capture | grep -q '^status='; }
lacks_text() { ! capture | grep -qF -- "$1"; }
row_starts() {
    local r
    r=$(capture | sed -n "$1p")
    [[ $r == "$2"* ]]
}
same_screen() { capture "$2" >"$scratch/screen" && cmp -s "$scratch/screen" "$1"; }
# Asleep: the program's threads not switched out over 200 ms.
settled() {
    local a b
    a=$(switches "$pid")
    sleep 0.2
    b=$(switches "$pid")
    [ "$a" = "$b" ]
}

# Stable: three equal captures in a row, for writing golden screens.
stable_screen() {
    local n=0
    capture "$1" >"$scratch/a"
    while ((n < 3)); do
        sleep 0.1
        capture "$1" >"$scratch/b"
        if cmp -s "$scratch/a" "$scratch/b"; then n=$((n + 1)); else n=0; fi
        mv "$scratch/b" "$scratch/a"
    done
    cat "$scratch/a"
}

# The process is the program. A 32-bit program started through the
# processor emulator (setup.sh) runs as the emulator, with the program's path
# as its first argument.
is_program() {
    [ "$(readlink -f /proc/"$1"/exe 2>/dev/null)" = "$program" ] ||
        [ "$(tr '\0' '\n' 2>/dev/null </proc/"$1"/cmdline | sed -n 2p)" = "$program" ]
}

# The program's process: a child of the pane's shell, or of a command that
# wraps it (wrap), two levels down at most.
program_pid() {
    local pane child grandchild
    pane=$(tm display -p -t e2e '#{pane_pid}')
    for child in $(cat /proc/"$pane"/task/*/children 2>/dev/null); do
        for grandchild in "$child" $(cat /proc/"$child"/task/*/children 2>/dev/null); do
            if is_program "$grandchild"; then
                echo "$grandchild"
                return 0
            fi
        done
    done
    return 1
}

# Until the program has ended; its status, the last one shown, must be $1.
ended_with() {
    ended_with_any
    got=$(capture | sed -n 's/^status=//p' | tail -1)
    [ "$got" = "$1" ] || fail "exit status $got, expected $1"
}
ended_with_any() {
    wait_for exit has_status || { capture >&2; fail "the program did not end"; }
}

# A scenario's command, run in the scratch directory, succeeds.
in_scratch() { (cd "$scratch" && eval "$1") >/dev/null 2>&1; }

# Sets pid to the program's, once it runs.
find_program() {
    wait_for program program_pid >/dev/null || fail "the program is not running"
    pid=$(program_pid)
}

# For the commands of run, check and until, once the program runs: the
# unlinked temporary file it holds (a pipe's copy) as a path that reads it,
# and its size.
spool_file() {
    local f
    for f in /proc/"$pid"/fd/*; do
        case $(readlink "$f" 2>/dev/null) in
        /memfd:*) ;; # the screen's own memory
        *" (deleted)") echo "$f" && return 0 ;;
        esac
    done
    return 1
}
spool_size() { stat -L -c %s "$(spool_file)"; }

cpu_ticks() { awk '{ print $14 + $15 }' /proc/"$1"/stat; }
# Times the program was switched out (it slept, or was preempted), all threads.
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'; }

start_pane() {
    # The program's configuration file is one of the scenario's own, never the
    # user's; a scenario may name another place (env QOB_CONFIG=..., or an
    # empty QOB_CONFIG with HOME or XDG_CONFIG_HOME).
    local env_lines="export QOB_CONFIG=$(printf '%q' "$scratch/qob.cfg")"$'\n' e
    for e in "${env_vars[@]}" "${sanitizer_env[@]}" "QOB_E2E_DIR=$here" "QOB_E2E_PROGRAM=$program"; do
        env_lines+="export $(printf '%q' "$e")"$'\n'
    done
    if [ "$shell" = interactive ]; then
        start_interactive "$env_lines"
        return
    fi
    cat >"$scratch/pane.sh" <<EOF
cd $(printf '%q' "$scratch") || exit 1
$env_lines
run=1
while :; do
printf '%s\n' $(printf '%q' "\$ $label_name $args")
modes=\$(stty -g)
${stdin_cmd:+$stdin_cmd |} $wrap $(printf '%q' "$program") $args
echo "status=\$?"
[ "\$modes" = "\$(stty -g)" ] && echo "terminal modes kept" || echo "terminal modes changed"
[ "\$run" -lt $runs ] || break
run=\$((run + 1))
echo "Enter runs it again"
read -r again
done
exec sleep 86400
EOF
    new_pane "sh $scratch/pane.sh"
}

# The session, its window the size of the scenario's, running the pane's
# command; with side-terminal, a window before it, a second terminal that the
# pane knows as QOB_E2E_SIDE: standard output may go there, a terminal that
# is not the one the program draws on.
new_pane() {
    if [ -n "$side" ]; then
        tm -f /dev/null new-session -d -s e2e -n side -x "${size%x*}" -y "${size#*x}" \
            "exec sleep 86400" || fail "tmux cannot start"
        # Every byte it is sent, escape sequences that change no cell too.
        tm pipe-pane -t e2e:side -o "cat >>$(printf '%q' "$scratch/side.bytes")"
        # (tmux 3.3a's server ends at a new window once window-size is manual:
        # it is set after.)
        tm new-window -t e2e: -n main -e "QOB_E2E_SIDE=$(tm display -p -t e2e:side '#{pane_tty}')" \
            "$1" || fail "tmux cannot start the pane"
        tm set-option -g window-size manual
        return
    fi
    tm -f /dev/null new-session -d -s e2e -x "${size%x*}" -y "${size#*x}" "$1" ||
        fail "tmux cannot start"
    tm set-option -g window-size manual
}

# The side terminal was sent nothing at all.
side_blank() {
    [ ! -s "$scratch/side.bytes" ] && ! tm capture-pane -p -t e2e:side | grep -q '[^[:space:]]'
}

# NAME=VALUE: the pane format NAME has VALUE, itself a format (#{host}).
flags_hold() {
    local pair got
    for pair in "$@"; do
        got=$(tm display -p -t e2e "#{${pair%%=*}}")
        [ "$got" = "$(tm display -p -t e2e "${pair#*=}")" ] || return 1
    done
}

# An interactive shell with job control (for Ctrl-Z and fg): the command
# line is typed at its prompt.
start_interactive() {
    cat >"$scratch/pane.sh" <<EOF
cd $(printf '%q' "$scratch") || exit 1
$1
export PS1='\$ '
exec bash --norc --noprofile -i
EOF
    new_pane "sh $scratch/pane.sh"
    wait_for prompt has_text '$' || fail "no shell prompt"
    tm send-keys -t e2e -l "$(printf '%q' "$program") $args; echo \"status=\$?\""
    tm send-keys -t e2e Enter
}

check_flags() {
    wait_for flags flags_hold "$@" && return
    local pair got
    for pair in "$@"; do
        got=$(tm display -p -t e2e "#{${pair%%=*}}")
        [ "$got" = "$(tm display -p -t e2e "${pair#*=}")" ] ||
            { capture >&2; fail "${pair%%=*} is $got, expected ${pair#*=}"; }
    done
}

# Something drawn: any character or attribute on the alternate screen (which
# starts blank, so the shell's lines do not count).
has_drawing() { flags_hold alternate_on=1 && capture -e | grep -q '[^[:space:]]'; }

golden_screen() {
    local file=$golden_dir/$name.$1.txt flag=${2:-}
    if [ "$update" = 1 ] && [ "$first" = 1 ]; then
        mkdir -p "$golden_dir"
        stable_screen "$flag" >"$file"
        return
    fi
    [ -f "$file" ] || fail "no golden screen $file (run with QOB_E2E_UPDATE=1)"
    if ! wait_for screen same_screen "$file" "$flag"; then
        diff -u "$file" "$scratch/screen" >&2
        fail "screen differs from $(basename "$file")"
    fi
}

# One step: the verb, then the rest of the line (split into words where the
# verb takes a list).
run_step() {
    local verb=$1 rest=$2
    local -a words
    read -ra words <<<"$rest"
    set -- "${words[@]}"
    case $verb in
    program | size | env | sanitizer | setup | args | stdin | wrap | shell | runs | side-terminal) ;; # read before the start
    start) start_pane ;;
    wait) wait_for text has_text "$rest" || { capture >&2; fail "no \"$rest\" on the screen"; } ;;
    gone) wait_for text lacks_text "$rest" || { capture >&2; fail "\"$rest\" stays on the screen"; } ;;
    row)
        text=${rest#"$1"}
        text=${text# }
        wait_for row row_starts "$1" "$text" || { capture >&2; fail "row $1 does not begin \"$text\""; }
        ;;
    screen) golden_screen "$1" ;;
    screen-e) golden_screen "$1" -e ;;
    keys) tm send-keys -t e2e "$@" ;;
    hex) tm send-keys -t e2e -H "$@" ;;
    literal) tm send-keys -t e2e -l "$rest" ;;
    resize) tm resize-window -t e2e -x "${1%x*}" -y "${1#*x}" ;;
    running) find_program ;;
    run | check) (cd "$scratch" && eval "$rest") || fail "$verb failed: $rest" ;;
    until) wait_for command in_scratch "$rest" || fail "never true: $rest" ;;
    record)
        # Everything the pane is sent from now on (the program's output to
        # the terminal, whatever the screen keeps of it) goes to the file.
        tm pipe-pane -t e2e -o "cat >>$(printf '%q' "$scratch/$1")"
        ;;
    hangup)
        # The terminal goes away: every pane's terminal is closed at once.
        find_program
        hung_up=$pid
        tm kill-server
        ;;
    reads-below)
        # Work proportional to a file that the end did not wait for: the
        # bytes read by the pane's ended processes (the kernel adds each
        # reaped child's reads to its parent's account) stay below the size.
        ended_with_any
        read_bytes=$(awk '/^rchar:/ { print $2 }' /proc/"$(tm display -p -t e2e '#{pane_pid}')"/io)
        ((read_bytes < $(numfmt --from=iec "$1"))) ||
            fail "the program read $read_bytes bytes, not below $1: its end waited for the work"
        ;;
    signal) find_program && kill -s "$1" "$pid" ;;
    exit) ended_with "$1" ;;
    flags) check_flags "$@" ;;
    timeout) timeout=$((timeout > $1 ? timeout : $1)) ;; # slow work ahead: waits may take longer
    drawn) wait_for drawing has_drawing || fail "nothing drawn" ;;
    side-blank)
        side_blank || { od -c "$scratch/side.bytes" | head >&2; fail "the side terminal was written"; }
        ;;
    idle-cpu)
        # A resource check, not a timing one: CPU time used while idle.
        find_program
        t0=$(cpu_ticks "$pid")
        sleep "$1"
        t1=$(cpu_ticks "$pid")
        hz=$(getconf CLK_TCK)
        used=$(awk -v t="$((t1 - t0))" -v hz="$hz" -v s="$1" 'BEGIN { printf "%.1f", 100 * t / hz / s }')
        awk -v u="$used" -v max="$2" 'BEGIN { exit !(u <= max) }' ||
            fail "idle CPU ${used}% above $2%"
        ;;
    settle)
        # A command that changes nothing on the screen has ended once the
        # program sleeps again: no thread switched for 200 ms. A key sent
        # before then would be typed ahead and discarded with the command.
        find_program
        wait_for sleep settled || fail "the program never goes back to sleep"
        ;;
    idle-wakeups)
        # Wake-ups while nothing happens: every sleep the program ends counts.
        find_program
        w0=$(switches "$pid")
        sleep "$1"
        w1=$(switches "$pid")
        ((w1 - w0 <= $2)) || fail "$((w1 - w0)) wake-ups in $1 idle seconds, at most $2 allowed"
        ;;
    *) fail "unknown step '$verb'" ;;
    esac
}

# The scenario's set-up lines, read before the pane starts.
kind=qob
size=80x25
env_vars=(TERM=tmux-256color LC_ALL=C.UTF-8)
args=""
stdin_cmd=""
wrap=""
shell=""
sanitizer=""
side=""
runs=1
setups=()
lineno=0
while IFS= read -r line || [ -n "$line" ]; do
    lineno=$((lineno + 1))
    [[ $line =~ ^[[:space:]]*# ]] && continue
    read -r verb rest <<<"$line"
    case $verb in
    program) kind=$rest ;;
    size) size=$rest ;;
    env) for e in $rest; do env_vars+=("$e"); done ;;
    setup) setups+=("$rest") ;;
    args) args=$rest ;;
    stdin) stdin_cmd=$rest ;;
    wrap) wrap=$rest ;;
    shell) shell=$rest ;;
    sanitizer) sanitizer+=":$rest" ;;
    runs) runs=$rest ;;
    side-terminal) side=1 ;;
    esac
done <"$scenario"

# The options ctest gives a sanitized build, the scenario's own, and the
# report files; a build without sanitizers ignores them.
sanitizer_env=(
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$reports/report$sanitizer"
    "UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$reports/report"
)

first=1
for program in ${programs[$kind]}; do
    [ "$program" = "-" ] && continue
    program=$(readlink -f "$program")
    label=$(basename "$program")
    label_name=$kind
    scratch=$(mktemp -d)
    socket=qob-e2e-$$-$label
    for s in "${setups[@]}"; do
        (cd "$scratch" && eval "$s") || { lineno=0; fail "setup failed: $s"; }
    done
    lineno=0
    while IFS= read -r line || [ -n "$line" ]; do
        lineno=$((lineno + 1))
        [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
        read -r verb rest <<<"$line"
        run_step "$verb" "$rest"
    done <"$scenario"
    cleanup
    lineno=0
    [ -z "$(ls -A "$reports")" ] || fail "the sanitizers reported a fault"
    echo "ok $name [$label]"
    first=0
done
