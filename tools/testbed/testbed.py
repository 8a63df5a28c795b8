#!/usr/bin/python3
"""Local BitTorrent test bed: torrents, an opentracker and seeders, all on loopback.

Run with Debian's own interpreter (/usr/bin/python3): it carries the libtorrent module.

  testbed.py make-torrent --data PATH --tracker URL --out FILE [--name NAME] [--piece-size N] [--hybrid]
                          [--web-seed URL]...
      Writes a torrent of PATH (a file or a folder), v1 only unless --hybrid, with the web
      seeds in its url-list; prints its v1 info-hash (hex).
  testbed.py tracker --dir DIR --port PORT [--bind ADDR] HASH...
      Runs opentracker in the foreground, accepting only the given info-hashes.
      More hashes: append lines to DIR/whitelist.txt and send SIGHUP.
  testbed.py seed --kind lt|aria2|transmission --addr ADDR --port PORT
                  --torrent FILE --data DIR [--encryption forced|plain] [--tcp-only]
                  [--upload-limit BYTES] [--work DIR] [--seed-mode] [--stop-after BYTES]
      Seeds the torrent from DIR (the folder that holds the torrent's file or top
      folder) on its own loopback address, in the foreground, until SIGTERM.
      lt: libtorrent; aria2: aria2c; transmission: transmission-daemon (-er when forced).
      --seed-mode (lt): serve the data without checking it (a seeder of corrupt pieces). Seed
      mode alone is not enough: the library hashes each piece before its first upload and, on a
      mismatch, drops every peer and checks all its files again; hash checks are off as well.
      --stop-after (lt): stop sending once that much has gone out, its connections kept.
  testbed.py throttle --listen ADDR:PORT --to ADDR:PORT --rate BYTES
      Forwards TCP connections to --to, the answers of all of them together at most
      --rate bytes/s (a cap for a server that has none of its own, such as nginx).
  testbed.py download --torrent FILE --save DIR [--encryption forced|plain]
      A bare libtorrent downloader over TCP only (no uTP, no DHT/LSD/UPnP/NAT-PMP): prints
      the seconds from adding the torrent to having all of it.
  testbed.py layout --torrent FILE --data DIR --content FILE
      Writes CONTENT (the torrent's files back to back) to the paths libtorrent gives the
      torrent's files under DIR, so that a libtorrent seeder finds them there.
  testbed.py wait-seeders --tracker URL --hash HEX [--addr ADDR]... [--count N] [--timeout S]
      Waits until the tracker lists a peer of the torrent at every ADDR (it asks as a
      leecher that leaves at once), or without ADDR until its scrape counts N seeders.
      Exit 1 on timeout. Stopped seeders may stay listed: wait for the addresses.
Every seeder binds its listening and outgoing sockets to ADDR, so that each has its own
address: libtorrent keeps one peer per address and bans an address it meets itself at.
"""
import argparse
import os
import signal
import sys
import time


def cmd_make_torrent(a):
    import libtorrent as lt
    fs = lt.file_storage()
    lt.add_files(fs, a.data)
    if a.name:
        fs.set_name(a.name)
    # v1 only unless asked: transmission 3 and aria2 do not take hybrid v1/v2 torrents.
    t = lt.create_torrent(fs, a.piece_size, flags=0 if a.hybrid else lt.create_torrent.v1_only)
    if a.tracker:
        t.add_tracker(a.tracker)
    for url in a.web_seed:
        t.add_url_seed(url)
    t.set_creator("testbed")
    lt.set_piece_hashes(t, os.path.dirname(os.path.abspath(a.data)))
    data = lt.bencode(t.generate())
    with open(a.out, "wb") as f:
        f.write(data)
    ti = lt.torrent_info(a.out)
    print(str(ti.info_hashes().v1))


def cmd_tracker(a):
    os.makedirs(a.dir, exist_ok=True)
    with open(os.path.join(a.dir, "whitelist.txt"), "a") as f:
        for h in a.hashes:
            f.write(h.lower() + "\n")
    # Debian's build resolves the whitelist path inside tracker.rootdir.
    conf = os.path.join(a.dir, "opentracker.conf")
    with open(conf, "w") as f:
        f.write("listen.tcp %s:%d\n" % (a.bind, a.port))
        f.write("listen.udp %s:%d\n" % (a.bind, a.port))
        f.write("tracker.rootdir %s\n" % os.path.abspath(a.dir))
        f.write("access.whitelist /whitelist.txt\n")
    # It refuses to keep root: as root it chroots into rootdir and becomes nobody.
    user = "nobody" if os.getuid() == 0 else os.environ.get("USER", "nobody")
    os.execvp("opentracker", ["opentracker", "-f", conf, "-u", user])


