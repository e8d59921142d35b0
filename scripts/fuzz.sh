#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (tests/fuzz) and runs each for a bounded time on its
# seed corpus, after replaying every input that once made one fail. A failing input is left in
# <build>/artifacts/; keep it in tests/fuzz/regressions/<target>/ once the fault is fixed.
# FUZZ_SECONDS sets the time of each target, FUZZ_BUILD the build folder (build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-10}
build=${FUZZ_BUILD:-build-fuzz}
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
mkdir -p "$build/artifacts"
# Inputs of 16 kB, except for the library reader: a parse slower than linear shows only on
# inputs of a megabyte, within the time limit of one input; libFuzzer lets its inputs grow to
# that at once instead of in small steps.
declare -A max_len=([fuzz_library]=1048576)
declare -A options=([fuzz_library]=-len_control=0)
for target in fuzz_textfile fuzz_ifsline fuzz_library fuzz_paste fuzz_picture fuzz_settings \
    fuzz_document fuzz_info fuzz_flame; do
    mapfile -t regressions < <(find "tests/fuzz/regressions/$target" -type f 2>/dev/null | sort)
    if ((${#regressions[@]})); then
        "$build/$target" "${regressions[@]}"
    fi
    # New inputs go to the build folder; the seed corpus in the tree is only read.
    # libFuzzer's progress goes to a log; only a summary line, or the log's end on a failure.
    mkdir -p "$build/corpus/$target"
    log="$build/$target.log"
    # shellcheck disable=SC2086 # the extra options are words
    if ! "$build/$target" -max_total_time="$seconds" -max_len="${max_len[$target]:-16384}" \
        ${options[$target]:-} -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
        "$build/corpus/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "$target: FAILED (input kept in $build/artifacts/)"
        exit 1
    fi
    runs=$(grep -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "$target: $runs inputs in ${seconds}s, no failure"
done
