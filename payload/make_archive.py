#!/usr/bin/env python3
"""Packs the ombrel application into ombrel.zip, the archive that the setup wizard carries.

The programs come from the build (the same target as the wizard); pictures, sounds, texts,
configurations and databases are generated here from fixed seeds, so the same inputs and the same
zlib give the same archive byte for byte. One background picture has its length tuned so that the
archive always has the same size and the same central-directory place, whatever the compiler
made of the programs.

Usage: make_archive.py --ombrel EXE --uninstall EXE --tools EXE --library DLL --output ZIP
"""

import argparse
import calendar
import concurrent.futures
import hashlib
import io
import os
import random
import sqlite3
import struct
import sys
import time
import zipfile
import zlib

ARCHIVE_SIZE = 38_442_807
CENTRAL_OFFSET = 38_430_524
CENTRAL_SIZE = 12_261

VERSION_MADE_BY = 0x0B17          # format 2.3, made on NTFS
VERSION_NEEDED = 20
FILE_FLAGS = 0x0002               # deflate, maximum compression
FILE_ATTRIBUTES = 0x81800020      # regular file rw------- / archive
FOLDER_ATTRIBUTES = 0x41C00010    # directory rwx------ / directory

DAY = 86_400
UTC_OFFSET = 8 * 3600             # the DOS times are the packing machine's local time, UTC+8


def unix_time(y, mo, d, h=0, mi=0, s=0):
    return calendar.timegm((y, mo, d, h, mi, s, 0, 0, 0))


EARLIEST = unix_time(2015, 9, 23, 2)
LATEST = unix_time(2021, 11, 25, 12)


# ---------------------------------------------------------------------------------------------
# Deterministic raw material

def noise(seed, n):
    """n bytes that look random and come from seed alone."""
    return hashlib.shake_128(seed.encode("utf-8")).digest(n)


def digest_number(seed):
    return int.from_bytes(hashlib.sha256(seed.encode("utf-8")).digest()[:8], "little")


def varied(seed, size, spread):
    """size changed by up to +-spread percent, the same every time for the same seed."""
    h = digest_number("size:" + seed) % (2 * spread + 1)
    return size * (100 - spread + h) // 100


# Overlays of the programs: their resources in 512-byte pages, each a third used and the rest
# zeros, so that they deflate to about a third of their length.
OVERLAY_PAGE = 512
OVERLAY_USED = 170
# Scan data of the JPEG pictures never holds 0xFF, so no marker is ever formed by accident.
SCAN_TABLE = bytes(range(255)) + b"\xfe"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_picture(seed, width, height):
    stride = 1 + width * 4
    raw = bytearray(noise(seed, stride * height))
    raw[0::stride] = bytes(height)                      # filter type 0 on every row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def jpeg_segment(marker, body):
    return struct.pack(">BBH", 0xFF, marker, len(body) + 2) + body


# Baseline Huffman tables: every DC category in a 4-bit code, every AC run/size symbol in 8 bits.
DC_SYMBOLS = bytes(range(12))
AC_SYMBOLS = bytes([0x00, 0xF0] + [run << 4 | size for run in range(16) for size in range(1, 11)])


def huffman_table(table_class, table_id, length, symbols):
    counts = [0] * 16
    counts[length - 1] = len(symbols)
    return bytes([table_class << 4 | table_id]) + bytes(counts) + symbols


def jpeg_picture(seed, width, height, scan_length):
    quant = bytes(min(255, 4 + i * 3 // 2) for i in range(64))
    frame = struct.pack(">BHHB", 8, height, width, 3) + bytes([1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0])
    scan = bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0])
    return (b"\xff\xd8"
            + jpeg_segment(0xE0, b"JFIF\x00\x01\x01\x01\x00\x48\x00\x48\x00\x00")
            + jpeg_segment(0xDB, b"\x00" + quant)
            + jpeg_segment(0xC0, frame)
            + jpeg_segment(0xC4, huffman_table(0, 0, 4, DC_SYMBOLS)
                           + huffman_table(1, 0, 8, AC_SYMBOLS))
            + jpeg_segment(0xDA, scan)
            + noise(seed, scan_length).translate(SCAN_TABLE)
            + b"\xff\xd9")


