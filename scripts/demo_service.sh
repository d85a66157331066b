# Sourced by the run scripts: starts the demo service on a free port and waits until it listens.
#   start_demo_service <fake_service binary> <log folder> <program folder>
# writes the service's certificate authority to <program folder>/ca-bundle.pem, serves the catalogue in
# <program folder>/stalzone-database-main, and sets service_pid and base_url. stop_demo_service ends it.
service_pid=""
base_url=""

start_demo_service() {
  local service=$1 logs=$2 program=$3
  rm -f "$program/ca-bundle.pem" "$logs/service.log" "$logs/service.out"
  # It prints "ready" once it listens and names its address on stderr.
  "$service" --port 0 --ca-out "$program/ca-bundle.pem" --catalogue "$program/stalzone-database-main" \
    >"$logs/service.out" 2>"$logs/service.log" &
  service_pid=$!
  for _ in $(seq 1 100); do
    grep -q '^ready$' "$logs/service.out" 2>/dev/null && break
    kill -0 "$service_pid" 2>/dev/null || { cat "$logs/service.log" >&2; echo "The demo service did not start." >&2; exit 1; }
    sleep 0.1
  done
  base_url=$(sed -n 's|^serving \(https://127\.0\.0\.1:[0-9]*\)/.*|\1|p' "$logs/service.log" | head -n 1)
  if [ -z "$base_url" ]; then
    cat "$logs/service.log" >&2
    echo "The demo service did not say where it listens." >&2
    exit 1
  fi
}

stop_demo_service() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
}
