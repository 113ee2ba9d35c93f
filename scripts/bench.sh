#!/usr/bin/env bash
# Builds the benchmarks (default preset), runs every one and prints one table of the ratios they
# compute, with both sides' times and page faults. Each program measures our side and its peer in
# the same run, with repetitions in random order, and compares medians, because the machine may be
# shared.
#   scripts/bench.sh                 all benchmarks
#   scripts/bench.sh XmlParse String only these programs (bench/<name>.cpp)
# Environment: BENCH_REPETITIONS (default 7), BENCH_JOBS (build jobs, default 4), BENCH_CPUS (a
# taskset CPU list the programs are kept on, e.g. 4-7; default: any).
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

# Headless, and in the environment a player has: Mesa's rasteriser threads on (the test presets
# turn them off) and the C library's allocator as it comes, with no tunables.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
unset LP_NUM_THREADS GLIBC_TUNABLES MALLOC_ARENA_MAX MALLOC_ARENA_TEST MALLOC_CHECK_ MALLOC_MMAP_MAX_ \
    MALLOC_MMAP_THRESHOLD_ MALLOC_PERTURB_ MALLOC_TOP_PAD_ MALLOC_TRIM_THRESHOLD_

pin=()
if [ -n "${BENCH_CPUS:-}" ]; then
    pin=(taskset -c "$BENCH_CPUS")
fi

results=build/default/bench/results
mkdir -p "$results"
table=$(mktemp)
trap 'rm -f "$table"' EXIT
missing=0
for name in "${names[@]}"; do
    echo "== $name" >&2
    if ! "${pin[@]}" build/default/bench/"bench_$name" --benchmark_repetitions="$repetitions" \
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
# "ratio <a / b> | <ratio> | <a's time> | <b's> | <a's page faults> | <b's> | <aim>"
sed -e 's/^ratio //' "$table" | awk -F ' [|] ' '
BEGIN {
    printf "%-38s %6s %10s %10s %10s %10s   %s\n", "comparison a / b", "ratio", "time a", "time b", "faults a", "faults b", "aim"
}
{
    printf "%-38s %6s %10s %10s %10s %10s   %s\n", $1, $2, $3, $4, $5, $6, $7
    if ($2 == "n/a")
        bad = 1
} END { exit bad }' || missing=1
echo "(medians of $repetitions repetitions; times and page faults per iteration of each side;"
echo " ratio \"skip\": the peer is not installed; full reports in $results)"
exit "$missing"
