#!/usr/bin/env bash
# Runs every test: the native build (portable code, fakes, sanitizers) and the
# windows build under wine (real registry, files, services and windows, the
# setup program), with German regional settings.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ensure_packages

status=0
native_summary=""
windows_summary=""

build_native -DZAMBER_WERROR=ON -DZAMBER_SANITIZE=ON
log "Native tests"
if ! (cd "$BUILD_NATIVE" && ctest --output-on-failure -j "$JOBS" | tee "$BUILD_NATIVE/ctest.log"); then
    status=1
fi
native_summary="$(grep -E 'tests passed|tests failed' "$BUILD_NATIVE/ctest.log" | tail -1 || true)"

# A short run of every fuzz target; a failed fuzz build fails the run too.
fuzz_summary="all targets ran without a crash"
if ! bash "$ZAMBER_ROOT/scripts/fuzz.sh" "${ZAMBER_FUZZ_SECONDS:-45}"; then
    status=1
    fuzz_summary="FAILED (see above and build/fuzz/logs)"
fi

PREFIX_DIR="$(mktemp -d /tmp/zamber-wine.XXXXXX)"
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    stop_display
    rm -rf "$PREFIX_DIR"
}
trap cleanup EXIT
make_wineprefix "$PREFIX_DIR"
ensure_display

build_windows -DZAMBER_WERROR=ON
# The script tests run in wine prefixes of their own and mostly wait, so they
# run side by side; the tests of the shared prefix take turns (RESOURCE_LOCK).
WINE_JOBS="${ZAMBER_WINE_JOBS:-3}"
log "Windows tests under wine (prefix $WINEPREFIX, display $DISPLAY, locale $ZAMBER_LOCALE, $WINE_JOBS at a time)"
if ! (use_german_locale && cd "$BUILD_WINDOWS" && ctest --output-on-failure -j "$WINE_JOBS" | tee "$BUILD_WINDOWS/ctest.log"); then
    status=1
fi
windows_summary="$(grep -E 'tests passed|tests failed' "$BUILD_WINDOWS/ctest.log" | tail -1 || true)"

log "Summary"
echo "native:  $native_summary"
echo "windows: $windows_summary"
echo "fuzz:    $fuzz_summary"
exit $status