def seed_lt(a):
    import libtorrent as lt
    forced = a.encryption == "forced"
    pol = lt.enc_policy.forced if forced else lt.enc_policy.disabled
    s = {
        "listen_interfaces": "%s:%d" % (a.addr, a.port),
        "outgoing_interfaces": a.addr,
        "enable_dht": False, "enable_lsd": False, "enable_upnp": False, "enable_natpmp": False,
        "alert_mask": 0,
        "out_enc_policy": int(pol), "in_enc_policy": int(pol),
        "allowed_enc_level": int(lt.enc_level.both),
        "prefer_rc4": False,
        "allow_multiple_connections_per_ip": True,
        "upload_rate_limit": a.upload_limit,
        "seed_choking_algorithm": int(lt.seed_choking_algorithm_t.fastest_upload),
        "unchoke_slots_limit": -1,
        "send_buffer_watermark": 4 * 1024 * 1024,
        "send_buffer_watermark_factor": 150,
        "max_queued_disk_bytes": 32 * 1024 * 1024,
    }
    if a.tcp_only:
        s.update({"enable_outgoing_utp": False, "enable_incoming_utp": False})
    if a.seed_mode:
        s["disable_hash_checks"] = True
    ses = lt.session(s)
    # The local peer class ignores rate limits: put loopback peers under the global one.
    if a.upload_limit or a.stop_after:
        f = lt.ip_filter()
        f.add_rule("0.0.0.0", "255.255.255.255", 1)  # 1 << global peer class id
        ses.set_peer_class_filter(f)
    for torrent in a.torrent:
        atp = lt.add_torrent_params()
        atp.ti = lt.torrent_info(torrent)
        atp.save_path = a.data
        atp.flags = lt.torrent_flags.seed_mode if a.seed_mode else 0
        ses.add_torrent(atp)
    stop = []
    signal.signal(signal.SIGTERM, lambda *x: stop.append(1))
    signal.signal(signal.SIGINT, lambda *x: stop.append(1))
    print("seeding", flush=True)
    stalled = False
    while not stop:
        time.sleep(0.05 if a.stop_after and not stalled else 0.2)
        if a.stop_after and not stalled:
            sent = sum(h.status().total_payload_upload for h in ses.get_torrents())
            if sent >= a.stop_after:
                # 0 would mean no limit: one byte a second keeps the connections and sends nothing.
                ses.apply_settings({"upload_rate_limit": 1})
                stalled = True
                print("stalled after %d bytes" % sent, flush=True)
    del ses


def seed_aria2(a):
    work = a.work or os.path.join(a.data, ".aria2-" + a.addr)
    os.makedirs(work, exist_ok=True)
    args = ["aria2c", "--seed-ratio=0.0", "--check-integrity=true", "--bt-seed-unverified=false",
            "--enable-dht=false", "--enable-dht6=false", "--bt-enable-lpd=false",
            "--enable-peer-exchange=false", "--disable-ipv6=true",
            "--interface=" + a.addr, "--listen-port=%d" % a.port,
            "--bt-external-ip=" + a.addr,
            "--dir=" + a.data, "--quiet=true", "--summary-interval=0",
            "--console-log-level=error", "--auto-save-interval=0",
            "--save-session-interval=0", "--follow-torrent=false",
            "--bt-max-peers=0", "--max-overall-upload-limit=%d" % a.upload_limit]
    if a.encryption == "forced":
        args += ["--bt-require-crypto=true", "--bt-min-crypto-level=plain"]
    else:
        args += ["--bt-require-crypto=false"]
    args.append(a.torrent[0])
    os.execvp(args[0], args)


