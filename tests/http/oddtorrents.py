#!/usr/bin/python3
"""Writes torrents that real trackers and creators do produce, or that a hostile shop could,
each written by hand in bencode: odd names, duplicates, padding files, version 2 file trees,
web seeds, and torrents the torrent library refuses. One file per case, into the folder given,
named "<kind>-<case>.torrent". tst_torrentmetadata reads them all with the client's reader and
with libtorrent (libtorrentreads.py) and compares."""
import os
import sys


class Pairs(list):
    """A dictionary written in exactly this order, repeated keys kept."""


def bencode(value):
    if isinstance(value, bool):
        raise TypeError(value)
    if isinstance(value, int):
        return b"i%de" % value
    if isinstance(value, str):
        value = value.encode()
    if isinstance(value, bytes):
        return b"%d:%s" % (len(value), value)
    if isinstance(value, list) and not isinstance(value, Pairs):
        return b"l" + b"".join(bencode(v) for v in value) + b"e"
    if isinstance(value, Pairs):
        return b"d" + b"".join(bencode(k) + bencode(v) for k, v in value) + b"e"
    if isinstance(value, dict):
        keys = sorted(value, key=lambda k: k.encode() if isinstance(k, str) else k)
        return b"d" + b"".join(bencode(k) + bencode(value[k]) for k in keys) + b"e"
    raise TypeError(value)


PIECE = 16384
ROOT = b"r" * 32


