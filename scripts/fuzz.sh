#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers) in
# their own build folder and runs each for a bounded time from a copy of its seed corpus and
# the inputs that once failed. Fails on any crash, property failure, hang or leak.
#   FUZZ_BUILD_DIR (build-fuzz); FUZZ_TOTAL_SECONDS for the whole step, building included (300):
#   what the build and the replay leave is shared evenly by the targets, FUZZ_JOBS at once (the
#   number of cores), each getting at least FUZZ_MIN_SECONDS (3); FUZZ_TIMEOUT per input (10).
# Runs after scripts/setup-debian.sh (as in .ci/run); adds only clang and libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh --fuzz
build=${FUZZ_BUILD_DIR:-build-fuzz}
total=${FUZZ_TOTAL_SECONDS:-300}
min_seconds=${FUZZ_MIN_SECONDS:-3}
timeout=${FUZZ_TIMEOUT:-10}
jobs=${FUZZ_JOBS:-$(nproc)}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
      -DTESSEL_FUZZ=ON -DTESSEL_BENCHMARKS=OFF -DTESSEL_PCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" "${launcher[@]}"
cmake --build "$build" --target fuzz_all -j "$(nproc)"
# Every input that once failed, and every seed, first: a regression fails here in seconds.
ctest --test-dir "$build" -R '^fuzz_replay_' --output-on-failure

# The time left, shared by the targets: with jobs at once, each round of jobs takes one share,
# less a second for the fuzzer's start and its summary.
targets=(fuzz/fuzz_*.cpp)
left=$((total - SECONDS))
rounds=$(((${#targets[@]} + jobs - 1) / jobs))
seconds=$((left / rounds - 1))
((seconds >= min_seconds)) || seconds=$min_seconds
echo "fuzzing ${#targets[@]} targets, $jobs at once, ${seconds} s each (${SECONDS} s spent building and replaying)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
run_target() {
    local name=$1 corpus=$work/$1
    mkdir -p "$corpus" "$work/$1.artifacts"
    for dir in fuzz/corpus/$name fuzz/regressions/$name; do
        [ -d "$dir" ] && cp "$dir"/* "$corpus"/ 2>/dev/null || true
    done
    local dict=()
    [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
    if "$build/fuzz/$name" "${dict[@]}" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
           -print_final_stats=1 -artifact_prefix="$work/$1.artifacts/" "$corpus" >"$work/$name.log" 2>&1; then
        echo "$name: $(grep -E '^stat::number_of_executed_units' "$work/$name.log" | awk '{print $2}') inputs, passed"
    else
        echo "$name: FAILED"
        tail -n 60 "$work/$name.log"
        for f in "$work/$1.artifacts"/*; do
            [ -e "$f" ] && echo "failing input $(basename "$f"): $(base64 -w0 "$f")"
        done
        return 1
    fi
}
failed=0
running=0
for src in "${targets[@]}"; do
    name=$(basename "$src" .cpp)
    run_target "$name" &
    running=$((running + 1))
    if ((running >= jobs)); then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while ((running > 0)); do
    wait -n || failed=1
    running=$((running - 1))
done
echo "fuzz step: ${SECONDS} s"
if ((failed)); then
    echo "A fuzz target failed: keep its failing input in fuzz/regressions/<target>/ and fix the fault." >&2
    exit 1
fi
