#!/usr/bin/env bash
# The first full check of the benchmark's 100,000-word text beside `enchant-2 -l` on the same
# text, in one run. Needs a release build (scripts/bench) and Debian enchant-2 (scripts/setup).
set -euo pipefail
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd "$(dirname "$0")/../.."
bench=build/release/bench/bench_manuscript_editor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$OLDPWD/$bench" --benchmark_filter=FirstFullCheck)
start=$(date +%s%N)
enchant-2 -l -d en_US "$work/manuscript_bench_text.txt" | wc -l
end=$(date +%s%N)
echo "enchant-2 -l: $(( (end - start) / 1000000 )) ms"
