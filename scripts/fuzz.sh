#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (tests/fuzz) and runs each for a bounded time on its
# seed corpus, after replaying every input that once made one fail. A failing input is left in
# build-fuzz/artifacts/; keep it in tests/fuzz/regressions/<target>/ once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-15}
build=build-fuzz
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
mkdir -p "$build/artifacts"
for target in fuzz_textfile fuzz_ifsline fuzz_settings fuzz_document fuzz_info; do
    mapfile -t regressions < <(find "tests/fuzz/regressions/$target" -type f 2>/dev/null | sort)
    if ((${#regressions[@]})); then
        "$build/$target" "${regressions[@]}"
    fi
    # New inputs go to the build folder; the seed corpus in the tree is only read.
    # libFuzzer's progress goes to a log; only a summary line, or the log's end on a failure.
    mkdir -p "$build/corpus/$target"
    log="$build/$target.log"
    if ! "$build/$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
        "$build/corpus/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "$target: FAILED (input kept in $build/artifacts/)"
        exit 1
    fi
    runs=$(grep -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "$target: $runs inputs in ${seconds}s, no failure"
done
