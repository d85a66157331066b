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

. scripts/demo_service.sh
trap stop_demo_service EXIT
trap 'exit 130' INT TERM
start_demo_service "$BUILD/tools/fake_service/kr_fake_service" "$STAGE" "$STAGE"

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
