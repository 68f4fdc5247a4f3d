#!/usr/bin/env bash
# Installs the host tools and cross-builds the third-party libraries of Brightwall Setup
# for 32-bit Windows (i686-w64-mingw32, POSIX thread model), from Debian's own source
# packages. Results go to a cache outside the work tree and are described for CMake
# in $CACHE/deps.cmake. Safe to run again: a run with nothing to do prints one line.
#
#   tools/deps.sh                      build what is missing
#   BW_DEPS_CACHE=/path tools/deps.sh  use another cache folder
#   BW_DEPS_NO_WINE=1 tools/deps.sh    build and link the checks, but do not run them
#   BW_DEPS_KEEP_WORK=1 tools/deps.sh  keep a failed stage's build folder (in $CACHE/tmp)
#   tools/deps.sh --bench              also the benchmark's tools (7-Zip's console 7za.exe);
#                                      their paths go to $CACHE/bench.env
#
# See tools/deps/README.md.
set -euo pipefail
shopt -s inherit_errexit

DEPS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/deps"
CACHE="${BW_DEPS_CACHE:-$HOME/.cache/brightwall-deps}"
LOGS="$CACHE/logs"
JOBS="$(nproc)"
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo

TARGET=i686-w64-mingw32
TARGET_CC="$TARGET-gcc-posix"
TARGET_CXX="$TARGET-g++-posix"
TARGET_CFLAGS="-O2 -DNDEBUG"
TOOLCHAIN_FILE="$DEPS_DIR/mingw-i686.cmake"

HOST_PACKAGES=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  mingw-w64-tools binutils-mingw-w64-i686
  wine wine32:i386 wine64 xvfb xauth
  cmake ninja-build make 7zip thrift-compiler
  libboost-dev liblzma-dev libssl-dev pkg-config
  python3-pytest python3-pytest-xdist python3-cryptography imagemagick dpkg-dev ca-certificates
  xdotool openbox fonts-noto-core fonts-noto-cjk
  librsvg2-bin optipng fontconfig fonts-open-sans fonts-dejavu-core
  osslsigncode openssl
)
# Packages whose version is part of every stage's key: a new compiler or runtime
# means a rebuild.
TOOLCHAIN_PACKAGES=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
                    binutils-mingw-w64-i686 mingw-w64-i686-dev)

SOURCES_FILE=/etc/apt/sources.list.d/brightwall-src.sources

# 7-Zip's own GNU make rules (7zip_gcc.mak) driven by tools/deps/7z-extract.mak.
SEVENZIP_MAKE_FLAGS=(
  IS_MINGW=1 "MY_MKDIR=mkdir -p"
  "CC=$TARGET_CC" "CXX=$TARGET_CXX" "RC=$TARGET-windres"
  "CFLAGS_WARN_WALL=-Wall -Wextra"
  LFLAGS_STRIP=-s
  "LD_arch=-Wl,--enable-stdcall-fixup -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1 -Wl,--major-os-version,5 -Wl,--minor-os-version,1"
)
LZMADEC_HEADERS=(LzmaDec.h 7zTypes.h Precomp.h Compiler.h)

COMMON_CMAKE_FLAGS=(
  -G Ninja
  "-DCMAKE_TOOLCHAIN_FILE=$TOOLCHAIN_FILE"
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS_RELEASE=$TARGET_CFLAGS"
  "-DCMAKE_CXX_FLAGS_RELEASE=$TARGET_CFLAGS"
  -DCMAKE_CXX_STANDARD=17
  -DBUILD_SHARED_LIBS=OFF
)
THRIFT_CMAKE_FLAGS=(
  -DBUILD_COMPILER=OFF -DBUILD_LIBRARIES=ON -DBUILD_TESTING=OFF -DBUILD_TUTORIALS=OFF
  -DWITH_CPP=ON -DBUILD_CPP=ON
  -DWITH_OPENSSL=OFF -DWITH_ZLIB=OFF -DWITH_LIBEVENT=OFF -DWITH_QT5=OFF
  -DWITH_AS3=OFF -DWITH_C_GLIB=OFF -DBUILD_C_GLIB=OFF -DWITH_JAVA=OFF -DBUILD_JAVA=OFF
  -DWITH_JAVASCRIPT=OFF -DBUILD_JAVASCRIPT=OFF -DWITH_NODEJS=OFF -DBUILD_NODEJS=OFF
  -DWITH_PYTHON=OFF -DBUILD_PYTHON=OFF
)
# libcrypto only, static, portable C: the installer takes MD5 from it and nothing that
# would reach the network, load modules or start threads.
OPENSSL_CONFIGURE_FLAGS=(
  mingw no-shared no-asm no-engine no-sock no-dso no-async no-threads no-tests
  no-ui-console no-autoload-config no-module no-legacy
)