MP3_FRAME_HEADER = b"\xff\xfb\x90\x44"    # MPEG-1 layer III, 128 kbit/s, 44.1 kHz, joint stereo
MP3_FRAME_LENGTH = 417                      # 144 * 128000 / 44100, no padding


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def mp3_sound(seed, title, frames):
    text = b"\x01" + title.encode("utf-16")                 # UTF-16 with byte-order mark
    tags = (b"TIT2" + struct.pack(">I", len(text)) + b"\x00\x00" + text
            + b"TALB" + struct.pack(">I", 7) + b"\x00\x00" + b"\x00ombrel")
    body_length = MP3_FRAME_LENGTH - len(MP3_FRAME_HEADER)
    bodies = noise(seed, frames * body_length)
    audio = b"".join(MP3_FRAME_HEADER + bodies[i:i + body_length]
                     for i in range(0, len(bodies), body_length))
    return b"ID3\x03\x00\x00" + syncsafe(len(tags)) + tags + audio


def padded_program(path, size, seed):
    with open(path, "rb") as f:
        image = f.read()
    if len(image) > size:
        sys.exit(f"{path}: {len(image)} bytes, more than the {size} it is packed as")
    pages = (size - len(image) + OVERLAY_PAGE - 1) // OVERLAY_PAGE
    used = noise(seed, pages * OVERLAY_USED)
    unused = bytes(OVERLAY_PAGE - OVERLAY_USED)
    overlay = b"".join(used[i:i + OVERLAY_USED] + unused for i in range(0, len(used), OVERLAY_USED))
    return image + overlay[:size - len(image)]


# ---------------------------------------------------------------------------------------------
# Texts, configurations and databases of the lottery wheel

SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢"
GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红建国志文斌宇浩然晨雪婷琳欣怡嘉俊"
DEPARTMENTS = ["技术部", "市场部", "销售部", "财务部", "行政部", "人事部", "客服部", "采购部", "研发中心", "总经办"]
PRIZES = ["特等奖", "一等奖", "二等奖", "三等奖", "幸运奖", "参与奖", "阳光普照奖"]
GIFTS = ["笔记本电脑", "智能手机", "平板电脑", "蓝牙耳机", "电饭煲", "购物卡", "保温杯", "台灯", "充电宝", "现金红包"]


def gbk(text):
    return text.replace("\n", "\r\n").encode("gbk")


def pick(rng, items):
    return items[int(rng.random() * len(items))]


def person(rng):
    given = pick(rng, GIVEN) + (pick(rng, GIVEN) if rng.random() < 0.6 else "")
    return pick(rng, SURNAMES) + given


def name_list(seed, rows):
    rng = random.Random(seed)
    lines = ["序号\t姓名\t部门\t工号"]
    for i in range(1, rows + 1):
        lines.append(f"{i}\t{person(rng)}\t{pick(rng, DEPARTMENTS)}\tQ{int(rng.random() * 90000) + 10000}")
    return gbk("\n".join(lines) + "\n")


def prize_list(seed, rows):
    rng = random.Random(seed)
    lines = ["奖项\t奖品\t数量"]
    for _ in range(rows):
        lines.append(f"{pick(rng, PRIZES)}\t{pick(rng, GIFTS)}\t{1 + int(rng.random() * 20)}")
    return gbk("\n".join(lines) + "\n")


