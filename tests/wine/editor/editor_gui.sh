#!/usr/bin/env bash
# Runs the task editor's GUI and end-to-end tests (gui_editor.exe) in a wine
# prefix made for this run, with the service "ZBD" installed from a program
# folder of its own, on the display there is or on an Xvfb started here.
# Usage: editor_gui.sh GUI_EDITOR.EXE ZAMBERSVC.EXE
set -u

GUI_EXE="$1"
SVC_EXE="$2"

export WINEARCH=win64 WINEDEBUG=-all
WINEPREFIX="$(mktemp -d /tmp/zamber-editor-gui.XXXXXX)"
export WINEPREFIX
FOLDER_NAME="Zamber Editor $$"            # a blank in the folder, on purpose
DIR="$WINEPREFIX/drive_c/$FOLDER_NAME"
WINDIR="C:\\$FOLDER_NAME"
XVFB_PID=""

cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

if [[ -z "${DISPLAY:-}" ]] || ! xdpyinfo >/dev/null 2>&1; then
    n=99
    while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

started=$SECONDS
wineboot -i >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
# Without a window manager on the display, wine draws the window frames itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
mkdir -p "$DIR"
cp "$SVC_EXE" "$DIR/zambersvc.exe"
if ! (cd "$DIR" && timeout 60 wine zambersvc.exe -install >/dev/null 2>&1); then
    echo "zambersvc.exe -install failed"
    exit 1
fi
echo "prefix ready after $((SECONDS - started)) s: $WINEPREFIX"

ZAMBER_EDITOR_FOLDER="$WINDIR" timeout 240 wine "$GUI_EXE" --gtest_color=no
rc=$?
echo "wall time $((SECONDS - started)) s"
exit $rc
