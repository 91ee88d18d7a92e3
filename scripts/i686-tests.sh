#!/usr/bin/env bash
# The shipped 32-bit program, tested as users get it: its form (PE32 GUI program, manifest, payload
# in read-only data), its test programs under 32-bit Wine with code page 936, and one whole
# installation driven by clicks on an Xvfb display. This machine's kernel runs no 32-bit Linux code,
# so 32-bit Wine runs on an emulated CPU (qemu-i386 through binfmt_misc), which is slow: every
# process start costs about a minute. Run by scripts/test.sh after the x86_64 tests.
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
binfmt=/proc/sys/fs/binfmt_misc
i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
if [ "$(id -u)" = 0 ]; then
  if ! installed qemu-user || ! installed wine32:i386; then
    export DEBIAN_FRONTEND=noninteractive
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends qemu-user wine32:i386 >/dev/null
  fi
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
  if [ ! -e "$binfmt/qemu-i386" ]; then
    # F: the kernel opens the emulator now, so it also serves programs started in other mount trees.
    printf '%s' ":qemu-i386:M::$i386_magic:$i386_mask:/usr/bin/qemu-i386:OCF" >"$binfmt/register"
  fi
  grep -qx enabled "$binfmt/qemu-i386" || echo 1 >"$binfmt/qemu-i386"
fi
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "i686: the 32-bit Wine loader does not start (run as root once to set up qemu-i386 and wine32)" >&2
  exit 1
fi
step "emulation ready"

# --- The form of the product ------------------------------------------------------------------------
python3 tests/product_form/check_product.py "$setup" "$archive"

# --- The 32-bit prefix: made once per build folder, copied for this run ------------------------------
export WINE=/usr/lib/wine/wine WINEARCH=win32
template="$build/wineprefix-template"
# Under the emulator a process of the first boot can crash (qemu reports a segmentation fault) and
# leave the prefix half made; Wine completes it on the next start.
bash scripts/wine-prefix.sh "$template" || bash scripts/wine-prefix.sh "$template"
step "32-bit prefix ready"
export WINEPREFIX="$build/wineprefix-run"
bash scripts/wine-prefix.sh "$WINEPREFIX" "$template"
export HOME="$WINEPREFIX/home"
. scripts/xvfb.sh
start_test_display

# --- Everything at once: an emulated process spends most of its time starting, on one core each ----
logs="$build/i686-test-logs"
rm -rf "$logs"
mkdir -p "$logs"
# The test programs whose tests hold under emulation. The GUI, runtime and wizard programs are left
# to the x86_64 run: their waits for windows and child processes are sized for a native CPU (a
# 32-bit process start here takes about a minute), and qemu-i386 now and then crashes a process of
# theirs with a segmentation fault.
programs=(platform extract_base extract_reader extract_job payload)
pids=() names=()
run_logged() {  # NAME COMMAND...: runs in the background, its output in $logs/NAME.log
  local name=$1
  shift
  (
    start=$SECONDS
    rc=0
    timeout -k 30 3000 "$@" >"$logs/$name.log" 2>&1 </dev/null || rc=$?
    echo "i686: $name: $([ $rc = 0 ] && echo passed || echo "FAILED ($rc)") in $((SECONDS - start)) s"
    exit $rc
  ) &
  pids+=($!)
  names+=("$name")
}

run_logged installation python3 tests/e2e/drive_wizard.py install --wine "$WINE" --prefix "$template" \
  --program "$setup" --helper "$build/tests/e2e/window_rect.exe" --archive "$archive" \
  --shots "$build/e2e-screenshots" --timeout 1800
for name in "${programs[@]}"; do
  run_logged "${name}_tests" bash scripts/wine-run.sh "$build/tests/$name/${name}_tests.exe"
done

status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    status=1
    echo "--- $logs/${names[$i]}.log (end) ---"
    tail -n 40 "$logs/${names[$i]}.log"
  fi
done
/usr/lib/wine/wineserver -k 2>/dev/null || true
step "done, $([ $status = 0 ] && echo passed || echo FAILED)"
exit $status