def change_log(rows):
    lines = []
    day = unix_time(2021, 11, 20)
    for i in range(rows, 0, -1):
        stamp = time.strftime("%Y-%m-%d", time.gmtime(day))
        lines += [f"版本 3.{i // 10}.{i % 10}  ({stamp})",
                  "  - 修正转盘在高分辨率屏幕上的显示问题",
                  "  - 名单导入支持更多格式，抽奖记录可导出",
                  ""]
        day -= 23 * DAY
    return gbk("\n".join(lines))


def readme():
    return ("ombrel lottery wheel\r\n\r\n"
            "Start ombrel.exe, import a name list (qelvara\\data) and press Start.\r\n"
            "Results are kept in qelvara\\data\\record.db.\r\n").encode("ascii")


def ini(sections):
    out = []
    for title, values in sections:
        out.append(f"[{title}]")
        out += [f"{key}={value}" for key, value in values]
        out.append("")
    return gbk("\n".join(out))


def help_page(paragraphs):
    topics = [("开始抽奖", "在主窗口按“开始”按钮，转盘开始转动；再按“停止”，指针停下的位置即为中奖者。"),
              ("导入名单", "在“设置”中选择“导入名单”，支持文本文件，每行一个姓名，可附部门与工号。"),
              ("奖项设置", "每个奖项可设定名称、奖品、数量与抽取顺序，抽满后自动进入下一个奖项。"),
              ("界面主题", "背景图片、按钮样式与音效均可在“主题”页更换，也可以使用自己的图片。"),
              ("抽奖记录", "每次抽奖的结果都保存在数据库中，可随时查看、打印或导出为表格。")]
    body = []
    for i in range(paragraphs):
        title, text = topics[i % len(topics)]
        body.append(f"<h2>{i + 1}. {title}</h2>\n<p>{text}</p>")
    page = ("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\n"
            "<title>ombrel 使用说明</title>\n</head>\n<body>\n" + "\n".join(body) + "\n</body>\n</html>\n")
    return gbk(page)


def records(seed, count, size):
    """A data file of fixed-size little-endian records behind a small header."""
    rng = random.Random(seed)
    out = bytearray(b"QVDT" + struct.pack("<HHI", 3, size, count))
    for i in range(count):
        values = [i, int(rng.random() * 360), int(rng.random() * 0xFFFFFF), int(rng.random() * 100)]
        out += struct.pack("<IHIB", *values).ljust(size, b"\0")
    return bytes(out)


def database(seed, rows):
    rng = random.Random(seed)
    db = sqlite3.connect(":memory:")
    db.executescript("""
        PRAGMA page_size = 4096;
        CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT, department TEXT, badge TEXT);
        CREATE TABLE draw (id INTEGER PRIMARY KEY, person INTEGER REFERENCES person(id),
                           prize TEXT, gift TEXT, drawn_at INTEGER);
        CREATE INDEX draw_person ON draw(person);
    """)
    stamp = unix_time(2019, 1, 25, 10)
    for i in range(1, rows + 1):
        db.execute("INSERT INTO person VALUES (?, ?, ?, ?)",
                   (i, person(rng), pick(rng, DEPARTMENTS), f"Q{10000 + i}"))
        db.execute("INSERT INTO draw VALUES (?, ?, ?, ?, ?)",
                   (i, 1 + int(rng.random() * rows), pick(rng, PRIZES), pick(rng, GIFTS),
                    stamp + int(rng.random() * 300 * DAY)))
    db.commit()
    data = db.serialize()
    db.close()
    return data


# ---------------------------------------------------------------------------------------------
# The file set, in archive order

class Entry:
    def __init__(self, name, newest, make=None):
        self.name = name                    # "/" between components, folders end in "/"
        self.raw_name = name.encode("gbk")
        self.newest = newest                # the group's latest modification
        self.make = make                    # None for folders; else a function of no arguments
        self.data = b""
        self.packed = b""
        self.crc = 0

    @property
    def is_folder(self):
        return self.make is None

    def build(self):
        if self.make is not None:
            self.data = self.make()
            deflater = zlib.compressobj(9, zlib.DEFLATED, -15)
            self.packed = deflater.compress(self.data) + deflater.flush()
            self.crc = zlib.crc32(self.data)


