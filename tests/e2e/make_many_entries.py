#!/usr/bin/env python3
"""Writes a ZIP archive of many small entries, for a wizard whose extraction lasts long enough to be
watched: each entry costs the extraction a file creation, far more than its few bytes.

Usage: make_many_entries.py --output ZIP [--folders N] [--files-per-folder N]
"""
import argparse
import zipfile


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--output", required=True)
    parser.add_argument("--folders", type=int, default=20)
    parser.add_argument("--files-per-folder", type=int, default=500)
    args = parser.parse_args()
    stamp = (2016, 7, 8, 12, 0, 0)
    with zipfile.ZipFile(args.output, "w", zipfile.ZIP_DEFLATED) as archive:
        for folder in range(args.folders):
            folder_name = "qelvara/part%02d/" % folder
            archive.writestr(zipfile.ZipInfo(folder_name, stamp), b"")
            for number in range(args.files_per_folder):
                name = "%sentry%04d.dat" % (folder_name, number)
                archive.writestr(zipfile.ZipInfo(name, stamp), (name + "\r\n").encode() * 4,
                                 compress_type=zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    main()
