#!/usr/bin/env python3
"""Extraction benchmark driver (started by bench/run.sh, which sets up Wine and the display).

Times, on one machine and one file system:
  - ExtractZipCommand on the payload archive (extract_bench.exe under wine64, QueryPerformanceCounter
    around the command alone, repeated);
  - the native extractors unzip -q, bsdtar -xf and 7z x on the same archive (wall time per process);
  - the Wine write floor: the same folders and files, the same bytes, in 16 KB writes;
  - two sections of our own extraction (one description pass of the reader; decoding every file
    into memory), to show where the time goes;
  - the extraction of generated archives of 2,000 and 20,000 small entries;
  - when the build has the wizard (install_bench.exe): each page move; the installation sequence from
    ProgressWindow's next button, the UI thread's processor time during the 5 s wait, the peak working
    set and the peak private bytes, the private bytes of each installation phase; (redraw_bench.exe)
    ProgressWindow's full redraw, one progress step with its redraw, and its load.
Prints a table of minimum and median times and the ratios against the targets. Asserts nothing.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time
import zipfile

WINE = os.environ.get("WINE", "/usr/lib/wine/wine64")


def wine_path(native):
    """C:\\... form of a path below the prefix's drive_c."""
    drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
    rel = os.path.relpath(native, drive_c)
    return "C:\\" + rel.replace("/", "\\")


def run_wine(program, *args):
    """Runs a Windows program; its output goes through a file (Wine's helpers keep pipes open)."""
    log = os.path.join(os.environ["WINEPREFIX"], "drive_c", "bench-extract", "wine-output.txt")
    with open(log, "w") as out:
        rc = subprocess.call([WINE, program, *args], stdout=out, stderr=subprocess.STDOUT,
                             stdin=subprocess.DEVNULL)
    with open(log) as f:
        text = f.read()
    if rc != 0:
        raise RuntimeError(f"{os.path.basename(program)} {' '.join(args)} failed ({rc}):\n{text}")
    return text


def bench_program(exe, mode, archive, target, repeats):
    """Times from extract_bench: (min, median, the program's counts line or None)."""
    shutil.rmtree(target, ignore_errors=True)
    source = archive
    if mode == "floor":
        source = archive + ".manifest"
        with zipfile.ZipFile(archive) as z, open(source, "wb") as manifest:
            for info in z.infolist():
                # The names' bytes as stored (zipfile decodes names without the UTF-8 flag as cp437).
                raw = info.filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
                if info.is_dir():
                    manifest.write(b"D " + raw + b"\n")
                else:
                    manifest.write(f"F {info.file_size} ".encode() + raw + b"\n")
    text = run_wine(exe, mode, wine_path(source), wine_path(target), str(repeats))
    shutil.rmtree(target, ignore_errors=True)
    figures = {}
    counts = None
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] in ("min", "median"):
            figures[parts[0]] = float(parts[1])
        elif parts and parts[0] == "files":
            counts = line.strip()
    return figures["min"], figures["median"], counts


def time_native(command, target, repeats):
    times = []
    for _ in range(repeats):
        shutil.rmtree(target, ignore_errors=True)
        os.makedirs(target)
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(1000.0 * (time.perf_counter() - start))
    shutil.rmtree(target, ignore_errors=True)
    return min(times), statistics.median(times)


