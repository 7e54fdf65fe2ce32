#!/usr/bin/env python3
"""Writes the seed archives of fuzz_unzip into the folder given: ordinary ones and the hostile shapes
(climbing names, absolute names, a symbolic link: skipped; a big entry, a method it cannot decode:
refused)."""
import os
import stat
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def archive(name, entries, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(out, name + ".zip"), "w", method) as z:
        for entry in entries:
            info = zipfile.ZipInfo(entry[0], date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            if len(entry) > 2:
                info.external_attr = entry[2] << 16
            z.writestr(info, entry[1])


archive("plain", [("a.txt", "hello"), ("dir/", ""), ("dir/b.plist", "<plist><dict/></plist>")])
archive("stored", [("x.bin", bytes(range(64)))], zipfile.ZIP_STORED)
archive("climb", [("../escape.txt", "no"), ("ok.txt", "yes")])
archive("deep_climb", [("dir/../../escape.txt", "no")])
archive("absolute", [("/tmp/marovel-fuzz-absolute.txt", "no")])
archive("backslash", [("..\\escape.txt", "no")])
archive("link", [("link", "../../outside", stat.S_IFLNK | 0o777), ("link/file.txt", "no")])
archive("big", [("zeros.bin", bytes(2 << 20))])
archive("empty", [])
archive("bzip2", [("ok.txt", "yes"), ("packed.txt", "still packed")], zipfile.ZIP_BZIP2)
