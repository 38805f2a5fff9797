#!/usr/bin/env bash
# Builds the processor tests with ThreadSanitizer and runs the ones where the
# message side and the audio thread work at the same time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="$root/build-tsan"
flags="-fsanitize=thread -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVIK_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$build" --target morvik_processor_tests --parallel "$(nproc)"

concurrent="HistoryConcurrency.*"
concurrent+=":PlanHandOver.ConcurrentPublishesNeverMixTwoPlans"
concurrent+=":ImpulseHandOver.ExchangesDuringPlaybackNeverFreeTheImpulseInUse"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "$build/tests/processor/morvik_processor_tests" --gtest_filter="$concurrent"
