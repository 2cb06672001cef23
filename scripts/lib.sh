# Shared helpers of the README's two commands. Sourced, not run.
set -euo pipefail

ZAMBER_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_NATIVE="${ZAMBER_BUILD_NATIVE:-$ZAMBER_ROOT/build/native}"
BUILD_WINDOWS="${ZAMBER_BUILD_WINDOWS:-$ZAMBER_ROOT/build/windows}"
JOBS="$(nproc 2>/dev/null || echo 2)"

log() { printf '\n==> %s\n' "$*"; }

# Installs the Debian packages the builds and tests need, when any is missing.
ensure_packages() {
    local wanted=(cmake make g++ googletest g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                  wine wine64 fonts-wine xvfb xauth x11-apps x11-utils imagemagick fp-utils xdotool
                  clang libclang-rt-14-dev)
    local missing=()
    for p in "${wanted[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    if ((${#missing[@]})); then
        log "Installing: ${missing[*]}"
        local sudo=""
        [[ $(id -u) -ne 0 ]] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# configure_and_build DIR [cmake args...]
configure_and_build() {
    local dir="$1"
    shift
    cmake -S "$ZAMBER_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

build_native() {
    log "Native build ($BUILD_NATIVE)"
    configure_and_build "$BUILD_NATIVE" "$@"
}

build_windows() {
    log "Windows build with mingw-w64 ($BUILD_WINDOWS)"
    configure_and_build "$BUILD_WINDOWS" -DCMAKE_TOOLCHAIN_FILE="$ZAMBER_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DZAMBER_WINEPREFIX="$WINEPREFIX" "$@"
}

# Makes a fresh 64-bit wine prefix at $1 and exports it.
make_wineprefix() {
    export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG="${WINEDEBUG:--all}"
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        log "Creating wine prefix $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w || true
    fi
}

# Starts Xvfb on a free display unless a display is there already.
ensure_display() {
    if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
        return
    fi
    local n=99
    while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && return
        sleep 0.1
    done
}

stop_display() {
    if [[ -n "${XVFB_PID:-}" ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
    fi
}