GTEST_CMAKE_FLAGS=(
  -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  -Dgtest_disable_pthreads=OFF -Dgtest_build_tests=OFF -Dgtest_build_samples=OFF
  -Dgmock_build_tests=OFF
)

BUILT=0        # set when any stage was built in this run
WORK=""        # temp folder of the stage being built, removed on exit
APT_UPDATED=0  # apt-get update already ran in this run
APT_STALE=0    # apt's sources changed since its lists were fetched

# ---------------------------------------------------------------------------- helpers

say() { echo "deps: $*"; }

die() {
  echo "deps: error: $*" >&2
  exit 1
}

cleanup() {
  if [ -n "$WORK" ] && [ -z "${BW_DEPS_KEEP_WORK:-}" ]; then
    rm -rf "$WORK"
  fi
}
trap cleanup EXIT

# The end of a build log, long command lines cut short.
show_log_tail() { tail -n 30 "$1" | cut -c1-300 >&2; }

# Runs "$@" with its output in a log; on failure shows the log's tail and stops.
run_logged() {
  local log="$1" what="$2"
  shift 2
  if ! "$@" >>"$log" 2>&1; then
    echo "deps: error: $what failed; last lines of $log:" >&2
    show_log_tail "$log"
    exit 1
  fi
}

short_hash() { sha256sum | cut -c1-8; }

package_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }

is_installed() {
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)" = "ii " ]
}

# Versions of the toolchain packages, one line, part of every stage key.
toolchain_id() {
  local p
  for p in "${TOOLCHAIN_PACKAGES[@]}"; do
    printf '%s=%s ' "$p" "$(package_version "$p")"
  done
}

# ---------------------------------------------------------------- host packages (apt)

apt_update_once() {
  [ "$APT_UPDATED" = 1 ] && return
  say "apt-get update"
  run_logged "$LOGS/apt.log" "apt-get update" $SUDO apt-get update -q
  APT_UPDATED=1
  APT_STALE=0
}

ensure_i386_architecture() {
  dpkg --print-foreign-architectures | grep -x i386 >/dev/null && return
  say "adding the i386 architecture (for wine32)"
  run_logged "$LOGS/apt.log" "dpkg --add-architecture i386" $SUDO dpkg --add-architecture i386
  APT_STALE=1
}

has_deb_src() {
  grep -sqE '^[[:space:]]*(deb-src[[:space:]]|Types:.*[[:space:]]deb-src([[:space:]]|$))' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources
}

# Source entries for Debian 12, so that apt-get source finds the packages built here.
enable_deb_src() {
  has_deb_src && return
  say "enabling Debian source packages in $SOURCES_FILE"
  $SUDO tee "$SOURCES_FILE" >/dev/null <<'EOF'
# Written by Brightwall's tools/deps.sh: source packages for the cross-built dependencies.
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  APT_STALE=1
}

# True when every package of HOST_PACKAGES is installed (one dpkg-query for all).
all_host_packages_installed() {
  local states
  states="$(dpkg-query -W -f='${db:Status-Abbrev}\n' "${HOST_PACKAGES[@]}" 2>/dev/null)" || return 1
  [ "$(grep -c '^ii ' <<<"$states")" = "${#HOST_PACKAGES[@]}" ]
}

install_host_packages() {
  local missing=() p
  if ! all_host_packages_installed; then
    for p in "${HOST_PACKAGES[@]}"; do
      is_installed "$p" || missing+=("$p")
    done
  fi
  if [ "${#missing[@]}" != 0 ]; then
    apt_update_once
    say "installing ${missing[*]}"
    run_logged "$LOGS/apt.log" "apt-get install" \
      $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  fi
  [ "$APT_STALE" = 0 ] || apt_update_once
}

