# Shared helpers of the README's two commands and of the test scripts under
# tests/wine: packages, builds, wine prefixes, the display, stored tasks.
# Sourced, not run; it sets no shell options (the caller chooses them).

ZAMBER_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_NATIVE="${ZAMBER_BUILD_NATIVE:-$ZAMBER_ROOT/build/native}"
BUILD_WINDOWS="${ZAMBER_BUILD_WINDOWS:-$ZAMBER_ROOT/build/windows}"
JOBS="$(nproc 2>/dev/null || echo 2)"
# The regional settings wine runs the programs with: German, as on the
# workstations they are made for (dates, code page 1252, "Ja"/"Nein").
ZAMBER_LOCALE=de_DE.UTF-8
# Where the tasks live in the registry.
ZAMBER_TASKS_KEY='HKLM\Software\Tavrel\Orvik'

log() { printf '\n==> %s\n' "$*"; }

as_root() {
    if [[ $(id -u) -ne 0 ]]; then sudo "$@"; else "$@"; fi
}

# Installs the Debian packages the builds, the setup program, the MSI package
# and the tests need, when any is missing, and generates the German locale.
ensure_packages() {
    local wanted=(cmake make g++ googletest g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                  wine wine64 fonts-wine xvfb xauth x11-apps x11-utils imagemagick fp-utils xdotool
                  nsis wixl msitools locales clang libclang-rt-14-dev python3)
    local missing=() p
    for p in "${wanted[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    if ((${#missing[@]})); then
        log "Installing: ${missing[*]}"
        as_root apt-get update -qq
        DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
    ensure_locale
}

# Generates the locale $ZAMBER_LOCALE unless it is there.
ensure_locale() {
    local name="${ZAMBER_LOCALE%%.*}"
    if locale -a 2>/dev/null | grep -qix "$name\.utf-\?8"; then
        return
    fi
    log "Generating the locale $ZAMBER_LOCALE"
    as_root sed -i "s/^# *\($ZAMBER_LOCALE UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$ZAMBER_LOCALE UTF-8" /etc/locale.gen || echo "$ZAMBER_LOCALE UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
}

# Wine and the programs under it run with the German locale from here on.
# (Only around wine: compilers would speak German too.)
use_german_locale() {
    export LANG="$ZAMBER_LOCALE" LC_ALL="$ZAMBER_LOCALE"
}

