#!/usr/bin/env bash
# Writes the seeds of vst3_state_fuzz (fuzz/seeds/vst3_state_fuzz): component states the
# built bundle saved, its wrapper's trailer included. The bundle is handed each sound among
# the state fuzzer's seeds and saves what it took; a few more carry parameters and the
# host's bypass switch. Each seed is named by its SHA-1, so repeats fall together.
# Usage: fuzz/make_vst3_state_seeds.sh [build folder, default build]  (after scripts/build.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
host="$build/tools/morvik_host"
bundle="$(find "$build" -type d -name Morvik.vst3 -path '*_artefacts*' | head -n 1)"
if [[ ! -x "$host" || -z "$bundle" ]]; then
    echo "No morvik_host or Morvik.vst3 in $build: build first." >&2
    exit 1
fi
seeds="$root/fuzz/seeds/vst3_state_fuzz"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$seeds"

keep() {
    local name
    name="$(sha1sum "$scratch/state" | cut -d' ' -f1)"
    mv "$scratch/state" "$seeds/$name"
}

"$host" save-state "$bundle" "$scratch/state" > /dev/null && keep
"$host" save-state "$bundle" "$scratch/state" --bypass > /dev/null && keep
"$host" save-state "$bundle" "$scratch/state" --set mix=60 --set feedback=55 --set sync=Off \
    --set time_free_ms=777 --set behavior=DRIFT --bypass > /dev/null && keep
for sound in "$root"/fuzz/seeds/state_fuzz/*; do
    "$host" save-state "$bundle" "$scratch/state" --from "$sound" > /dev/null && keep
done
echo "$(find "$seeds" -type f | wc -l) seeds in $seeds"
