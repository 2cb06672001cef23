#!/usr/bin/env bash
# Builds the programs and runs the system in a wine prefix of its own
# (~/.zamber-run): installs the service "ZBD" with a sample task, starts it
# and shows its log growing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

INSTALL_DIR_WIN='C:\Program Files\Zamber'
SAMPLE_TASK="Beispiel"
TASKS_KEY='HKLM\Software\Tavrel\Orvik'

install_dir() { echo "$WINEPREFIX/drive_c/Program Files/Zamber"; }
in_install_dir() { (cd "$(install_dir)" && "$@"); }

# Services run only while some program runs in the prefix: a small holder
# keeps it open after this script has ended (wineserver -k ends it).
hold_prefix() {
    local holder="$BUILD_WINDOWS/tools/zbdctl.exe" pidfile="$WINEPREFIX/.zamber-holder.pid" pid
    if [[ ! -f "$holder" ]]; then
        echo "missing $holder (the windows build makes it)" >&2
        exit 1
    fi
    pid="$(cat "$pidfile" 2>/dev/null || true)"
    if [[ -n "$pid" ]] && [[ -r "/proc/$pid/cmdline" ]] &&
        tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q 'zbdctl.exe hold'; then
        return
    fi
    cp "$holder" "$(install_dir)/zbdctl.exe"
    (cd "$(install_dir)" && exec setsid nohup wine zbdctl.exe hold >/dev/null 2>&1) &
    echo $! >"$pidfile"
    sleep 2
}

# Copies the programs into the program folder and registers the service afresh.
install_service() {
    log "Installing the service ZBD (\"Zamber\") in $INSTALL_DIR_WIN"
    mkdir -p "$(install_dir)"
    hold_prefix
    # A service from an earlier run (started by the prefix, as it is automatic) stops first.
    if in_install_dir wine zbdctl.exe status ZBD 2>/dev/null | grep -q '^state='; then
        wine sc stop ZBD >/dev/null 2>&1 || true
        in_install_dir wine zbdctl.exe wait ZBD 1 30 >/dev/null 2>&1 || true
        in_install_dir wine zambersvc.exe -uninstall || true
    fi
    cp "$BUILD_WINDOWS"/bin/*.exe "$(install_dir)/"
    cp "$BUILD_WINDOWS"/bin/*.chm "$(install_dir)/" 2>/dev/null || true
    in_install_dir wine zambersvc.exe -install
    in_install_dir wine zbdctl.exe config ZBD | tr -d '\r' | sed 's/^/    /'
}

# A batch file that appends a line, run by the service every 5 seconds.
store_sample_task() {
    log "Storing the sample task \"$SAMPLE_TASK\" with reg.exe (every 5 seconds)"
    printf '@echo %%DATE%% %%TIME%% Beispiel-Task>>"%s\\Beispiel.txt"\r\n' "$INSTALL_DIR_WIN" \
        >"$(install_dir)/Beispiel.bat"
    local v
    for v in "Enabled=True" "Interval=5S" "StartupDelay=" "Parameters=" "Taskoption=0" \
             "Path=$INSTALL_DIR_WIN\\Beispiel.bat"; do
        wine reg add "$TASKS_KEY\\$SAMPLE_TASK" /v "${v%%=*}" /d "${v#*=}" /f >/dev/null
    done
    # Added to the stored list of tasks unless it is there already.
    local programs
    programs="$(wine reg query "$TASKS_KEY\\Settings" /v Programs 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Programs *REG_SZ *//p' || true)"
    if [[ ",$programs," != *",$SAMPLE_TASK,"* ]]; then
        programs="${programs:+$programs,}$SAMPLE_TASK"
        wine reg add "$TASKS_KEY\\Settings" /v Programs /d "$programs" /f >/dev/null
    fi
    wine reg add "$TASKS_KEY\\Settings" /v SchedulerEnable /d True /f >/dev/null
    echo "    tasks: $programs"
}

start_service() {
    log "Starting the service"
    wine sc start ZBD >/dev/null 2>&1 || true  # may be running already
    if ! in_install_dir wine zbdctl.exe wait ZBD 4 30 >/dev/null; then
        echo "the service did not start" >&2
        exit 1
    fi
    wine sc query ZBD | tr -d '\r' | sed 's/^/    /'
}

# Prints the lines the service appends to LogFile.txt for a while.
show_log() {
    local seconds="${1:-20}" file shown=0 total
    file="$(install_dir)/LogFile.txt"
    log "LogFile.txt for $seconds seconds ($INSTALL_DIR_WIN\\LogFile.txt)"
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
  Stop it:             WINEPREFIX=$WINEPREFIX wine sc stop ZBD
  Disable and stop it: (cd "$(install_dir)" && WINEPREFIX=$WINEPREFIX wine zamberdisabler.exe)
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
build_windows

log "Programs built in $BUILD_WINDOWS/bin:"
ls -1 "$BUILD_WINDOWS/bin" 2>/dev/null || echo "(none yet)"

install_service
store_sample_task
start_service
show_log 20
how_to_stop

# === The management program =================================================
# Opens zamber.exe from the program folder, next to the running service: on the
# display when there is one, otherwise on Xvfb with a screenshot.
bash "$ZAMBER_ROOT/scripts/run_manager.sh" "$(install_dir)"
