#!/usr/bin/env bash
# Builds every library the Windows program needs, from Debian's own source packages, with Debian's mingw-w64
# (POSIX threading model), into a prefix cached outside the clone:
#   ${KR_WINDOWS_CACHE:-$HOME/.cache/kovra-radar-windows}/prefix-<key>
# The key covers the version of each source package, the toolchain's version, RECIPE below and the list of ICU's
# data items (scripts/windows/icu-data.txt), so a second run finds the prefix complete and does nothing. Each
# library is its own step with its own stamp: a failed run resumes at the library that failed. A change of the
# ICU data list alone builds only ICU again (seed_from_prefix). Installs the toolchain and wine first (apt-get,
# as root).
#
# Prints the prefix's path as its last line. Each step logs to <cache>/build-<key>/<step>.log while the prefix is
# built, and those logs move to <prefix>/logs once it is complete (the build trees are then removed).
# Beside the prefixes: sources/ (the downloaded source packages) and wineprefix/ (the wine folder the toolchain
# file's emulator uses for the test programs).
#   KR_WINDOWS_JOBS   parallel jobs (default: nproc)
set -euo pipefail

# Bump when a recipe below (or cmake/windows-toolchain.cmake, which the CMake-built libraries use) changes
# what lands in the prefix.
RECIPE=1

HOST=x86_64-w64-mingw32
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
TOOLCHAIN=$ROOT/cmake/windows-toolchain.cmake
ICU_DATA_LIST=$ROOT/scripts/windows/icu-data.txt
CACHE=${KR_WINDOWS_CACHE:-$HOME/.cache/kovra-radar-windows}
JOBS=${KR_WINDOWS_JOBS:-$(nproc)}
SRC=$CACHE/sources

# Source packages, in build order (each one's libraries may use those before it).
LIBRARIES=(zlib libpng1.6 openssl curl tcl8.6 tk8.6 googletest simdjson cpp-httplib icu)

PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64
  dpkg-dev xz-utils bzip2 ca-certificates
  build-essential cmake make pkg-config python3 perl
  xvfb
  nlohmann-json3-dev
)

log() { printf '%s\n' "deps: $*" >&2; }
die() { log "error: $*"; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"
}

# --- the toolchain, wine and the build tools ---------------------------------------------------------------------

install_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# --- Debian's source packages ------------------------------------------------------------------------------------

# A deb-src twin of each "deb" entry of the system's sources, in a file of our own (so the system's file stays as
# it is), unless apt already knows the sources.
knows_sources() { [ -n "$(apt-cache showsrc --only-source zlib 2>/dev/null)" ]; }

ensure_deb_src() {
  if knows_sources; then return 0; fi
  local list=/etc/apt/sources.list.d/kovra-radar-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # deb822: every stanza whose Types include deb, with deb-src instead.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
      /etc/apt/sources.list.d/debian.sources | as_root tee "$list" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    list=/etc/apt/sources.list.d/kovra-radar-deb-src.list
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list | as_root tee "$list" >/dev/null
  fi
  [ -s "$list" ] || die "no Debian archive entry found in /etc/apt to add deb-src to"
  log "added $list; apt-get update"
  apt_get update -qq
  knows_sources || die "apt still knows no source packages"
}

