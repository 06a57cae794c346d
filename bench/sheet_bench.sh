#!/usr/bin/env bash
# What a whole run of the rate sheet costs next to curl making the same request.
#
#   bench/sheet_bench.sh [build-dir] [runs]
#
# Starts the local HTTPS test server (rates/testdata/https_server.py) with the
# sample answer and times, with hyperfine, from process start to exit:
#   valquin-testbed   fetch, decode, and print the whole sheet (to /dev/null),
#                     trusting the 148 Mozilla roots plus the test CA
#   curl              the same request, header for header, with the same roots
#   valquin -author   start-up and the author block
#   curl --version    starting a process that loads libcurl's tree of libraries
#   /bin/true         the cost of starting a process at all
# and prints the medians and their ratios. Goal: valquin-testbed / curl <= 1.20.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-60}"
data="$root/rates/testdata"

command -v hyperfine >/dev/null || { echo "sheet_bench: hyperfine is missing (scripts/install-deps installs it)" >&2; exit 1; }
for exe in valquin valquin-testbed; do
  [ -x "$build/$exe" ] || { echo "sheet_bench: $build/$exe not built" >&2; exit 1; }
done

# The roots valquin is built with; the build's own copy if the shared one moved.
mozilla="$root/../shared/data/mozilla-roots-2025-11-04.pem"
if [ ! -f "$mozilla" ]; then
  mozilla="$(sed -n 's/^VALQUIN_TRUST_BUNDLE:FILEPATH=//p' "$build/CMakeCache.txt")"
fi
[ -f "$mozilla" ] || { echo "sheet_bench: the Mozilla root bundle was not found" >&2; exit 1; }

source "$root/bench/lib/common.sh"

cat "$mozilla" "$data/certs/ca.pem" > "$work/roots.pem"
roots_count="$(grep -c 'BEGIN CERTIFICATE' "$work/roots.pem")"

mkdir "$work/requests"
start_server --answer "$data/sample_latest.json" --record "$work/requests" ||
  { echo "sheet_bench: the test server did not start" >&2; exit 1; }

export VALQUIN_TESTBED_URL="https://localhost:$port/exchanges/ns/getLatest"
export VALQUIN_TESTBED_ROOTS="$work/roots.pem"

# Each must work before it is timed: a fast failure would flatter it.
"$build/valquin-testbed" > "$work/sheet.out" 2> "$work/sheet.err" || true
if [ -s "$work/sheet.err" ] || ! cmp -s "$work/sheet.out" "$data/sample_latest_sheet.txt"; then
  echo "sheet_bench: valquin-testbed did not print the sample sheet:" >&2
  cat "$work/sheet.err" >&2
  exit 1
fi

# curl's request is the one valquin just sent, header for header.
"$python" "$root/bench/curl_config.py" "$work/requests/1.req" "$work/roots.pem" "$VALQUIN_TESTBED_URL" > "$work/curl.cfg"
curl -q -K "$work/curl.cfg" || { echo "sheet_bench: curl failed" >&2; exit 1; }
"$python" - "$work/requests/1.req" "$work/requests/2.req" <<'PY' || exit 1
import sys
heads = [sorted(open(f, "rb").read().split(b"\r\n\r\n")[0].split(b"\r\n")) for f in sys.argv[1:]]
if heads[0] != heads[1]:
    sys.exit("sheet_bench: curl's request differs from valquin's:\n%r\n%r" % tuple(heads))
PY

hyperfine -N --style basic --warmup 5 --runs "$runs" --export-json "$work/fetch.json" \
  -n valquin-testbed "$build/valquin-testbed" \
  -n curl "curl -q -K $work/curl.cfg" > "$work/fetch.log" 2>&1
hyperfine -N --style basic --warmup 5 --runs "$runs" --export-json "$work/author.json" \
  -n "valquin -author" "$build/valquin -author" \
  -n "curl --version" "curl --version" \
  -n true /bin/true > "$work/author.log" 2>&1

"$python" - "$work/fetch.json" "$work/author.json" "$runs" "$roots_count" <<'PY'
import json, sys
fetch, author, runs, roots = sys.argv[1:]
med = {}
for f in (fetch, author):
    for r in json.load(open(f))["results"]:
        med[r["command"]] = r["median"] * 1000
print("median of %s runs (ms), %s roots trusted by both fetchers:" % (runs, roots))
for name, ms in med.items():
    print("  %-16s %7.2f" % (name, ms))
print("ratios:")
print("  valquin-testbed / curl             %.2f   (goal: at most 1.20)" % (med["valquin-testbed"] / med["curl"]))
print("  valquin -author / true             %.2f" % (med["valquin -author"] / med["true"]))
print("  valquin -author / curl --version   %.2f" % (med["valquin -author"] / med["curl --version"]))
PY