# configure_and_build DIR [cmake args...] [-- targets...]: all targets unless named.
configure_and_build() {
    local dir="$1" args=() targets=()
    shift
    while (($#)) && [[ "$1" != -- ]]; do
        args+=("$1")
        shift
    done
    (($#)) && shift && targets=(--target "$@")
    cmake -S "$ZAMBER_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}" >/dev/null &&
        cmake --build "$dir" -j "$JOBS" "${targets[@]}"
}

build_native() {
    log "Native build ($BUILD_NATIVE)"
    configure_and_build "$BUILD_NATIVE" "$@"
}

# The programs, the help file, the setup program and the tools (and the tests
# unless -DZAMBER_TESTS=OFF is given); the tests use the prefix $WINEPREFIX.
build_windows() {
    log "Windows build with mingw-w64 ($BUILD_WINDOWS)"
    configure_and_build "$BUILD_WINDOWS" -DCMAKE_TOOLCHAIN_FILE="$ZAMBER_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DZAMBER_WINEPREFIX="${WINEPREFIX:-$HOME/.zamber-wine}" "$@"
}

# The setup program the windows build made.
setup_program() {
    local setup
    setup="$(ls -1 "$BUILD_WINDOWS"/setup/ZamberSetup-*.exe 2>/dev/null | sort -V | tail -1 || true)"
    [[ -n "$setup" ]] && echo "$setup"
}

# Makes a 64-bit wine prefix at $1 unless it is there, and exports it. It is
# made with the German locale, which its services keep.
make_wineprefix() {
    export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG="${WINEDEBUG:--all}"
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        log "Creating wine prefix $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        LANG="$ZAMBER_LOCALE" LC_ALL="$ZAMBER_LOCALE" wineboot -i >/dev/null 2>&1 || true
        wineserver -w || true
    fi
}

# make_test_prefix TAG: a fresh prefix under /tmp for one test script, with
# the German locale; remove_test_prefix ends its programs and deletes it.
make_test_prefix() {
    use_german_locale
    make_wineprefix "$(mktemp -d "/tmp/zamber-$1.XXXXXX")"
}
remove_test_prefix() {
    if [[ -n "${WINEPREFIX:-}" && "$WINEPREFIX" == /tmp/zamber-* ]]; then
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
        rm -rf "$WINEPREFIX"
    fi
}

# hold_prefix ZBDCTL.EXE: services run only while some program runs in the
# prefix; "zbdctl hold" keeps it open until wineserver -k. Returns when it runs.
hold_prefix() {
    setsid wine "$1" hold </dev/null >/dev/null 2>&1 &
    HOLDER_PID=$!
    local _
    for _ in $(seq 100); do
        tr '\0' ' ' <"/proc/$HOLDER_PID/cmdline" 2>/dev/null | grep -qi 'zbdctl\.exe hold' && return 0
        sleep 0.1
    done
    return 1
}

# Starts Xvfb on a free display unless a display is there already.
ensure_display() {
    if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
        return
    fi
    local n=99 _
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

# Without a window manager on the display wine draws the window frames
# itself; its caption buttons need the Marlett font (fonts-wine) in the prefix.
wine_draws_frames() {
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    if [[ -f /usr/share/wine/fonts/marlett.ttf && -d "$WINEPREFIX/drive_c/windows/Fonts" ]]; then
        cp -n /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    fi
}

# store_task NAME [VALUE=TEXT...]: stores a task with wine's reg.exe, as the
# editor would (Enabled=True, Taskoption=0 and empty texts unless given), and
# adds it to the list of tasks; the global switch is turned on.
# reg.exe add, tried up to three times: on a loaded machine a single wine
# start can fail before reg.exe runs; the last failure's output goes to stderr.
# The output goes to a file, not a pipe: a wine process started by this call
# (the wineserver, services) may keep the pipe open and a reader would wait
# for it forever.
reg_add_value() { # KEY VALUE-NAME DATA
    local try out
    out="$(mktemp)"
    for try in 1 2 3; do
        if wine reg add "$1" /v "$2" /d "$3" /f >"$out" 2>&1; then
            rm -f "$out"
            return 0
        fi
        sleep 1
    done
    printf 'reg add %s /v %s failed: %s\n' "$1" "$2" "$(tr -d '\r' <"$out")" >&2
    rm -f "$out"
    return 1
}

store_task() {
    local name="$1" v programs status=0
    shift
    local values=("Enabled=True" "Interval=" "StartupDelay=" "Parameters=" "Taskoption=0" "Path=" "$@")
    declare -A seen=()
    local ordered=() i
    # The last VALUE= given wins.
    for ((i = ${#values[@]} - 1; i >= 0; i--)); do
        v="${values[i]}"
        [[ -n "${seen[${v%%=*}]:-}" ]] && continue
        seen[${v%%=*}]=1
        ordered+=("$v")
    done
    for v in "${ordered[@]}"; do
        reg_add_value "$ZAMBER_TASKS_KEY\\$name" "${v%%=*}" "${v#*=}" || status=1
    done
    programs="$(wine reg query "$ZAMBER_TASKS_KEY\\Settings" /v Programs 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Programs *REG_SZ *//p' || true)"
    if [[ ",$programs," != *",$name,"* ]]; then
        programs="${programs:+$programs,}$name"
        reg_add_value "$ZAMBER_TASKS_KEY\\Settings" Programs "$programs" || status=1
    fi
    reg_add_value "$ZAMBER_TASKS_KEY\\Settings" SchedulerEnable True || status=1
    return $status
}

# The state number of a service as sc.exe reports it (4 running, 1 stopped),
# empty when there is no such service.
service_state() {
    wine sc query "${1:-ZBD}" 2>/dev/null | tr -d '\r' | sed -n 's/.*STATE *: *\([0-9]\).*/\1/p'
}

# ---- for the test scripts under tests/wine ----------------------------------
# ok/fail print a line and count failures; expect DESCRIPTION COMMAND... passes
# when the command succeeds. The script ends with ((failures == 0)).
failures=0
ok() { printf 'ok    %s\n' "$*"; }
fail() {
    printf 'FAIL  %s\n' "$*"
    failures=$((failures + 1))
}
expect() {
    local what="$1"
    shift
    if "$@"; then ok "$what"; else fail "$what"; fi
}
