#!/usr/bin/env bash
# Builds the benchmarks (default preset), runs every one and prints one table of the ratios they
# compute. Each program measures our side and its peer in the same run, with repetitions in random
# order, and compares medians, because the machine may be shared.
#   scripts/bench.sh                 all benchmarks
#   scripts/bench.sh XmlParse String only these programs (bench/<name>.cpp)
# Environment: BENCH_REPETITIONS (default 7), BENCH_JOBS (build jobs, default 4).
# Every program's full report is kept in build/default/bench/results/<name>.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions="${BENCH_REPETITIONS:-7}"
jobs="${BENCH_JOBS:-4}"

if [ "$#" -gt 0 ]; then
    names=("$@")
else
    names=()
    for source in bench/*.cpp; do
        names+=("$(basename "$source" .cpp)")
    done
fi
targets=()
for name in "${names[@]}"; do
    [ -f "bench/$name.cpp" ] || { echo "no benchmark bench/$name.cpp" >&2; exit 2; }
    targets+=("bench_$name")
done

cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target "${targets[@]}"

# Headless, and with Mesa's rasteriser threads (the test presets turn them off).
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
unset LP_NUM_THREADS

results=build/default/bench/results
mkdir -p "$results"
table=$(mktemp)
trap 'rm -f "$table"' EXIT
missing=0
for name in "${names[@]}"; do
    echo "== $name" >&2
    if ! build/default/bench/"bench_$name" --benchmark_repetitions="$repetitions" \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
        >"$results/$name.txt" 2>&1; then
        echo "bench_$name failed; see $results/$name.txt" >&2
        missing=1
    fi
    if ! grep -q '^ratio ' "$results/$name.txt"; then
        echo "bench_$name printed no ratio; see $results/$name.txt" >&2
        missing=1
    fi
    grep '^ratio ' "$results/$name.txt" >>"$table" || true
done

echo
printf '%-36s %8s   %s\n' "comparison" "ratio" "aim"
# "ratio <label> <value> aim <aim>"
sed -e 's/^ratio //' "$table" | awk '{
    split($0, parts, / +aim /)
    n = split(parts[1], words, / +/)
    label = words[1]
    for (i = 2; i < n; ++i)
        label = label " " words[i]
    printf "%-36s %8s   %s\n", label, words[n], parts[2]
    if (words[n] == "n/a")
        bad = 1
} END { exit bad }' || missing=1
echo "(medians of $repetitions repetitions; full reports in $results)"
exit "$missing"
