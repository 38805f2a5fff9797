#!/usr/bin/env bash
# Builds the processor and editor tests with ThreadSanitizer and runs the ones that
# use threads: every test whose name says it runs concurrently or during playback.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="$root/build-tsan"
flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVIK_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$build" --target morvik_processor_tests morvik_editor_tests --parallel "$(nproc)"
for program in processor/morvik_processor_tests editor/morvik_editor_tests; do
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        "$build/tests/$program" --gtest_filter='*Concurren*:*DuringPlayback*'
done
