#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine.
# Safe to run again: it only installs what is missing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

pkgs=(cmake ninja-build g++ clang libgtest-dev libgmock-dev googletest libbenchmark-dev
      g++-mingw-w64-i686 g++-mingw-w64-i686-win32 g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
      nlohmann-json3-dev libfuzzer-14-dev libclang-rt-14-dev
      dmidecode libimage-exiftool-perl locales jq xxd python3 python3-jsonschema file binutils
      libcli11-dev libcpuid-dev lld
      chromium python3-websocket fonts-ipafont-gothic libsqlite3-dev sqlite3 postgresql libpq-dev)

missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

need_i386=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  need_i386=1
fi
for p in wine wine32:i386 wine64; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ] || [ $need_i386 -eq 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine answers GetACP() from the locale: ja_JP.UTF-8 gives code page 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  if ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen
fi

# Google Benchmark for the Windows build: Debian ships it built for the native
# architecture only, so the cross build compiles Debian's source package of it
# (build/deps/benchmark).
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"
if [ ! -f "$deps/benchmark/CMakeLists.txt" ]; then
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ &&
     ! grep -qs '^deb-src ' /etc/apt/sources.list; then
    $SUDO tee /etc/apt/sources.list.d/tavilon-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    $SUDO apt-get update -q
  fi
  rm -rf "$deps/benchmark-src"
  mkdir -p "$deps/benchmark-src"
  (cd "$deps/benchmark-src" && apt-get source --download-only benchmark >/dev/null 2>&1) || {
    $SUDO apt-get update -q
    (cd "$deps/benchmark-src" && apt-get source --download-only benchmark)
  }
  tar -xzf "$deps"/benchmark-src/benchmark_*.orig.tar.gz -C "$deps/benchmark-src"
  rm -rf "$deps/benchmark"
  mv "$deps"/benchmark-src/benchmark-*/ "$deps/benchmark"
  rm -rf "$deps/benchmark-src"
fi
