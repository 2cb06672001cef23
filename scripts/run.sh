#!/usr/bin/env bash
# Builds the programs and the setup program and runs the system as a user gets
# it, in a wine prefix of its own (~/.zamber-run) with German regional
# settings: a sample task is stored, the setup program installs (or upgrades)
# silently and starts the service "ZBD", the log grows, and the management
# program opens.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

INSTALL_DIR_WIN='C:\Program Files\Zamber'
SAMPLE_TASK="Beispiel"

install_dir() { echo "$WINEPREFIX/drive_c/Program Files/Zamber"; }
start_menu() { echo "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zamber"; }

# A batch file that appends a line, run by the service every 5 seconds; stored
# before the setup runs, so that the service it starts has the task.
store_sample_task() {
    log "Storing the sample task \"$SAMPLE_TASK\" with reg.exe (every 5 seconds)"
    mkdir -p "$(install_dir)"
    printf '@echo %%DATE%% %%TIME%% Beispiel-Task>>"%s\\Beispiel.txt"\r\n' "$INSTALL_DIR_WIN" \
        >"$(install_dir)/Beispiel.bat"
    store_task "$SAMPLE_TASK" "Interval=5S" "Path=$INSTALL_DIR_WIN\\Beispiel.bat"
}

# The setup program, silently, as an administrator deploys it.
run_setup() {
    local setup rc=0
    setup="$(setup_program)" || {
        echo "no setup program in $BUILD_WINDOWS/setup" >&2
        exit 1
    }
    log "Installing with $(basename "$setup") /S (into $INSTALL_DIR_WIN)"
    wine "$setup" /S || rc=$?
    if ((rc != 0)); then
        echo "the setup program failed with exit code $rc" >&2
        exit 1
    fi
    wine sc query ZBD | tr -d '\r' | sed -n 's/^ *\(SERVICE_NAME\|STATE\).*/    &/p'
    echo "    start menu: $(ls "$(start_menu)" | tr '\n' ' ')"
}

# Prints the lines the service appends to LogFile.txt for a while.
show_log() {
    local seconds="${1:-20}" file shown=0 total i
    file="$(install_dir)/LogFile.txt"
    [[ -f "$file" ]] && shown=$(wc -l <"$file")
    log "New lines of LogFile.txt for $seconds seconds ($INSTALL_DIR_WIN\\LogFile.txt)"
    for ((i = 0; i < seconds; i++)); do
        if [[ -f "$file" ]]; then
            total=$(wc -l <"$file")
            if ((total > shown)); then
                tail -n +"$((shown + 1))" "$file" | head -n "$((total - shown))" | iconv -f CP1252 -t UTF-8 |
                    tr -d '\r' | sed 's/^/    /'
                shown=$total
            fi
        fi
        sleep 1
    done
}

how_to_stop() {
    cat <<EOT

The service keeps running in the prefix $WINEPREFIX.
  Stop it:              WINEPREFIX=$WINEPREFIX wine sc stop ZBD
  Disable and stop it:  WINEPREFIX=$WINEPREFIX wine '$INSTALL_DIR_WIN\\zamberdisabler.exe'
  Uninstall it:         WINEPREFIX=$WINEPREFIX wine '$INSTALL_DIR_WIN\\uninstall.exe' /S [/REMOVEDATA]
  End the whole prefix: WINEPREFIX=$WINEPREFIX wineserver -k
  The sample task writes to: $(install_dir)/Beispiel.txt
EOT
    if [[ "$ZAMBER_HEADLESS" == 1 ]]; then
        echo "  The virtual display $DISPLAY (Xvfb, pid ${XVFB_PID:-?}) stays for the prefix: kill ${XVFB_PID:-it} after wineserver -k."
    fi
}

ensure_packages
# wine's desktop in the prefix binds to the display it first sees, so the
# display (Xvfb when there is none) must be there before the first wine call,
# and a prefix left running by an earlier run starts afresh.
if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    export ZAMBER_HEADLESS=0
else
    export ZAMBER_HEADLESS=1
    ensure_display
fi
make_wineprefix "${ZAMBER_RUN_PREFIX:-$HOME/.zamber-run}"
wineserver -k >/dev/null 2>&1 || true

# The programs, the help file, the setup program and the prefix holder.
build_windows -- zamber_setup zbdctl
log "Built: $(setup_program)"

use_german_locale
# Services run only while some program runs in the prefix: the holder keeps
# it open after this script has ended (wineserver -k ends it).
hold_prefix "$BUILD_WINDOWS/tools/zbdctl.exe"
store_sample_task
run_setup
show_log 20
how_to_stop

# === The management program =================================================
# Opens zamber.exe from the program folder, next to the running service: on the
# display when there is one, otherwise on Xvfb with a screenshot.
bash "$ZAMBER_ROOT/scripts/run_manager.sh" "$(install_dir)"