# Highest version of a Debian source package that apt can fetch.
source_version() {
  local pkg="$1" best="" v
  while read -r v; do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best="$v"; fi
  done < <(apt-cache showsrc --only-source "$pkg" 2>/dev/null | sed -n 's/^Version: //p')
  echo "$best"
}

# Like source_version, but refreshes apt's lists once when the package is unknown.
require_source_version() {
  local v
  v="$(source_version "$1")"
  if [ -z "$v" ]; then
    apt_update_once
    v="$(source_version "$1")"
  fi
  [ -n "$v" ] || die "apt-get cannot find the source package '$1' (are deb-src entries enabled?)"
  echo "$v"
}

# Versions of a Debian source package that apt knows, newest first.
source_versions_newest_first() {
  local v sorted=() i
  while read -r v; do
    i=${#sorted[@]}
    sorted+=("$v")
    while [ "$i" -gt 0 ] && dpkg --compare-versions "$v" gt "${sorted[i-1]}"; do
      sorted[i]="${sorted[i-1]}"
      sorted[i-1]="$v"
      i=$((i - 1))
    done
  done < <(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
  printf '%s\n' "${sorted[@]}"
}

# Whether the archive still serves the .dsc of a source version: apt's lists of a
# security suite can be ahead of its mirror.
source_is_served() {
  local pkg="$1" version="$2" probe uri rc
  probe="$(mktemp -d "$CACHE/.probe.XXXXXX")"
  uri="$(cd "$probe" && apt-get source --print-uris -q "$pkg=$version" 2>/dev/null |
         sed -n "s/^'\([^']*\.dsc\)'.*/\1/p")"
  rc=1
  if [ -n "$uri" ] &&
     /usr/lib/apt/apt-helper download-file "$uri" "$probe/probe.dsc" >/dev/null 2>&1; then
    rc=0
  fi
  rm -rf "$probe"
  return "$rc"
}

# served_source_version PACKAGE NAME BUILDER [FILES...]: the newest version of the
# package already built with this recipe, else the newest one the archive serves.
# Only a stage that is not cached asks the network.
served_source_version() {
  local pkg="$1" name="$2" builder="$3" key v versions
  shift 3
  key="$(stage_key "$builder" "$@")"
  mapfile -t versions < <(source_versions_newest_first "$pkg")
  if [ "${#versions[@]}" = 0 ] || [ -z "${versions[0]}" ]; then
    apt_update_once
    mapfile -t versions < <(source_versions_newest_first "$pkg")
  fi
  for v in "${versions[@]}"; do
    [ -n "$v" ] && [ -d "$CACHE/$name-$v-$key" ] && { echo "$v"; return; }
  done
  for v in "${versions[@]}"; do
    [ -n "$v" ] && source_is_served "$pkg" "$v" && { echo "$v"; return; }
  done
  die "apt-get cannot fetch any version of the source package '$pkg'"
}

# ------------------------------------------------------------------------ build stages
# A stage builds into $WORK and installs into $WORK/destdir/<final folder>; only after
# the whole stage (checks included) succeeded is that folder moved into the cache, so
# a failed stage never looks built. The stage key is the Debian source version and a
# hash of the stage's recipe: its function, its files, flags and the toolchain version.

# Prints the step in the log and remembers it for the error message.
step() {
  echo "$1" >"$WORK/.step"
  printf '\n==> %s\n' "$1"
}

# Downloads and unpacks a Debian source package into $WORK/src/tree; prints the path.
fetch_source() {
  local pkg="$1" version="$2"
  step "fetching Debian source $pkg $version" >&2
  mkdir -p "$WORK/src"
  (cd "$WORK/src" && apt-get source --download-only -q "$pkg=$version") >&2
  (cd "$WORK/src" && dpkg-source -x "${pkg}_${version#*:}.dsc" tree) >&2
  echo "$WORK/src/tree"
}

cmake_build_install() {
  local src="$1" dest="$2"
  shift 2
  step "configuring"
  cmake -S "$src" -B "$WORK/build" "${COMMON_CMAKE_FLAGS[@]}" "-DCMAKE_INSTALL_PREFIX=$dest" "$@"
  step "building"
  cmake --build "$WORK/build" -j "$JOBS"
  step "installing"
  DESTDIR="$WORK/destdir" cmake --install "$WORK/build"
}

# Runs a check program built for the target under wine, in a wine prefix of our own.
run_on_target() {
  if [ -n "${BW_DEPS_NO_WINE:-}" ] || ! command -v wine >/dev/null; then
    echo "(not run: wine unavailable or BW_DEPS_NO_WINE set)"
    return 0
  fi
  WINEPREFIX="$CACHE/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    timeout 300 wine "$@" </dev/null 9>&-  # wineserver outlives us: keep it off the lock
}

dll_names() { "$TARGET-objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

# The DLL exports CreateObject and imports only Windows' own DLLs (no mingw runtime).
check_7z_dll() {
  local dll="$1" name
  "$TARGET-objdump" -p "$dll" | grep -E '\] CreateObject$' >/dev/null || {
    echo "7z.dll does not export CreateObject"
    return 1
  }
  for name in $(dll_names "$dll"); do
    case "${name,,}" in
      kernel32.dll | user32.dll | advapi32.dll | oleaut32.dll | ole32.dll | msvcrt.dll) ;;
      *) echo "7z.dll imports $name, expected system DLLs only"; return 1 ;;
    esac
  done
}

