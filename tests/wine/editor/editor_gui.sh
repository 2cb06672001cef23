#!/usr/bin/env bash
# Runs the task editor's GUI and end-to-end tests (gui_editor.exe) in a wine
# prefix made for this run, with the service "ZBD" installed from a program
# folder of its own, on the display there is or on an Xvfb started here.
# Usage: editor_gui.sh GUI_EDITOR.EXE ZAMBERSVC.EXE
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"

GUI_EXE="$1"
SVC_EXE="$2"

cleanup() {
    remove_test_prefix
    stop_display
}
trap cleanup EXIT
ensure_display

started=$SECONDS
make_test_prefix editor-gui
FOLDER_NAME="Zamber Editor $$"            # a blank in the folder, on purpose
DIR="$WINEPREFIX/drive_c/$FOLDER_NAME"
WINDIR="C:\\$FOLDER_NAME"
wine_draws_frames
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
