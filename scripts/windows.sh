#!/usr/bin/env bash
# The Windows program, cross-built on Debian 12: installs mingw-w64 and wine and builds the libraries for
# Windows (scripts/windows/deps.sh, cached outside the clone), cross-builds the program and its tests, runs
# every test under wine (on an Xvfb of its own when there is no X display), and leaves the program folder and
# a zip of it in build-windows/.
#
#   ./scripts/windows.sh            all of the above
#   ./scripts/windows.sh --no-tests the program folder and zip only
#   ./scripts/windows.sh --run      then also starts the Windows program under wine against the local demo
#                                   service (needs an X display; xvfb-run -a ./scripts/windows.sh --run)
#
# WINDOWS_BUILD_DIR chooses the build folder (default: build-windows); KR_WINDOWS_CACHE the library cache
# (default: ~/.cache/kovra-radar-windows).
set -euo pipefail
cd "$(dirname "$0")/.."

tests=1
run=0
for arg in "$@"; do
  case "$arg" in
    --no-tests) tests=0 ;;
    --run) run=1 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "windows.sh: unknown argument $arg (see --help)" >&2; exit 2 ;;
  esac
done

if [ "$run" = 1 ] && [ -z "${DISPLAY:-}" ]; then
  echo "No X display (DISPLAY is not set); the program needs one: xvfb-run -a ./scripts/windows.sh --run" >&2
  exit 1
fi

PREFIX=$(./scripts/windows/deps.sh | tail -n 1)
[ -f "$PREFIX/READY" ] || { echo "windows.sh: the library prefix is not ready" >&2; exit 1; }
BUILD=${WINDOWS_BUILD_DIR:-build-windows}
# A build folder configured for another prefix starts with a fresh CMake cache: the cached library paths name
# the old prefix. A wine folder chosen by hand (KR_WINEPREFIX other than the one beside the prefix) stays.
keep=()
cached_prefix=$(sed -n 's/^KR_WINDOWS_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$cached_prefix" ] && [ "$cached_prefix" != "$PREFIX" ]; then
  cached_wineprefix=$(sed -n 's/^KR_WINEPREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
  if [ -n "$cached_wineprefix" ] && [ "$cached_wineprefix" != "$(dirname "$cached_prefix")/wineprefix" ]; then
    keep=(-DKR_WINEPREFIX="$cached_wineprefix")
  fi
  echo "windows.sh: $BUILD was configured for $cached_prefix; configuring it afresh for $PREFIX" >&2
  rm -rf "$BUILD/CMakeCache.txt" "$BUILD/CMakeFiles"
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKR_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake -DKR_WINDOWS_PREFIX="$PREFIX" "${keep[@]}" >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

export WINEPREFIX
WINEPREFIX=$(sed -n 's/^KR_WINEPREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
WINE=$(sed -n 's/^KR_WINE64:FILEPATH=//p' "$BUILD/CMakeCache.txt")
export WINEDEBUG=-all
# One wine server for all the programs started below, with wine's own services started here: they outlive
# the program that starts them, and would keep the output pipe of a test open (ctest waits for it to close).
wine_up=0
wineserver_up() {
  wineserver -p >/dev/null 2>&1 || true
  "$WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
  wine_up=1
}
stop_wineserver() {
  if [ "$wine_up" = 1 ]; then wineserver -k >/dev/null 2>&1 || true; fi
  wine_up=0
}

. scripts/xvfb.sh
demo=0
cleanup() {
  if [ "$demo" = 1 ]; then stop_demo_service; fi
  stop_wineserver
  stop_xvfb
}
trap cleanup EXIT

if [ "$tests" = 1 ]; then
  # Every test runs under wine, the Tk binding's suite (labelled gui) too: without DISPLAY on an Xvfb of our
  # own, started before the wine server so that wine's programs all see it.
  start_xvfb
  wineserver_up
  (cd "$BUILD" && ctest --output-on-failure -j"$(nproc)")
  stop_wineserver
  stop_xvfb
fi

# The program folder: the executable, Tcl and Tk with their library scripts beside it, install.ini with the
# default service address and the public root certificates of Debian's ca-certificates as the bundle.
FOLDER="$BUILD/KovraRadar"
rm -rf "$FOLDER" "$BUILD/KovraRadar.zip"
mkdir -p "$FOLDER/lib"
x86_64-w64-mingw32-strip -o "$FOLDER/kovra_radar.exe" "$BUILD/kovra_radar.exe"
cp "$PREFIX/bin/tcl86.dll" "$PREFIX/bin/tk86.dll" "$FOLDER/"
# lib/tcl8 holds Tcl's modules (msgcat among them, which Tk's dialogs and the program's Russian texts need).
cp -r "$PREFIX/lib/tcl8.6" "$PREFIX/lib/tcl8" "$PREFIX/lib/tk8.6" "$FOLDER/lib/"
rm -rf "$FOLDER/lib/tk8.6/demos" "$FOLDER/lib/tk8.6/images"
cp /etc/ssl/certs/ca-certificates.crt "$FOLDER/ca-bundle.pem"
printf '%s\r\n' "[install]" "service_base_url = https://127.0.0.1:8443" "ca_bundle = ca-bundle.pem" \
  >"$FOLDER/install.ini"
# ПРОЧТИ.txt: what the folder needs that the zip cannot bring (the service address, the game data), as
# Notepad reads it everywhere: UTF-8 with a byte order mark, CRLF line ends.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' resources/windows/readme_ru.txt; } >"$FOLDER/ПРОЧТИ.txt"
(cd "$BUILD" && cmake -E tar cf KovraRadar.zip --format=zip KovraRadar)
echo "Windows program folder: $FOLDER ($(du -sh "$FOLDER" | cut -f1)); zip: $BUILD/KovraRadar.zip"

[ "$run" = 1 ] || exit 0

# The demo: the Linux build's demo service, and a copy of the folder that trusts its certificate authority.
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target kr_fake_service kr_make_game_data
STAGE=$(realpath -m "$BUILD/stage")
rm -rf "$STAGE/KovraRadar"
mkdir -p "$STAGE"
cp -r "$FOLDER" "$STAGE/KovraRadar"
build/tools/game_data/kr_make_game_data --demo "$STAGE/KovraRadar" >/dev/null
. scripts/demo_service.sh
demo=1
trap 'exit 130' INT TERM
start_demo_service build/tools/fake_service/kr_fake_service "$STAGE" "$STAGE/KovraRadar"
printf '%s\r\n' "[install]" "service_base_url = $base_url" "ca_bundle = ca-bundle.pem" >"$STAGE/KovraRadar/install.ini"
echo "Demo service at $base_url; starting the Windows program under wine (data folder: the wine user's LOCALAPPDATA)."
wineserver_up
status=0
"$WINE" "$STAGE/KovraRadar/kovra_radar.exe" || status=$?
exit "$status"