# Versions apt knows for a source package, newest first.
source_versions() {
  local v sorted=()
  while read -r v; do
    local i=0
    while [ $i -lt ${#sorted[@]} ] && dpkg --compare-versions "${sorted[$i]}" gt "$v"; do i=$((i + 1)); done
    sorted=("${sorted[@]:0:$i}" "$v" "${sorted[@]:$i}")
  done < <(apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -u)
  printf '%s\n' "${sorted[@]}"
}

# Downloads (once) the newest version of a source package whose files the archive serves, and prints
# "<package> <version>". A version the index lists but the mirror cannot serve yet is skipped.
fetch_source() {
  local pkg=$1 v
  mkdir -p "$SRC"
  for v in $(source_versions "$pkg"); do
    if [ -f "$SRC/${pkg}_${v#*:}.dsc" ]; then echo "$pkg $v"; return 0; fi
    if (cd "$SRC" && apt-get source --download-only -qq -o APT::Sandbox::User=root "$pkg=$v" >/dev/null 2>&1); then
      echo "$pkg $v"; return 0
    fi
    log "$pkg $v: not served by the archive, trying an older version"
    rm -f "$SRC/${pkg}_${v#*:}.dsc"
  done
  die "no version of the source package $pkg could be downloaded"
}

# The versions of every source package, resolved once per state of apt's source index.
resolve_sources() {
  local index
  index=$(for p in "${LIBRARIES[@]}"; do apt-cache showsrc --only-source "$p" | grep -E '^(Package|Version):'; done |
    sha256sum | cut -c1-16)
  local resolved=$CACHE/resolved-$index
  if [ ! -s "$resolved" ]; then
    mkdir -p "$CACHE"
    local p
    for p in "${LIBRARIES[@]}"; do fetch_source "$p"; done >"$resolved.tmp"
    mv "$resolved.tmp" "$resolved"
  fi
  cat "$resolved"
}

# --- the prefix and its key --------------------------------------------------------------------------------------

toolchain_id() {
  echo "recipe $RECIPE"
  echo "icu-data $(sha256sum <"$ICU_DATA_LIST" | cut -c1-16)"
  dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev nlohmann-json3-dev
}

unpack() { # <package>: a fresh tree of the package's source, Debian's patches applied, in $BUILD/<package>/src
  local pkg=$1 dir=$BUILD/$1
  rm -rf "$dir"
  mkdir -p "$dir"
  dpkg-source -x -q "$SRC/${pkg}_${VERSION[$pkg]#*:}.dsc" "$dir/src" >/dev/null
  echo "$dir"
}

cross_env() {
  export CC=$HOST-gcc-posix CXX=$HOST-g++-posix AR=$HOST-ar RANLIB=$HOST-ranlib RC=$HOST-windres
  export WINDRES=$HOST-windres STRIP=$HOST-strip
  export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig PKG_CONFIG_PATH=
}

cmake_cross() { # <source dir> <build dir> [cmake options...]
  local src=$1 bld=$2
  shift 2
  cmake -S "$src" -B "$bld" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DKR_WINDOWS_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$bld" -j"$JOBS"
  cmake --install "$bld"
}

# --- one recipe per source package -------------------------------------------------------------------------------

build_zlib() {
  local d
  d=$(unpack zlib)
  cd "$d/src"
  CHOST=$HOST CFLAGS="-O2" ./configure --static --prefix="$PREFIX" --libdir="$PREFIX/lib"
  make -j"$JOBS" libz.a
  make install
}

build_libpng1.6() {
  local d
  d=$(unpack libpng1.6)
  cmake_cross "$d/src" "$d/build" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_BUILD_ZLIB=OFF -DZLIB_ROOT="$PREFIX" -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON
}

build_openssl() {
  local d
  d=$(unpack openssl)
  cd "$d/src"
  # The default configuration folder is the one only administrators may write to; the program trusts only its
  # own CA bundle and reads no configuration of its own from there.
  env -u CC -u CXX -u AR -u RANLIB -u RC ./Configure mingw64 --cross-compile-prefix=$HOST- CC=gcc-posix \
    CXX=g++-posix --prefix="$PREFIX" --libdir=lib --openssldir="C:/Program Files/Common Files/SSL" \
    no-shared no-module no-engine no-tests
  make -j"$JOBS" build_libs
  make install_dev
}

build_curl() {
  local d
  d=$(unpack curl)
  cmake_cross "$d/src" "$d/build" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
    -DCURL_USE_OPENSSL=ON -DOPENSSL_ROOT_DIR="$PREFIX" -DOPENSSL_USE_STATIC_LIBS=ON \
    -DCURL_USE_SCHANNEL=OFF -DCURL_WINDOWS_SSPI=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF \
    -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF \
    -DCURL_ZSTD=OFF -DCURL_USE_GSSAPI=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DHTTP_ONLY=ON \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_CA_FALLBACK=OFF -DENABLE_UNIX_SOCKETS=OFF \
    -DCURL_ZLIB=ON -DZLIB_ROOT="$PREFIX" -DENABLE_THREADED_RESOLVER=ON -DPICKY_COMPILER=OFF
}

build_tcl8.6() {
  local d
  d=$(unpack tcl8.6)
  cd "$d/src/win"
  ./configure --host=$HOST --prefix="$PREFIX" --enable-64bit --enable-threads --enable-shared
  # Tcl's zlib comes from the prefix (static, inside tcl86t.dll) instead of the prebuilt zlib1.dll in its tree.
  sed -i "s|\${ZLIB_DIR_NATIVE}/win64/libz.dll.a|$PREFIX/lib/libz.a|" Makefile
  grep -q "$PREFIX/lib/libz.a" Makefile || die "tcl8.6: the zlib line of win/Makefile was not found"
  make -j"$JOBS" ZLIB_DLL_FILE= binaries libraries
  make ZLIB_DLL_FILE= install-binaries install-libraries install-msgs install-tzdata
}

build_tk8.6() {
  # Tk builds against Tcl's build tree; a resumed run whose tree is gone builds Tcl again first.
  [ -f "$BUILD/tcl8.6/src/win/tclConfig.sh" ] || (build_tcl8.6)
  local d
  d=$(unpack tk8.6)
  cd "$d/src/win"
  ./configure --host=$HOST --prefix="$PREFIX" --enable-64bit --enable-threads --enable-shared \
    --with-tcl="$BUILD/tcl8.6/src/win"
  make -j"$JOBS"
  make install-binaries install-libraries
}

build_googletest() {
  local d
  d=$(unpack googletest)
  cmake_cross "$d/src" "$d/build" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
}

build_simdjson() {
  local d
  d=$(unpack simdjson)
  cmake_cross "$d/src" "$d/build" -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=ON
}

# cpp-httplib is one header in its source package; Debian ships it split and compiled, here it is used whole.
build_cpp-httplib() {
  local d
  d=$(unpack cpp-httplib)
  install -D -m 644 "$d/src/httplib.h" "$PREFIX/include/httplib.h"
  local version=${VERSION[cpp-httplib]#*:}
  version=${version%%[+-]*}
  mkdir -p "$PREFIX/lib/pkgconfig"
  cat >"$PREFIX/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$PREFIX
includedir=\${prefix}/include

Name: cpp-httplib
Description: A C++ HTTP/HTTPS server and client library (header only)
Version: $version
Requires: openssl zlib
Libs: -lws2_32 -lcrypt32
Cflags: -I\${includedir} -DCPPHTTPLIB_OPENSSL_SUPPORT -DCPPHTTPLIB_ZLIB_SUPPORT
EOF
}

# ICU cross-builds against a native build of the same tree (its tools make the data library).
build_icu() {
  local d
  d=$(unpack icu)
  mkdir -p "$d/native" "$d/cross"
  (
    cd "$d/native"
    env -u CC -u CXX -u AR -u RANLIB -u RC -u PKG_CONFIG_LIBDIR \
      "$d/src/source/configure" --disable-tests --disable-samples --disable-extras --disable-icuio \
      --disable-layoutex --enable-static --disable-shared
    env -u CC -u CXX -u AR -u RANLIB -u RC make -j"$JOBS"
  )
  # The data library holds only the items of scripts/windows/icu-data.txt. ICU's data filter works on the data's
  # sources, which Debian's source package does not have (only the prebuilt package, source/data/in/icudt*l.dat):
  # the native icupkg makes a package of the listed items from the prebuilt one, and the cross build packages it.
  local dat
  dat=$(echo "$d"/src/source/data/in/icudt*l.dat)
  [ -f "$dat" ] || die "icu: no prebuilt data package in source/data/in"
  mkdir -p "$d/items"
  "$d/native/bin/icupkg" -d "$d/items" -x '*' "$dat"
  "$d/native/bin/icupkg" -tl -s "$d/items" -a "$ICU_DATA_LIST" new "$d/kept.dat"
  mv -f "$d/kept.dat" "$dat"
  echo "icu: the data package keeps $("$d/native/bin/icupkg" -l "$dat" | wc -l) items"
  cd "$d/cross"
  CPPFLAGS="-DU_STATIC_IMPLEMENTATION" CFLAGS="-O2" CXXFLAGS="-O2" \
    "$d/src/source/configure" --host=$HOST --with-cross-build="$d/native" --prefix="$PREFIX" \
    --enable-static --disable-shared --disable-tests --disable-samples --disable-extras --disable-tools \
    --disable-icuio --disable-layoutex --with-data-packaging=static
  make -j"$JOBS"
  make install
  # mingw's static ICU libraries carry an "s" (libsicuuc.a), and the data library lands in bin/ as sicudt.a
  # while lib/ gets the empty stub; FindICU and icu-uc.pc want libicuuc.a, libicuin.a, libicudt.a.
  [ -s "$PREFIX/bin/sicudt.a" ] || die "icu: the data library was not built"
  mv -f "$PREFIX/bin/sicudt.a" "$PREFIX/lib/libicudt.a"
  rm -f "$PREFIX/lib/libsicudt.a"
  mv -f "$PREFIX/lib/libsicuuc.a" "$PREFIX/lib/libicuuc.a"
  mv -f "$PREFIX/lib/libsicuin.a" "$PREFIX/lib/libicuin.a"
}

# The header-only JSON library as installed from the archive (it has no code to build), with its CMake package.
install_nlohmann_json() {
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake" "$PREFIX/share/pkgconfig"
  rm -rf "$PREFIX/include/nlohmann" "$PREFIX/share/cmake/nlohmann_json"
  cp -a /usr/include/nlohmann "$PREFIX/include/"
  cp -a /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
  sed "s|-I/usr/include|-I$PREFIX/include|" /usr/share/pkgconfig/nlohmann_json.pc >"$PREFIX/share/pkgconfig/nlohmann_json.pc"
}

# A program using every library, linked the way the project links them and run under wine (test discovery and
# ctest through the toolchain's emulator), before the prefix is called ready.
probe_prefix() {
  local bld=$BUILD/probe
  rm -rf "$bld"
  cmake -S "$ROOT/scripts/windows/probe" -B "$bld" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DKR_WINDOWS_PREFIX="$PREFIX" \
    -DKR_SOURCE_DIR="$ROOT" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$bld" -j"$JOBS"
  # A wine server that outlives each test program by a while, so the tests do not each start one.
  WINEPREFIX=$CACHE/wineprefix wineserver -p10 >/dev/null 2>&1 || true
  (cd "$bld" && ctest --output-on-failure -j"$JOBS")
}

# --- running the steps -------------------------------------------------------------------------------------------

step() { # <name> <function>: runs once per prefix; output to the step's log, its tail shown on failure
  local name=$1 fn=$2 stamp=$PREFIX/.stamps/$1
  [ -f "$stamp" ] && return 0
  local logfile=$BUILD/$name.log start=$SECONDS
  mkdir -p "$BUILD" "$PREFIX/.stamps"
  log "building $name (log: $logfile)"
  if ! (set -euo pipefail; cross_env; "$fn") >"$logfile" 2>&1; then
    tail -n 40 "$logfile" >&2
    die "$name failed; see $logfile"
  fi
  log "$name done in $((SECONDS - start)) s"
  touch "$stamp"
}

wine_prefix() { # a wine folder for the test programs, made once
  local wp=$CACHE/wineprefix
  [ -f "$wp/.kr-ready" ] && return 0
  log "making the wine folder $wp"
  mkdir -p "$wp"
  WINEPREFIX=$wp WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wine wineboot -i >"$CACHE/wineboot.log" 2>&1 ||
    { tail -n 20 "$CACHE/wineboot.log" >&2; die "wineboot failed"; }
  WINEPREFIX=$wp wineserver -w || true
  touch "$wp/.kr-ready"
}

# A new prefix that differs from a complete one only in ICU's data items starts as a copy of it, with ICU's step
# and the probe to run again: ICU installs the same files over the copy's (the same version), its data library
# among them, and nothing built before ICU uses ICU. The copy's files that name the old prefix's path (pkg-config
# and CMake files, Tcl's configuration, paths compiled into libraries) name the new one instead, and the new
# build folder for the old one's: the paths differ only in the key, so a binary file keeps its layout.
seed_from_prefix() {
  local versions=$1 other
  for other in "$CACHE"/prefix-*/; do
    other=${other%/}
    [ "$other" != "$PREFIX" ] && [ -f "$other/READY" ] || continue
    cmp -s <(grep -v '^icu-data ' "$other/VERSIONS") <(grep -v '^icu-data ' <<<"$versions") || continue
    log "starting from $other (it differs only in ICU's data)"
    rm -rf "$PREFIX"
    cp -a "$other" "$PREFIX"
    rm -rf "$PREFIX/READY" "$PREFIX/.stamps/icu" "$PREFIX/.stamps/probe" "$PREFIX/logs/icu.log" \
      "$PREFIX/logs/probe.log"
    local other_build=$CACHE/build-${other##*/prefix-}
    [ ${#other} -eq ${#PREFIX} ] || die "prefix paths of different lengths: $other, $PREFIX"
    { grep -rlZF -e "$other" -e "$other_build" "$PREFIX" || [ $? -eq 1 ]; } |
      xargs -0 -r sed -i -e "s|$other|$PREFIX|g" -e "s|$other_build|$BUILD|g"
    return 0
  done
}

main() {
  mkdir -p "$CACHE"
  # One run at a time per cache; a second one waits and then finds the prefix complete.
  exec 9>"$CACHE/.lock"
  flock 9
  install_packages
  ensure_deb_src
  declare -gA VERSION=()
  local resolved pkg ver
  resolved=$(resolve_sources)
  while read -r pkg ver; do VERSION[$pkg]=$ver; done <<<"$resolved"
  local versions key
  versions=$( { toolchain_id; echo "$resolved"; } )
  key=$(sha256sum <<<"$versions" | cut -c1-16)
  PREFIX=$CACHE/prefix-$key
  BUILD=$CACHE/build-$key
  if [ ! -f "$PREFIX/READY" ]; then
    [ -d "$PREFIX/.stamps" ] || seed_from_prefix "$versions"
    mkdir -p "$PREFIX"
    echo "$versions" >"$PREFIX/VERSIONS"
    for pkg in "${LIBRARIES[@]}"; do step "$pkg" "build_$pkg"; done
    step nlohmann-json install_nlohmann_json
    wine_prefix
    step probe probe_prefix
    touch "$PREFIX/READY"
    # The build trees are large and no longer needed; their logs stay with the prefix.
    mkdir -p "$PREFIX/logs"
    mv "$BUILD"/*.log "$PREFIX/logs/" 2>/dev/null || true
    rm -rf "$BUILD"
    log "prefix complete: $PREFIX"
  fi
  wine_prefix
  echo "$PREFIX"
}

main "$@"
