#!/usr/bin/env python3
"""Runs the built setup wizard as a user would and checks what it leaves behind.

The program runs under Wine in a fresh copy of a prefix, on an Xvfb display of its own, and is driven
only by mouse clicks at screen coordinates (xdotool). Control positions are those of the window
descriptions; every window stands centred on the screen. Screenshots of each window go to --shots.

  install  start -> licence (tick, next) -> folder (next, default folder) -> progress (next) ->
           finish (run box kept ticked, finish); then the installed tree, the deleted archive, the
           shortcuts, the uninstall registration, ombrel.exe's window and exit code 0.
  cancel   start -> licence (tick, next) -> folder -> back -> licence -> quit, prompt confirmed;
           exit code 0.
  cancel_wait
           start -> licence (tick, next) -> folder (next, default folder) -> progress (next, then at
           once the close picture, whose prompt opens during the installation's wait), prompt
           confirmed; exit code 0, no ombrel.zip and nothing extracted.
  extraction_progress
           with a program that carries an archive of many small entries (--program, --archive) and
           holds its extraction where the driver asks: start -> licence -> folder -> progress (next);
           held at a tenth and at three fifths of the extraction, the screen shows the frame that the
           program presented last, whose texts hold the path of the entry extracted last, with the
           status label and the progress bar no longer as the window's first frame showed them (a
           screenshot of the first), and both have moved on at the second; then finish, exit code 0.
  alt_f4   start -> licence (tick, next) -> folder, a click into the folder box, Alt+F4: the key
           closes the window as it does with the focus on the window itself (the wizard ends with
           exit code 0), and nothing is installed into the root of the folder's drive.

The loader is --wine (default: $WINE, else 64-bit Wine); the prefix copied is --prefix (default:
$WINEPREFIX_TEMPLATE, else $WINEPREFIX), a prefix that scripts/wine-prefix.sh makes when it does not
exist yet. Each wait gives up after --timeout seconds and names what it waited for.
"""
import argparse
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WINE_RUN = ROOT / "scripts" / "wine-run.sh"
WINE_PREFIX = ROOT / "scripts" / "wine-prefix.sh"

WINDOW_W, WINDOW_H = 636, 387
DEFAULT_FOLDER = "D:\\Program Files\\ombrel"
UNINSTALL_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ombrel"

# Controls as (left, top, width, height) within their window.
START_BUTTON = (240, 296, 152, 40)
LICENCE_ACCEPT_BOX = (136, 280, 136, 24)
LICENCE_NEXT = (424, 328, 88, 32)
LICENCE_QUIT = (520, 328, 88, 32)
FOLDER_BACK = (328, 328, 88, 32)
FOLDER_NEXT = (424, 328, 88, 32)
FOLDER_BOX = (93, 281, 419, 25)
PROGRESS_NEXT = (432, 327, 88, 32)
PROGRESS_STATUS = (87, 278, 520, 46)
PROGRESS_CLOSE = (576, 40, 32, 32)
PROGRESS_BAR = (16, 232, 592, 25)
FINISH_BUTTON = (275, 320, 109, 35)


class Failure(Exception):
    pass


