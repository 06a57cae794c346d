#!/usr/bin/env bash
# Each whole-process benchmark next to its floor, in one hyperfine run, and
# the four ratios that say how far from the floor each one is.
#
#   bench/floors.sh [build-dir] [runs]
#
#   start   bench_sheet_from_tsv on an empty TSV (the empty sheet)   / a C++ hello world
#   render  bench_sheet_from_tsv, 1,000 and 100,000 rows             / floor_sheet, same rows
#   width   bench_width_corpus: Width over the 100,000-line corpus   / the same with glibc's
#           (width_floor --dump), several passes                       mbstowcs + wcswidth
#   fetch   valquin-testbed, 148 roots + test CA, local HTTPS server / curl, test CA alone
#
# The floors are ../shared/bench (see its README; VALQUIN_FLOORS names another
# place), built here with cc. Before timing, the engine's sheets are compared
# byte for byte with the floor's; afterwards the peak memory of the
# 100,000-row sheet is put next to its size, and the width passes alone are
# compared in one process, turn about (steadier on a busy machine).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-20}"
floors="${VALQUIN_FLOORS:-$root/../shared/bench}"
certs="$root/rates/testdata/certs"

die() { echo "floors: $*" >&2; exit 1; }
command -v hyperfine >/dev/null || die "hyperfine is missing (scripts/install-deps installs it)"
[ -d "$floors" ] || die "the floor programs are not in $floors"
for exe in bench/bench_sheet_from_tsv bench/bench_width_corpus valquin-testbed; do
  [ -x "$build/$exe" ] || die "$build/$exe is not built"
done
source "$root/bench/lib/common.sh"

cc -O2 -o "$work/floor_sheet" "$floors/floor_sheet.c"
cc -O2 -o "$work/width_floor" "$floors/width_floor.c" -licuuc -licudata
printf '#include <iostream>\nint main() { std::cout << "hello, world\\n"; }\n' > "$work/hello.cpp"
c++ -O2 -o "$work/hello" "$work/hello.cpp"
for n in 0 1000 100000; do "$python" "$floors/gen_rates.py" "$n" "$work" > /dev/null; done
"$work/width_floor" 1 --dump "$work/corpus.txt" > /dev/null

sheet="$build/bench/bench_sheet_from_tsv"
for n in 0 1000 100000; do
  "$work/floor_sheet" "$work/rates-$n.tsv" > "$work/floor-$n.txt"
  "$sheet" "$work/rates-$n.tsv" > "$work/sheet-$n.txt"
  cmp -s "$work/floor-$n.txt" "$work/sheet-$n.txt" ||
    die "the engine's sheet of $n rows differs from the floor's"
done

# The fetch: the local test server with the sample answer, the testbed
# trusting the built-in roots plus the test CA, curl the test CA alone.
bundle="$(sed -n 's/^VALQUIN_TRUST_BUNDLE:FILEPATH=//p' "$build/CMakeCache.txt")"
[ -f "$bundle" ] || die "trust bundle not found (configure $build first)"
cat "$bundle" "$certs/ca.pem" > "$work/roots.pem"
roots_count="$(grep -c 'BEGIN CERTIFICATE' "$work/roots.pem")"
mkdir "$work/requests"
start_server --answer "$root/rates/testdata/sample_latest.json" --record "$work/requests" ||
  die "the test server did not start"
export VALQUIN_TESTBED_URL="https://localhost:$port/exchanges/ns/getLatest"
export VALQUIN_TESTBED_ROOTS="$work/roots.pem"
"$build/valquin-testbed" > "$work/fetch.out" 2> "$work/fetch.err" || true
[ -s "$work/fetch.err" ] && die "valquin-testbed failed: $(cat "$work/fetch.err")"
# curl's request is the one valquin just sent, header for header.
"$python" "$root/bench/curl_config.py" "$work/requests/1.req" "$certs/ca.pem" "$VALQUIN_TESTBED_URL" > "$work/curl.cfg"
curl -q -K "$work/curl.cfg" || die "curl failed"

passes=5
hyperfine -N --style basic --warmup 3 --runs "$runs" --export-json "$work/all.json" \
  -n hello "$work/hello" \
  -n sheet-0 "$sheet $work/rates-0.tsv" \
  -n floor-1000 "$work/floor_sheet $work/rates-1000.tsv" \
  -n sheet-1000 "$sheet $work/rates-1000.tsv" \
  -n floor-100000 "$work/floor_sheet $work/rates-100000.tsv" \
  -n sheet-100000 "$sheet $work/rates-100000.tsv" \
  -n glibc "$build/bench/bench_width_corpus --glibc --passes $passes $work/corpus.txt" \
  -n Width "$build/bench/bench_width_corpus --passes $passes $work/corpus.txt" \
  -n curl "curl -q -K $work/curl.cfg" \
  -n valquin-testbed "$build/valquin-testbed" > "$work/hyperfine.log" 2>&1 ||
  { cat "$work/hyperfine.log" >&2; die "hyperfine failed"; }

"$build/bench/bench_width_corpus" --compare --passes 21 "$work/corpus.txt" > "$work/passes"

# Peak memory of the big sheet against the bytes it prints.
/usr/bin/time -f %M -o "$work/peak" "$sheet" "$work/rates-100000.tsv" > /dev/null
/usr/bin/time -f %M -o "$work/peak-0" "$sheet" "$work/rates-0.tsv" > /dev/null

"$python" - "$work/all.json" "$runs" "$roots_count" "$(cat "$work/peak")" "$(cat "$work/peak-0")" \
  "$(wc -c < "$work/sheet-100000.txt")" "$passes" "$(cat "$work/passes")" <<'PY'
import json, sys
path, runs, roots, peak_kb, base_kb, out_bytes, passes, alone = sys.argv[1:]
med = {r["command"]: r["median"] * 1000 for r in json.load(open(path))["results"]}
print("median of %s runs (ms):" % runs)
for name, ms in med.items():
    print("  %-16s %8.2f" % (name, ms))
r = lambda a, b: med[a] / med[b]
print("ratios:")
print("  start   sheet-0 / hello                %5.2f   (goal: at most 2)" % r("sheet-0", "hello"))
print("  render  sheet-100000 / floor-100000    %5.2f   (goal: at most 2.5)"
      % r("sheet-100000", "floor-100000"))
print("          sheet-1000 / floor-1000        %5.2f   (goal: at most 3)"
      % r("sheet-1000", "floor-1000"))
print("  width   Width / glibc (%s passes)       %5.2f   (goal: at most 0.6)"
      % (passes, r("Width", "glibc")))
print("          the passes alone, %s" % alone)
print("  fetch   valquin-testbed / curl         %5.2f   (goal: at most 1.15; %s roots vs 1)"
      % (r("valquin-testbed", "curl"), roots))
per_row = lambda n: (med["sheet-%d" % n] - med["sheet-0"]) / n * 1000
print("growth: %.2f us a row at 1,000 rows, %.2f us a row at 100,000 rows (start-up taken off)"
      % (per_row(1000), per_row(100000)))
peak, base, out = int(peak_kb) * 1024, int(base_kb) * 1024, int(out_bytes)
print("memory: peak %.1f MB for a %.1f MB sheet, %.2f x its size"
      " (%.2f x above the empty sheet's %.1f MB)"
      % (peak / 1e6, out / 1e6, peak / out, (peak - base) / out, base / 1e6))
PY
