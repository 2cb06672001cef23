#!/usr/bin/env bash
# Opens the management program zamber.exe under wine: on the display when
# there is one (the script waits until the user closes it); otherwise on a
# virtual display (Xvfb), where it waits for the main window, saves a
# screenshot and ends the program again.
#
#   scripts/run_manager.sh [FOLDER]
#
# FOLDER holds zamber.exe (default: the windows build's bin/). The wine prefix
# is $WINEPREFIX, ~/.zamber-run when unset. The screenshot lands in
# screenshots/manager.png of the windows build folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

folder="${1:-$BUILD_WINDOWS/bin}"
if [[ ! -f "$folder/zamber.exe" ]]; then
    echo "no zamber.exe in $folder (build it with scripts/run.sh)" >&2
    exit 1
fi
export WINEPREFIX="${WINEPREFIX:-$HOME/.zamber-run}" WINEARCH=win64 WINEDEBUG="${WINEDEBUG:--all}"
use_german_locale

# ZAMBER_HEADLESS=1: the display is a virtual one that run.sh started.
if [[ "${ZAMBER_HEADLESS:-0}" != 1 ]] && [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    log "Opening the management program on display $DISPLAY (close it to go on)"
    (cd "$folder" && wine zamber.exe) || true
    exit 0
fi

ensure_display
[[ "${ZAMBER_HEADLESS:-0}" == 1 ]] || trap stop_display EXIT
log "No display: opening the management program on Xvfb ($DISPLAY)"
wine_draws_frames

(cd "$folder" && exec wine zamber.exe) &
pid=$!

# The main window follows the four-second splash; it is the wide one.
main_window_shows() {
    local id width
    for id in $(xdotool search --onlyvisible --name 'Zamber' 2>/dev/null); do
        width="$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')"
        [[ -n "$width" && "$width" -ge 600 ]] && return 0
    done
    return 1
}
for _ in $(seq 120); do
    main_window_shows && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done
sleep 1

shot_dir="$BUILD_WINDOWS/screenshots"
mkdir -p "$shot_dir"
import -window root "$shot_dir/manager.png"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
log "Screenshot of the management program: $shot_dir/manager.png"