# 7z.dll (extract-only 7z handler) and liblzmadec.a (LZMA SDK decoder), one source.
build_7zip() {
  local version="$1" dest="$2" src prefix obj
  prefix="$WORK/destdir$dest"
  obj="$WORK/obj"
  src="$(fetch_source 7zip "$version")"

  step "building 7z.dll (Format7zExtract)"
  # Without its link time, so that the installer that embeds it is the same file whichever
  # machine built the dependencies.
  make -C "$src/CPP/7zip/Bundles/Format7zExtract" -f "$DEPS_DIR/7z-extract.mak" \
    -j "$JOBS" "O=$obj" "${SEVENZIP_MAKE_FLAGS[@]}" \
    "LD_arch=-Wl,--enable-stdcall-fixup -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1 -Wl,--major-os-version,5 -Wl,--minor-os-version,1 -Wl,--no-insert-timestamp"
  install -D -m 644 "$obj/7z.dll" "$prefix/bin/7z.dll"
  "$TARGET-strip" --strip-all "$prefix/bin/7z.dll"
  # strip stamps the file with the time it ran: the header's time goes back to zero.
  /usr/bin/python3 -c 'import struct, sys
with open(sys.argv[1], "r+b") as f:
    f.seek(0x3C)
    f.seek(struct.unpack("<I", f.read(4))[0] + 8)
    f.write(bytes(4))' "$prefix/bin/7z.dll"
  check_7z_dll "$prefix/bin/7z.dll"

  step "building liblzmadec.a"
  mkdir -p "$obj/lzma" "$prefix/lib" "$prefix/include/lzmasdk"
  # shellcheck disable=SC2086 # TARGET_CFLAGS is a list of flags
  "$TARGET_CC" $TARGET_CFLAGS -Wall -Wextra -c "$src/C/LzmaDec.c" -o "$obj/lzma/LzmaDec.o"
  "$TARGET-ar" rcs "$prefix/lib/liblzmadec.a" "$obj/lzma/LzmaDec.o"
  local h
  for h in "${LZMADEC_HEADERS[@]}"; do
    install -m 644 "$src/C/$h" "$prefix/include/lzmasdk/$h"
  done

  step "checking 7z.dll and liblzmadec.a on the target"
  mkdir -p "$WORK/check"
  "$TARGET_CC" -O2 -static -o "$WORK/check/check-7z.exe" "$DEPS_DIR/check-7z.c"
  "$TARGET_CC" -O2 -Wall -Wextra -Werror -static -isystem "$prefix/include/lzmasdk" \
    -o "$WORK/check/check-lzmadec.exe" "$DEPS_DIR/check-lzmadec.c" "$prefix/lib/liblzmadec.a"
  seq 1 20000 >"$WORK/check/sample.txt"
  /usr/bin/python3 -c 'import lzma, sys
data = open(sys.argv[1], "rb").read()
open(sys.argv[2], "wb").write(lzma.compress(data, format=lzma.FORMAT_ALONE))' \
    "$WORK/check/sample.txt" "$WORK/check/sample.lzma"
  cp "$prefix/bin/7z.dll" "$WORK/check/"
  (cd "$WORK/check" && run_on_target check-7z.exe 7z.dll)
  (cd "$WORK/check" && run_on_target check-lzmadec.exe sample.lzma sample.txt)
}

