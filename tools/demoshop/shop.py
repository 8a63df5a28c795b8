#!/usr/bin/python3
"""The local demo shop.

One loopback port answers plain HTTP and TLS (the first byte of a connection tells them
apart): sign-in and catalogue, banner, covers, game pages, torrent files, web seeds with
Range, the launcher's update pages with the client program, and the report endpoint.

    shop.py setup  [--data DIR] [--tracker URL] [--seed-url URL] [--cert-dir D] [--force]
    shop.py serve  [--data DIR] [--host H] [--port N] [--cert-dir D | --cert F --key F]
                   [--client PATH] [--base-url URL] [--ready-file F]      (foreground)
    shop.py start  (same options as serve; runs it in the background and waits until it listens)
    shop.py stop   [--data DIR] [--port N]
    shop.py status [--data DIR]
    shop.py refuse SECONDS [--data DIR] [--port N]

Python 3 standard library only; "setup" also needs python3-libtorrent (run with /usr/bin/python3).
"""

import argparse
import hashlib
import json
import os
import random
import re
import select
import signal
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time
import traceback
import zlib
from http.server import BaseHTTPRequestHandler
from pathlib import Path
from urllib.parse import parse_qsl, quote, unquote, urlsplit
from xml.sax.saxutils import escape

REPO = Path(__file__).resolve().parents[2]
DEFAULT_DATA = REPO / ".demo" / "shop"
DEFAULT_CERT_DIR = REPO / ".demo" / "ca"
DEFAULT_HOST = "127.0.0.1"
DEFAULT_PORT = 18443
DEFAULT_TRACKER = "http://127.0.0.1:6969/announce"
PIECE_SIZE = 256 * 1024
CHUNK = 256 * 1024
MAX_FORM_BODY = 1 << 20


# --------------------------------------------------------------------------------------------
# Bencoding (the served torrents get their web seeds and trackers rewritten; the info
# dictionary, and so the info-hash, is never touched)

def bdecode(data):
    def item(i):
        c = data[i:i + 1]
        if c == b"i":
            end = data.index(b"e", i)
            return int(data[i + 1:end]), end + 1
        if c == b"l":
            i += 1
            out = []
            while data[i:i + 1] != b"e":
                v, i = item(i)
                out.append(v)
            return out, i + 1
        if c == b"d":
            i += 1
            out = {}
            while data[i:i + 1] != b"e":
                k, i = item(i)
                v, i = item(i)
                out[k] = v
            return out, i + 1
        if c.isdigit():
            colon = data.index(b":", i)
            n = int(data[i:colon])
            return data[colon + 1:colon + 1 + n], colon + 1 + n
        raise ValueError("bad bencoding at %d" % i)

    value, end = item(0)
    return value, end


def bencode(v):
    if isinstance(v, int):
        return b"i%de" % v
    if isinstance(v, str):
        v = v.encode("utf-8")
    if isinstance(v, bytes):
        return b"%d:%s" % (len(v), v)
    if isinstance(v, list):
        return b"l" + b"".join(bencode(x) for x in v) + b"e"
    if isinstance(v, dict):
        keys = sorted((k.encode("utf-8") if isinstance(k, str) else k, val) for k, val in v.items())
        return b"d" + b"".join(bencode(k) + bencode(val) for k, val in keys) + b"e"
    raise TypeError(type(v))


def rewrite_torrent(raw, seed_urls, announce):
    """The torrent with its "url-list" (always a list) and trackers replaced."""
    top, end = bdecode(raw)
    if seed_urls is not None:
        top[b"url-list"] = [u.encode("utf-8") for u in seed_urls]
    if announce:
        top[b"announce"] = announce[0].encode("utf-8")
        top[b"announce-list"] = [[a.encode("utf-8")] for a in announce]
    return bencode(top)


# --------------------------------------------------------------------------------------------
# Images: small PNG files drawn in code (no fonts needed)