BUTTONS = ["开始", "停止", "关闭", "最小化", "设置", "导入", "导出", "清空",
           "重置", "帮助", "确定", "取消", "上一页", "下一页", "全屏"]
SKIN_PICTURES = ["wheel", "pointer", "shadow", "titlebar", "left", "right", "bottom", "logo",
                 "logo_big", "badge", "ribbon", "ribbon2", "confetti", "confetti2", "lantern",
                 "firework", "hand", "tray"]
SPLASHES = ["spring", "party", "annual", "blue", "gold", "night", "lucky", "classic", "simple"]
BACKGROUNDS = ["新春", "元宵", "年会", "舞台", "星空", "中秋", "国庆", "圣诞", "科技", "商务", "清新", "梦幻"]
MUSIC = ["festival", "party", "drums", "countdown", "celebrate", "piano", "gala", "winner"]
EFFECTS = ["转盘", "停止", "欢呼", "掌声", "倒数", "鼓点", "烟花", "点击", "切换", "滚动", "开场",
           "颁奖", "结束"]

# The background picture whose length makes the archive come out at exactly its size.
TUNED = "qelvara/ui/背景/星空_2.jpg"


def file_set(programs):
    skins = unix_time(2018, 12, 20, 15)
    sounds = unix_time(2017, 6, 8, 11)
    data = unix_time(2021, 10, 30, 9)
    release = unix_time(2021, 11, 24, 18)

    def program(key, size):
        return lambda: padded_program(programs[key], size, "overlay:" + key)

    entries = [
        Entry("Tools.exe", release, program("tools", 0x00348000)),
        Entry("ombrel.exe", release, program("ombrel", 6_139_904)),
        Entry("Uninstall.exe", release, program("uninstall", 0x000D2000)),
        Entry("qelvara/", data),
        Entry("qelvara/config.ini", data, lambda: ini([
            ("General", [("Version", "3.6.2"), ("Language", "zh-CN"), ("Theme", "新春红"),
                         ("Sound", "1"), ("Fullscreen", "0")]),
            ("Wheel", [("Speed", "12"), ("Slices", "24"), ("StopDelay", "3500")])])),
        Entry("qelvara/update.ini", data, lambda: ini([
            ("Update", [("Channel", "stable"), ("Check", "1"), ("Last", "2021-11-24")])])),
        Entry("qelvara/render.dll", release, program("library", 0x0012A000)),
        Entry("qelvara/ui/", skins),
    ]
    for i, name in enumerate(SKIN_PICTURES):
        side = 96 + 8 * (i % 12)
        entries.append(Entry(f"qelvara/ui/{name}.png", skins,
                             lambda n=name, s=side: png_picture("png:" + n, s, s)))
    for name in SPLASHES:
        entries.append(Entry(f"qelvara/ui/splash_{name}.jpg", skins,
                             lambda n=name: jpeg_picture("jpg:" + n, 800, 500,
                                                         varied(n, 190_000, 20))))
    entries.append(Entry("qelvara/ui/按钮/", skins))
    for name in BUTTONS:
        for state in (1, 2):                      # normal, pressed
            entries.append(Entry(f"qelvara/ui/按钮/{name}_{state}.png", skins,
                                 lambda n=f"{name}{state}": png_picture("png:" + n, 48, 40)))
    entries.append(Entry("qelvara/ui/背景/", skins))
    for name in BACKGROUNDS:
        for variant in (1, 2):
            full = f"qelvara/ui/背景/{name}_{variant}.jpg"
            entries.append(Entry(full, skins,
                                 lambda n=full: jpeg_picture("jpg:" + n, 1920, 1080,
                                                             varied(n, 300_000, 25))))
    entries.append(Entry("qelvara/snd/", sounds))
    for name in MUSIC:
        for part in (1, 2):
            full = f"qelvara/snd/{name}{part}.mp3"
            entries.append(Entry(full, sounds,
                                 lambda n=full, t=f"{name} {part}":
                                 mp3_sound("mp3:" + n, t, varied(n, 2_548, 25))))
    entries.append(Entry("qelvara/snd/音效/", sounds))
    for name in EFFECTS:
        for part in (1, 2):
            full = f"qelvara/snd/音效/{name}{part}.mp3"
            entries.append(Entry(full, sounds,
                                 lambda n=full, t=f"{name}{part}":
                                 mp3_sound("mp3:" + n, t, varied(n, 500, 40))))
    entries += [
        Entry("qelvara/data/", data),
        Entry("qelvara/data/prize.db", data, lambda: database("prize", 4000)),
        Entry("qelvara/data/record.db", data, lambda: database("record", 12000)),
        Entry("qelvara/data/抽奖记录.db", data, lambda: database("history", 6000)),
        Entry("qelvara/data/wheel.dat", data, lambda: records("wheel", 8000, 24)),
        Entry("qelvara/data/theme.dat", data, lambda: records("theme", 3000, 32)),
        Entry("qelvara/data/fonts.dat", data, lambda: records("fonts", 5000, 16)),
        Entry("qelvara/data/history.dat", data, lambda: records("history", 12000, 20)),
        Entry("qelvara/data/layout.ini", data, lambda: ini([
            ("Layout", [("Width", "1280"), ("Height", "800"), ("WheelX", "640"), ("WheelY", "420")])])),
        Entry("qelvara/data/名单/", data),
        Entry("qelvara/data/名单/员工名单.txt", data, lambda: name_list("staff", 3000)),
        Entry("qelvara/data/名单/嘉宾名单.txt", data, lambda: name_list("guests", 400)),
        Entry("qelvara/data/名单/示例名单.txt", data, lambda: name_list("sample", 50)),
        Entry("qelvara/data/名单/奖品清单.txt", data, lambda: prize_list("prizes", 60)),
        Entry("qelvara/data/名单/分组设置.ini", data, lambda: ini([
            ("分组", [(f"第{i}组", dept) for i, dept in enumerate(DEPARTMENTS, 1)])])),
        Entry("qelvara/data/名单/默认奖项.ini", data, lambda: ini([
            (prize, [("数量", str(1 + 2 * i)), ("奖品", GIFTS[i])]) for i, prize in enumerate(PRIZES)])),
        Entry("qelvara/help/", data),
        Entry("qelvara/help/使用说明.htm", data, lambda: help_page(60)),
        Entry("qelvara/help/更新日志.txt", data, lambda: change_log(40)),
        Entry("qelvara/help/readme.txt", data, readme),
    ]
    return entries


