#!/usr/bin/env bash
# What one run of valquin costs next to curl doing the same request.
#
#   bench/fetch_bench.sh [build-dir] [runs]
#
# Starts the local HTTPS test server (rates/testdata/https_server.py) and times,
# run after run in turn so that the machine's noise hits all alike:
#   testbed   valquin-testbed, roots = the built-in bundle plus the test CA
#   testbed-1 valquin-testbed, roots = the test CA alone (what the pool costs)
#   curl-1    curl --cacert <the test CA alone>, same request (the yardstick)
#   curl-all  curl --cacert <the same roots file as the testbed>
#   author    valquin -author (must not touch the roots)
#   curl-ver  curl --version (starting a process that loads libcurl)
#   true      /bin/true (the cost of starting a process at all)
# and prints each median in milliseconds, then the ratios.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-40}"
certs="$root/rates/testdata/certs"

bundle="$(sed -n 's/^VALQUIN_TRUST_BUNDLE:FILEPATH=//p' "$build/CMakeCache.txt")"
[ -f "$bundle" ] || { echo "trust bundle not found (configure $build first)" >&2; exit 1; }
for exe in valquin valquin-testbed; do
  [ -x "$build/$exe" ] || { echo "$build/$exe not built" >&2; exit 1; }
done
source "$root/bench/lib/common.sh"

cat "$bundle" "$certs/ca.pem" > "$work/roots.pem"
start_server || { echo "fetch_bench: the test server did not start" >&2; exit 1; }
url="https://localhost:$port/exchanges/ns/getLatest"

# The request valquin sends, header for header.
curl_request=(-s -o /dev/null --http1.1 --compressed -X POST --data-binary ''
  -H 'User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/116.0.0.0 Safari/537.36 Edg/116.0.1938.76'
  -H 'Accept: */*' -H 'Accept-Language: zh-CN,zh;q=0.9,en;q=0.8,en-GB;q=0.7,en-US;q=0.6'
  -H 'Connection: keep-alive' -H 'Content-Type: application/json' -H 'Dnt: 1'
  -H 'Origin: https://www.icbc.com.cn' -H 'Referer: https://www.icbc.com.cn/'
  -H 'Sec-Ch-Ua: "Chromium";v="116", "Not)A;Brand";v="24", "Microsoft Edge";v="116"'
  -H 'Sec-Ch-Ua-Mobile: ?0' -H 'Sec-Ch-Ua-Platform: "Windows"' -H 'Sec-Fetch-Dest: empty'
  -H 'Sec-Fetch-Mode: cors' -H 'Sec-Fetch-Site: same-site')

run_testbed() {
  VALQUIN_TESTBED_URL="$url" VALQUIN_TESTBED_ROOTS="$work/roots.pem" "$build/valquin-testbed" 2>&1 >/dev/null
}
run_testbed_one() {
  VALQUIN_TESTBED_URL="$url" VALQUIN_TESTBED_ROOTS="$certs/ca.pem" "$build/valquin-testbed" 2>&1 >/dev/null
}
run_curl_one() { curl "${curl_request[@]}" --cacert "$certs/ca.pem" "$url"; }
run_curl_all() { curl "${curl_request[@]}" --cacert "$work/roots.pem" "$url"; }
run_author() { "$build/valquin" -author > /dev/null; }
run_curl_version() { curl --version > /dev/null; }
run_true() { /bin/true; }

# Each must work before it is timed: a fast failure would flatter it.
[ -z "$(run_testbed)$(run_testbed_one)" ] || { echo "testbed fetch failed: $(run_testbed)" >&2; exit 1; }
run_curl_one && run_curl_all || { echo "curl fetch failed" >&2; exit 1; }

names=(testbed testbed-1 curl-1 curl-all author curl-ver true)
funcs=(run_testbed run_testbed_one run_curl_one run_curl_all run_author run_curl_version run_true)
for ((i = 0; i < runs; i++)); do
  for k in "${!names[@]}"; do
    start=$(date +%s%N)
    "${funcs[$k]}" > /dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000)) >> "$work/${names[$k]}"
  done
done

median_us() { sort -n "$work/$1" | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
declare -A med
echo "median of $runs runs (ms):"
for n in "${names[@]}"; do
  med[$n]=$(median_us "$n")
  awk -v n="$n" -v us="${med[$n]}" 'BEGIN {printf "  %-10s %7.2f\n", n, us / 1000}'
done
ratio() { awk -v a="${med[$1]}" -v b="${med[$2]}" 'BEGIN {printf "%.2f", a / b}'; }
echo "ratios:"
echo "  testbed / curl-1     $(ratio testbed curl-1)   (goal: at most 1.20)"
echo "  testbed / testbed-1  $(ratio testbed testbed-1)   (what the full pool costs valquin)"
echo "  curl-all / curl-1    $(ratio curl-all curl-1)   (what parsing every root costs curl)"
echo "  author / curl-ver    $(ratio author curl-ver)"
echo "  author / true        $(ratio author true)"
