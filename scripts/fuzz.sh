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

status=0
for fuzzer in "$build"/fuzz/*_fuzz; do
    [[ -x "$fuzzer" ]] || continue
    name="$(basename "$fuzzer")"
    corpus="$build/corpus/$name"
    crashes="$build/crashes/$name"
    mkdir -p "$corpus" "$crashes"
    seeds=()
    [[ -d "$root/fuzz/seeds/$name" ]] && seeds+=("$root/fuzz/seeds/$name")
    options=()
    [[ -f "$root/fuzz/$name.dict" ]] && options+=("-dict=$root/fuzz/$name.dict")
    echo "== $name for ${seconds}s"
    UBSAN_OPTIONS=print_stacktrace=1 "$fuzzer" "$corpus" "${seeds[@]}" "${options[@]}" \
        -max_total_time="$seconds" -rss_limit_mb=256 -malloc_limit_mb=64 -timeout=10 \
        -artifact_prefix="$crashes/" -print_final_stats=1 || status=1
done
exit "$status"