def pieces_for(total, piece=PIECE):
    return b"h" * (20 * ((total + piece - 1) // piece))


def length_of(entry):
    n = entry.get("length", 0) if isinstance(entry, dict) else 0
    return n if isinstance(n, int) and n > 0 else 0


def f(length, *path, **extra):
    entry = {"length": length, "path": list(path)}
    entry.update(extra)
    return entry


def multi(files, name="G", piece=PIECE, extra=None, top=None, pieces=None):
    total = sum(length_of(e) for e in files) if isinstance(files, list) else 0
    info = {"files": files, "name": name, "piece length": piece,
            "pieces": pieces_for(total, piece) if pieces is None else pieces}
    info.update(extra or {})
    info = {k: v for k, v in info.items() if v is not None}
    torrent = {"info": info}
    torrent.update(top or {})
    return bencode(torrent)


def single(length, name="setup.exe", piece=PIECE, extra=None, top=None):
    info = {"length": length, "name": name, "piece length": piece,
            "pieces": pieces_for(max(length, 0) if isinstance(length, int) else 0, piece)}
    info.update(extra or {})
    info = {k: v for k, v in info.items() if v is not None}
    torrent = {"info": info}
    torrent.update(top or {})
    return bencode(torrent)


def leaf(length, **extra):
    entry = {"length": length, "pieces root": ROOT}
    entry.update(extra)
    return {"": entry}


def v2(tree, files=None, name="G", piece=PIECE, extra=None, single_length=None):
    info = {"file tree": tree, "meta version": 2, "name": name, "piece length": piece}
    if files is not None:
        info["files"] = files
        info["pieces"] = pieces_for(sum(length_of(e) for e in files), piece)
    if single_length is not None:
        info["length"] = single_length
        info["pieces"] = pieces_for(single_length, piece)
    info.update(extra or {})
    return bencode({"info": info})


def pad(length):
    return f(length, ".pad", str(length), attr="p")


RLO, LRM, RLM = "\u202e", "\u200e", "\u200f"
DIRECTION = ["\u202a", "\u202b", "\u202c", "\u202d", "\u202e", "\u200e", "\u200f"]


def cases():
    c = {}
    # Names the library mends.
    c["names-rlo-in-file"] = multi([f(5, "a" + RLO + "txt.exe")])
    c["names-every-direction-char"] = multi([f(5, "a" + "".join(DIRECTION) + "b")])
    c["names-direction-in-folder"] = multi([f(5, "d" + LRM, "x"), f(5, "d", "y")])
    c["names-direction-in-torrent-name"] = multi([f(5, "a")], name="Gra" + RLM)
    c["names-direction-in-single"] = single(5, name="setup" + RLO + "gpj.exe")
    c["names-dot-lrm-dot-folder"] = multi([f(5, "." + LRM + ".", "x")])
    c["names-dot-rlm"] = multi([f(5, "." + RLM, "x")])
    c["names-only-direction"] = multi([f(5, RLO + LRM), f(5, "b")])
    c["names-slash-only-file"] = multi([f(5, "/"), f(5, "a")])
    c["names-slash-only-folder"] = multi([f(5, "/", "x")])
    c["names-backslashes-only-folder"] = multi([f(5, "\\\\", "x")])
    c["names-mixed-separators-folder"] = multi([f(5, "/\\/", "d", "x")])
    c["names-separators-everywhere"] = multi([f(5, "/", "\\", "/")])
    c["names-empty-folder"] = multi([f(5, "", "x")])
    c["names-empty-file"] = multi([f(5, "x", "")])
    c["names-empty-only"] = multi([f(5, "")])
    c["names-dot-folder"] = multi([f(5, ".", "a")])
    c["names-dotdot-escape"] = multi([f(5, "..", "..", "etc", "passwd")])
    c["names-dotdot-between"] = multi([f(5, "abc", "..", "..", "def")])
    c["names-three-dots"] = multi([f(5, "...")])
    c["names-dot-slash"] = multi([f(5, "./", "x")])
    c["names-dot-control"] = multi([f(5, ".\x01")])
    c["names-control"] = multi([f(5, "a\x01b\x1fc")])
    c["names-del-kept"] = multi([f(5, "a\x7fb")])
    c["names-tab-newline"] = multi([f(5, "a\tb\nc")])
    c["names-lone-continuation"] = multi([f(5, b"a\x80b")])
    c["names-truncated-sequence"] = multi([f(5, b"a\xe2\x82")])
    c["names-overlong"] = multi([f(5, b"a\xc0\xafb")])
    c["names-surrogate"] = multi([f(5, b"a\xed\xa0\x80b")])
    c["names-five-byte-lead"] = multi([f(5, b"a\xf8\x80\x80\x80\x80b")])
    c["names-beyond-unicode"] = multi([f(5, b"a\xf4\x90\x80\x80b")])
    c["names-ff-fe"] = multi([f(5, b"\xff\xfe.txt")])
    c["names-latin1-torrent-name"] = multi([f(5, "a")], name=b"Gra \xbf\xf3\xb3w")
    c["names-utf8-kept"] = multi([f(5, "Żółć", "świat ąę.pak")], name="Gra Żółć")
    c["names-long"] = multi([f(5, "x" * 300)])
    c["names-long-extension"] = multi([f(5, "x" * 300 + ".txt")])
    c["names-long-far-extension"] = multi([f(5, "x" * 300 + ".longextension")])
    c["names-long-multibyte"] = multi([f(5, "ż" * 200 + ".pak")])
    c["names-long-dot-early"] = multi([f(5, "x" * 235 + ".abc" + "y" * 20)])
    c["names-long-torrent-name"] = multi([f(5, "a")], name="n" * 300)
    c["names-long-single"] = single(5, name="s" * 250 + ".exe")
    c["names-utf8-keys-preferred"] = multi([f(5, "a", **{"path.utf-8": ["b"]})],
                                           extra={"name.utf-8": "U"})
    c["names-utf8-key-not-string"] = multi([f(5, "a", **{"path.utf-8": "b"})],
                                           extra={"name.utf-8": 7})
    c["names-single-slash"] = single(5, name="a/b")
    c["names-single-backslash"] = single(5, name="a\\b")
    c["names-single-absolute"] = single(5, name="/x")
    c["names-single-dotdot"] = single(5, name="..")
    c["names-single-dot"] = single(5, name=".")
    c["names-single-empty"] = single(5, name="")
    c["names-single-separators"] = single(5, name="//")
    c["names-torrent-name-dot"] = multi([f(5, "a")], name=".")
    c["names-torrent-name-dotdot"] = multi([f(5, "a")], name="..")
    c["names-torrent-name-separators"] = multi([f(5, "a")], name="/\\")
    c["names-torrent-name-empty"] = multi([f(5, "a")], name="")
    c["names-torrent-name-direction"] = multi([f(5, "a")], name=RLO)
    # Files that share a path.
    c["dup-three"] = multi([f(5, "a.txt"), f(5, "a.txt"), f(5, "a.txt")])
    c["dup-ascii-case"] = multi([f(5, "A.TXT"), f(5, "a.txt")])
    c["dup-non-ascii-case"] = multi([f(5, "Ż.txt"), f(5, "ż.txt")])
    c["dup-onto-taken"] = multi([f(5, "a.txt"), f(5, "a.1.txt"), f(5, "a.txt")])
    c["dup-no-extension"] = multi([f(5, "a"), f(5, "a"), f(5, "a")])
    c["dup-hidden"] = multi([f(5, ".h"), f(5, ".h")])
    c["dup-hidden-in-folder"] = multi([f(5, "d", ".h"), f(5, "D", ".H")])
    c["dup-dot-in-folder-only"] = multi([f(5, "a.b", "c"), f(5, "A.B")])
    c["dup-file-like-folder"] = multi([f(5, "a"), f(5, "a", "b")])
    c["dup-in-folder"] = multi([f(5, "d", "a"), f(5, "d", "a")])
    c["dup-after-mending"] = multi([f(5, "a" + RLO), f(5, "a"), f(5, "a/")])
    c["dup-padding-same-size"] = multi([f(3, "p", attr="p"), f(3, "p", attr="p"), f(5, "a")])
    c["dup-padding-other-size"] = multi([f(3, "p", attr="p"), f(4, "p", attr="p"), f(5, "a")])
    c["dup-padding-then-file"] = multi([f(3, "a", attr="p"), f(5, "a")])
    c["dup-file-then-padding"] = multi([f(5, "a"), f(3, "a", attr="p")])
    c["dup-many"] = multi([f(1, "same.bin") for _ in range(300)])
    c["dup-many-mixed"] = multi([f(1, "x.1.bin") for _ in range(3)] + [f(1, "x.bin") for _ in range(5)])
    # Padding.
    c["pad-attr"] = multi([f(5, "a"), pad(16379), f(5, "b")])
    c["pad-without-path"] = multi([f(5, "a"), {"length": 16379, "attr": "p"}, f(5, "b")])
    c["pad-empty-path"] = multi([f(5, "a"), f(16379, attr="p"), f(5, "b")])
    c["pad-first-without-path"] = multi([{"length": 3, "attr": "p"}, f(5, "a")])
    c["pad-bitcomet"] = multi([f(5, "a"), f(16379, "_____padding_file_0_if you see this file, please update to BitComet 0.85 or above____"), f(5, "b")])
    c["pad-bitcomet-in-folder"] = multi([f(5, "a"), f(16379, "d", "_____padding_file_1"), f(5, "b")])
    c["pad-bitcomet-torrent-name"] = multi([f(5, "a"), f(5, "b")], name="_____padding_file_x")
    c["pad-single"] = single(5, extra={"attr": "p"})
    c["pad-without-length"] = multi([f(5, "a"), {"attr": "p", "path": [".pad", "1"]}])
    c["pad-only"] = multi([pad(5)])
    # Symbolic links: libtorrent lists them, HTTP mode refuses them.
    c["link-with-target"] = multi([f(5, "a"), f(0, "l", attr="l", **{"symlink path": ["a"]})])
    c["link-escaping"] = multi([f(5, "a"), f(0, "l", attr="l", **{"symlink path": ["..", "..", "etc"]})])
    c["link-without-target"] = multi([f(5, "a"), f(7, "l", attr="l")])
    c["link-target-not-strings"] = multi([f(5, "a"), f(0, "l", attr="l", **{"symlink path": [1]})])
    c["link-executable-hidden"] = multi([f(5, "a", attr="xh"), f(5, "b", attr="h")])
    # Torrents the library refuses.
    c["refused-no-name"] = multi([f(5, "a")], name=None)
    c["refused-name-integer"] = multi([f(5, "a")], name=5)
    c["refused-name-list"] = multi([f(5, "a")], name=["G"])
    c["refused-single-name-integer"] = single(5, name=7)
    c["refused-files-empty"] = multi([])
    c["refused-files-not-list"] = multi(5)
    c["refused-file-not-dict"] = multi([5, f(5, "a")])
    c["refused-path-element-integer"] = multi([f(5, "a", 5)])
    c["refused-path-not-list"] = multi([{"length": 5, "path": "a"}])
    c["refused-no-path"] = multi([{"length": 5}, f(5, "b")])
    c["refused-empty-path-list"] = multi([f(5), f(5, "b")])
    c["refused-length-string"] = multi([{"length": "5", "path": ["a"]}, f(5, "b")])
    c["refused-length-negative"] = multi([f(-5, "a"), f(10, "b")])
    c["refused-no-length"] = multi([{"path": ["a"]}, f(5, "b")])
    c["refused-length-huge"] = multi([f(1 << 50, "a")], pieces=b"")
    c["refused-total-zero"] = multi([f(0, "a"), f(0, "b")], pieces=b"")
    c["refused-single-zero"] = single(0)
    c["refused-single-negative"] = single(-3)
    c["refused-piece-length-zero"] = multi([f(5, "a")], piece=0, pieces=b"h" * 20)
    c["refused-piece-length-negative"] = multi([f(5, "a")], piece=-16384, pieces=b"h" * 20)
    c["refused-piece-length-huge"] = multi([f(5, "a")], piece=1 << 31)
    c["refused-piece-length-string"] = multi([f(5, "a")], extra={"piece length": "16384"})
    c["refused-no-piece-length"] = multi([f(5, "a")], extra={"piece length": None})
    c["refused-pieces-missing"] = multi([f(5, "a")], extra={"pieces": None})
    c["refused-pieces-too-many"] = multi([f(5, "a")], pieces=b"h" * 40)
    c["refused-pieces-too-few"] = multi([f(40000, "a")], pieces=b"h" * 40)
    c["refused-pieces-odd"] = multi([f(5, "a")], pieces=b"h" * 21)
    c["refused-too-many-pieces"] = multi([f(16 * (0x200000 + 1), "a")], piece=16, pieces=b"")
    c["refused-info-not-dict"] = bencode({"info": 5})
    c["refused-info-list"] = bencode({"info": [1]})
    c["refused-no-files-no-length"] = bencode({"info": {"name": "G", "piece length": PIECE, "pieces": b""}})
    c["refused-meta-version-3"] = multi([f(5, "a")], extra={"meta version": 3})
    c["refused-tree-without-version"] = multi([f(5, "a")], extra={"file tree": {"a": leaf(5)}})
    c["refused-version-2-without-tree"] = multi([f(5, "a")], extra={"meta version": 2})
    good = multi([f(5, "a")])
    c["refused-truncated"] = good[:-1]
    c["refused-truncated-deep"] = good[:-12]
    c["refused-key-not-string"] = good[:-1] + b"i1ei2ee"
    c["refused-integer-21-digits"] = good[:-1] + b"1:xi999999999999999999999ee"
    c["refused-integer-zeros"] = good[:-1] + b"1:xi-000000000000000000001ee"
    c["accepted-integer-20-digits"] = good[:-1] + b"1:xi-99999999999999999999ee"
    c["refused-deep-nesting"] = good[:-1] + b"1:x" + b"l" * 99 + b"e" * 99 + b"e"
    c["accepted-nesting-limit"] = good[:-1] + b"1:x" + b"l" * 98 + b"e" * 98 + b"e"
    c["accepted-trailing-bytes"] = good + b"garbage"
    c["accepted-leading-zeros"] = good.replace(b"6:lengthi5e", b"6:lengthi005e")
    c["accepted-minus-zero"] = multi([f(5, "a"), {"length": 0, "path": ["z"], "mtime": 0}]).replace(b"5:mtimei0e", b"5:mtimei-0e")
    c["accepted-unsorted-v1"] = bencode(Pairs([("info", Pairs([("name", "G"), ("files", [f(5, "a")]), ("pieces", b"h" * 20), ("piece length", PIECE)]))]))
    c["accepted-duplicate-key-first-wins"] = bencode(Pairs([("info", Pairs([("files", [f(5, "a")]), ("name", "G"), ("name", "H"), ("piece length", PIECE), ("pieces", b"h" * 20)]))]))
    c["accepted-duplicate-info-first-wins"] = bencode(Pairs([("info", {"files": [f(5, "a")], "name": "G", "piece length": PIECE, "pieces": b"h" * 20}), ("info", {"files": [f(5, "b")], "name": "H", "piece length": PIECE, "pieces": b"h" * 20})]))
    c["accepted-meta-version-1"] = multi([f(5, "a")], extra={"meta version": 1})
    c["accepted-piece-length-odd-v1"] = multi([f(5000, "a")], piece=1000)
    # Version 2 file trees.
    c["v2-only"] = v2({"a": leaf(5), "b": leaf(7)})
    c["v2-only-single"] = v2({"a": leaf(5)})
    c["v2-hybrid"] = v2({"a": leaf(5), "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(7, "b")])
    c["v2-hybrid-tail-pad"] = v2({"a": leaf(5), "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(7, "b"), pad(16377)])
    c["v2-hybrid-folders"] = v2({"d": {"a": leaf(5)}, "b": leaf(7)}, files=[f(7, "b"), pad(16377), f(5, "d", "a")])
    c["v2-hybrid-single"] = v2({"a": leaf(5)}, name="a", single_length=5)
    c["v2-hybrid-other-size"] = v2({"a": leaf(5), "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(8, "b")])
    c["v2-hybrid-other-name"] = v2({"a": leaf(5), "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(7, "c")])
    c["v2-hybrid-missing-pad"] = v2({"a": leaf(5), "b": leaf(7)}, files=[f(5, "a"), f(7, "b")])
    c["v2-hybrid-other-order"] = v2({"a": leaf(5), "b": leaf(7)}, files=[f(7, "b"), pad(16377), f(5, "a")])
    c["v2-hybrid-other-attr"] = v2({"a": leaf(5, attr="x"), "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(7, "b")])
    c["v2-hybrid-mended-names"] = v2({"a" + RLO: leaf(5), "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(7, "b")])
    c["v2-pad-in-tree"] = v2({"a": leaf(5, attr="p"), "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(7, "b")])
    c["v2-no-pieces-root"] = v2({"a": {"": {"length": 5}}, "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(7, "b")])
    c["v2-zero-pieces-root"] = v2({"a": {"": {"length": 5, "pieces root": b"\0" * 32}}, "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(7, "b")])
    c["v2-short-pieces-root"] = v2({"a": {"": {"length": 5, "pieces root": b"r" * 31}}, "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(7, "b")])
    c["v2-empty-key"] = v2({"": leaf(5), "b": leaf(7)}, files=[f(5, "_"), pad(16379), f(7, "b")])
    c["v2-entry-not-dict"] = v2({"a": 5, "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(7, "b")])
    c["v2-piece-length-not-power"] = v2({"a": leaf(5), "b": leaf(7)}, files=[f(5, "a"), pad(11995), f(7, "b")], piece=12000)
    c["v2-piece-length-small"] = v2({"a": leaf(5), "b": leaf(7)}, files=[f(5, "a"), pad(8187), f(7, "b")], piece=8192)
    c["v2-negative-length"] = v2({"a": leaf(-5), "b": leaf(7)}, files=[f(5, "a"), pad(16379), f(7, "b")])
    c["v2-unsorted-info"] = bencode({"info": Pairs([("name", "G"), ("file tree", {"a": leaf(5), "b": leaf(7)}), ("files", [f(5, "a"), pad(16379), f(7, "b")]), ("meta version", 2), ("piece length", PIECE), ("pieces", b"h" * 40)])})
    c["v2-zero-length-file"] = v2({"a": leaf(0), "b": leaf(7)}, files=[f(0, "a"), f(7, "b")])
    # Web seeds (BEP 19).
    seeds_one = {"url-list": "http://seed.example/files/setup.exe"}
    c["seeds-one-string-single"] = single(5, top=seeds_one)
    c["seeds-one-string-multi"] = multi([f(5, "a"), f(5, "b")], top={"url-list": "http://seed.example/g"})
    c["seeds-list-odd-items"] = single(5, top={"url-list": ["", 5, "http://a/x/", "http://a/x/", ["http://b/"], "http://c/Gra%20%C5%BC.exe"]})
    c["seeds-unencoded"] = single(5, name="Gra ż.exe", top={"url-list": ["http://seed.example/a b/", "http://seed.example/gry/Gra ż.exe"]})
    c["seeds-host-like-name"] = single(5, name="seed", top={"url-list": ["http://seed.example/files/seed", "http://seed.example/files/"]})
    c["seeds-multi-without-slash"] = multi([f(5, "a"), f(5, "b")], top={"url-list": ["http://s/g", "http://s/h/"]})
    c["seeds-multi-one-file"] = multi([f(5, "a")], top={"url-list": ["http://s/g/a", "http://s/h/"]})
    c["seeds-bare-host"] = single(5, top={"url-list": ["http://s", "http://s:8080"]})
    c["seeds-not-a-list"] = single(5, top={"url-list": 5})
    return c


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in cases().items():
        with open(os.path.join(out, name + ".torrent"), "wb") as fh:
            fh.write(data)


if __name__ == "__main__":
    main()
