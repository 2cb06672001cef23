#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UBSan)
# in build/fuzz and runs each for its share of the given seconds of fuzzing
# (default 60 in total; the build comes before). Prints per target the
# executions and crashes, and exits non-zero when the build fails, a target
# is missing, or any target crashed, hung, ran out of memory or broke a check.
#
#   scripts/fuzz.sh [seconds] [target ...]     (targets: the folders of fuzz/corpus)
#
# ZAMBER_FUZZ_BUILD=0 skips the build (for runs side by side on one build);
# ZAMBER_FUZZ_ARGS adds libFuzzer options. New inputs go to build/fuzz/corpus,
# crash inputs to build/fuzz/artifacts/<target>/, the output to build/fuzz/logs.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

BUILD_FUZZ="${ZAMBER_BUILD_FUZZ:-$ZAMBER_ROOT/build/fuzz}"
SEEDS="$ZAMBER_ROOT/fuzz/corpus"

total="${1:-60}"
shift $(($# > 0 ? 1 : 0))
if ! [[ "$total" =~ ^[0-9]+$ ]] || ((total < 1)); then
    echo "usage: scripts/fuzz.sh [seconds] [target ...]" >&2
    exit 2
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
    for dir in "$SEEDS"/*/; do targets+=("$(basename "$dir")"); done
fi
((${#targets[@]})) || { echo "no fuzz targets in $SEEDS" >&2; exit 1; }

if [[ "${ZAMBER_FUZZ_BUILD:-1}" != 0 ]]; then
    ensure_packages
    log "Fuzz build with clang ($BUILD_FUZZ)"
    cmake -S "$ZAMBER_ROOT" -B "$BUILD_FUZZ" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZAMBER_FUZZ=ON >/dev/null
    cmake --build "$BUILD_FUZZ" -j "$JOBS"
fi

per=$((total / ${#targets[@]}))
((per >= 1)) || per=1
log "Fuzzing ${#targets[@]} targets, $per s each"
mkdir -p "$BUILD_FUZZ/logs"

status=0
rows=()
for t in "${targets[@]}"; do
    exe="$BUILD_FUZZ/bin/fuzz_$t"
    if [[ ! -x "$exe" || ! -d "$SEEDS/$t" ]]; then
        echo "fuzz target $t: no program $exe or no seeds $SEEDS/$t" >&2
        rows+=("$(printf '%-22s %12s %8s  %s' "$t" "-" "-" "MISSING")")
        status=1
        continue
    fi
    work="$BUILD_FUZZ/corpus/$t"
    artifacts="$BUILD_FUZZ/artifacts/$t"
    output="$BUILD_FUZZ/logs/$t.log"
    mkdir -p "$work" "$artifacts"
    rm -f "$artifacts"/*
    # A unit slower than 10 s but within the hang limit is the load of a busy
    # machine, not a finding: libFuzzer reports slow units only at the limit.
    options=(-max_total_time="$per" -timeout=25 -report_slow_units=25 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$artifacts/")
    [[ -f "$ZAMBER_ROOT/fuzz/dict/$t.dict" ]] && options+=(-dict="$ZAMBER_ROOT/fuzz/dict/$t.dict")
    rc=0
    # shellcheck disable=SC2086 # ZAMBER_FUZZ_ARGS is a list of options
    "$exe" "${options[@]}" ${ZAMBER_FUZZ_ARGS:-} "$work" "$SEEDS/$t" >"$output" 2>&1 || rc=$?

    execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$output" | grep -o '[0-9]*$' | tail -1 || true)"
    crashes="$(find "$artifacts" -type f | wc -l)"
    verdict="ok"
    if ((rc != 0 || crashes > 0)); then
        verdict="FAILED (exit $rc)"
        status=1
        echo "--- fuzz target $t failed; from $output:" >&2
        grep -E -A3 'broken:|ERROR: (libFuzzer|AddressSanitizer|UndefinedBehaviorSanitizer)|runtime error|SUMMARY' \
            "$output" | head -40 >&2 || tail -20 "$output" >&2
        find "$artifacts" -type f -printf '    input: %p\n' >&2
    fi
    rows+=("$(printf '%-22s %12s %8s  %s' "$t" "${execs:-?}" "$crashes" "$verdict")")
done

log "Fuzz results ($per s per target)"
printf '%-22s %12s %8s  %s\n' "target" "executions" "crashes" "result"
printf '%s\n' "${rows[@]}"
exit $status