GLYPHS = {
    "D": ["1110", "1001", "1001", "1001", "1001", "1001", "1110"],
    "E": ["1111", "1000", "1000", "1110", "1000", "1000", "1111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["0110", "1001", "1001", "1001", "1001", "1001", "0110"],
    "G": ["0111", "1000", "1000", "1011", "1001", "1001", "0111"],
    "K": ["1001", "1010", "1100", "1100", "1010", "1001", "1001"],
    "Z": ["1111", "0001", "0010", "0100", "1000", "1000", "1111"],
    "L": ["1000", "1000", "1000", "1000", "1000", "1000", "1111"],
    "S": ["0111", "1000", "1000", "0110", "0001", "0001", "1110"],
    "H": ["1001", "1001", "1001", "1111", "1001", "1001", "1001"],
    "P": ["1110", "1001", "1001", "1110", "1000", "1000", "1000"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    " ": ["000", "000", "000", "000", "000", "000", "000"],
}


def png_bytes(width, height, pixels):
    """pixels: a bytearray of width*height*3 RGB bytes."""
    raw = bytearray()
    stride = width * 3
    for y in range(height):
        raw.append(0)
        raw += pixels[y * stride:(y + 1) * stride]

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def draw_picture(width, height, top, bottom, text, scale):
    px = bytearray(width * height * 3)
    for y in range(height):
        t = y / max(1, height - 1)
        rgb = bytes(int(a + (b - a) * t) for a, b in zip(top, bottom))
        px[y * width * 3:(y + 1) * width * 3] = rgb * width
    # a light frame
    for x in range(width):
        for y in (0, height - 1):
            px[(y * width + x) * 3:(y * width + x) * 3 + 3] = b"\xf0\xf0\xf0"
    for y in range(height):
        for x in (0, width - 1):
            px[(y * width + x) * 3:(y * width + x) * 3 + 3] = b"\xf0\xf0\xf0"
    # centred block letters
    glyphs = [GLYPHS.get(ch, GLYPHS[" "]) for ch in text]
    text_w = sum((len(g[0]) + 1) * scale for g in glyphs) - scale
    x0 = max(1, (width - text_w) // 2)
    y0 = max(1, (height - 7 * scale) // 2)
    for g in glyphs:
        for gy, row in enumerate(g):
            for gx, bit in enumerate(row):
                if bit != "1":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        x, y = x0 + gx * scale + dx, y0 + gy * scale + dy
                        if 0 <= x < width and 0 <= y < height:
                            px[(y * width + x) * 3:(y * width + x) * 3 + 3] = b"\xff\xff\xff"
        x0 += (len(g[0]) + 1) * scale
    return png_bytes(width, height, px)


# --------------------------------------------------------------------------------------------
# The demo games and the default data files

GAMES = [
    {
        # an installer that copies the game under C:\Games (every demo game is a 64-bit program:
        # they install and start on kernels without 32-bit support too)
        "id": "kurier", "game_id": 101, "name": "Gwiezdny Kurier", "folder": "Gwiezdny Kurier",
        "initials": "GK", "colors": [(20, 40, 110), (120, 180, 240)], "cover": [68, 96],
        "setup": "setup64", "program": "bin/kurier.exe", "game": "game64", "in_place": False,
        "files": [["data/kurier.pak", 2500000], ["data/muzyka.ogg", 1000000]],
        "game_exe": "bin\\kurier.exe -window -lang pl",
        "description": "Dostarcz przesyłki na krańce galaktyki.",
    },
    {
        # a 64-bit installer; the game's path has blanks and Polish letters, hence the quotes
        "id": "zagadki", "game_id": 102, "name": "Kraina Zagadek: Żółta Łódź", "folder": "Żółta Łódź",
        "initials": "ZL", "colors": [(110, 80, 10), (250, 210, 80)], "cover": [68, 96],
        "setup": "setup64", "program": "bin/żółta łódź.exe", "game": "game64", "in_place": False,
        "files": [["data/plansze.pak", 3000000], ["data/dźwięki/efekty.pak", 1200000]],
        "game_exe": "\"bin\\żółta łódź.exe\" -fullscreen",
        "description": "Łamigłówki na pokładzie żółtej łodzi.",
    },
    {
        # runs from its download folder; its cover has another size than the others
        "id": "saper", "game_id": 103, "name": "Saper & Spółka", "folder": "Saper",
        "initials": "SS", "colors": [(30, 90, 30), (160, 220, 120)], "cover": [100, 140],
        "setup": "setup64", "program": "saper.exe", "game": "game64", "in_place": True,
        "files": [["data/saper.pak", 1800000]],
        "game_exe": "%clear%%download_dir%\\Saper\\saper.exe -easy",
        "description": "Klasyczne rozbrajanie min, we dwoje.",
    },
]

DEFAULT_ACCOUNTS = {
    "accounts": [
        {
            "email": "gracz@example.com",
            "password": "Haslo&Demo=1+%ż",
            "user_id": 1001,
            "games": ["kurier", "zagadki", "saper"],
            "limits": {"upload_rate_limit": 20, "max_uploads": 4, "max_connections": 200,
                       "max_half_open_connections": 20},
        },
        {
            "email": "tester@example.com",
            "password": "Drugie konto 2",
            "user_id": 1002,
            "games": ["kurier"],
            "limits": {"upload_rate_limit": 50, "max_uploads": 2, "max_connections": 100,
                       "max_half_open_connections": 10},
        },
    ]
}

DEFAULT_OPTIONS = {
    "banner": True,
    "banner_image": "/images/banner.png",
    "banner_link": "/games/101",
    "seed_urls": None,
    "announce": None,
    "update_body": None,
    "login_status": None,
    "login_mode": None,
    "login_delay_ms": 0,
    "slow_seed_rate": 262144,
    "report_mode": "ok",
    "report_delay_ms": 0,
    "report_reply_bytes": 64 * 1024 * 1024,
}

# The installer and the game are the Windows programs of tools/winegames, built with the project
# (BUILD_DIR/winegames). The installer reads setup.ini beside it.
SETUP_INI = """Folder=@FOLDER@
Key=@REG_KEY@
Value=@REG_VALUE@
Copy=@COPY@
InPlace=@IN_PLACE@
"""


def winegames_dir(args):
    """The folder of the built Windows programs, or None when they are not built."""
    candidates = [args.winegames] if getattr(args, "winegames", None) else []
    if os.environ.get("BUILD_DIR"):
        candidates.append(os.path.join(os.environ["BUILD_DIR"], "winegames"))
    candidates.append(str(REPO / "build" / "winegames"))
    for c in candidates:
        if all((Path(c) / ("%s.exe" % n)).is_file() for n in ("setup32", "setup64", "game32", "game64")):
            return Path(c)
    return None


REG_KEY = "Software\\Corvane Demo\\%s"


def reg_path(game):
    return "HKEY_LOCAL_MACHINE\\" + REG_KEY % game["folder"] + "\\InstallPath"


def fill(template, game):
    return (template.replace("@FOLDER@", game["folder"]).replace("@REG_KEY@", REG_KEY % game["folder"])
            .replace("@REG_VALUE@", "InstallPath")
            .replace("@COPY@", "" if game["in_place"] else ";".join(
                sorted({game["program"].split("/")[0]} | {f.split("/")[0] for f, _ in game["files"]})))
            .replace("@IN_PLACE@", "1" if game["in_place"] else "0"))


def catalogue_entry(game):
    return {
        "id": game["id"],
        "game_id": game["game_id"],
        "name": game["name"],
        "image": "/images/covers/%s.png" % game["id"],
        "url": "/games/%d" % game["game_id"],
        "torrent": "/torrents/%s.torrent" % game["id"],
        "install_path": "%s\\setup.exe" % game["folder"],
        "game_exe": game["game_exe"],
        "reg_path": reg_path(game),
        "description": game["description"],
    }


def write_json(path, value):
    tmp = path.with_suffix(path.suffix + ".tmp")
    tmp.write_text(json.dumps(value, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
    os.replace(tmp, path)


def write_if_changed(path, data, mode=None):
    if not path.exists() or path.read_bytes() != data:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    if mode is not None:
        os.chmod(path, mode)


def ensure_ca(cert_dir):
    cert_dir = Path(cert_dir)
    if (cert_dir / "server.pem").is_file() and (cert_dir / "server.key").is_file():
        return
    subprocess.run(["bash", str(REPO / "tools" / "make-ca.sh"), str(cert_dir)], check=True)


def cmd_setup(args):
    data = Path(args.data).resolve()
    data.mkdir(parents=True, exist_ok=True)
    for sub in ("images/covers", "seed", "torrents", "files", "run"):
        (data / sub).mkdir(parents=True, exist_ok=True)
    ensure_ca(args.cert_dir)

    for name, value in (("accounts.json", DEFAULT_ACCOUNTS),
                        ("catalogue.json", {"games": [catalogue_entry(g) for g in GAMES]}),
                        ("options.json", DEFAULT_OPTIONS)):
        if args.force or not (data / name).exists():
            write_json(data / name, value)

    write_if_changed(data / "images" / "banner.png",
                     draw_picture(718, 100, (90, 20, 60), (230, 90, 60), "VYX DEMO SHOP", 6))
    write_if_changed(data / "images" / "covers" / "bulk.png",
                     draw_picture(68, 96, (60, 60, 60), (160, 160, 160), "X", 4))
    for g in GAMES:
        w, h = g["cover"]
        write_if_changed(data / "images" / "covers" / ("%s.png" % g["id"]),
                         draw_picture(w, h, g["colors"][0], g["colors"][1], g["initials"], 4))

    # game files: fixed content, so the info-hashes stay the same from one set-up to the next
    programs = winegames_dir(args)
    if programs is None:
        print("demo shop: the Windows installer and games are not built (tools/winegames needs "
              "gcc-mingw-w64); the demo games hold placeholders and cannot be installed", file=sys.stderr)
    for g in GAMES:
        root = data / "seed" / g["folder"]
        wanted = {"setup.exe", "setup.ini", "czytaj.txt", g["program"]} | {rel for rel, _ in g["files"]}
        for name, source in (("setup.exe", g["setup"]), (g["program"], g["game"])):
            body = ((programs / ("%s.exe" % source)).read_bytes() if programs
                    else b"not built: tools/winegames needs gcc-mingw-w64\n")
            write_if_changed(root / name, body, 0o755)
        write_if_changed(root / "setup.ini", fill(SETUP_INI, g).encode("utf-8"))
        write_if_changed(root / "czytaj.txt",
                         ("%s\n\n%s\nUruchom setup.exe, aby zainstalować grę.\n"
                          % (g["name"], g["description"])).encode("utf-8"))
        for rel, size in g["files"]:
            path = root / rel
            if args.force or not path.exists() or path.stat().st_size != size:
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(random.Random("%s/%s" % (g["id"], rel)).randbytes(size))
        # files of an earlier set-up that the game no longer has would end up in its torrent
        for path in sorted(root.rglob("*"), reverse=True):
            rel = path.relative_to(root).as_posix()
            if path.is_file() and rel not in wanted:
                path.unlink()
            elif path.is_dir() and not any(path.iterdir()):
                path.rmdir()

    import libtorrent as lt  # only the set-up needs it

    hashes = []
    for g in GAMES:
        out = data / "torrents" / ("%s.torrent" % g["id"])
        fs = lt.file_storage()
        lt.add_files(fs, str(data / "seed" / g["folder"]))
        t = lt.create_torrent(fs, PIECE_SIZE, flags=lt.create_torrent.v1_only)
        t.add_tracker(args.tracker, 0)
        t.set_creator("Corvane demo shop")
        t.set_comment(g["name"])
        lt.set_piece_hashes(t, str(data / "seed"))
        entry = t.generate()
        raw = rewrite_torrent(lt.bencode(entry), [args.seed_url], None)
        info_hash = lt.torrent_info(raw).info_hashes().v1
        hashes.append(str(info_hash))
        fresh = bdecode(raw)[0]
        old = bdecode(out.read_bytes())[0] if out.exists() else {}
        if args.force or any(old.get(k) != fresh.get(k) for k in (b"info", b"announce", b"url-list")):
            out.write_bytes(raw)
    (data / "infohashes.txt").write_text("".join(h + "\n" for h in hashes), encoding="ascii")
    print("demo shop data ready in %s (%d games; info-hashes in infohashes.txt)" % (data, len(GAMES)))
    return 0


# --------------------------------------------------------------------------------------------
# Serving

def read_scrambler_constants():
    """The report payload's step and the range of its random start, as the client defines
    them: {"step": n, "randomStartMin": n, "randomStartMax": n} (a value missing when it
    cannot be read)."""
    out = {}
    try:
        text = (REPO / "common" / "scrambler.h").read_text(encoding="utf-8")
    except OSError:
        return out
    for name in ("step", "randomStartMin", "randomStartMax"):
        m = re.search(r"\b%s\s*=\s*(0x[0-9A-Fa-f]+|\d+)" % name, text)
        if m:
            out[name] = int(m.group(1), 0)
    return out


def unscramble_payload(payload, step, start_range=None):
    """The text of a report payload: its first two hex digits are the start value (inside
    start_range when one is given), the rest the scrambled UTF-8 bytes. None when the payload
    is not that."""
    if step is None or not re.fullmatch(r"(?:[0-9a-f]{2})+", payload or ""):
        return None
    raw = bytes.fromhex(payload)
    key = raw[0]
    if start_range is not None and not (start_range[0] <= key <= start_range[1]):
        return None
    out = bytearray()
    for b in raw[1:]:
        out.append(b ^ key)
        key = (key + step) & 0xFF
    try:
        return out.decode("utf-8")
    except UnicodeDecodeError:
        return None


REPORT_FIELDS = ["app_signature", "win_version", "win_bit", "user_id", "user_name",
                 "description", "content"]


def split_report(text):
    """The fields of a report record ("name[-##-]value" joined by "[-####-]"), in order, and
    the entries of its content ("key(-::-)value" joined by "(-::::-)"). Raises ValueError when
    the record does not have the fields of a status report or of a bug report, in order."""
    fields = []
    for part in text.split("[-####-]"):
        name, sep, value = part.partition("[-##-]")
        if not sep:
            raise ValueError("field without separator: %r" % part[:40])
        fields.append((name, value))
    names = [n for n, _ in fields]
    automatic = [n for n in REPORT_FIELDS if n != "description"]
    if names not in (REPORT_FIELDS, automatic):
        raise ValueError("fields %s" % ",".join(names))
    content = []
    value = dict(fields)["content"]
    if value:
        for entry in value.split("(-::::-)"):
            key, sep, val = entry.partition("(-::-)")
            if not sep:
                raise ValueError("log entry without separator: %r" % entry[:40])
            content.append([key, val])
    return fields, content


def mask_email(address):
    """The first letter of the local part, asterisks, and the domain."""
    local, at, domain = address.partition("@")
    return (local[:1] + "***") + (at + domain if at else "")


def mask_query(query):
    if not query:
        return ""
    parts = []
    for name, value in parse_qsl(query, keep_blank_values=True):
        parts.append("%s=%s" % (name, "***" if "pass" in name.lower() else value))
    return "?" + "&".join(parts)


def parse_range(header, size):
    """None: no usable Range (serve everything); []: unsatisfiable; else [(first, last), ...]."""
    header = header.strip()
    if not header.lower().startswith("bytes="):
        return None
    out = []
    for item in header[6:].split(","):
        item = item.strip()
        m = re.fullmatch(r"(\d*)-(\d*)", item)
        if not m or (not m.group(1) and not m.group(2)):
            return None
        if m.group(1):
            first = int(m.group(1))
            last = int(m.group(2)) if m.group(2) else size - 1
            if m.group(2) and last < first:
                return None
            if first >= size:
                continue
            out.append((first, min(last, size - 1)))
        else:
            n = int(m.group(2))
            if n == 0 or size == 0:
                continue
            out.append((max(0, size - n), size - 1))
    return out


def content_type(path):
    ext = os.path.splitext(str(path))[1].lower()
    return {".png": "image/png", ".torrent": "application/x-bittorrent",
            ".html": "text/html; charset=utf-8", ".txt": "text/plain; charset=utf-8"}.get(
        ext, "application/octet-stream")


def safe_join(root, rel):
    if "\x00" in rel or "\\" in rel:
        return None
    parts = [p for p in rel.split("/") if p not in ("", ".")]
    if any(p == ".." for p in parts):
        return None
    root = os.path.realpath(root)
    path = os.path.realpath(os.path.join(root, *parts))
    if not path.startswith(root + os.sep):
        return None
    return path


class Shop:
    def __init__(self, args):
        self.data = Path(args.data).resolve()
        self.host = args.host
        self.port = args.port
        self.base_url_arg = args.base_url
        self.client = Path(args.client).resolve() if args.client else None
        self.cert = args.cert or str(Path(args.cert_dir) / "server.pem")
        self.key = args.key or str(Path(args.cert_dir) / "server.key")
        self.ready_file = args.ready_file
        self.quiet = args.quiet
        self.ssl_ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.ssl_ctx.load_cert_chain(self.cert, self.key)
        self.lock = threading.Lock()
        self.log_lock = threading.Lock()
        self.cache = {}
        self.client_digest = None
        self.conns = set()
        self.stop = threading.Event()
        self.refuse_until = 0.0
        scrambler = read_scrambler_constants()
        self.step = scrambler.get("step")
        self.start_range = ((scrambler["randomStartMin"], scrambler["randomStartMax"])
                            if "randomStartMin" in scrambler and "randomStartMax" in scrambler
                            else None)
        (self.data / "run").mkdir(parents=True, exist_ok=True)
        self.log_file = open(self.data / "shop.log", "a", encoding="utf-8", buffering=1)

    # -- configuration, re-read whenever a data file changes
    def load(self, name, default):
        path = self.data / name
        try:
            st = path.stat()
        except FileNotFoundError:
            return default
        stamp = (st.st_mtime_ns, st.st_size)
        with self.lock:
            hit = self.cache.get(name)
            if hit and hit[0] == stamp:
                return hit[1]
        value = json.loads(path.read_text(encoding="utf-8"))
        with self.lock:
            self.cache[name] = (stamp, value)
        return value

    def options(self):
        opts = dict(DEFAULT_OPTIONS)
        opts.update(self.load("options.json", {}))
        return opts

    def base_url(self):
        return self.base_url_arg or "http://%s:%d" % (self.host, self.port)

    def absolute(self, address):
        if not address or re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*://", address):
            return address
        return self.base_url() + ("" if address.startswith("/") else "/") + address

    def digest_of_client(self):
        st = self.client.stat()
        stamp = (st.st_mtime_ns, st.st_size)
        with self.lock:
            if self.client_digest and self.client_digest[0] == stamp:
                return self.client_digest[1]
        h = hashlib.sha1()
        with open(self.client, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
        with self.lock:
            self.client_digest = (stamp, h.hexdigest())
        return h.hexdigest()

    def log(self, line):
        stamp = time.strftime("%Y-%m-%d %H:%M:%S") + ".%03d" % (int(time.time() * 1000) % 1000)
        with self.log_lock:
            self.log_file.write("%s %s\n" % (stamp, line))
            if not self.quiet:
                sys.stderr.write("shop %s %s\n" % (stamp, line))
                sys.stderr.flush()

    # -- connections
    def listen(self):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind((self.host, self.port))
        sock.listen(128)
        return sock

    def handle_connection(self, conn, addr):
        with self.lock:
            self.conns.add(conn)
        tls = False
        try:
            conn.settimeout(30)
            first = conn.recv(1, socket.MSG_PEEK)
            if not first:
                return
            if first[0] == 0x16:
                tls = True
                try:
                    conn = self.ssl_ctx.wrap_socket(conn, server_side=True)
                except (ssl.SSLError, OSError) as e:
                    self.log("%s tls handshake failed: %s" % (addr[0], e))
                    return
                with self.lock:
                    self.conns.add(conn)
            Handler(conn, addr, self, tls)
        except (OSError, ssl.SSLError):
            pass
        except Exception:
            self.log("connection error: %s" % traceback.format_exc().strip().replace("\n", " | "))
        finally:
            with self.lock:
                self.conns.discard(conn)
            try:
                conn.close()
            except OSError:
                pass

    def drop_connections(self):
        with self.lock:
            conns = list(self.conns)
        for c in conns:
            try:
                c.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def pid_file(self):
        return self.data / "run" / ("shop-%d.pid" % self.port)

    def run(self):
        try:
            sock = self.listen()
        except OSError as e:
            print("demo shop: cannot listen on %s:%d: %s" % (self.host, self.port, e.strerror), file=sys.stderr)
            return 1
        self.port = sock.getsockname()[1]
        self.pid_file().write_text("%d\n%s:%d\n" % (os.getpid(), self.host, self.port), encoding="ascii")
        if self.ready_file:
            Path(self.ready_file).write_text("%s %d\n" % (self.host, self.port), encoding="ascii")
        self.log("listening on %s:%d (http and https), data %s, client %s"
                 % (self.host, self.port, self.data, self.client or "-"))
        try:
            while not self.stop.is_set():
                if sock is None:
                    if time.time() < self.refuse_until:
                        time.sleep(0.05)
                        continue
                    try:
                        sock = self.listen()
                    except OSError:
                        time.sleep(0.2)
                        continue
                    self.log("accepting connections again")
                    continue
                if time.time() < self.refuse_until:
                    sock.close()
                    sock = None
                    self.drop_connections()
                    continue
                ready, _, _ = select.select([sock], [], [], 0.1)
                if not ready:
                    continue
                try:
                    conn, addr = sock.accept()
                except OSError:
                    continue
                threading.Thread(target=self.handle_connection, args=(conn, addr), daemon=True).start()
        finally:
            if sock is not None:
                sock.close()
            self.drop_connections()
            try:
                if self.pid_file().read_text().split()[0] == str(os.getpid()):
                    self.pid_file().unlink()
            except OSError:
                pass
            self.log("stopped")
        return 0


def xml_text(value):
    text = "" if value is None else str(value)
    text = re.sub(r"[\x00-\x08\x0b\x0c\x0e-\x1f]", "", text)
    return escape(text, {'"': "&quot;"})


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "CorvaneDemoShop/1.0"
    sys_version = ""

    def version_string(self):
        return self.server_version
    timeout = 120

    def __init__(self, conn, addr, shop, tls):
        self.shop = shop
        self.tls = tls
        super().__init__(conn, addr, shop)

    # quiet the default access log: every request is logged once, by log_line
    def log_message(self, fmt, *args):
        pass

    def send_error(self, code, message=None, explain=None):
        super().send_error(code, message, explain)
        if not getattr(self, "in_dispatch", False):  # a request the routes never saw
            self.shop.log("%s %s %s %s %d" % (self.client_address[0], "https" if self.tls else "http",
                                             getattr(self, "command", None) or "-",
                                             urlsplit(getattr(self, "path", "") or "").path or "-", code))

    def send_response(self, code, message=None):
        self.status = code
        super().send_response(code, message)

    def log_line(self):
        parts = urlsplit(self.path)
        line = "%s %s %s %s%s %s" % (self.client_address[0], "https" if self.tls else "http",
                                     self.command, parts.path, mask_query(parts.query),
                                     getattr(self, "status", "-"))
        ua = self.headers.get("User-Agent") if self.headers else None
        extra = list(self.extra)
        if ua:
            extra.append('ua="%s"' % ua)
        self.shop.log(line + ("" if not extra else " " + " ".join(extra)))

    def do_GET(self):
        self.dispatch(head=False)

    def do_HEAD(self):
        self.dispatch(head=True)

    def do_POST(self):
        self.dispatch(head=False)

    def dispatch(self, head):
        self.extra = []
        self.status = None
        self.head = head
        self.in_dispatch = True
        try:
            self.route()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, TimeoutError):
            self.close_connection = True
            self.extra.append("(client went away)")
        except Exception:
            self.extra.append("error=%s" % traceback.format_exc().strip().replace("\n", " | "))
            if self.status is None:
                try:
                    self.reply(500, "text/plain; charset=utf-8", b"internal error of the demo shop\n")
                except OSError:
                    pass
            self.close_connection = True
        self.log_line()

    # -- plumbing
    def reply(self, code, ctype, body, headers=()):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        if not self.head:
            self.wfile.write(body)

    def text(self, code, text, ctype="text/plain; charset=utf-8", headers=()):
        self.reply(code, ctype, text.encode("utf-8"), headers)

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length > MAX_FORM_BODY:
            raise ValueError("body too large")
        return self.rfile.read(length) if length > 0 else b""

    def form(self):
        body = self.read_body()
        return parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True,
                         encoding="utf-8", errors="replace")

    def route(self):
        parts = urlsplit(self.path)
        try:
            path = unquote(parts.path, encoding="utf-8", errors="strict")
        except UnicodeDecodeError:
            return self.text(400, "bad path\n")
        method = self.command
        if method == "POST":
            if path == "/lumo/Login.aspx":
                return self.login()
            if path == "/report/addFromLumoDownloader":
                return self.report()
            if path == "/_shop/refuse":
                return self.refuse(parts.query)
            self.read_body()
            return self.text(405 if path in ("/lumo/Banner.aspx",) else 404, "not here\n")
        if path == "/lumo/Login.aspx":
            return self.text(405, "sign in with POST\n", headers=[("Allow", "POST")])
        if path in ("/", "/index.html"):
            return self.home()
        if path == "/Pomoc.aspx":
            return self.help_page(parts.query)
        if path == "/lumo/Banner.aspx":
            return self.banner()
        if path in ("/pages/updateVYXD", "/pages/updateLD"):
            return self.update_page()
        if path.startswith("/files/"):
            return self.client_file(path[len("/files/"):])
        if path.startswith("/games/"):
            return self.game_page(path[len("/games/"):])
        if path.startswith("/images/"):
            return self.static(self.shop.data / "images", path[len("/images/"):])
        if path.startswith("/torrents/"):
            return self.torrent(path[len("/torrents/"):])
        for prefix, kind in (("/seed/", "normal"), ("/seed-norange/", "norange"),
                             ("/seed-error/", "error"), ("/seed-slow/", "slow")):
            if path.startswith(prefix):
                return self.seed(path[len(prefix):], kind)
        return self.text(404, "not found\n")

    # -- sign-in and catalogue
    def login(self):
        fields = self.form()
        names = []
        values = {}
        for name, value in fields:
            names.append(name + ("=***" if name == "password" else ""))
            values.setdefault(name, value)
        self.extra.append("fields=" + (",".join(names) or "-"))
        email = values.get("email")
        password = values.get("password")
        opts = self.shop.options()
        accounts = self.shop.load("accounts.json", {"accounts": []}).get("accounts", [])
        account = None
        if email is not None:
            for a in accounts:
                if a.get("email", "").casefold() == email.casefold():
                    account = a
                    break
        delay = (account or {}).get("delay_ms", opts.get("login_delay_ms") or 0)
        if delay:
            time.sleep(delay / 1000.0)
        if account is not None and password is not None and password == account.get("password"):
            status = str(account.get("status") or opts.get("login_status") or "1010")
            mode = opts.get("login_mode") or account.get("mode") or "normal"
            body = self.login_reply(status, account, mode)
        else:
            status, mode = "1002", opts.get("login_mode") or "normal"
            body = self.login_reply("1002", None, mode)
        self.extra.append("result=%s%s" % (status, "" if mode == "normal" else "/" + mode))
        ctype = "text/html; charset=utf-8" if mode == "not-xml" else "text/xml; charset=utf-8"
        self.reply(200, ctype, body.encode("utf-8"))

    def games_of(self, account):
        catalogue = self.shop.load("catalogue.json", {"games": []}).get("games", [])
        wanted = account.get("games", "*")
        if wanted == "*":
            games = list(catalogue)
        else:
            by_id = {g.get("id"): g for g in catalogue}
            games = [by_id[i] for i in wanted if i in by_id]
        for n in range(int(account.get("bulk_games", 0))):
            games.append({
                "name": "Gra testowa %04d" % (n + 1),
                "image": "/images/covers/bulk.png",
                "url": "/games/%d" % (5000 + n),
                "torrent": "/torrents/bulk/%04d.torrent" % (n + 1),
                "install_path": "Gra testowa %04d\\setup.exe" % (n + 1),
                "game_exe": "bin\\gra.exe",
                "reg_path": "HKEY_CURRENT_USER\\Software\\Corvane Demo\\Gra testowa %04d\\InstallPath" % (n + 1),
            })
        return games

    def login_reply(self, status, account, mode):
        if mode == "not-xml":
            return "<html><body><h1>Serwer chwilowo niedostępny</h1><p>Spróbuj ponownie & później</body>\n"
        out = ['<?xml version="1.0" encoding="utf-8"?>', "<response>",
               "  <status>%s</status>" % xml_text(status),
               "  <message>%s</message>" % xml_text("OK" if account else "Błędny login lub hasło"),
               "  <server_time>%s</server_time>" % time.strftime("%Y-%m-%dT%H:%M:%S")]
        if mode != "short":
            if account:
                out.append("  <user><id>%s</id><email>%s</email></user>"
                           % (xml_text(account.get("user_id", 0)), xml_text(account.get("email"))))
                out.append("  <games>")
                for g in self.games_of(account):
                    out.append("    <game>")
                    for tag, value in (("name", g.get("name")),
                                       ("image", self.shop.absolute(g.get("image", ""))),
                                       ("url", self.shop.absolute(g.get("url", ""))),
                                       ("torrent", self.shop.absolute(g.get("torrent", ""))),
                                       ("install_path", g.get("install_path")),
                                       ("game_exe", g.get("game_exe")),
                                       ("reg_path", g.get("reg_path"))):
                        if value is not None:
                            out.append("      <%s>%s</%s>" % (tag, xml_text(value), tag))
                    out.append("    </game>")
                out.append("  </games>")
                limits = dict(account.get("limits", {}))
                if mode == "bad-limits":
                    limits = {"upload_rate_limit": "dużo", "max_uploads": "", "max_connections": "12x",
                              "max_half_open_connections": "-"}
                out.append("  <limits>")
                for name in ("upload_rate_limit", "max_uploads", "max_connections", "max_half_open_connections"):
                    if name in limits:
                        out.append("    <%s>%s</%s>" % (name, xml_text(limits[name]), name))
                out.append("  </limits>")
            else:
                out += ["  <user><id>0</id></user>", "  <games/>", "  <limits/>"]
        out.append("</response>")
        return "\n".join(out) + "\n"

    # -- pages
    def page(self, title, body_html):
        html = ("<!DOCTYPE html>\n<html lang=\"pl\"><head><meta charset=\"utf-8\"><title>%s</title></head>\n"
                "<body>\n%s\n</body></html>\n" % (escape(title), body_html))
        self.text(200, html, "text/html; charset=utf-8")

    def home(self):
        catalogue = self.shop.load("catalogue.json", {"games": []}).get("games", [])
        items = "\n".join('<li><a href="%s">%s</a></li>' % (escape(self.shop.absolute(g.get("url", ""))),
                                                            escape(g.get("name", ""))) for g in catalogue)
        self.page("Sklep demo", "<h1>Sklep demo</h1>\n<ul>\n%s\n</ul>" % items)

    def help_page(self, query):
        self.page("Pomoc", "<h1>Pomoc</h1>\n<p>Aktualizacja programu pobiera nową wersję klienta sklepu "
                           "i sprawdza jej skrót SHA-1 przed uruchomieniem.</p>")

    def game_page(self, rest):
        catalogue = self.shop.load("catalogue.json", {"games": []}).get("games", [])
        for g in catalogue:
            if g.get("url", "").rstrip("/").rsplit("/", 1)[-1] == rest.strip("/"):
                img = '<img src="%s" alt="">' % escape(self.shop.absolute(g.get("image", "")), {'"': "&quot;"})
                return self.page(g.get("name", ""), "<h1>%s</h1>\n%s\n<p>%s</p>"
                                 % (escape(g.get("name", "")), img, escape(g.get("description", ""))))
        if rest.isdigit():
            return self.page("Gra %s" % rest, "<h1>Gra %s</h1>" % escape(rest))
        self.text(404, "no such game\n")

    def banner(self):
        opts = self.shop.options()
        link = opts.get("banner_link") or "/"
        if opts.get("banner") and opts.get("banner_image"):
            html = '<div class="banner"><a href="%s"><img src="%s" width="718" height="100" alt="Promocja"></a></div>\n' \
                   % (link, opts["banner_image"])
        else:
            html = '<div class="banner"><a href="%s">Promocja w sklepie demo</a></div>\n' % link
        self.text(200, html, "text/html; charset=utf-8")

    # -- files
    def static(self, root, rel, kind="normal", ctype=None):
        path = safe_join(root, rel)
        if path is None:
            return self.text(403, "forbidden\n")
        if not os.path.isfile(path):
            return self.text(404, "not found\n")
        self.send_file(path, ctype or content_type(path), kind)

    def send_file(self, path, ctype, kind="normal"):
        size = os.path.getsize(path)
        header = self.headers.get("Range")
        ranges = parse_range(header, size) if header and kind != "norange" else None
        if header:
            self.extra.append('range="%s"' % header)
        rate = self.shop.options().get("slow_seed_rate") if kind == "slow" else None
        if ranges == []:
            return self.reply(416, "text/plain; charset=utf-8", b"range not satisfiable\n",
                              [("Content-Range", "bytes */%d" % size), ("Accept-Ranges", "bytes")])
        if ranges is None:
            spans, code = [(0, size - 1)] if size else [], 200
        else:
            spans, code = ranges, 206
        if len(spans) <= 1:
            length = spans[0][1] - spans[0][0] + 1 if spans else 0
            self.send_response(code)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(length))
            self.send_header("Accept-Ranges", "bytes")
            if code == 206:
                self.send_header("Content-Range", "bytes %d-%d/%d" % (spans[0][0], spans[0][1], size))
            self.end_headers()
            if not self.head and spans:
                self.copy(path, spans[0][0], length, rate)
            return
        boundary = "corvane%016x" % random.getrandbits(64)
        heads = [("--%s\r\nContent-Type: %s\r\nContent-Range: bytes %d-%d/%d\r\n\r\n"
                  % (boundary, ctype, a, b, size)).encode("ascii") for a, b in spans]
        tail = ("\r\n--%s--\r\n" % boundary).encode("ascii")
        total = sum(len(h) for h in heads) + sum(b - a + 1 for a, b in spans) + 2 * (len(spans) - 1) + len(tail)
        self.send_response(206)
        self.send_header("Content-Type", "multipart/byteranges; boundary=%s" % boundary)
        self.send_header("Content-Length", str(total))
        self.send_header("Accept-Ranges", "bytes")
        self.end_headers()
        if self.head:
            return
        for i, ((a, b), h) in enumerate(zip(spans, heads)):
            if i:
                self.wfile.write(b"\r\n")
            self.wfile.write(h)
            self.copy(path, a, b - a + 1, rate)
        self.wfile.write(tail)

    def copy(self, path, offset, length, rate):
        started = time.monotonic()
        sent = 0
        with open(path, "rb") as f:
            f.seek(offset)
            while sent < length:
                block = f.read(min(CHUNK if not rate else max(1024, rate // 10), length - sent))
                if not block:
                    raise OSError("file shrank while being sent")
                self.wfile.write(block)
                sent += len(block)
                if rate:
                    ahead = sent / float(rate) - (time.monotonic() - started)
                    if ahead > 0:
                        time.sleep(ahead)

    def seed(self, rel, kind):
        if kind == "error":
            return self.text(500, "seed out of order\n")
        self.static(self.shop.data / "seed", rel, kind, "application/octet-stream")

    def torrent(self, rel):
        path = safe_join(self.shop.data / "torrents", rel)
        if path is None or not os.path.isfile(path):
            return self.text(404, "no such torrent\n")
        opts = self.shop.options()
        seeds = opts.get("seed_urls")
        if seeds is None:
            seeds = ["/seed/"]
        seeds = [self.shop.absolute(s) for s in seeds]
        with open(path, "rb") as f:
            raw = f.read()
        body = rewrite_torrent(raw, seeds, opts.get("announce"))
        self.reply(200, "application/x-bittorrent", body)

    # -- launcher
    def update_page(self):
        override = self.shop.options().get("update_body")
        if override is not None:
            self.extra.append("(update_body from options.json)")
            return self.text(200, override)
        client = self.shop.client
        if client is None or not client.is_file():
            return self.text(404, "no client program: start the demo shop with --client PATH\n")
        base = self.shop.base_url()
        if self.tls:  # the program comes the way its digest came
            base = re.sub(r"^http://", "https://", base)
        self.text(200, "%s|%s/files/%s" % (self.shop.digest_of_client(), base, quote(client.name)))

    def client_file(self, rel):
        client = self.shop.client
        if client is not None and rel == client.name and client.is_file():
            return self.send_file(str(client), "application/octet-stream")
        self.static(self.shop.data / "files", rel, "normal", "application/octet-stream")

    # -- reports and control
    def report(self):
        form = self.form()
        payloads = [v for n, v in form if n == "payload"]
        record = {"time": time.strftime("%Y-%m-%d %H:%M:%S"),
                  "form_fields": [n for n, _ in form]}
        if len(payloads) != 1:
            record["error"] = "%d payload fields" % len(payloads)
        else:
            payload = payloads[0]
            record["digits"] = len(payload)
            decoded = unscramble_payload(payload, self.shop.step, self.shop.start_range)
            if decoded is None:
                record["error"] = "payload does not unscramble"
            else:
                record["start"] = int(payload[:2], 16)
                record["bytes"] = len(decoded.encode("utf-8"))
                try:
                    fields, content = split_report(decoded)
                except ValueError as e:
                    record["error"] = "record: %s" % e
                else:
                    values = dict(fields)
                    record["kind"] = "bug" if "description" in values else "automatic"
                    email = values["user_name"]
                    values["user_name"] = mask_email(email)
                    # The address itself stays out of the log; its digest tells whether it
                    # arrived intact.
                    record["user_name_sha256"] = hashlib.sha256(email.encode("utf-8")).hexdigest()
                    record["fields"] = values
                    record["field_order"] = [n for n, _ in fields]
                    record["content"] = content
        self.extra.append("report=%s" % record.get("kind", "rejected"))
        if "error" in record:
            self.extra.append("error=%s" % json.dumps(record["error"]))
        with self.shop.log_lock:
            with open(self.shop.data / "reports.log", "a", encoding="utf-8") as f:
                f.write(json.dumps(record, ensure_ascii=False) + "\n")
        self.report_reply()

    def report_reply(self):
        """The answer as options.json's report_mode asks: "ok", "error" (500), "huge" (a body
        of report_reply_bytes), "silent" (no answer at all until the client gives up), after
        report_delay_ms."""
        opts = self.shop.options()
        delay = opts.get("report_delay_ms") or 0
        if delay and self.shop.stop.wait(delay / 1000.0):
            return
        mode = opts.get("report_mode") or "ok"
        self.extra.append("mode=%s" % mode)
        if mode == "silent":
            self.close_connection = True
            try:
                self.connection.settimeout(1)
                while not self.shop.stop.is_set():
                    try:
                        if not self.connection.recv(1024):
                            break
                    except (TimeoutError, socket.timeout, ssl.SSLWantReadError):
                        continue
            except OSError:
                pass
            self.status = "no answer"
            return
        if mode == "error":
            return self.text(500, "report server failure\n")
        if mode == "huge":
            size = int(opts.get("report_reply_bytes") or 0)
            self.send_response(200)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            block = b"x" * CHUNK
            left = size
            while left > 0:
                n = min(left, CHUNK)
                self.wfile.write(block[:n])
                left -= n
            return
        self.text(200, "OK")

    def refuse(self, query):
        self.read_body()
        seconds = float(dict(parse_qsl(query)).get("seconds", "10"))
        self.text(200, "refusing connections for %g s\n" % seconds, headers=[("Connection", "close")])
        self.close_connection = True
        self.shop.refuse_until = time.time() + seconds
        self.extra.append("refuse=%gs" % seconds)


# --------------------------------------------------------------------------------------------
# Process control

def running_instances(data):
    out = []
    run = Path(data).resolve() / "run"
    for pf in sorted(run.glob("shop-*.pid")):
        try:
            lines = pf.read_text().split()
            pid, where = int(lines[0]), lines[1]
        except (OSError, ValueError, IndexError):
            continue
        if is_our_server(pid):
            out.append((pid, where, pf))
        else:
            try:
                pf.unlink()
            except OSError:
                pass
    return out


def is_our_server(pid):
    try:
        cmd = Path("/proc/%d/cmdline" % pid).read_bytes().split(b"\0")
    except OSError:
        return False
    return any(c.endswith(b"shop.py") for c in cmd) and b"serve" in cmd


def serve_argv(args, port, ready):
    argv = [sys.executable, str(Path(__file__).resolve()), "serve", "--data", str(Path(args.data).resolve()),
            "--host", args.host, "--port", str(port), "--ready-file", ready]
    if args.cert:
        argv += ["--cert", args.cert, "--key", args.key]
    else:
        argv += ["--cert-dir", str(Path(args.cert_dir).resolve())]
    if args.client:
        argv += ["--client", str(Path(args.client).resolve())]
    if args.base_url:
        argv += ["--base-url", args.base_url]
    return argv


def cmd_start(args):
    data = Path(args.data).resolve()
    if not (data / "accounts.json").exists():
        setup_args = argparse.Namespace(data=str(data), tracker=DEFAULT_TRACKER,
                                        seed_url="http://%s:%d/seed/" % (DEFAULT_HOST, DEFAULT_PORT),
                                        cert_dir=args.cert_dir, force=False)
        cmd_setup(setup_args)
    if not args.cert:
        ensure_ca(args.cert_dir)
    for pid, where, _ in running_instances(data):
        if args.port and where.endswith(":%d" % args.port):
            print("demo shop already running on %s (pid %d)" % (where, pid))
            return 0
    (data / "run").mkdir(parents=True, exist_ok=True)
    ready = data / "run" / ("starting-%d-%d" % (os.getpid(), time.time_ns()))
    out_path = data / "run" / "shop.out"
    out = open(out_path, "ab")
    proc = subprocess.Popen(serve_argv(args, args.port, str(ready)), stdin=subprocess.DEVNULL,
                            stdout=out, stderr=out, start_new_session=True)
    deadline = time.time() + 20
    while time.time() < deadline:
        if ready.exists() and ready.read_text().strip():
            host, port = ready.read_text().split()
            ready.unlink()
            print("demo shop listening on http://%s:%s and https://%s:%s (pid %d, data %s)"
                  % (host, port, host, port, proc.pid, data))
            return 0
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    if proc.poll() is None:
        proc.terminate()
    try:
        ready.unlink()
    except OSError:
        pass
    tail = out_path.read_text(errors="replace").splitlines()[-5:]
    print("demo shop did not start:\n  " + "\n  ".join(tail), file=sys.stderr)
    return 1


def cmd_stop(args):
    stopped = 0
    for pid, where, pf in running_instances(args.data):
        if args.port and not where.endswith(":%d" % args.port):
            continue
        os.kill(pid, signal.SIGTERM)
        deadline = time.time() + 10
        while time.time() < deadline and is_our_server(pid):
            time.sleep(0.05)
        if is_our_server(pid):
            os.kill(pid, signal.SIGKILL)
        try:
            pf.unlink()
        except OSError:
            pass
        print("demo shop on %s stopped (pid %d)" % (where, pid))
        stopped += 1
    if not stopped:
        print("demo shop not running (data %s)" % Path(args.data).resolve())
    return 0


def cmd_status(args):
    found = running_instances(args.data)
    for pid, where, _ in found:
        print("demo shop running on %s (pid %d, data %s)" % (where, pid, Path(args.data).resolve()))
    if not found:
        print("demo shop not running (data %s)" % Path(args.data).resolve())
        return 3
    return 0


def cmd_refuse(args):
    import urllib.request
    done = 0
    for pid, where, _ in running_instances(args.data):
        if args.port and not where.endswith(":%d" % args.port):
            continue
        url = "http://%s/_shop/refuse?seconds=%g" % (where, args.seconds)
        with urllib.request.urlopen(urllib.request.Request(url, data=b"", method="POST"), timeout=10) as r:
            print("%s: %s" % (where, r.read().decode().strip()))
        done += 1
    return 0 if done else 3


def cmd_serve(args):
    if not args.cert:
        ensure_ca(args.cert_dir)
    shop = Shop(args)

    def on_signal(signum, frame):
        shop.stop.set()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    return shop.run()


def main(argv):
    p = argparse.ArgumentParser(prog="shop.py", description="The local demo shop.")
    sub = p.add_subparsers(dest="cmd", required=True)

    def common(sp):
        sp.add_argument("--data", default=str(DEFAULT_DATA), help="data directory (default %(default)s)")

    def server_opts(sp):
        sp.add_argument("--host", default=DEFAULT_HOST)
        sp.add_argument("--port", type=int, default=DEFAULT_PORT, help="0 picks a free port")
        sp.add_argument("--cert-dir", default=str(DEFAULT_CERT_DIR), help="holds server.pem and server.key")
        sp.add_argument("--cert", help="server certificate (PEM), instead of --cert-dir")
        sp.add_argument("--key", help="its private key (PEM)")
        sp.add_argument("--client", help="client program named by the update pages")
        sp.add_argument("--base-url", help="address used in replies (default http://HOST:PORT)")

    sp = sub.add_parser("setup")
    common(sp)
    sp.add_argument("--tracker", default=DEFAULT_TRACKER)
    sp.add_argument("--seed-url", default="http://%s:%d/seed/" % (DEFAULT_HOST, DEFAULT_PORT))
    sp.add_argument("--cert-dir", default=str(DEFAULT_CERT_DIR))
    sp.add_argument("--force", action="store_true", help="rewrite the data files and the games")
    sp.add_argument("--winegames", help="the built Windows programs (default BUILD_DIR/winegames)")

    sp = sub.add_parser("serve")
    common(sp)
    server_opts(sp)
    sp.add_argument("--ready-file")
    sp.add_argument("--quiet", action="store_true", help="log to the log file only")

    sp = sub.add_parser("start")
    common(sp)
    server_opts(sp)

    for name in ("stop", "status"):
        sp = sub.add_parser(name)
        common(sp)
        if name == "stop":
            sp.add_argument("--port", type=int, default=0)

    sp = sub.add_parser("refuse")
    sp.add_argument("seconds", type=float)
    common(sp)
    sp.add_argument("--port", type=int, default=0)

    args = p.parse_args(argv)
    if getattr(args, "cert", None) and not getattr(args, "key", None):
        p.error("--cert needs --key")
    return {"setup": cmd_setup, "serve": cmd_serve, "start": cmd_start, "stop": cmd_stop,
            "status": cmd_status, "refuse": cmd_refuse}[args.cmd](args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
