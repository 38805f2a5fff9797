#!/usr/bin/env bash
# Builds Morvik from a clean clone: installs what is missing, builds the plug-in,
# its tools, tests and benchmarks, installs Morvik.vst3 into ~/.vst3 and renders
# a short demo through it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)"

bundle="$build/processor/plugin/Morvik_artefacts/Release/VST3/Morvik.vst3"
vst3="$HOME/.vst3"
mkdir -p "$vst3"
rm -rf "$vst3/Morvik.vst3"
cp -R "$bundle" "$vst3/"
echo "Installed Morvik.vst3 into $vst3"

# A generated phrase of plucks through the default sound, loaded from the installed bundle.
demo="$build/demo/morvik-demo.wav"
mkdir -p "$(dirname "$demo")"
"$build/tools/morvik_host" render "$vst3/Morvik.vst3" "$demo" --seconds 2
echo "Demo: $demo"