# 7za.exe, 7-Zip's stand-alone console archiver (the Alone bundle, which has a GNU make
# file of its own), from the same source as 7z.dll: the benchmark's unpacking floor.
build_7za() {
  local version="$1" dest="$2" src prefix obj
  prefix="$WORK/destdir$dest"
  obj="$WORK/obj"
  src="$(fetch_source 7zip "$version")"
  step "building 7za.exe (Alone)"
  make -C "$src/CPP/7zip/Bundles/Alone" -f makefile.gcc -j "$JOBS" "O=$obj" \
    "${SEVENZIP_MAKE_FLAGS[@]}" "LD_arch=-static -Wl,--enable-stdcall-fixup"
  install -D -m 755 "$obj/7za.exe" "$prefix/bin/7za.exe"
  step "checking 7za.exe on the target"
  (cd "$prefix/bin" && run_on_target 7za.exe i >/dev/null)
}

# A folder holding only boost/ (a link to the host's header-only Boost), so that the
# cross compiler never sees the rest of /usr/include.
build_boost_include() {
  local version="$1" dest="$2"
  step "linking the host's Boost headers"
  [ -f /usr/include/boost/version.hpp ] || { echo "libboost-dev headers missing"; return 1; }
  mkdir -p "$WORK/destdir$dest/include"
  ln -s /usr/include/boost "$WORK/destdir$dest/include/boost"
}

# libthrift.a: lib/cpp only, with the Windows named-pipe transports.
build_thrift() {
  local version="$1" dest="$2" src prefix
  prefix="$WORK/destdir$dest"
  src="$(fetch_source thrift "$version")"
  step "patching for mingw-w64"
  patch -d "$src" -p1 --forward <"$DEPS_DIR/thrift-mingw-headers.patch"
  cmake_build_install "$src" "$dest" "${THRIFT_CMAKE_FLAGS[@]}" \
    "-DBoost_INCLUDE_DIR=$BOOST_INCLUDE"

  step "checking libthrift.a (named-pipe server and client)"
  mkdir -p "$WORK/check"
  "$TARGET_CXX" -std=c++17 -O2 -static -isystem "$prefix/include" -isystem "$BOOST_INCLUDE" \
    -o "$WORK/check/check-thrift.exe" "$DEPS_DIR/check-thrift.cpp" "$prefix/lib/libthrift.a" \
    -lws2_32 -ladvapi32 -lshlwapi
  (cd "$WORK/check" && run_on_target check-thrift.exe)
}

# libgtest.a, libgtest_main.a, libgmock.a, libgmock_main.a.
build_googletest() {
  local version="$1" dest="$2" src prefix
  prefix="$WORK/destdir$dest"
  src="$(fetch_source googletest "$version")"
  cmake_build_install "$src" "$dest" "${GTEST_CMAKE_FLAGS[@]}"

  step "checking GoogleTest and GoogleMock"
  mkdir -p "$WORK/check"
  "$TARGET_CXX" -std=c++17 -O2 -static -isystem "$prefix/include" \
    -o "$WORK/check/check-gtest.exe" "$DEPS_DIR/check-gtest.cpp" \
    "$prefix/lib/libgmock_main.a" "$prefix/lib/libgmock.a" "$prefix/lib/libgtest.a"
  (cd "$WORK/check" && run_on_target check-gtest.exe)
}

