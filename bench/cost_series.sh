#!/usr/bin/env bash
# Time and peak memory of each shape of bench_shapes at sizes ten times
# apart, one process a point, and how each grows per ×10.
#
#   bench/cost_series.sh [build-dir] [out.tsv] [shape ...]
#
# build-dir defaults to build-release (cmake --preset release && cmake --build
# --preset release -j6). A point that takes longer than VALQUIN_SERIES_LIMIT
# seconds (default 30) is stopped and shown as "-". Every line of the output
# is shape, size, seconds, peak KiB; a table of growth follows on stderr.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-release}" && pwd)"
out="${2:-/dev/stdout}"
shift $(($# > 2 ? 2 : $#))
limit="${VALQUIN_SERIES_LIMIT:-30}"
exe="$build/bench/bench_shapes"
[ -x "$exe" ] || { echo "cost_series: $exe is not built" >&2; exit 1; }

long="10000 100000 1000000 10000000"
rows="10000 100000 1000000"
merge="1000 10000 100000"
declare -A sizes=(
  [break-ascii]=$long [break-cjk]=$long [break-color]=$long [break-graphemes]=$long
  [fit-ascii]=$long [fit-cjk]=$long [fit-color]=$long [fit-graphemes]=$long
  [merge-none]=$merge [merge-vertical]=$merge [merge-hierarchical]=$merge
  [merge-none-100]=$merge [merge-horizontal-100]=$merge
  [hostile-wrap]=$long [hostile-fit]=$long
  [header]=$long [header-color]=$long
  [rows-batch]=$rows [rows-batch-limits]=$rows [rows-stream]=$rows [rows-stream-limits]=$rows
  [wide]="1000 10000 100000"
  [sheet-unfitted]=$rows [sheet-fitted]=$rows
)
order=(break-ascii break-cjk break-color break-graphemes fit-ascii fit-cjk fit-color fit-graphemes
  merge-none merge-vertical merge-hierarchical merge-none-100 merge-horizontal-100 hostile-wrap hostile-fit header header-color
  rows-batch rows-batch-limits rows-stream rows-stream-limits wide sheet-unfitted sheet-fitted)
[ $# -gt 0 ] && order=("$@")

stats="$(mktemp)"
results="$(mktemp)"
trap 'rm -f "$stats" "$results"' EXIT
for shape in "${order[@]}"; do
  for n in ${sizes[$shape]}; do
    if timeout "$limit" /usr/bin/time -f '%e %M' -o "$stats" "$exe" "$shape" "$n" > /dev/null; then
      read -r secs kib < "$stats"
    else
      secs=-; kib=-
    fi
    printf '%s\t%s\t%s\t%s\n' "$shape" "$n" "$secs" "$kib" | tee -a "$results"
    [ "$secs" = - ] && break  # a larger size takes longer still
  done
done > "$out"

# Growth from each size to the next (time, memory), per shape.
awk -F'\t' '
  $3 != "-" {
    if ($1 == shape && prev != "") {
      t = prev > 0.005 ? sprintf("x%.1f", $3 / prev) : "(short)"
      printf "%-22s %9s -> %-9s time %-8s memory x%.1f\n", $1, size, $2, t, $4 / mem > "/dev/stderr"
    }
    shape = $1; size = $2; prev = $3; mem = $4
  }
  $3 == "-" { printf "%-22s %9s    stopped after the limit\n", $1, $2 > "/dev/stderr"; prev = "" }
' "$results"
