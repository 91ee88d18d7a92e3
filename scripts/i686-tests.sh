#!/usr/bin/env bash
# The shipped 32-bit program, tested as users get it: its form (PE32 GUI program, manifest, payload
# in read-only data), its test programs under 32-bit Wine with code page 936, and one whole
# installation driven by clicks on an Xvfb display. This machine's kernel runs no 32-bit Linux code,
# so 32-bit Wine runs on an emulated CPU (qemu-i386 through binfmt_misc), several times slower than
# native. Run by scripts/test.sh after the x86_64 tests.
# Usage: scripts/i686-tests.sh [BUILD-DIR]   (default build/i686, built by scripts/build.sh i686)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=$(cd "${1:-build/i686}" && pwd)
setup="$build/wizard/setup.exe"
archive="$build/payload/ombrel.zip"
for needed in "$setup" "$archive" "$build/tests/e2e/window_rect.exe"; do
  [ -f "$needed" ] || { echo "i686: $needed is not built" >&2; exit 1; }
done

began=$SECONDS
step() { echo "i686: $1 ($((SECONDS - began)) s)"; }

# --- The emulated CPU and the 32-bit loader (idempotent; the 64-bit Wine stays as it is) ---------
# qemu-user comes from bookworm-backports: bookworm's own 7.2 scans the whole 4 GB guest address
# space on every mmap without a fixed address, which Wine does thousands of times per process start
# (about a minute of CPU per process there, about a second with 10.0).
binfmt=/proc/sys/fs/binfmt_misc
i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
qemu_wanted=1:8.1
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
qemu_current() {
  installed qemu-user &&
    dpkg --compare-versions "$(dpkg-query -W -f='${Version}' qemu-user)" ge "$qemu_wanted"
}
if [ "$(id -u)" = 0 ]; then
  if ! qemu_current || ! installed wine32:i386; then
    export DEBIAN_FRONTEND=noninteractive
    backports=/etc/apt/sources.list.d/bookworm-backports.sources
    if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
      printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm-backports' \
        'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' >"$backports"
    fi
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends -t bookworm-backports qemu-user >/dev/null
    apt-get install -y -qq --no-install-recommends wine32:i386 >/dev/null
  fi
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
  # F: the kernel opens the emulator at registration, so it also serves programs started in other
  # mount trees; it also keeps that file open, so a registration made before an upgrade would keep
  # the old emulator. Registered afresh on every run.
  [ ! -e "$binfmt/qemu-i386" ] || echo -1 >"$binfmt/qemu-i386"
  printf '%s' ":qemu-i386:M::$i386_magic:$i386_mask:/usr/bin/qemu-i386:OCF" >"$binfmt/register"
fi
if ! qemu_current; then
  echo "i686: qemu-user $qemu_wanted or later is needed (run as root once to set it up)" >&2
  exit 1
fi
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "i686: the 32-bit Wine loader does not start (run as root once to set up qemu-i386 and wine32)" >&2
  exit 1
fi
step "emulation ready"

# --- The form of the product ------------------------------------------------------------------------
python3 tests/product_form/check_product.py "$setup" "$archive"

# --- The 32-bit prefix: made once per build folder; every program runs in a fresh copy of it, on an
# X display of its own (scripts/wine-run.sh, tests/e2e/drive_wizard.py) ------------------------------
export WINE=/usr/lib/wine/wine WINEARCH=win32
template="$build/wineprefix-template"
bash scripts/wine-prefix.sh "$template"
export WINEPREFIX_TEMPLATE="$template"
step "32-bit prefix ready"

# Everything runs several times slower on the emulated CPU: every wait of the tests for what is bound
# to come (a window, a process, a prompt; about half a minute to a minute natively) gets four times as
# long (tests/support/test_time.h, tests/e2e/drive_wizard.py).
export INSTALLER_TEST_TIME_SCALE=4

# --- Side by side, one program per core: each emulated program keeps about one core busy ----------
logs="$build/i686-test-logs"
rm -rf "$logs"
mkdir -p "$logs"
# The longest first, so that the run takes about as long as the longest program.
longest_first=(wizard_tests extract_adversarial_tests runtime_tests kit_tests installation)
programs=()
for exe in "$build"/tests/*/*_tests.exe; do
  name=$(basename "$exe" .exe)
  [[ " ${longest_first[*]} " == *" $name "* ]] || programs+=("$name")
done
programs=("${longest_first[@]}" "${programs[@]}")
cores=$(nproc)

run_logged() {  # NAME COMMAND...: runs in the background, its output in $logs/NAME.log
  local name=$1
  shift
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || true; done
  (
    start=$SECONDS
    rc=0
    timeout -k 30 1200 "$@" >"$logs/$name.log" 2>&1 </dev/null || rc=$?
    echo "i686: $name: $([ $rc = 0 ] && echo passed || echo "FAILED ($rc)") in $((SECONDS - start)) s"
    echo $rc >"$logs/$name.rc"
  ) &
}

for name in "${programs[@]}"; do
  if [ "$name" = installation ]; then
    run_logged installation python3 tests/e2e/drive_wizard.py install --wine "$WINE" --prefix "$template" \
      --program "$setup" --helper "$build/tests/e2e/window_rect.exe" --archive "$archive" \
      --shots "$build/e2e-screenshots"
  else
    run_logged "$name" bash scripts/wine-run.sh "$build/tests/${name%_tests}/$name.exe"
  fi
done
wait

status=0
for name in "${programs[@]}"; do
  if [ "$(cat "$logs/$name.rc" 2>/dev/null)" != 0 ]; then
    status=1
    echo "--- $logs/$name.log (end) ---"
    tail -n 40 "$logs/$name.log"
  fi
done
WINEPREFIX="$template" /usr/lib/wine/wineserver -k 2>/dev/null || true
step "done, $([ $status = 0 ] && echo passed || echo FAILED)"
exit $status
