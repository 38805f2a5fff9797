#!/usr/bin/env bash
# Grows the committed seed corpora: after scripts/fuzz.sh has run (in CI length
# or longer), merges into fuzz/seeds/<name> every input of build-fuzz/corpus/<name>
# that reaches code the seeds do not yet reach. Run by hand, then commit the new
# files in fuzz/seeds. (A crash is fixed first; its input then joins the seeds.)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
if ! compgen -G "$build/fuzz/*_fuzz" > /dev/null; then
    echo "No fuzzers in $build: run scripts/fuzz.sh first." >&2
    exit 1
fi

for fuzzer in "$build"/fuzz/*_fuzz; do
    [[ -x "$fuzzer" ]] || continue
    name="$(basename "$fuzzer")"
    seeds="$root/fuzz/seeds/$name"
    mkdir -p "$seeds"
    finds="$build/corpus/$name"
    [[ -d "$finds" ]] || continue
    before=$(find -L "$seeds" -type f | wc -l)
    "$fuzzer" -merge=1 -rss_limit_mb=256 -malloc_limit_mb=64 -timeout=10 "$seeds" "$finds"
    after=$(find -L "$seeds" -type f | wc -l)
    echo "== $name: $before seeds, now $after"
done
