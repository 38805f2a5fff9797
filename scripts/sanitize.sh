#!/usr/bin/env bash
# Builds every test program (engine, data, state, impulse, processor, end to end)
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole suite.
# Lean on purpose: no benchmarks, -O1 with line tables only, one build directory, and
# each test program one CTest test (one instrumented process start per program).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="$root/build-asan"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVIK_ENGINE_ONLY=OFF -DMORVIK_BENCHMARKS=OFF -DMORVIK_TESTS_PER_PROGRAM=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" --parallel "$(nproc)"
# Undefined behaviour halts the test like any other finding, except what
# scripts/ubsan.supp lists (inside JUCE).
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/scripts/ubsan.supp"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
