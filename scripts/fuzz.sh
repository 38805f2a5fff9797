#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each one for the given number of seconds (default 60) on its seeds.
# Usage: scripts/fuzz.sh [seconds]
# Every fuzzer <name> starts from fuzz/seeds/<name> and uses the dictionary
# fuzz/<name>.dict (each when present); what it finds goes to
# build-fuzz/corpus/<name>, crashes to build-fuzz/crashes/<name>.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/install-deps.sh"

build="$root/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DMORVIK_FUZZERS=ON -DMORVIK_BENCHMARKS=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" --target morvik_fuzzers --parallel "$(nproc)"

# One fuzzer per core at a time: each still gets its full time on a core of its own.
run_fuzzer() {
    local fuzzer="$1" name corpus crashes
    name="$(basename "$fuzzer")"
    corpus="$build/corpus/$name"
    crashes="$build/crashes/$name"
    mkdir -p "$corpus" "$crashes"
    local seeds=() options=()
    [[ -d "$root/fuzz/seeds/$name" ]] && seeds+=("$root/fuzz/seeds/$name")
    [[ -f "$root/fuzz/$name.dict" ]] && options+=("-dict=$root/fuzz/$name.dict")
    UBSAN_OPTIONS=print_stacktrace=1 "$fuzzer" "$corpus" "${seeds[@]}" "${options[@]}" \
        -max_total_time="$seconds" -rss_limit_mb=256 -malloc_limit_mb=64 -timeout=10 \
        -artifact_prefix="$crashes/" -print_final_stats=1
}

logs="$build/logs"
mkdir -p "$logs"
fuzzers=()
for fuzzer in "$build"/fuzz/*_fuzz; do
    [[ -x "$fuzzer" ]] && fuzzers+=("$fuzzer")
done

status=0
jobs_at_once="$(nproc)"
declare -A running=()
finish_one() {
    local pid name result
    wait -n -p pid "${!running[@]}" && result=0 || result=1
    name="${running[$pid]}"
    unset "running[$pid]"
    echo "== $name for ${seconds}s"
    cat "$logs/$name.log"
    if [[ $result -ne 0 ]]; then
        echo "== $name FAILED"
        status=1
    fi
}
for fuzzer in "${fuzzers[@]}"; do
    (( ${#running[@]} >= jobs_at_once )) && finish_one
    name="$(basename "$fuzzer")"
    run_fuzzer "$fuzzer" >"$logs/$name.log" 2>&1 &
    running[$!]="$name"
done
while (( ${#running[@]} > 0 )); do
    finish_one
done
exit "$status"