# libcrypto.a (OpenSSL), with its headers.
build_openssl() {
  local version="$1" dest="$2" src prefix name
  prefix="$WORK/destdir$dest"
  src="$(fetch_source openssl "$version")"
  step "configuring libcrypto"
  # shellcheck disable=SC2086 # TARGET_CFLAGS is a list of flags
  (cd "$src" && ./Configure "${OPENSSL_CONFIGURE_FLAGS[@]}" "CROSS_COMPILE=$TARGET-" \
    CC=gcc-posix $TARGET_CFLAGS)
  step "building libcrypto.a"
  make -C "$src" -j "$JOBS" build_generated
  make -C "$src" -j "$JOBS" libcrypto.a
  install -D -m 644 "$src/libcrypto.a" "$prefix/lib/libcrypto.a"
  mkdir -p "$prefix/include"
  cp -r "$src/include/openssl" "$prefix/include/"

  step "checking libcrypto.a (MD5 and its block function)"
  mkdir -p "$WORK/check"
  "$TARGET_CC" -O2 -Wall -Wextra -Werror -static -isystem "$prefix/include" \
    -o "$WORK/check/check-crypto.exe" "$DEPS_DIR/check-crypto.c" "$prefix/lib/libcrypto.a"
  for name in $(dll_names "$WORK/check/check-crypto.exe"); do
    case "${name,,}" in
      kernel32.dll | msvcrt.dll) ;;
      *) echo "MD5 from libcrypto.a imports $name"; return 1 ;;
    esac
  done
  (cd "$WORK/check" && run_on_target check-crypto.exe)
}

# Functions every stage uses; their text is part of each stage key.
STAGE_HELPERS=(step fetch_source cmake_build_install run_on_target dll_names check_7z_dll)

# stage_key BUILDER [FILES...]: the hash of a stage's recipe. The flags name files of
# tools/deps by absolute path; the checkout's location is left out of the key so that
# every clone (CI's too) shares the cache.
stage_key() {
  local builder="$1" flags
  shift
  flags="$(declare -p SEVENZIP_MAKE_FLAGS LZMADEC_HEADERS COMMON_CMAKE_FLAGS \
    THRIFT_CMAKE_FLAGS GTEST_CMAKE_FLAGS TARGET_CFLAGS)"
  {
    declare -f "$builder" "${STAGE_HELPERS[@]}"
    echo "${flags//"$DEPS_DIR"/tools/deps}"
    echo "$TOOLCHAIN_ID"
    [ "$#" = 0 ] || cat "$@"
  } | short_hash
}

# stage NAME VERSION BUILDER [FILES...]: sets STAGE_DIR to the stage's cache folder,
# building it first when it is not there yet.
stage() {
  local name="$1" version="$2" builder="$3"
  shift 3
  local key
  key="$(stage_key "$builder" "$@")"
  STAGE_DIR="$CACHE/$name-$version-$key"
  [ -d "$STAGE_DIR" ] && return

  local log="$LOGS/$name-$version-$key.log"
  say "building $name $version for $TARGET ..."
  mkdir -p "$CACHE/tmp"
  WORK="$(mktemp -d "$CACHE/tmp/$name.XXXXXX")"
  : >"$log"
  local rc=0
  set +e
  (
    set -euo pipefail
    "$builder" "$version" "$STAGE_DIR"
  ) >>"$log" 2>&1
  rc=$?
  set -e
  if [ "$rc" != 0 ]; then
    echo "deps: error: $name $version: '$(cat "$WORK/.step" 2>/dev/null)' failed" \
      "(log: $log); last lines:" >&2
    show_log_tail "$log"
    [ -n "${BW_DEPS_KEEP_WORK:-}" ] || echo "deps: (BW_DEPS_KEEP_WORK=1 keeps the build folder)" >&2
    exit 1
  fi
  mv "$WORK/destdir$STAGE_DIR" "$STAGE_DIR"
  rm -rf "$WORK"
  WORK=""
  BUILT=1
}

# ------------------------------------------------------------------------- deps.cmake

