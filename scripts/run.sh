#!/usr/bin/env bash
# Builds the programs and runs what the system has so far in a wine prefix of
# its own (~/.zamber-run).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ensure_packages
make_wineprefix "${ZAMBER_RUN_PREFIX:-$HOME/.zamber-run}"
build_windows

log "Programs built in $BUILD_WINDOWS/bin:"
ls -1 "$BUILD_WINDOWS/bin" 2>/dev/null || echo "(none yet)"
