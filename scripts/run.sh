#!/usr/bin/env bash
# Builds the program and runs it against the local demo service: stages a program folder (the executable,
# install.ini pointing at the demo service, the service's CA as ca-bundle.pem and a small generated item
# catalogue), starts the demo service in the background, runs the program and stops the service when the
# program exits. The demo keeps its user data inside the stage folder, never in your real data folder.
#
#   ./scripts/run.sh                 needs an X display
#   xvfb-run -a ./scripts/run.sh     on a machine without one
#
# BUILD_DIR chooses the build folder (default: build); the stage is "$BUILD_DIR/stage".
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

if [ -z "${DISPLAY:-}" ]; then
  echo "No X display (DISPLAY is not set). The program needs one; on a machine without a screen run it" >&2
  echo "under a virtual display:  xvfb-run -a ./scripts/run.sh" >&2
  exit 1
fi

BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target kovra_radar kr_fake_service kr_make_game_data

STAGE=$(realpath -m "$BUILD/stage")
mkdir -p "$STAGE"
cp "$BUILD/kovra_radar" "$STAGE/kovra_radar"
# The demo catalogue is written once; delete the stage folder to start from scratch.
if [ ! -d "$STAGE/stalzone-database-main" ]; then
  "$BUILD/tools/game_data/kr_make_game_data" --demo "$STAGE" >/dev/null
fi
mkdir -p "$STAGE/userdata"

service_pid=""
cleanup() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The demo service on a free port; it prints "ready" once it listens and names its address on stderr.
rm -f "$STAGE/ca-bundle.pem" "$STAGE/service.log"
"$BUILD/tools/fake_service/kr_fake_service" --port 0 --ca-out "$STAGE/ca-bundle.pem" \
  --catalogue "$STAGE/stalzone-database-main" >"$STAGE/service.out" 2>"$STAGE/service.log" &
service_pid=$!
for _ in $(seq 1 100); do
  grep -q '^ready$' "$STAGE/service.out" 2>/dev/null && break
  kill -0 "$service_pid" 2>/dev/null || { cat "$STAGE/service.log" >&2; echo "The demo service did not start." >&2; exit 1; }
  sleep 0.1
done
base_url=$(sed -n 's|^serving \(https://127\.0\.0\.1:[0-9]*\)/.*|\1|p' "$STAGE/service.log" | head -n 1)
if [ -z "$base_url" ]; then
  cat "$STAGE/service.log" >&2
  echo "The demo service did not say where it listens." >&2
  exit 1
fi

cat >"$STAGE/install.ini" <<EOF
[install]
service_base_url = $base_url
ca_bundle = ca-bundle.pem
EOF

echo "Demo service at $base_url; starting Kovra Auction Radar (data folder: $STAGE/userdata/KovraRadar)."
status=0
LOCALAPPDATA="$STAGE/userdata" "$STAGE/kovra_radar" || status=$?
if [ "$status" -eq 1 ]; then
  echo "Kovra Auction Radar could not start (exit status 1): check $STAGE/install.ini and ca-bundle.pem." >&2
fi
exit "$status"