write_deps_cmake() {
  local out="$CACHE/deps.cmake" tmp
  tmp="$(mktemp "$CACHE/.deps.cmake.XXXXXX")"
  chmod 644 "$tmp"
  cat >"$tmp" <<EOF
# Generated by Brightwall's tools/deps.sh; do not edit. Cross-built for $TARGET.
set(BW_DEPS_PREFIX_7ZIP   "$SEVENZIP_PREFIX")
set(BW_7Z_DLL             "$SEVENZIP_PREFIX/bin/7z.dll")
set(BW_LZMASDK_INCLUDE    "$SEVENZIP_PREFIX/include/lzmasdk")
set(BW_LZMASDK_LIB        "$SEVENZIP_PREFIX/lib/liblzmadec.a")
set(BW_THRIFT_PREFIX      "$THRIFT_PREFIX")
set(BW_BOOST_INCLUDE      "$BOOST_INCLUDE")
set(BW_GTEST_PREFIX       "$GTEST_PREFIX")
set(BW_OPENSSL_PREFIX     "$OPENSSL_PREFIX")
set(BW_THRIFT_COMPILER    "$(command -v thrift)")
set(BW_SEVENZIP_HOST      "$(command -v 7zz)")
EOF
  # Replaced only when it changed, so that CMake does not re-configure for nothing.
  if cmp -s "$tmp" "$out"; then
    rm -f "$tmp"
  else
    mv "$tmp" "$out"
    [ "$BUILT" = 1 ] || say "updated $out"
  fi
}

# ------------------------------------------------------------------------------- main

main() {
  mkdir -p "$CACHE"
  CACHE="$(cd "$CACHE" && pwd)"
  LOGS="$CACHE/logs"
  mkdir -p "$LOGS"
  exec 9>"$CACHE/.lock"
  flock 9
  rm -rf "$CACHE/tmp"  # left by an interrupted run; no other run is active now

  ensure_i386_architecture
  enable_deb_src
  install_host_packages
  command -v "$TARGET_CXX" >/dev/null || die "$TARGET_CXX not found after installing packages"

  TOOLCHAIN_ID="$(toolchain_id)"
  local boost_version sevenzip_version thrift_version gtest_version openssl_version
  boost_version="$(package_version libboost-dev)"
  [ -n "$boost_version" ] || die "libboost-dev is not installed"
  sevenzip_version="$(require_source_version 7zip)"
  thrift_version="$(require_source_version thrift)"
  gtest_version="$(require_source_version googletest)"

  stage boost "$boost_version" build_boost_include
  BOOST_INCLUDE="$STAGE_DIR/include"

  stage 7zip "$sevenzip_version" build_7zip \
    "$DEPS_DIR/7z-extract.mak" "$DEPS_DIR/xp_imports.c" "$DEPS_DIR/check-7z.c" \
    "$DEPS_DIR/check-lzmadec.c"
  SEVENZIP_PREFIX="$STAGE_DIR"

  stage thrift "$thrift_version" build_thrift \
    "$TOOLCHAIN_FILE" "$DEPS_DIR/thrift-mingw-headers.patch" "$DEPS_DIR/check-thrift.cpp" \
    <(echo "boost $boost_version")
  THRIFT_PREFIX="$STAGE_DIR"

  stage googletest "$gtest_version" build_googletest \
    "$TOOLCHAIN_FILE" "$DEPS_DIR/check-gtest.cpp"
  GTEST_PREFIX="$STAGE_DIR"

  local openssl_files=("$DEPS_DIR/check-crypto.c")
  openssl_version="$(served_source_version openssl openssl build_openssl "${openssl_files[@]}" \
    <(declare -p OPENSSL_CONFIGURE_FLAGS))"
  stage openssl "$openssl_version" build_openssl "${openssl_files[@]}" \
    <(declare -p OPENSSL_CONFIGURE_FLAGS)
  OPENSSL_PREFIX="$STAGE_DIR"

  if [ "${1:-}" = --bench ]; then
    stage 7zip-alone "$sevenzip_version" build_7za
    printf 'BW_7ZA_EXE=%q\n' "$STAGE_DIR/bin/7za.exe" >"$CACHE/bench.env"
  fi

  write_deps_cmake
  if [ "$BUILT" = 1 ]; then
    echo "$CACHE/deps.cmake"
  else
    say "all cached"
  fi
}

main "$@"
