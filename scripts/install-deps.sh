#!/usr/bin/env bash
# Installs what building and testing the installer needs on a Debian 12 machine (run as root).
# Safe to run again: it only adds what is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${INSTALLER_CACHE:-/var/cache/installer-build}

packages=(
  cmake ninja-build make
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  gcc-mingw-w64-i686-posix gcc-mingw-w64-x86-64-posix
  libz-mingw-w64-dev
  wine64
  googletest
  xvfb xauth xdotool imagemagick x11-utils xcompmgr
  locales-all
  fonts-arphic-uming
  dpkg-dev
  python3
  unzip libarchive-tools p7zip-full
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Source packages come from deb-src entries mirroring the binary suites.
src_list=/etc/apt/sources.list.d/installer-deb-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  cat > "$src_list" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# minizip comes from Debian's source package, unpacked into a cache outside the repository.
mkdir -p "$cache"
if [ ! -f "$cache/minizip-src/unzip.c" ]; then
  tmp=$(mktemp -d "$cache/fetch.XXXX")
  (cd "$tmp" && apt-get source --download-only minizip >/dev/null 2>&1 || { apt-get update -qq && apt-get source --download-only minizip >/dev/null; })
  dsc=$(ls "$tmp"/*.dsc | head -n 1)
  (cd "$tmp" && dpkg-source --no-check -x "$(basename "$dsc")" unpacked >/dev/null)
  src=$(find "$tmp/unpacked" -name unzip.c | head -n 1)
  [ -n "$src" ] || { echo "minizip source package has no unzip.c" >&2; exit 1; }
  dir=$(dirname "$src")
  rm -rf "$cache/minizip-src"
  cp -r "$dir" "$cache/minizip-src"
  rm -rf "$tmp"
fi
echo "$cache/minizip-src"
