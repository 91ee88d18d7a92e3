#!/usr/bin/env python3
"""Checks the form of the shipped program: a 32-bit (i386) Windows GUI program whose manifest asks
for common controls version 6 and requests no execution level, with the payload byte set (dimension
count 1, byte count, then the archive) whole inside a read-only section.

Usage: check_product.py SETUP.EXE [OMBREL.ZIP]
With the archive given, the embedded bytes must equal it."""
import struct
import sys
import xml.etree.ElementTree as ET

PAYLOAD_BYTES = 38442807
IMAGE_FILE_MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
SUBSYSTEM_WINDOWS_GUI = 2
SCN_MEM_READ = 0x40000000
SCN_MEM_WRITE = 0x80000000
SCN_MEM_EXECUTE = 0x20000000
RT_MANIFEST = 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, count, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        # PE32 optional header: data directories begin at offset 96.
        directories = optional + (96 if self.magic == PE32_MAGIC else 112)
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(count):
            name, vsize, vaddr, rsize, roff, _, _, _, _, flags = struct.unpack_from("<8sIIIIIIHHI", data, table + 40 * i)
            self.sections.append({"name": name.rstrip(b"\0").decode("ascii", "replace"), "vsize": vsize,
                                  "vaddr": vaddr, "rsize": rsize, "roff": roff, "flags": flags})

    def section_at_offset(self, offset):
        for s in self.sections:
            if s["roff"] <= offset < s["roff"] + s["rsize"]:
                return s
        return None

    def offset_of_rva(self, rva):
        for s in self.sections:
            if s["vaddr"] <= rva < s["vaddr"] + max(s["vsize"], s["rsize"]):
                return s["roff"] + rva - s["vaddr"]
        raise ValueError("RVA 0x%x is in no section" % rva)

    def resources(self, type_id):
        """(name id, bytes) of every resource of one numeric type."""
        base = self.offset_of_rva(self.resource_rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + numbered):
                ident, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                yield ident, target

        found = []
        for ident, target in entries(0):
            if ident != type_id or not target & 0x80000000:
                continue
            for name, name_target in entries(target & 0x7FFFFFFF):
                for _, lang_target in entries(name_target & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + lang_target)
                    start = self.offset_of_rva(rva)
                    found.append((name, self.data[start:start + size]))
        return found


def local_name(tag):
    return tag.rsplit("}", 1)[-1]


def check(path, archive_path=None):
    faults = []
    with open(path, "rb") as f:
        image = Image(f.read())

    if image.machine != IMAGE_FILE_MACHINE_I386:
        faults.append("machine 0x%x, not i386" % image.machine)
    if image.magic != PE32_MAGIC:
        faults.append("optional header magic 0x%x, not PE32" % image.magic)
    if image.subsystem != SUBSYSTEM_WINDOWS_GUI:
        faults.append("subsystem %d, not the Windows GUI" % image.subsystem)

    manifests = image.resources(RT_MANIFEST)
    if [name for name, _ in manifests] != [CREATEPROCESS_MANIFEST_RESOURCE_ID]:
        faults.append("manifest resources %s, expected one with id 1" % [name for name, _ in manifests])
    for _, text in manifests:
        root = ET.fromstring(text)
        elements = list(root.iter())
        controls = [e for e in elements if local_name(e.tag) == "assemblyIdentity"
                    and e.get("name") == "Microsoft.Windows.Common-Controls"]
        if not controls or not all(e.get("version", "").split(".")[0] == "6" for e in controls):
            faults.append("the manifest asks for no common controls version 6")
        if any(local_name(e.tag) in ("requestedExecutionLevel", "requestedPrivileges") for e in elements):
            faults.append("the manifest names an execution level")

    header = struct.pack("<II", 1, PAYLOAD_BYTES) + b"PK\x03\x04"
    at = image.data.find(header)
    if at < 0:
        faults.append("no payload byte set (1, %d, then a ZIP archive) in the file" % PAYLOAD_BYTES)
    else:
        if image.data.find(header, at + 1) >= 0:
            faults.append("the payload header occurs more than once")
        section = image.section_at_offset(at)
        end = at + 8 + PAYLOAD_BYTES
        if section is None or end > section["roff"] + min(section["rsize"], section["vsize"]):
            faults.append("the payload does not lie whole inside one section")
        elif section["flags"] & (SCN_MEM_WRITE | SCN_MEM_EXECUTE) or not section["flags"] & SCN_MEM_READ:
            faults.append("the payload's section %s is not read-only data (flags 0x%08x)"
                          % (section["name"], section["flags"]))
        if archive_path:
            with open(archive_path, "rb") as f:
                archive = f.read()
            if len(archive) != PAYLOAD_BYTES:
                faults.append("%s has %d bytes" % (archive_path, len(archive)))
            elif image.data[at + 8:end] != archive:
                faults.append("the embedded archive differs from %s" % archive_path)
    return faults


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    faults = check(argv[1], argv[2] if len(argv) == 3 else None)
    for fault in faults:
        print("%s: %s" % (argv[1], fault), file=sys.stderr)
    if not faults:
        print("%s: PE32 i386 GUI program, manifest and read-only payload as expected" % argv[1])
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
