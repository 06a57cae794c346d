# shellcheck shell=bash
# Sourced by the whole-process benchmarks after they set root: the python to
# run, a scratch folder ($work) removed at exit with the server, and the local
# HTTPS test server.
#
#   source "$root/bench/lib/common.sh"
#   start_server --answer "$root/rates/testdata/sample_latest.json" || die "..."
#   echo "$port"

python=/usr/bin/python3
[ -x "$python" ] || python=python3

work="$(mktemp -d)"
server_pid=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts rates/testdata/https_server.py with the given options on a free port
# of 127.0.0.1 and sets port; fails when the server does not say its port.
start_server() {
  mkfifo "$work/server-in"
  "$python" "$root/rates/testdata/https_server.py" "$@" \
    < "$work/server-in" > "$work/server-out" 2>/dev/null &
  server_pid=$!
  exec 3> "$work/server-in"  # the server lives while this stays open
  for _ in $(seq 100); do grep -q PORT "$work/server-out" 2>/dev/null && break; sleep 0.05; done
  port="$(awk '/PORT/ {print $2}' "$work/server-out")"
  [ -n "$port" ]
}
