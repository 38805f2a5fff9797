#!/usr/bin/env bash
# Redraws the editor's artwork into editor/art with our own drawing program. The
# files are committed; run this after changing tools/art/MakeArt.cpp.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target morvik_make_art --parallel 4
"$build/tools/morvik_make_art" "$root/editor/art"
