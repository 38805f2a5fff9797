#!/usr/bin/env bash
# Writes pictures of the editor into build/snapshots/: the window at UI scale 1 and 2
# and with each overlay panel open, drawn by the plug-in's own code without a host.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
if [[ ! -f "$build/build.ninja" ]]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --parallel "$(nproc)" --target morvik_snapshots
"$build/tools/morvik_snapshots" "$build/snapshots"