def entry_times(entry):
    """Modification, access and creation time (Unix, even seconds) of one entry."""
    h = digest_number("time:" + entry.name)
    modified = entry.newest - (h % (60 * DAY))
    created = max(EARLIEST, modified - (h >> 24) % (400 * DAY))
    accessed = LATEST - (h >> 48) % DAY
    return tuple(t & ~1 for t in (modified, accessed, created))


def dos_time(unix):
    t = time.gmtime(unix + UTC_OFFSET)
    return (t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2,
            (t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday)


# ---------------------------------------------------------------------------------------------
# Layout

def local_record_length(entry):
    return 30 + len(entry.raw_name) + 17 + len(entry.packed)


def tune(entry, target_packed):
    """Sets the JPEG scan length of entry so that its deflated length is exactly target_packed."""
    fixed = len(jpeg_picture("", 1, 1, 0))
    for attempt in range(8):
        width = 1920 - attempt                  # another frame header breaks an unlucky cycle
        scan = target_packed - fixed
        seen = set()
        while scan > 0 and scan not in seen:
            seen.add(scan)
            entry.make = lambda s=scan, w=width: jpeg_picture("jpg:" + entry.name, w, 1080, s)
            entry.build()
            if len(entry.packed) == target_packed:
                return
            scan += target_packed - len(entry.packed)
    sys.exit(f"cannot tune {entry.name} to {target_packed} packed bytes")


def central_record(entry, offset, times):
    clock, date = dos_time(times[0])
    flags, method, attributes = ((0, 0, FOLDER_ATTRIBUTES) if entry.is_folder
                                 else (FILE_FLAGS, 8, FILE_ATTRIBUTES))
    extra = struct.pack("<HHBI", 0x5455, 5, 7, times[0])
    return (struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, VERSION_MADE_BY, VERSION_NEEDED, flags,
                        method, clock, date, entry.crc, len(entry.packed), len(entry.data),
                        len(entry.raw_name), len(extra), 0, 0, 0, attributes, offset)
            + entry.raw_name + extra)