def wait_for(what, condition, timeout, interval=0.5):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %d s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Display:
    """An Xvfb display of this run with a compositor, so that layered windows blend as on Windows."""

    def __init__(self, number=None):
        screen = ["-screen", "0", "1280x800x24", "-nolisten", "tcp"]
        if number is None:
            # Xvfb picks a free number and writes it once it accepts clients, so runs side by side
            # never collide (as scripts/xvfb.sh does).
            read, write = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), *screen], pass_fds=(write,),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as number_pipe:
                ready, _, _ = select.select([number_pipe], [], [], 30)
                digits = number_pipe.readline().strip() if ready else ""
            self.name = ":" + digits
        else:
            xvfb = subprocess.Popen(["Xvfb", ":%d" % number, *screen],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.name = ":%d" % number
            wait_for("Xvfb " + self.name, lambda: xvfb.poll() is not None or self.responds(), 30, 0.1)
            digits = str(number) if xvfb.poll() is None else ""
        if not digits:
            xvfb.kill()
            raise Failure("no Xvfb display could be started")
        self.processes = [xvfb]
        self.processes.append(subprocess.Popen(["xcompmgr"], env=self.env(),
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self.width, self.height = map(int, self.xdotool("getdisplaygeometry").split())
        # Every wizard window stands centred, the remainders dropped.
        self.origin = ((self.width - WINDOW_W) // 2, (self.height - WINDOW_H) // 2)

    def env(self):
        return dict(os.environ, DISPLAY=self.name)

    def responds(self):
        return subprocess.run(["xdpyinfo"], env=self.env(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else ""

    def geometry(self, wid):
        """(x, y, width, height) of a window on the screen, or None."""
        shell = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", wid).splitlines())
        return (int(shell["X"]), int(shell["Y"]), int(shell["WIDTH"]), int(shell["HEIGHT"])) if shell else None

    def windows(self):
        """{id: (x, y, width, height)} of the mapped top-level windows."""
        found = {}
        for wid in self.xdotool("search", "--onlyvisible", "--maxdepth", "1", "--name", "").split():
            geometry = self.geometry(wid)
            if geometry:
                found[wid] = geometry
        return found

    def window_named_at(self, name, point):
        """A mapped top-level window titled `name` that covers `point`, or None."""
        for wid, (x, y, width, height) in self.windows().items():
            if x <= point[0] < x + width and y <= point[1] < y + height and self.xdotool("getwindowname", wid) == name:
                return wid
        return None

    def place(self, control):
        """A control's (x, y, width, height) on the screen."""
        left, top, width, height = control
        return (self.origin[0] + left, self.origin[1] + top, width, height)

    def focused_place(self):
        """(x, y, width, height) of the window with the keyboard focus, or None."""
        wid = self.xdotool("getwindowfocus")
        return self.geometry(wid) if wid else None

    def pages(self):
        return {wid: g for wid, g in self.windows().items() if g[2:] == (WINDOW_W, WINDOW_H)}

    def click_at(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.3)
        self.xdotool("click", "1")

    def click(self, control):
        left, top, width, height = control
        self.click_at(self.origin[0] + left + width // 2, self.origin[1] + top + height // 2)

    def region(self, control):
        """The screen's pixels under a control, as raw RGB bytes."""
        left, top, width, height = control
        geometry = "%dx%d+%d+%d" % (width, height, self.origin[0] + left, self.origin[1] + top)
        return subprocess.run(["import", "-display", self.name, "-window", "root", "-crop", geometry,
                               "-depth", "8", "rgb:-"], capture_output=True).stdout

    def screenshot(self, path):
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-display", self.name, "-window", "root", str(path)], check=True)

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()


def installed_folder(prefix):
    return Path(prefix) / "drive_d" / "Program Files" / "ombrel"


def shortcut_paths(prefix):
    """The desktop shortcut and the two Start-menu shortcuts the wizard makes in a prefix."""
    users = [p for p in (Path(prefix) / "drive_c" / "users").iterdir() if p.name != "Public" and p.is_dir()]
    if len(users) != 1:
        raise Failure("expected one user folder in the prefix, found %s" % [p.name for p in users])
    user = users[0]
    programs = user / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
    return [user / "Desktop" / "Tollavin.lnk",
            programs / "MorvaneTollavin" / "MorvaneTollavin.lnk",
            programs / "MorvaneTollavin" / "卸载Tollavin.lnk"]


class Prefix:
    """A fresh copy of the template prefix with a persistent wineserver of its own."""

    def __init__(self, template, loader, display):
        self.folder = Path(tempfile.mkdtemp(prefix="wizard-e2e-", dir=os.environ.get("TMPDIR", "/tmp")))
        self.path = self.folder / "prefix"
        self.env = dict(display.env(), WINE=loader, WINEPREFIX=str(self.path), HOME=str(self.path / "home"))
        # Programs run in this copy, not in a copy of their own (scripts/wine-run.sh).
        self.env.pop("WINEPREFIX_TEMPLATE", None)
        # Makes the template first when it does not exist yet.
        copied = subprocess.run(["bash", str(WINE_PREFIX), str(self.path), str(template)], env=self.env)
        try:
            if copied.returncode != 0 or not (Path(template) / "system.reg").is_file():
                raise Failure("%s is not a Wine prefix (its wineboot.log says why)" % template)
            for left_over in (installed_folder(template), shortcut_paths(template)[0]):
                if left_over.exists():
                    raise Failure("the template prefix already holds %s" % left_over)
        except Failure:
            self.close()
            raise

    def start(self, *command, environment=None):
        """A Windows program started through scripts/wine-run.sh, with `environment` added to its
        environment; its output is read on exit."""
        return subprocess.Popen(["bash", str(WINE_RUN), *command], env=dict(self.env, **(environment or {})),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def windows_path(self, unix_path):
        """A path of the machine as Wine shows it on drive Z:."""
        return "Z:" + str(unix_path).replace("/", "\\")

    def links(self):
        return shortcut_paths(self.path)

    def close(self):
        for option in ("-k", "-w"):  # end every process of the copy, then wait for the server to go
            subprocess.run(["/usr/lib/wine/wineserver", option], env=self.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.folder, ignore_errors=True)


class Run:
    def __init__(self, args, display, prefix):
        self.args, self.display, self.prefix = args, display, prefix
        self.timeout = args.timeout
        self.step = 0
        self.page = None
        self.program = None

    def shot(self, name):
        self.step += 1
        path = Path(self.args.shots) / ("%s-%d-%s.png" % (self.args.run, self.step, name))
        self.display.screenshot(path)
        print("screenshot", path, flush=True)

    def wait_page(self, name):
        """Waits until a new wizard window is the only one on the screen; checks its place."""
        previous = self.page

        def alone():
            if self.program.poll() is not None:
                raise Failure("the program ended (exit code %s) before %s appeared"
                              % (self.program.returncode, name))
            pages = self.display.pages()
            return len(pages) == 1 and previous not in pages and next(iter(pages.items()))

        wid, geometry = wait_for(name, alone, self.timeout)
        if geometry[:2] != self.display.origin:
            raise Failure("%s stands at %s, not centred at %s" % (name, geometry[:2], self.display.origin))
        self.page = wid
        time.sleep(1)  # let the window finish its first drawing before it is photographed
        self.shot(name)

    def click_changing(self, control, watched, what):
        """Clicks a control and waits until the screen under `watched` changes."""
        before = self.display.region(watched)
        self.display.click(control)
        wait_for(what, lambda: self.display.region(watched) != before, self.timeout)

    def start(self, environment=None):
        self.program = self.prefix.start(self.args.program, environment=environment)
        self.wait_page("start")
        self.display.click(START_BUTTON)
        self.wait_page("licence")
        # Ticking the box enables the next button, which then shows its normal picture.
        self.click_changing(LICENCE_ACCEPT_BOX, LICENCE_NEXT, "the licence's next button to be enabled")
        self.display.click(LICENCE_NEXT)
        self.wait_page("folder")

    def finish(self, after=""):
        try:
            output, _ = self.program.communicate(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end" + after)
        if output.strip():
            print(output.decode("utf-8", "replace"), flush=True)
        if self.program.returncode != 0:
            raise Failure("exit code %d, expected 0" % self.program.returncode)

    def install(self):
        self.start()
        self.display.click(FOLDER_NEXT)
        self.wait_page("progress")
        self.click_changing(PROGRESS_NEXT, PROGRESS_STATUS, "the installation's first status text")
        self.shot("progress-running")
        self.wait_page("finish")
        self.display.click(FINISH_BUTTON)
        self.finish()
        # The run box was left ticked: the installed main program shows its window.
        wait_for("ombrel.exe's window",
                 lambda: self.display.xdotool("search", "--onlyvisible", "--name", "^ombrel\\.exe$"), self.timeout)
        self.shot("ombrel")
        check_installation(self.prefix, Path(self.args.archive), self.timeout)

    def confirm_finder(self, title):
        """Starts the helper that finds the 确定 button of the prompt titled `title`; it starts before
        the prompt is opened, since a process start can be slow, and looks for as long as the steps
        before the prompt may take."""
        return self.prefix.start(self.args.helper, "SkinKitMessageBox", title, "SkinKitBoxButton", "确定",
                                 str(int(self.timeout * 10)))

    def found_button(self, finder, prompt, title):
        """The screen centre of the button that `finder` found in the prompt just asked for, once the
        prompt stands on the screen there to take the click."""
        try:
            output, _ = finder.communicate(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            finder.kill()
            finder.communicate()
            raise Failure("timed out after %d s waiting for the %s prompt" % (self.timeout, prompt))
        if finder.returncode != 0:
            raise Failure("no %s prompt with a 确定 button appeared (helper: %s)"
                          % (prompt, output.decode("utf-8", "replace")))
        left, top, right, bottom = map(int, output.split()[-4:])
        centre = (left + right) // 2, (top + bottom) // 2
        wait_for("the %s prompt on the screen" % prompt, lambda: self.display.window_named_at(title, centre),
                 self.timeout, 0.1)
        return centre

    def cancel(self):
        finder = self.confirm_finder("退出")
        self.start()
        self.display.click(FOLDER_BACK)
        self.wait_page("licence-again")
        self.display.click(LICENCE_QUIT)
        confirm = self.found_button(finder, "quit", "退出")
        time.sleep(1)  # let the prompt finish its first drawing before it is photographed
        self.shot("prompt")
        self.display.click_at(*confirm)
        self.finish()
        remaining = self.display.pages()
        if remaining:
            raise Failure("wizard windows remain after the program ended: %s" % remaining)

    def cancel_wait(self):
        finder = self.confirm_finder("安装提示!")
        self.start()
        self.display.click(FOLDER_NEXT)
        self.wait_page("progress")
        # The close picture's click waits in the queue while the archive is written and is taken by
        # the wait that follows, which goes on for as long as its prompt is open.
        self.display.click(PROGRESS_NEXT)
        self.display.click(PROGRESS_CLOSE)
        confirm = self.found_button(finder, "cancel", "安装提示!")
        folder = installed_folder(self.prefix.path)
        if not (folder / "ombrel.zip").is_file():
            raise Failure("the cancel prompt opened before the archive was written")
        time.sleep(1)  # let the prompt finish its first drawing before it is photographed
        self.shot("prompt-during-wait")
        self.display.click_at(*confirm)
        self.finish()
        left_over = sorted(p.name for p in folder.iterdir()) if folder.is_dir() else []
        if left_over:
            raise Failure("the cancelled installation left %s in the folder" % left_over)
        print("cancelled during the wait: exit code 0, the folder left empty", flush=True)

    def extraction_progress(self):
        # The program holds its extraction before the files of these entries until it is released
        # (tests/e2e/extraction_hold.cpp), and tells what it presented to the screen. Each pair is an
        # entry and the one after it: released from the first after a pause longer than the kit's
        # longest pause between frames (a second), the extraction draws that entry's progress at once,
        # and at the second hold the screen shows exactly that entry's path and the bar of the entry
        # before it, 10 % and 60 % of the archive.
        pairs = [("qelvara\\part02\\entry0000.dat", "qelvara\\part02\\entry0001.dat"),
                 ("qelvara\\part12\\entry0000.dat", "qelvara\\part12\\entry0001.dat")]
        holds = [DEFAULT_FOLDER + "\\" + entry for pair in pairs for entry in pair]
        signals = self.prefix.folder / "holds"
        signals.mkdir()
        self.start({"EXTRACTION_HOLD_FOLDER": self.prefix.windows_path(signals),
                    "EXTRACTION_HOLD_AT": "|".join(holds)})
        self.display.click(FOLDER_NEXT)
        self.wait_page("progress")

        def signal_file(name, what):
            def written():
                if self.program.poll() is not None:
                    raise Failure("the program ended (exit code %s) before %s" % (self.program.returncode, what))
                return (signals / name).exists()
            wait_for(what, written, self.timeout, 0.05)
            return (signals / name).read_bytes()

        def shown(frame, what):
            """Waits until the screen under the status label and the progress bar shows the frame."""
            wait_for("the screen to show %s" % what,
                     lambda: all(self.display.region(c) == frame_region(frame, c) for c in (PROGRESS_STATUS, PROGRESS_BAR)),
                     self.timeout, 0.1)

        # The references: the progress window's first frame (it is the fourth window to present one,
        # after start, licence and folder) once the screen shows it: no text, the bar at 0.
        shown(signal_file("window-4.frame", "the progress window's first frame"), "the progress window's first frame")
        status_empty = self.display.region(PROGRESS_STATUS)
        bar_at_zero = self.display.region(PROGRESS_BAR)
        self.display.click(PROGRESS_NEXT)

        def held(number):
            what = "the extraction to reach %s, where the program holds it" % holds[number - 1]
            return signal_file("held-%d" % number, what).decode("gbk", "replace").splitlines()

        def release(number):
            (signals / ("release-%d" % number)).touch()

        samples = []
        for index, (drawn, _) in enumerate(pairs):
            held(2 * index + 1)
            time.sleep(2)  # a lower bound: longer than any pause between the kit's frames
            release(2 * index + 1)
            texts = held(2 * index + 2)
            shown((signals / ("held-%d.frame" % (2 * index + 2))).read_bytes(),
                  "the frame presented last before %s" % holds[2 * index + 1])
            path = DEFAULT_FOLDER + "\\" + drawn
            if path not in texts:
                raise Failure("after %s the frame on the screen shows %s, not that entry's path" % (drawn, texts))
            samples.append((drawn, self.display.region(PROGRESS_STATUS), self.display.region(PROGRESS_BAR)))
            if index == 0:
                self.shot("progress-extracting")
            release(2 * index + 2)
        for entry, status, bar in samples:
            if status == status_empty:
                raise Failure("the status label still shows no text at %s of the extraction" % entry)
            if bar == bar_at_zero:
                raise Failure("the progress bar still stands at 0 at %s of the extraction" % entry)
        if samples[0][1] == samples[1][1]:
            raise Failure("the status label did not move on between %s and %s" % (samples[0][0], samples[1][0]))
        if samples[0][2] == samples[1][2]:
            raise Failure("the progress bar did not move on between %s and %s" % (samples[0][0], samples[1][0]))
        self.wait_page("finish")
        self.display.click(FINISH_BUTTON)
        self.finish()

    def alt_f4(self):
        self.start()
        self.display.click(FOLDER_BOX)
        box = self.display.place(FOLDER_BOX)
        wait_for("the keyboard focus in the folder box", lambda: self.display.focused_place() == box,
                 self.timeout, 0.1)
        self.display.xdotool("key", "alt+F4")
        self.finish(" after Alt+F4 in the folder box")
        remaining = self.display.pages()
        if remaining:
            raise Failure("wizard windows remain after the program ended: %s" % remaining)
        # The folder box holds "D:\Program Files\ombrel"; an empty folder text would put the archive
        # and the application into D:\.
        root = Path(self.prefix.path) / "drive_d"
        installed = [name for name in ("ombrel.zip", "ombrel.exe", "qelvara") if (root / name).exists()]
        if installed:
            raise Failure("installed into the drive root: %s" % installed)


def frame_region(frame, control):
    """A control's pixels in a frame file of extraction_hold.cpp, as raw RGB bytes. The frame's pixels
    are premultiplied: where they are opaque, the screen shows exactly these."""
    width, height = struct.unpack_from("<II", frame)
    left, top, w, h = control
    if left + w > width or top + h > height:
        return None
    rgb = bytearray()
    for row in range(top, top + h):
        start = 8 + 4 * (row * width + left)
        line = frame[start:start + 4 * w]
        rgb += bytes(b for i in range(0, len(line), 4) for b in (line[i + 2], line[i + 1], line[i]))
    return bytes(rgb)


def archive_entries(archive):
    """{relative path: bytes or None for a folder} with the names decoded from GBK."""
    entries = {}
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            raw = info.filename.encode("cp437") if not info.flag_bits & 0x800 else info.filename.encode()
            name = raw.decode("gbk")
            entries[name.rstrip("/")] = None if name.endswith("/") else z.read(info)
    return entries


def check_installation(prefix, archive, timeout):
    faults = []
    folder = installed_folder(prefix.path)
    expected = archive_entries(archive)
    found = {}
    for path in sorted(folder.rglob("*")):
        found[path.relative_to(folder).as_posix()] = None if path.is_dir() else path.read_bytes()
    folders = sum(1 for v in found.values() if v is None)
    if (len(found), folders) != (155, 9):
        faults.append("installed %d entries, %d folders; expected 155 entries, 9 folders" % (len(found), folders))
    if set(found) != set(expected):
        faults.append("installed tree differs from the archive: missing %s, extra %s"
                      % (sorted(set(expected) - set(found))[:5], sorted(set(found) - set(expected))[:5]))
    differing = [name for name in set(found) & set(expected) if found[name] != expected[name]]
    if differing:
        faults.append("%d entries differ from the archive's bytes, e.g. %s" % (len(differing), sorted(differing)[:5]))
    if (folder / "ombrel.zip").exists():
        faults.append("ombrel.zip was not deleted")

    main_program = DEFAULT_FOLDER + "\\ombrel.exe"
    uninstaller = DEFAULT_FOLDER + "\\Uninstall.exe"
    for link, target in zip(prefix.links(), (main_program, main_program, uninstaller)):
        data = link.read_bytes() if link.is_file() else b""
        if not data:
            faults.append("no shortcut %s" % link)
        elif target.encode("gbk") not in data and target.encode("utf-16-le") not in data:
            faults.append("shortcut %s does not point at %s" % (link.name, target))

    query = prefix.start("reg", "query", UNINSTALL_KEY)
    output, _ = query.communicate(timeout=timeout)
    values = {}
    for line in output.decode("gbk", "replace").splitlines():
        parts = line.strip().split("    ")
        if len(parts) == 3 and parts[1] == "REG_SZ":
            values[parts[0]] = parts[2]
    wanted = {"DisplayName": "MorvaneTollavin", "UninstallString": '"%s"' % uninstaller,
              "DisplayIcon": main_program, "DisplayVersion": "v1.0"}
    if values != wanted:
        faults.append("uninstall values %s, expected %s" % (values, wanted))

    if faults:
        raise Failure("; ".join(faults))
    print("installed: %d entries match the archive; archive deleted; 3 shortcuts; 4 uninstall values"
          % len(found), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("run", choices=["install", "cancel", "cancel_wait", "extraction_progress", "alt_f4"])
    parser.add_argument("--program", required=True, help="setup.exe")
    parser.add_argument("--helper", required=True, help="window_rect.exe of the same build")
    parser.add_argument("--archive", required=True, help="the build's ombrel.zip")
    parser.add_argument("--shots", required=True, help="folder for the screenshots")
    parser.add_argument("--wine", default=os.environ.get("WINE", "/usr/lib/wine/wine64"))
    parser.add_argument("--prefix", default=os.environ.get("WINEPREFIX_TEMPLATE", os.environ.get("WINEPREFIX")))
    parser.add_argument("--display", type=int, help="Xvfb display number (default: a free one)")
    # About a minute for what is bound to come, times the time scale of a slow run (scripts/i686-tests.sh).
    scale = max(1, int(os.environ.get("INSTALLER_TEST_TIME_SCALE", "1") or 1))
    parser.add_argument("--timeout", type=float, default=60 * scale,
                        help="seconds for each wait (default 60 times $INSTALLER_TEST_TIME_SCALE)")
    args = parser.parse_args()
    if not args.prefix:
        parser.error("no prefix: give --prefix or set WINEPREFIX_TEMPLATE or WINEPREFIX")

    # A run ended by a time limit still removes its prefix copy and display (the finally below).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    display = prefix = None
    started = time.monotonic()
    try:
        display = Display(args.display)
        prefix = Prefix(args.prefix, args.wine, display)
        run = Run(args, display, prefix)
        getattr(run, args.run.replace("-", "_"))()
    except Failure as failure:
        print("FAILED (%s run, %.0f s): %s" % (args.run, time.monotonic() - started, failure), file=sys.stderr)
        if display:
            display.screenshot(Path(args.shots) / ("%s-failure.png" % args.run))
        return 1
    finally:
        if prefix:
            prefix.close()
        if display:
            display.close()
    print("passed (%s run, %.0f s)" % (args.run, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