def seed_transmission(a):
    import json
    work = a.work or os.path.join(os.path.dirname(os.path.abspath(a.torrent[0])), ".tr-" + a.addr)
    os.makedirs(work, exist_ok=True)
    watch = os.path.join(work, "watch")
    os.makedirs(watch, exist_ok=True)
    rpc_port = 20000 + (a.port % 20000)
    settings = {
        "bind-address-ipv4": a.addr, "bind-address-ipv6": "::1",
        "peer-port": a.port, "peer-port-random-on-start": False, "port-forwarding-enabled": False,
        "dht-enabled": False, "lpd-enabled": False, "pex-enabled": False, "utp-enabled": False,
        "download-dir": a.data, "incomplete-dir-enabled": False,
        "rpc-enabled": True, "rpc-bind-address": "127.0.0.1", "rpc-port": rpc_port,
        "rpc-whitelist-enabled": False, "rpc-authentication-required": False,
        "encryption": 2 if a.encryption == "forced" else 0,
        "ratio-limit-enabled": False, "idle-seeding-limit-enabled": False,
        "speed-limit-up-enabled": bool(a.upload_limit),
        "speed-limit-up": max(1, a.upload_limit // 1024),
        "watch-dir": watch, "watch-dir-enabled": True,
        "message-level": 1, "start-added-torrents": True,
        "peer-limit-global": 200, "peer-limit-per-torrent": 100,
    }
    with open(os.path.join(work, "settings.json"), "w") as f:
        json.dump(settings, f)
    import shutil
    shutil.copy(a.torrent[0], os.path.join(watch, os.path.basename(a.torrent[0])))
    args = ["transmission-daemon", "-f", "-g", work]
    args += ["-er"] if a.encryption == "forced" else ["-ep"]
    args += ["-i", a.addr, "-P", str(a.port), "-p", str(rpc_port), "-w", a.data]
    os.execvp(args[0], args)


def announce_peers(tracker, info_hash, event):
    """Announces as a short-lived leecher and returns the peers the tracker gives back."""
    import socket
    import urllib.parse
    import urllib.request
    peer_id = b"-TB0001-" + os.urandom(6).hex().encode()
    q = "info_hash=%s&peer_id=%s&port=1&uploaded=0&downloaded=0&left=1&compact=1&numwant=200&event=%s" % (
        urllib.parse.quote(info_hash), urllib.parse.quote(peer_id), event)
    body = urllib.request.urlopen(tracker + "?" + q, timeout=2).read()
    urllib.request.urlopen(tracker + "?" + q.replace("event=" + event, "event=stopped"), timeout=2).read()
    i = body.find(b"5:peers")
    if i < 0:
        return []
    j = body.index(b":", i + 7)
    n = int(body[i + 7:j])
    raw = body[j + 1:j + 1 + n]
    return [socket.inet_ntoa(raw[k:k + 4]) for k in range(0, len(raw) - 5, 6)]


def cmd_wait_seeders(a):
    """Waits until the tracker lists a peer at each given address (or counts N seeders)."""
    import urllib.parse
    import urllib.request
    info_hash = bytes.fromhex(a.hash)
    scrape = a.tracker.replace("/announce", "/scrape") + "?info_hash=" + urllib.parse.quote(info_hash)
    deadline = time.time() + a.timeout
    while time.time() < deadline:
        try:
            if a.addr:
                if set(a.addr) <= set(announce_peers(a.tracker, info_hash, "started")):
                    return
            else:
                body = urllib.request.urlopen(scrape, timeout=2).read()
                i = body.find(b"8:completei")
                if i >= 0 and int(body[i + 11:body.index(b"e", i + 11)]) >= a.count:
                    return
        except OSError:
            pass
        time.sleep(0.1)
    sys.exit(1)


def cmd_throttle(a):
    import asyncio
    listen_host, listen_port = a.listen.rsplit(":", 1)
    to_host, to_port = a.to.rsplit(":", 1)
    rate = float(a.rate)
    # One bucket for every connection: the cap is the server's, not each request's.
    bucket = {"tokens": 0.0, "last": time.monotonic()}

    async def take(n):
        while True:
            now = time.monotonic()
            bucket["tokens"] = min(rate / 10, bucket["tokens"] + (now - bucket["last"]) * rate)
            bucket["last"] = now
            if bucket["tokens"] >= n:
                bucket["tokens"] -= n
                return
            await asyncio.sleep((n - bucket["tokens"]) / rate)

    async def pipe(reader, writer, limited):
        try:
            while True:
                data = await reader.read(65536)
                if not data:
                    break
                if limited:
                    await take(len(data))
                writer.write(data)
                await writer.drain()
        except (ConnectionError, OSError):
            pass
        finally:
            writer.close()

    async def handle(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection(to_host, int(to_port))
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pipe(client_reader, server_writer, False),
                             pipe(server_reader, client_writer, True))

    async def serve():
        server = await asyncio.start_server(handle, listen_host, int(listen_port))
        print("throttling", flush=True)
        async with server:
            await server.serve_forever()

    signal.signal(signal.SIGTERM, lambda *x: sys.exit(0))
    asyncio.run(serve())


def cmd_download(a):
    import libtorrent as lt
    pol = lt.enc_policy.forced if a.encryption == "forced" else lt.enc_policy.disabled
    ses = lt.session({
        "listen_interfaces": "127.0.0.1:0", "alert_mask": 0,
        "enable_dht": False, "enable_lsd": False, "enable_upnp": False, "enable_natpmp": False,
        "enable_outgoing_utp": False, "enable_incoming_utp": False,
        "out_enc_policy": int(pol), "in_enc_policy": int(pol),
        "allowed_enc_level": int(lt.enc_level.both), "prefer_rc4": False,
    })
    atp = lt.add_torrent_params()
    atp.ti = lt.torrent_info(a.torrent)
    atp.save_path = a.save
    atp.flags = 0
    start = time.monotonic()
    h = ses.add_torrent(atp)
    while not h.status().is_seeding:
        if time.monotonic() - start > a.timeout:
            sys.exit(1)
        time.sleep(0.01)
    print("%.3f" % (time.monotonic() - start), flush=True)
    ses.remove_torrent(h)


def cmd_layout(a):
    import libtorrent as lt
    fs = lt.torrent_info(a.torrent).files()
    with open(a.content, "rb") as f:
        content = f.read()
    for i in range(fs.num_files()):
        if fs.file_flags(i) & lt.file_storage.flag_pad_file:
            continue
        path = os.path.join(a.data, fs.file_path(i))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(content[fs.file_offset(i):fs.file_offset(i) + fs.file_size(i)])
        print(fs.file_path(i))


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="cmd", required=True)
    m = sub.add_parser("make-torrent")
    m.add_argument("--data", required=True)
    m.add_argument("--tracker", default="")
    m.add_argument("--out", required=True)
    m.add_argument("--name", default="")
    m.add_argument("--piece-size", type=int, default=0)
    m.add_argument("--hybrid", action="store_true", help="v1 and v2 (libtorrent's default)")
    m.add_argument("--web-seed", action="append", default=[])
    m.set_defaults(fn=cmd_make_torrent)
    t = sub.add_parser("tracker")
    t.add_argument("--dir", required=True)
    t.add_argument("--port", type=int, required=True)
    t.add_argument("--bind", default="127.0.0.1")
    t.add_argument("hashes", nargs="*")
    t.set_defaults(fn=cmd_tracker)
    s = sub.add_parser("seed")
    s.add_argument("--kind", choices=["lt", "aria2", "transmission"], required=True)
    s.add_argument("--addr", required=True)
    s.add_argument("--port", type=int, required=True)
    s.add_argument("--torrent", required=True, action="append",
                   help="libtorrent seeds every one given; the others the first")
    s.add_argument("--data", required=True)
    s.add_argument("--encryption", choices=["forced", "plain"], default="forced")
    s.add_argument("--tcp-only", action="store_true")
    s.add_argument("--seed-mode", action="store_true")
    s.add_argument("--upload-limit", type=int, default=0)
    s.add_argument("--work", default="")
    s.add_argument("--stop-after", type=int, default=0)
    s.set_defaults(fn=lambda a: {"lt": seed_lt, "aria2": seed_aria2,
                                 "transmission": seed_transmission}[a.kind](a))
    dl = sub.add_parser("download")
    dl.add_argument("--torrent", required=True)
    dl.add_argument("--save", required=True)
    dl.add_argument("--encryption", choices=["forced", "plain"], default="forced")
    dl.add_argument("--timeout", type=float, default=600)
    dl.set_defaults(fn=cmd_download)
    th = sub.add_parser("throttle")
    th.add_argument("--listen", required=True)
    th.add_argument("--to", required=True)
    th.add_argument("--rate", type=int, required=True)
    th.set_defaults(fn=cmd_throttle)
    lay = sub.add_parser("layout")
    lay.add_argument("--torrent", required=True)
    lay.add_argument("--data", required=True)
    lay.add_argument("--content", required=True)
    lay.set_defaults(fn=cmd_layout)
    w = sub.add_parser("wait-seeders")
    w.add_argument("--tracker", required=True)
    w.add_argument("--hash", required=True)
    w.add_argument("--count", type=int, default=1)
    w.add_argument("--addr", action="append", default=[])
    w.add_argument("--timeout", type=float, default=60)
    w.set_defaults(fn=cmd_wait_seeders)
    a = p.parse_args()
    a.fn(a)


if __name__ == "__main__":
    main()