def local_record(entry, times):
    clock, date = dos_time(times[0])
    flags, method = (0, 0) if entry.is_folder else (FILE_FLAGS, 8)
    extra = struct.pack("<HHBIII", 0x5455, 13, 7, *times)
    return (struct.pack("<IHHHHHIIIHH", 0x04034B50, VERSION_NEEDED, flags, method, clock, date,
                        entry.crc, len(entry.packed), len(entry.data), len(entry.raw_name),
                        len(extra))
            + entry.raw_name + extra + entry.packed)


def check_names(entries):
    folders = set()
    for entry in entries:
        parts = entry.name.rstrip("/").split("/")
        assert len(entry.raw_name) <= 34 and len(parts) <= 4, entry.name
        assert b"\\" not in entry.raw_name and not entry.name.startswith("/"), entry.name
        assert all(p and p != ".." and not p.startswith(".") and ":" not in p for p in parts), entry.name
        parent = entry.name[:entry.name.rstrip("/").rfind("/") + 1]
        assert parent == "" or parent in folders, f"{entry.name} before its folder"
        if entry.is_folder:
            folders.add(entry.name)
    assert sum(1 for e in entries if any(b >= 0x80 for b in e.raw_name)) == 93


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for key in ("ombrel", "uninstall", "tools", "library"):
        parser.add_argument("--" + key, required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    started = time.monotonic()

    entries = file_set(vars(args))
    check_names(entries)
    tuned = next(e for e in entries if e.name == TUNED)
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        list(pool.map(Entry.build, [e for e in entries if e is not tuned]))
    fixed = sum(local_record_length(e) for e in entries if e is not tuned)
    tune(tuned, CENTRAL_OFFSET - fixed - (local_record_length(tuned) - len(tuned.packed)))

    files = [e for e in entries if not e.is_folder]
    largest = max(files, key=lambda e: len(e.data))
    assert largest.name == "ombrel.exe" and len(largest.data) == 6_139_904, largest.name

    local, central = bytearray(), bytearray()
    for entry in entries:
        times = entry_times(entry)
        assert all(EARLIEST <= t <= LATEST for t in times), entry.name
        central += central_record(entry, len(local), times)
        local += local_record(entry, times)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries),
                      len(central), len(local), 0)
    archive = bytes(local + central + end)
    assert (len(local), len(central), len(archive)) == (CENTRAL_OFFSET, CENTRAL_SIZE, ARCHIVE_SIZE), \
        (len(local), len(central), len(archive))
    assert struct.unpack_from("<I", archive, 24)[0] == 0x00090034

    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        assert len(z.infolist()) == len(entries) and z.testzip() is None

    with open(args.output, "wb") as f:
        f.write(archive)
    print(f"{args.output}: {len(entries)} entries, {len(archive)} bytes, "
          f"{sum(len(e.data) for e in files)} bytes unpacked, "
          f"{len(tuned.data)} bytes in {TUNED.split('/')[-1]}, "
          f"{time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
