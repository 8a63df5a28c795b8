#!/usr/bin/python3
"""Prints, for each torrent file named, what libtorrent makes of it, one JSON object a line:
{"refused": true} or its files in order (whole path, size, padding, executable, link) and
its web seeds. Run with Debian's own interpreter: its python3-libtorrent is the reference."""
import json
import sys

import libtorrent as lt

PAD, EXECUTABLE, SYMLINK = 1, 4, 8

for path in sys.argv[1:]:
    try:
        info = lt.torrent_info(path)
    except Exception as error:  # the library refuses the torrent
        print(json.dumps({"refused": True, "why": str(error)}))
        continue
    files = info.files()
    out = []
    for i in range(files.num_files()):
        flags = files.file_flags(i)
        out.append([files.file_path(i), files.file_size(i), bool(flags & PAD),
                    bool(flags & EXECUTABLE), bool(flags & SYMLINK)])
    print(json.dumps({"refused": False, "files": out, "v1": info.info_hashes().has_v1(),
                      "seeds": [seed["url"] for seed in info.web_seeds()]}))
