#!/usr/bin/env bash
# Installs what building and testing KES needs from Debian's packages; quick when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."

# llvm brings llvm-symbolizer, which the sanitizers and the fuzzer need for readable stacks;
# libpng-dev is kes-log's PNG writer, libxml2-utils the xmllint that checks its GPX.
# python3-reportlab writes Server.pdf and Tab.pdf; poppler-utils (pdfinfo, pdftotext, pdfimages)
# lets the tests read them back.
packages=(cmake make g++ clang llvm libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
          g++-mingw-w64-i686 binutils-mingw-w64-i686 python3
          wine wine32:i386 wine64 xvfb xauth x11-apps imagemagick
          libpng-dev libxml2-utils python3-reportlab poppler-utils
          # kes-archive's libpq, and the PostgreSQL server its tests start
          postgresql libpq-dev
          # kes-zones reads KML with libxml2 and GeoJSON with jansson, found through pkg-config.
          libxml2-dev libjansson-dev pkg-config)
# kes-log's plot: cairo draws it, its lettering in DejaVu Sans
packages+=(libcairo2-dev fonts-dejavu-core)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

log=build/logs/deps.log
mkdir -p "$(dirname "$log")"
echo "Installing: ${missing[*]} (output in $log)"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
if ! { $sudo apt-get update &&
       DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
         "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "Installing the packages failed; the whole output is in $log" >&2
  exit 1
fi
