#!/usr/bin/env bash
# Builds the fuzzing targets (clang with libFuzzer; they are part of the
# test build, so after ./run-tests nothing is left to build) and runs each
# for a bounded time, SECONDS each (20 unless told), from the corpus kept in
# tests/fuzz/corpus. New inputs go to a scratch folder, so the committed
# corpus only changes by hand; a crash stops the run with the input saved
# under build/test/crashes. Without a compiler that brings libFuzzer it
# says so and does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}

if ! command -v clang++ >/dev/null ||
    ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
        clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
    echo "run-fuzzers: no clang with libFuzzer here, the fuzzers are not run"
    exit 0
fi

targets=(profile_load record_reader asset_file scene collector_batch)
cmake --preset test >/dev/null
cmake --build --preset test --target "${targets[@]/#/fuzz_}"
crashes=build/test/crashes
mkdir -p "$crashes"
for target in "${targets[@]}"; do
    scratch=$(mktemp -d)
    echo "run-fuzzers: fuzz_$target for ${seconds}s"
    log="$crashes/$target.log"
    status=0
    build/test/tests/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -dict=tests/fuzz/json.dict -artifact_prefix="$crashes/$target-" \
        -print_final_stats=1 "$scratch" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    grep -E "^(Done [0-9]+ runs|stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY|Test unit written)" \
        "$log" || true
    rm -rf "$scratch"
    if ((status != 0)); then
        tail -n 40 "$log"
        echo "run-fuzzers: fuzz_$target stopped (exit $status); its input and log are in $crashes"
        exit 1
    fi
done
echo "run-fuzzers: every fuzzer ran ${seconds}s without a crash"