def make_scaling_archive(path, count):
    """count entries: a folder entry, then 99 small deflated text files in it, and so on."""
    if os.path.exists(path):
        return
    rng = random.Random(count)
    words = ["draw", "prize", "wheel", "venue", "mall", "ticket", "guest", "round", "winner", "shop"]
    with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED) as archive:
        for index in range(count):
            folder = f"d{index // 100:03d}/"
            if index % 100 == 0:
                info = zipfile.ZipInfo(folder, (2021, 11, 25, 12, 0, 0))
                info.external_attr = 0o40755 << 16 | 0x10  # Unix and MS-DOS directory
                archive.writestr(info, b"")
                continue
            text = " ".join(rng.choice(words) for _ in range(rng.randint(40, 160))).encode()
            info = zipfile.ZipInfo(f"{folder}f{index:05d}.txt", (2021, 11, 25, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o100644 << 16 | 0x20  # owner-writable regular file, archive bit
            archive.writestr(info, text)
    os.replace(path + ".part", path)


def target_line(label, numerator, denominator, limit):
    """One ratio of minimum times; with a limit, the target and whether this run met it."""
    if denominator is None:
        return f"{label:40s}   n/a   (not measured)"
    value = numerator[0] / denominator[0]
    if limit is None:
        return f"{label:40s} {value:5.2f}"
    return f"{label:40s} {value:5.2f}   <= {limit:<4g} {'met' if value <= limit else 'NOT MET'}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--short", action="store_true", help="few repetitions (CI)")
    parser.add_argument("--build", required=True)
    parser.add_argument("--root", required=True)
    options = parser.parse_args()

    repeats = 2 if options.short else 7
    scale_repeats = 1 if options.short else 3
    exe = os.path.join(options.build, "bench", "extract_bench.exe")
    payload = os.path.join(options.build, "payload", "ombrel.zip")

    work = os.path.join(os.environ["WINEPREFIX"], "drive_c", "bench-extract")
    os.makedirs(work, exist_ok=True)
    archive = os.path.join(work, "ombrel.zip")
    shutil.copyfile(payload, archive)
    target = os.path.join(work, "out")

    rows = []  # (label, min, median)
    ours = bench_program(exe, "extract", archive, target, repeats)
    rows.append(("ExtractZipCommand (ours, wine64)", ours[0], ours[1]))
    natives = {}
    for label, key, command in (
        ("unzip -q (Info-ZIP, native)", "unzip", ["unzip", "-q", "-o", archive, "-d", target]),
        ("bsdtar -xf (libarchive, native)", "bsdtar", ["bsdtar", "-xf", archive, "-C", target]),
        ("7z x (p7zip, native)", "7z", ["7z", "x", "-y", f"-o{target}", archive]),
    ):
        if shutil.which(command[0]) is None:
            rows.append((label + ": not installed", None, None))
            continue
        natives[key] = time_native(command, target, repeats)
        rows.append((label, *natives[key]))
    floor = bench_program(exe, "floor", archive, target, repeats)
    rows.append(("Wine write floor (16 KB writes)", floor[0], floor[1]))
    describe = bench_program(exe, "describe", archive, target, repeats)
    rows.append(("  ours: one description pass", describe[0], describe[1]))
    decode = bench_program(exe, "decode", archive, target, repeats)
    rows.append(("  ours: decode every file, no writes", decode[0], decode[1]))

    scaling, scaling_floor = {}, {}
    for count in (2000, 20000):
        path = os.path.join(work, f"scale-{count}.zip")
        make_scaling_archive(path, count)
        scaling[count] = bench_program(exe, "extract", path, target, scale_repeats)
        rows.append((f"ours, {count:,} small entries", scaling[count][0], scaling[count][1]))
        scaling_floor[count] = bench_program(exe, "floor", path, target, scale_repeats)
        rows.append((f"Wine floor, {count:,} small entries", *scaling_floor[count][:2]))

    print(f"Extraction benchmark{' (short)' if options.short else ''}: "
          f"{repeats} repetitions, {scale_repeats} for the generated archives; warm page cache")
    print(f"payload {os.path.getsize(archive):,} bytes; {floor[2]}")
    print(f"{'':40s} {'min ms':>10s} {'median ms':>10s}")
    for label, low, mid in rows:
        if low is None:
            print(label)
        else:
            print(f"{label:40s} {low:10.1f} {mid:10.1f}")
    print()
    print(f"{'ratios of minimum times, this run':40s} {'value':>5s}   target")
    for label, numerator, denominator, limit in (
        ("payload: ours / unzip", ours, natives.get("unzip"), 0.9),
        ("payload: ours / 7z", ours, natives.get("7z"), 1.3),
        ("payload: ours / bsdtar", ours, natives.get("bsdtar"), None),
        ("payload: ours / Wine write floor", ours, floor, None),
        ("2,000 small entries: ours / Wine floor", scaling[2000], scaling_floor[2000], 2.0),
        ("ours: 20,000 / 2,000 small entries", scaling[20000], scaling[2000], 10.0),
        ("Wine floor: 20,000 / 2,000 entries", scaling_floor[20000], scaling_floor[2000], None),
    ):
        print(target_line(label, numerator, denominator, limit))
    print()
    report_installation(options, work, os.path.getsize(archive), 1 if options.short else 3)
    report_redraw(options, 50 if options.short else 300)
    shutil.rmtree(target, ignore_errors=True)


def report_installation(options, work, payload_bytes, repeats):
    """The wizard's page moves and installation, timed from outside (install_bench)."""
    private_target_mb = 30
    exe = os.path.join(options.build, "bench", "install_bench.exe")
    if not os.path.exists(exe):
        print("page moves, installation and memory: not measured (no wizard program in this build)")
        return
    folder = os.path.join(work, "install", "ombrel")
    text = run_wine(exe, wine_path(folder), str(repeats))
    shutil.rmtree(os.path.join(work, "install"), ignore_errors=True)
    moves, runs, memory = {}, [], {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 6 and parts[0] == "move":
            moves.setdefault(parts[1], []).append((float(parts[3]), float(parts[5])))
        elif parts and parts[0] == "install":
            runs.append({parts[i]: float(parts[i + 1]) for i in range(0, len(parts) - 1, 2)})
        elif len(parts) == 2 and parts[0].startswith(("working_set", "peak_", "private_")):
            memory[parts[0]] = int(parts[1]) / 1048576

    def best(key):
        return min(run[key] for run in runs)

    print(f"page moves ({repeats} round(s)), ms from the click: next window shown / move done "
          f"(the current window gone); target: done < 100 ms")
    print(f"{'':40s} {'min':>15s} {'median':>15s}")
    for name, times in moves.items():
        shown = [t[0] for t in times]
        done = [t[1] for t in times]
        print(f"  {name:38s} {min(shown):6.0f} / {min(done):6.0f} "
              f"{statistics.median(shown):6.0f} / {statistics.median(done):6.0f}")
    print()
    print(f"installation through the wizard ({len(runs)} run(s), minimum of each figure), ms:")
    print(f"  whole sequence {best('install'):.0f}; measured wait {best('wait'):.0f} "
          f"(write-out {best('write_out'):.0f}, extraction {best('extraction'):.0f}, "
          f"shortcuts and registry {best('links'):.0f}, move to FinishWindow {best('page_move'):.0f})")
    print(f"{'whole installation minus the 5 s wait':40s} {best('minus_wait'):7.0f} ms   target <= 600 ms")
    print(f"{'processor time of the UI thread in wait':40s} {best('wait_cpu'):7.0f} ms   target <= 60 ms")
    # The working set is shown beside the private bytes, without a target of its own: it holds Wine's
    # own pages and the payload's pages of the program image, which are shared and read-only.
    print(f"{'wizard peak working set':40s} {memory.get('peak_working_set', 0):7.1f} MB")
    print(f"{'wizard peak private bytes':40s} {memory.get('peak_private', 0):7.1f} MB   "
          f"target <= {private_target_mb} MB")
    print(f"  working set after start-up {memory.get('working_set_before', 0):.1f} MB, "
          f"with ProgressWindow loaded {memory.get('working_set_at_progress_window', 0):.1f} MB")
    print(f"  private bytes before the installation {memory.get('private_before_install', 0):.1f} MB; "
          f"highest during write-out {memory.get('private_write_out', 0):.1f}, "
          f"wait {memory.get('private_wait', 0):.1f}, extraction {memory.get('private_extraction', 0):.1f}, "
          f"shortcuts to FinishWindow {memory.get('private_finish', 0):.1f} MB")
    before = memory.get('private_before_install', 0)
    for phase, label in (("write_out", "write-out"), ("extraction", "extraction")):
        growth = memory.get(f"private_{phase}", 0) - before
        print(f"  payload copy check, {label}: private bytes +{growth:.1f} MB "
              f"(a copy of the payload would add {payload_bytes / 1048576:.1f} MB)")


def report_redraw(options, repeats):
    """ProgressWindow's full redraw and one progress step with its redraw (redraw_bench)."""
    exe = os.path.join(options.build, "bench", "redraw_bench.exe")
    if not os.path.exists(exe):
        print("ProgressWindow redraw: not measured (no wizard program in this build)")
        return
    print(f"ProgressWindow redraw ({repeats} repetitions), ms:  min   median  processor")
    for line in run_wine(exe, str(repeats)).splitlines():
        parts = line.split()
        if len(parts) == 7 and parts[1] == "min":
            print(f"  {parts[0]:38s} {float(parts[2]):7.2f} {float(parts[4]):7.2f} {float(parts[6]):7.2f}")


if __name__ == "__main__":
    sys.exit(main())
